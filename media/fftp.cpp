#include "media/fftp.h"

#include "agent/reply/resultstores.h"
#include "core/appenv.h"
#include "core/commandcode.h"
#include "core/filehelpers.h"
#include "core/phonestate.h"
#include "media/mftp.h"

using namespace CommandCode;

namespace {

const QString cameraFolder = QStringLiteral("/sdcard/DCIM/Camera/");
const QString mountedCameraFolder = QStringLiteral("/mnt/sdcard/DCIM/Camera/");

bool findPicture(const QString &id, STUTAIMAGE *found)
{
    return pictureList.read([&](const QList<STUTAIMAGE> &list) {
        for (const STUTAIMAGE &picture : list) {
            if (picture.id == id) {
                *found = picture;
                return true;
            }
        }
        return false;
    });
}

} // namespace

FFtp::FFtp(QObject *parent) : QThread(parent)
{
    // run() only starts the work; the FTP client and its answers live in this object's thread.
    connect(this, &FFtp::signalConnectToFTP, this, &FFtp::connectFtp);
}

FFtp::~FFtp()
{
    wait();
}

void FFtp::setRequest(int code, const QStringList &ids)
{
    m_code = code;
    m_ids = ids;
    if (code != TRADE_IMAGE_GETIMGLIB)
        return;
    m_ids = pictureList.read([](const QList<STUTAIMAGE> &list) {
        QStringList outside;
        for (const STUTAIMAGE &picture : list) {
            if (picture.folder != cameraFolder && picture.folder != mountedCameraFolder)
                outside << picture.id;
        }
        return outside;
    });
}

QString FFtp::localCopyName(const STUTAIMAGE &picture)
{
    // Every "/" of the phone's text becomes "_", so the copy stays a file of the temporary folder.
    QString name = picture.folder + picture.displayName;
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    return isPlainFileName(name) ? name : QString();
}

bool FFtp::isCopy() const
{
    return m_code != TRADE_PHONE_ANDROID_DELETEFILE;
}

void FFtp::run()
{
    emit signalConnectToFTP();
}

void FFtp::connectFtp()
{
    if (m_ftp || m_closed)
        return;
    if (m_ids.isEmpty()) {
        close();
        return;
    }
    m_ftp = new Mftp(this);
    if (m_port != 0)
        m_ftp->setServer(agentHost(), m_port);
    // The client works through one command at a time: each answer belongs to the one last issued.
    connect(m_ftp, &Mftp::signalLoggedIn, this, [this] { ftpCommandFinished(m_command, false); });
    connect(m_ftp, &Mftp::signalRmFileSuccess, this, [this] { ftpCommandFinished(m_command, false); });
    connect(m_ftp, &Mftp::signalGetFileSuccess, this, [this] { ftpCommandFinished(m_command, false); });
    connect(m_ftp, &Mftp::signalFtpError, this, [this] { ftpCommandFinished(m_command, true); });
    // Command 1 is the connection, 2 the login; the client makes both in one step.
    m_command = 2;
    m_ftp->checkLogin();
}

void FFtp::ftpCommandFinished(int id, bool error)
{
    if (m_closed)
        return;
    if (id == 2) {
        if (!error) {
            nextStep();
            return;
        }
        // Nothing can be done without a login: every picture is reported as failed.
        qWarning("marlo: no login on the phone's FTP server");
        while (!m_ids.isEmpty())
            failHead();
        close();
        return;
    }
    if (m_busy)
        finishHead(!error);
}

// Issues the command of the head; ids that name no picture are answered as failed on the way.
void FFtp::nextStep()
{
    while (!m_ids.isEmpty() && !m_closed) {
        STUTAIMAGE picture;
        if (m_ids.first().isEmpty() || !findPicture(m_ids.first(), &picture)) {
            failHead();
            continue;
        }
        if (!isCopy()) {
            m_busy = true;
            ++m_command;
            m_ftp->removeFile(picture.path);
            return;
        }
        m_currentName = localCopyName(picture);
        if (m_currentName.isEmpty()) {
            failHead();
            continue;
        }
        makePrivateFolder(sysInfoPaths().tmpDir);
        m_busy = true;
        ++m_command;
        m_ftp->download(picture.path, sysInfoPaths().tmpDir, m_currentName);
        return;
    }
    close();
}

void FFtp::failHead()
{
    const QString id = m_ids.takeFirst();
    if (isCopy())
        emit signalFTPMediaStep(false, TRADE_IMAGE_GETPHOTOS, {id, QString()});
    else
        emit signalFTPMediaStep(true, m_code, {id});
}

void FFtp::finishHead(bool ok)
{
    m_busy = false;
    if (m_ids.isEmpty())
        return;
    const QString id = m_ids.takeFirst();
    if (isCopy()) {
        const QString file = ok ? sysInfoPaths().tmpDir + QLatin1Char('/') + m_currentName : QString();
        emit signalFTPMediaStep(false, TRADE_IMAGE_GETPHOTOS, {id, file});
    } else {
        emit signalFTPMediaStep(!ok, m_code, {id});
    }
    nextStep();
}

// Closes the connection and lets the object go, once the current answer has been delivered.
void FFtp::close()
{
    if (m_closed)
        return;
    m_closed = true;
    if (m_ftp) {
        m_ftp->disconnect(this);
        m_ftp->deleteLater();
        m_ftp = nullptr;
    }
    deleteLater();
}
