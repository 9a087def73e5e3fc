/*
 * Gives tests their files: fixtures read from the source tree, generated pictures and a temporary
 * application folder. Constructing an AppFolder writes its configuration, with the listed web
 * hosts turned to loopback, and then points the environment at it, so it must exist before code
 * that reads those variables. Pictures are drawn on demand and kept for reuse.
 */
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QSet>

namespace testsupport {

QString fixturePath(const QString &relative)
{
    return QStringLiteral(MARLO_TEST_FIXTURES "/") + relative;
}

QByteArray readFixture(const QString &relative)
{
    QFile file(fixturePath(relative));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(relative));
    return file.readAll();
}

AppFolder::AppFolder(const QByteArray &configText)
{
    // Without a temporary folder the environment stays untouched; callers can tell from isValid().
    if (!m_dir.isValid())
        return;
    QDir().mkpath(m_dir.path() + QStringLiteral("/Resources/etc"));
    QByteArray text = configText;
    if (text.isEmpty()) {
        QFile shipped(QStringLiteral(MARLO_SOURCE_DIR "/Resources/etc/marlo.cfg"));
        if (shipped.open(QIODevice::ReadOnly))
            text = shipped.readAll();
    }
    // The shipped hosts of the web services become loopback ones, where nothing listens on the discard
    // port: a test never reaches beyond this machine.
    text.replace("market.vellumar.example", "127.0.0.1:9");
    text.replace("http://www.vellumar.example/", "http://127.0.0.1:9/");
    text.replace("www.vellumar.example", "127.0.0.1:9");
    text.replace("log.vellumar.example", "127.0.0.1:9");
    text.replace("http://outer-market.example/", "http://127.0.0.1:9/");
    text.replace("bizhi.vellumar.example", "127.0.0.1:9");
    text.replace("http://fp-wallpaper.example/", "http://127.0.0.1:9/");
    QFile out(configPath());
    if (out.open(QIODevice::WriteOnly))
        out.write(text);
    // These variables belong to the whole process, so the AppFolder constructed last is the one in
    // effect.
    qputenv("MARLO_HOME", QFile::encodeName(m_dir.path()));
    qputenv("APP_MARLO_CFG_FILE", QFile::encodeName(configPath()));
}

QString AppFolder::configPath() const
{
    return m_dir.path() + QStringLiteral("/Resources/etc/marlo.cfg");
}

int distinctColours(const QImage &image, const QRect &area)
{
    const QRect rect = area.isNull() ? image.rect() : area;
    QSet<QRgb> colours;
    // bottom() and right() are the last pixels inside the rectangle, hence <=. A 40x60 image gives
    // 20 x 30 = 600 samples.
    for (int y = rect.top(); y <= rect.bottom(); y += 2) {
        for (int x = rect.left(); x <= rect.right(); x += 2)
            colours.insert(image.pixel(x, y));
    }
    return colours.size();
}

bool writePicture(const QString &path, const QSize &size, const QColor &colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(colour.lighter(160));
    painter.setPen(Qt::NoPen);
    // For 40x60 the centre is (24, 27) and the radius 18, so the disc reaches x = 42 and is cut at
    // the right edge.
    painter.drawEllipse(QPointF(size.width() * 0.6, size.height() * 0.45), size.height() * 0.3, size.height() * 0.3);
    painter.end();
    return image.save(path);
}

TestPictures *TestPictures::instance()
{
    static TestPictures pictures;
    return &pictures;
}

QString TestPictures::path(const QString &name)
{
    const QString file = m_dir.path() + QLatin1Char('/') + name;
    // An existing file skips both steps; otherwise the folders must be made first, since saving
    // does not create them.
    if (!QFile::exists(file)
        && (!QDir().mkpath(QFileInfo(file).path()) || !writePicture(file, QSize(40, 60), QColor("#2b86d1"))))
        return QString();
    return file;
}

} // namespace testsupport
