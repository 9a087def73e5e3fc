// Small helpers shared by the tests: fixture paths and a sealed application folder per test.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QColor>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace testsupport {

// Absolute path of a file under tests/fixtures.
QString fixturePath(const QString &relative);

// Reads a fixture file whole.
QByteArray readFixture(const QString &relative);

// How many colours a screenshot shows, sampling every second pixel of the area (the whole image
// when none is given): a drawn window has many, an empty one few.
int distinctColours(const QImage &image, const QRect &area = QRect());

// Saves a picture of that size at path (its format from the suffix): the colour with a lighter disc
// in it, so that every picture looks its own.
bool writePicture(const QString &path, const QSize &size, const QColor &colour);

// Pictures on the PC for the screens that show one (contact photos, thumbnails, screenshots): the
// QML tests reach it as testPictures.path(name). A picture file the screens cannot open is an error,
// so a test gives them real files.
class TestPictures : public QObject
{
    Q_OBJECT
public:
    static TestPictures *instance();
    // The path of a small picture of that name (its format from the suffix; "/" makes folders),
    // written on the first call; empty when it could not be written.
    Q_INVOKABLE QString path(const QString &name);

private:
    QTemporaryDir m_dir;
};

// A throwaway application folder with Resources/etc/marlo.cfg copied from the source tree
// (or from the given config text), with MARLO_HOME and APP_MARLO_CFG_FILE pointing into it.
class AppFolder
{
public:
    explicit AppFolder(const QByteArray &configText = QByteArray());
    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    QString configPath() const;

private:
    QTemporaryDir m_dir;
};

} // namespace testsupport
