// Deletes pictures on the phone, or copies them into the temporary folder, through the agent's FTP
// server, one picture after the other on one login. Each picture is named by its id and looked up
// in pictureList; each id gets one notice, in order, through signalFTPMediaStep:
//   30070 (delete):        (error, 30070, [id])
//   60029, 60030 (copy):   (false, 60029, [id, local file]) or (false, 60029, [id, ""]) on failure
// An id that names no picture, and every id after a failed login, get the failure notice; the
// connection is closed after the last id and the object deletes itself.
#pragma once

#include <QStringList>
#include <QThread>

class Mftp;
struct STUTAIMAGE;

class FFtp : public QThread
{
    Q_OBJECT
public:
    explicit FFtp(QObject *parent = nullptr);
    ~FFtp() override;

    // 30070 with the ids to delete, 60029 with the ids to copy, 60030 (the ids are ignored) to copy
    // every picture outside the camera folders.
    void setRequest(int code, const QStringList &ids);
    // The server's port; the agent's 2121 unless set.
    void setServerPort(quint16 port) { m_port = port; }

    QStringList ids() const { return m_ids; }
    // The copy's name in the temporary folder: the picture's folder with "/" made "_", then its
    // name ("/sdcard/Pictures/" and "a.jpg" give "_sdcard_Pictures_a.jpg"); empty when no plain
    // file name results.
    static QString localCopyName(const STUTAIMAGE &picture);

signals:
    void signalFTPMediaStep(bool error, int code, QStringList data);
    void signalConnectToFTP();

public slots:
    void connectFtp();
    // The end of a command of the FTP client: 2 is the login, later numbers the pictures' commands.
    void ftpCommandFinished(int id, bool error);

protected:
    void run() override;

private:
    void nextStep();
    void failHead();
    void finishHead(bool ok);
    void close();
    bool isCopy() const;

    QStringList m_ids;       // still to handle; the head is the one in progress
    QString m_currentName;   // the local copy name of the head while it is copied
    int m_code = 0;
    quint16 m_port = 0;
    Mftp *m_ftp = nullptr;
    int m_command = 0;       // the number of the command last issued
    bool m_busy = false;     // a command for the head is out
    bool m_closed = false;
};
