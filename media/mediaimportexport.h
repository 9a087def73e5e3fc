// Copies pictures and songs between the PC and the phone through the agent, one file after another:
// an import sends a local file into the phone's "sdcard/image/" or "sdcard/music/", an export
// brings phone files into a folder of the PC. Each file is one agent request; its answer (or the
// file's time limit) moves the worker on to the next. One worker per user action; it deletes itself
// when done.
#pragma once

#include <QObject>
#include <QStringList>

#include <functional>

class QTimer;

class MediaImportAndExportByAp : public QObject
{
    Q_OBJECT
public:
    // How the worker reaches the command dispatcher (MARLO::requestData).
    using Dispatch = std::function<void(int code, const QStringList &args)>;

    explicit MediaImportAndExportByAp(const Dispatch &dispatch, QObject *parent = nullptr);
    ~MediaImportAndExportByAp() override;

    // 60027/60032: [local file]; 60028/60033: [target folder, phone paths...].
    void setRequest(int code, const QStringList &list);
    // Sends the first file (or ends at once); answers and the time limit drive the rest.
    void start();
    // Seconds a file may wait for its answer before it counts as failed (the setting
    // MEDIAFILESECS, 120 unless configured).
    void setFileTimeLimit(int ms);
    bool isDone() const { return m_done; }

    // The picture record the screens get after an import into the phone folder, as JSON text.
    static QString pictureRecord(const QString &localPath, const QString &fileName, const QString &id,
                                 const QString &phoneFolder = QStringLiteral("/sdcard/image/"));

public slots:
    void slotResponseDataReady(bool error, int code, QStringList data);
    void slotCurrentDevicesChanged();

signals:
    void signalAdbImExportMediaStep(bool error, int code, QStringList data);
    void finished();

private:
    void dispatchHead();
    void nextFile();
    void fileTimedOut();
    void finish();

    Dispatch m_dispatch;
    QStringList m_files;
    QString m_targetFolder;
    int m_code = 0;
    int m_total = 0;
    int m_failed = 0;
    bool m_done = false;
    QTimer *m_fileTimer = nullptr;   // child
};
