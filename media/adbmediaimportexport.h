// Copies media between the PC and the phone with the adb client instead of the agent: pushes one
// picture into the phone's "/sdcard/DCIM/" or one song into "/sdcard/music/", pulls a list of phone
// files into a PC folder, or installs an .apk. One worker per job; it runs the job in its own thread
// and deletes itself when the job has ended.
#pragma once

#include "core/workerregistry.h"

#include <QProcess>
#include <QStringList>
#include <QThread>

class MediaImportAndExport : public QThread
{
    Q_OBJECT
public:
    explicit MediaImportAndExport(QObject *parent = nullptr);
    ~MediaImportAndExport() override;

    // 60027/60032 [local file], 60028/60033 [PC folder, phone paths...], 40036 [.apk path].
    void setRequest(int code, const QStringList &arguments);

    // The export of 60028/60033, file by file: a step [i, phone path] per file (error when it could
    // not be pulled; [i, ""] for an empty path), then ["-1", ""] and signalExportMedia.
    void exportMedia();

signals:
    // After an install that worked: 1 and the package's name.
    void signalSendPackageName(int kind, QString packageName);
    void signalAdbImExportMediaStep(bool error, int code, QStringList data);
    void signalExportMedia(int code);
    void signalImportMedia(bool error, int code);

public slots:
    void slotProcessFinished();
    void slotMusicProcessFinished();
    void importPhotos();
    void importMusics();
    void importLocalApp();
    void slotImportApp();
    void slotProessError(QProcess::ProcessError error);

protected:
    void run() override;

private:
    // Starts "push <local file> <phone folder><name>"; false when there is no file to push.
    bool startPush(const QString &phoneFolder, void (MediaImportAndExport::*onFinished)());
    void startProcess(const QStringList &words, void (MediaImportAndExport::*onFinished)());
    bool processFailed() const;
    // Ends the job: the thread's event loop returns and the thread finishes.
    void endJob(int returnCode = 0);

    QStringList m_arguments;
    QProcess *m_process = nullptr;   // made and deleted in the worker's thread
    int m_code = 0;
    QString m_serial;
    QString m_phoneName;             // the pushed file's name on the phone
    bool m_failedToStart = false;
    // Told at quit: its event loop ends and its adb client is killed with its process object.
    TrackedWorker m_tracked{this, QStringLiteral("media import and export over adb (MediaImportAndExport)")};
};
