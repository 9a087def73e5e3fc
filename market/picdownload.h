// Downloads one wallpaper of the task list into the picture download folder as <key>.jpg. It is
// the app downloader with another folder and file name: the same resume from downlist.txt, the
// same rules on what the server answers (a 200 or a 206 from the file's end, every announced byte),
// the same time limit. A finished picture goes to the picture-push queue instead of an install.
#pragma once

#include "market/taskworkers.h"

class PicDownload : public PicDownloadWorker
{
    Q_OBJECT
public:
    explicit PicDownload(QObject *parent = nullptr);

    // Takes the task; a softid that would not make a plain file name is refused when started.
    void setTask(const STUDOWNLOAD &task) override;
    void start() override;
    STUDOWNLOAD task() const override { return m_task; }
    // <picture folder>/<key>.jpg
    QString filePath() const { return m_download.filePath(); }

public slots:
    // Cancels when the task is this worker's (its market kind and softid).
    void slotGetAppId(STUDOWNLOAD task, bool removeFile) override;
    // Ends the download as cancelled (25); removeFile travels on to the manager, which deletes the file.
    void cancelDownload(bool removeFile);

private:
    void refuse();

    STUDOWNLOAD m_task;
    AppDownload m_download;
    bool m_refused = false;
};
