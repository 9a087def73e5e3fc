/*
 * Works through a queue of picture ids in the owner thread, one request at a time, each answer
 * setting off the next. run() only posts the first step there and then sleeps on a condition
 * variable until setDone() raises the shared flag. setRequest() must come before the thread
 * starts, because it fills the queue and lowers that flag again.
 */
#include "media/getpicbyap.h"

#include "agent/reply/resultstores.h"
#include "core/appenv.h"
#include "core/commandcode.h"
#include "core/phonestate.h"

#include <QFileInfo>
#include <QMutexLocker>

using namespace CommandCode;

GetPicByAp::GetPicByAp(const Dispatch &dispatch, QObject *parent) : QThread(parent), m_dispatch(dispatch)
{
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

GetPicByAp::~GetPicByAp()
{
    // run() leaves its wait only through m_done, so without this wait() would block for good.
    setDone();
    wait();
}

void GetPicByAp::setRequest(int code, const QStringList &ids)
{
    m_code = code;
    m_pendingIds = ids;
    m_done = false;
    m_stoppedByRefresh = false;
}

void GetPicByAp::run()
{
    // The first picture is taken where the dispatcher lives; every later one follows an answer there.
    QMetaObject::invokeMethod(this, [this] { takeNextPicture(); }, Qt::QueuedConnection);
    QMutexLocker lock(&m_waitMutex);
    while (!m_done)
        m_doneChanged.wait(&m_waitMutex);
}

void GetPicByAp::setDone()
{
    // Setting the flag under the mutex keeps the wake-up from falling between run()'s test of it
    // and its wait.
    QMutexLocker lock(&m_waitMutex);
    m_done = true;
    m_doneChanged.wakeAll();
}

void GetPicByAp::dropCurrentId()
{
    if (!m_pendingIds.isEmpty())
        m_pendingIds.removeFirst();
    if (m_pendingIds.isEmpty())
        setDone();
}

void GetPicByAp::takeNextPicture()
{
    while (!m_done) {
        if (m_pendingIds.isEmpty()) {
            setDone();
            return;
        }
        if (m_pendingIds.first().isEmpty()) {
            dropCurrentId();
            continue;
        }
        const QList<STUTAIMAGE> pictures = pictureList.snapshot();
        if (pictures.isEmpty()) {
            setDone();
            return;
        }
        const QString id = m_pendingIds.first();
        for (const STUTAIMAGE &picture : pictures) {
            if (!hasCurrentDevice() || m_stoppedByRefresh) {
                setDone();
                return;
            }
            if (picture.id != id)
                continue;
            m_currentPath = picture.path;
            m_targetFolder = sysInfoPaths().tmpDir;
            makePrivateFolder(m_targetFolder);
            m_dispatch(m_code, {m_currentPath, m_targetFolder, QString::number(m_code)});
            return;
        }
        // Reached when no listed picture has this id: it is dropped without a step signal and the
        // loop tries the next.
        dropCurrentId();
    }
}

void GetPicByAp::slotResponseDataReady(bool error, int code, QStringList data)
{
    if (code != m_code || m_done)
        return;
    // A failed or empty answer gives no step signal, yet the queue still moves on.
    if (!error && !data.isEmpty() && !m_pendingIds.isEmpty())
        emit signalAdbPullMediaStep(false, m_code, {m_pendingIds.first(), data.first()});
    dropCurrentId();
    takeNextPicture();
}

void GetPicByAp::slotGetRefreshment(bool, int code, QStringList)
{
    if (code != TRADE_VL_REQUEST_PICTURE)
        return;
    m_stoppedByRefresh = true;
    setDone();
}

void GetPicByAp::slotCurrentDevicesChanged()
{
    setDone();
}
