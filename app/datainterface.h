// DataInterface, the QML type DataPool: every QML window's line to the native side. It sends the
// UI's numbered commands to the main window and hands every notification back to its window.
#pragma once

#include <QImage>
#include <QObject>
#include <QStringList>

#include <functional>

class DataInterface : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString strError MEMBER strError)
public:
    explicit DataInterface(QObject *parent = nullptr);

    QString lastScreenshotFolder() const { return m_lastScreenshotFolder; }
    int screenShotSizeMode() const { return m_screenShotSizeMode; }
    bool isHousingSave() const { return m_housingSave; }

    // The picture after the size mode of a save (file) or a copy (clipboard); a null image when the
    // mode ends the operation.
    static QImage scaledForFile(const QImage &picture, int mode);
    static QImage scaledForClipboard(const QImage &picture, int mode);
    // The file a save writes for the name the user chose: ".png" added when the name has no
    // suffix of a format the program can write.
    static QString screenshotFileName(const QString &chosen);
    // The screenshot inside a drawn phone housing.
    static QImage composeWithHousing(const QImage &screen);

    // Tests answer the save dialog: the function gets (caption, proposed name, filter) and returns
    // the chosen file name or an empty text. An empty function restores the real dialog.
    using SaveNameChooser = std::function<QString(const QString &, const QString &, const QString &)>;
    static void setSaveNameChooser(const SaveNameChooser &chooser);

    QString strError;

signals:
    void signalResponseDataReady(bool error, int code, QStringList data);
    void signalNotifyUI(bool error, int code, QStringList data);

public slots:
    void slotRequestData(int code, QStringList args);
    void slotResponseNotifyUI(bool error, int code, QStringList args);
    void slotSaveScreen(QString path);
    void slotSaveToClipboard(QString path);
    void slotSetScreenShotDefaultPath();
    void slotSetScreenShotSize(int mode);
    void slotOpenFileScreenShot(int which);
    void slotIsHousingSave(bool on);
    void slotChangeCursor(int shape);
    void slotMarloResponseDataReady(bool error, int code, QStringList data);
    void slotMarloNotifyUI(bool error, int code, QStringList data);
    void creatConnection();
    void slotdownloadOpenFile();

private:
    QString m_lastScreenshotFolder;
    int m_screenShotSizeMode = 1;
    bool m_housingSave = false;
};
