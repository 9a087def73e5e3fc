// Moves pictures between the PC and the phone with the adb client's push and pull, and makes
// thumbnails of pulled pictures. One worker lives as long as the main window; each start runs one
// request in the worker's own thread and reports pulled thumbnails through a queued signal.
#pragma once

#include "core/workerregistry.h"

#include <QImage>
#include <QStringList>
#include <QThread>

#include <atomic>

class AdbMediaPull : public QThread
{
    Q_OBJECT
public:
    explicit AdbMediaPull(QObject *parent = nullptr);
    // Stops a running pass at its next picture and waits for it.
    ~AdbMediaPull() override;

    // 60027 [local file], 60028 [PC folder, picture ids...], 60029/60030 [picture ids...]. Takes the
    // selected phone's serial. False (nothing changed) while a pass is running.
    bool setRequest(int code, const QStringList &args);

    // The pass over pictureList that makes thumbnails of every picture outside the camera folders.
    void otherFolderThumbnails();

signals:
    // One per picture of 60029 and 60030: [picture id, thumbnail path]; the error flag and an empty
    // path when the picture could not be pulled.
    void signalAdbPullMediaStep(bool error, int code, QStringList data);

public slots:
    // The pictures page reloads (7005): the running pass stops.
    void slotGetRefreshment(bool error, int code, QStringList data);
    void slotCurrentDevicesChanged();

protected:
    void run() override;

private:
    bool shouldStop() const;
    // Pulls the phone file into TMPDIR under the local name; the pulled file's path, or empty.
    QString pullToTmp(const QString &phonePath, const QString &localName);
    // The thumbnail of a pulled file: a scaled JPEG "nail" + local name, or the file itself.
    QString thumbnailOf(const QString &pulled, const QString &localName);
    void pushToCamera();
    void pullToFolder();
    void pullThumbnails();

    QStringList m_args;
    int m_code = 0;
    QImage m_image;
    QString m_serial;
    std::atomic<bool> m_stopRequested{false};
    // Told at quit: no further file, its adb run killed.
    TrackedWorker m_tracked{this, QStringLiteral("media over adb (AdbMediaPull)"), [this] { m_stopRequested = true; }};
};
