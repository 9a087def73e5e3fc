/*
 * Runs a picture download by wrapping the app downloader and passing its signals on under the
 * picture worker's interface. setTask decides whether the id can serve as a file name; start then
 * runs the inner download or, for a refused task, reports an error from the event loop. A refused
 * task never reaches the inner downloader, so each method that would touch it looks at m_refused
 * first.
 */
#include "market/picdownload.h"

#include "core/appenv.h"
#include "market/taskmanager.h"

#include <QTimer>

PicDownload::PicDownload(QObject *parent)
    : PicDownloadWorker(parent)
{
    connect(&m_download, &DownloadWorker::signalDowningStatus, this, &PicDownloadWorker::signalDowningStatus);
    connect(&m_download, &DownloadWorker::signalDownStatus, this, &PicDownloadWorker::signalDownStatus);
    connect(&m_download, &DownloadWorker::signalDownProcess, this, &PicDownloadWorker::signalDownProcess);
    // The complete file is handed on for the push to the phone.
    connect(&m_download, &DownloadWorker::signalSetup, this,
            [this](STUDOWNLOAD task, QString file, int, STUDECOMPRESSION, bool) {
                // The downloader's copy of the task replaces the one from setTask, so task()
                // returns it from here on.
                m_task = task;
                emit signalPicPush(task, file);
            });
    connect(&m_download, &DownloadWorker::signalDeleteDownThread, this,
            [this](QString, QString key, bool removeFile) { emit signalDeleteDownThread(key, removeFile); });
}

void PicDownload::setTask(const STUDOWNLOAD &task)
{
    m_task = task;
    // The key becomes the file name: only letters, digits and "_.-" in the softid, no "..".
    m_refused = task.softid.isEmpty() || !TaskManager::isSafeSoftId(task.softid);
    if (m_refused)
        return;
    m_download.setDownloadTask(task);
    m_download.setTarget(settingFolder(settingValues().dlPicDir, sysInfoPaths().dlPicDir),
                         taskKey(task) + QStringLiteral(".jpg"));
}

void PicDownload::start()
{
    if (m_refused) {
        // Deferred so that the refusal is not emitted while the caller is still inside start().
        QTimer::singleShot(0, this, &PicDownload::refuse);
        return;
    }
    m_download.start();
}

// Gives a refused task the same two signals a listener waits for: the error status, then the end
// of the worker. The false says that no file is to be removed, as none was written.
void PicDownload::refuse()
{
    qWarning("marlo: a picture download with an unusable id was refused");
    m_task.status = QString::number(APP_UI_DOWNLOAD_STATUS_FLAG_DOWNLOAD_ERROR);
    emit signalDowningStatus(m_task);
    emit signalDeleteDownThread(taskKey(m_task), false);
}

// The request may concern another worker's task, so the keys are compared first.
void PicDownload::slotGetAppId(STUDOWNLOAD task, bool removeFile)
{
    if (!m_refused && taskKey(task) == taskKey(m_task))
        cancelDownload(removeFile);
}

void PicDownload::cancelDownload(bool removeFile)
{
    // A refused task has no inner download to cancel; refuse() reports its end.
    if (!m_refused)
        m_download.cancelDownload(removeFile);
}
