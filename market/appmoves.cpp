/*
 * Carries out one app's move between phone memory and SD card and keeps the database and the app
 * lists in step with it. A worker takes its move and database path in setAppMove and is then
 * started. It records state 1 with the old place when the work begins and, in its end(), state 0
 * with the place the app is left in. Both records go through recordAppMoveStep, after which end()
 * emits signalMoveReturn. The WLAN worker does this in its own thread, so its row changes reach
 * the models through their event loop.
 */
#include "market/appmoves.h"

#include "agent/request/agentrequestthread.h"
#include "agent/request/agentstate.h"
#include "agent/request/reqtabuilder.h"
#include "core/agenttext.h"
#include "core/constants.h"
#include "core/phonestate.h"
#include "device/adboutput.h"
#include "market/marketdatamodel.h"
#include "market/taskworkers.h"
#include "store/appdatabase.h"
#include "store/phonedatabase.h"

#include <QMetaObject>
#include <QMutexLocker>
#include <QPointer>
#include <QTcpSocket>

namespace {

// The mutex guards both pointers. markAppMoveRows holds it for its whole pass, so once
// setAppMoveModels returns, no pass is still walking over the models it replaced.
struct MoveModels
{
    QMutex mutex;
    MarketDataModel *installed = nullptr;
    MarketDataModel *updatable = nullptr;
};

MoveModels &moveModels()
{
    static MoveModels models;
    return models;
}

// The place of the app before a move to target: 0 (phone memory) when it goes to the SD card.
int placeBefore(const STUAPPMOVE &move)
{
    return move.target == 1 ? 0 : 1;
}

} // namespace

void setAppMoveModels(MarketDataModel *installed, MarketDataModel *updatable)
{
    MoveModels &models = moveModels();
    QMutexLocker lock(&models.mutex);
    models.installed = installed;
    models.updatable = updatable;
}

bool writeAppMoveStatus(const QString &dbPath, const QList<STUAPPMOVE> &moves)
{
    if (dbPath.isEmpty())
        return false;
    try {
        return g_updateAppMoveStatus(dbPath, moves) == 0;
    } catch (...) {
        // An exception becomes a plain failure, because the workers call this from run() and from
        // slots that have no handler of their own.
        return false;
    }
}

bool markAppMoveRow(MarketDataModel *model, const QString &packageName, int moveState, int onSdCard)
{
    if (!model)
        return false;
    try {
        model->markMoveState(packageName, moveState, onSdCard);
        return true;
    } catch (MarketDataModel::ExcptionMarket) {
        return false;
    } catch (...) {
        return false;
    }
}

void markAppMoveRows(const QString &packageName, int moveState, int onSdCard)
{
    MoveModels &models = moveModels();
    QMutexLocker lock(&models.mutex);
    for (MarketDataModel *model : {models.installed, models.updatable}) {
        if (!model)
            continue;
        // In the model's own thread the row is changed before the call returns. The mutex is held
        // and not recursive, so nothing markMoveState sets off may come back to this function or
        // to setAppMoveModels.
        if (model->thread() == QThread::currentThread()) {
            markAppMoveRow(model, packageName, moveState, onSdCard);
            continue;
        }
        // The models belong to the GUI thread: the change waits in its event loop, and a failing
        // lookup is caught there too (nothing may be thrown into the event loop).
        QPointer<MarketDataModel> target(model);
        QMetaObject::invokeMethod(
            model,
            [target, packageName, moveState, onSdCard] {
                if (target)
                    markAppMoveRow(target, packageName, moveState, onSdCard);
            },
            Qt::QueuedConnection);
    }
}

// Both workers ignore the result: after a failed write the rows stay unmarked, but the move goes
// on and still reports its end.
bool recordAppMoveStep(const QString &dbPath, const STUAPPMOVE &move, int moveState, int onSdCard)
{
    if (!writeAppMoveStatus(dbPath, {move}))
        return false;
    markAppMoveRows(move.packageName, moveState, onSdCard);
    return true;
}

QString phoneShellQuoted(const QString &text)
{
    QString quoted = text;
    // A single quote cannot be escaped inside single quotes, so each one closes the word, adds an
    // escaped quote and opens it again: it's becomes 'it'\''s'.
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QStringList usbAppMoveArguments(const QString &serial, const STUAPPMOVE &move)
{
    // With serial ABC, target 1 and path /data/a.apk this gives -s ABC shell pm install -r -s
    // '/data/a.apk'. The first -s picks the device for adb, the second the SD card for pm.
    return {QStringLiteral("-s"),
            serial,
            QStringLiteral("shell"),
            QStringLiteral("pm"),
            QStringLiteral("install"),
            QStringLiteral("-r"),
            move.target == 0 ? QStringLiteral("-f") : QStringLiteral("-s"),
            phoneShellQuoted(move.appPath)};
}

QString wifiAppMoveRequest(const STUAPPMOVE &move)
{
    const QString text = reqta::commandOpening(QStringLiteral("app_move")) + QLatin1String(",\"path\":\"")
        + reqta::jsonText(move.appPath) + QLatin1String("\",\"moveState\":\"") + QString::number(move.target)
        + QLatin1Char('"') + agentMsgSuffix;
    return escapeAgentText(text);
}

// --- WifiAppMove -----------------------------------------------------------------------------------

WifiAppMove::WifiAppMove(QObject *parent)
    : QThread(parent)
{
    // signalMoveReturn is emitted in the worker's thread, and a queued connection can carry the
    // record only if its type is registered.
    qRegisterMetaType<STUAPPMOVE>("STUAPPMOVE");
}

WifiAppMove::~WifiAppMove()
{
    // The thread holds its own connection; never end it by force.
    cancel();
    // run() works on this object's members, so they must outlive it. For a thread that was never
    // started this returns at once.
    wait();
}

// Call it before the thread starts: run() and its slots use these members without a lock.
void WifiAppMove::setAppMove(const STUAPPMOVE &move)
{
    m_move = move;
    m_request = wifiAppMoveRequest(move);
    m_dbPath = phoneDatabasePath();
}

void WifiAppMove::cancel()
{
    // Flag and relay change under one lock, so a cancel is not lost: either run() has yet to
    // publish the relay and will read the flag, or the relay is there and end() is queued to the
    // thread that owns the socket.
    QMutexLocker lock(&m_relayMutex);
    m_cancelled = true;
    if (m_relay)
        QMetaObject::invokeMethod(m_relay, [this] { end(false); }, Qt::QueuedConnection);
}

void WifiAppMove::run()
{
    const AgentTimeLimits limits = agentTimeLimits();
    QTcpSocket socket;
    QObject relay;
    QTimer connectTimer;
    QTimer silenceTimer;
    QTimer exchangeTimer;
    m_socket = &socket;
    m_silenceTimer = &silenceTimer;
    m_check = AgentReplyCheck(false, limits.replyMaxBytes);
    m_ended = false;

    connectTimer.setSingleShot(true);
    silenceTimer.setSingleShot(true);
    silenceTimer.setInterval(limits.replyIdleMs);
    // The silence timer starts again with each chunk, this one runs once from the start, so a
    // reply that trickles in without end is still cut off.
    exchangeTimer.setSingleShot(true);
    // The relay is the context because it lives in this thread. With the worker object as context
    // the call would be queued to the thread that created it.
    connect(&connectTimer, &QTimer::timeout, &relay, [this] { end(false); });
    connect(&silenceTimer, &QTimer::timeout, &relay, [this] { end(false); });
    connect(&exchangeTimer, &QTimer::timeout, &relay, [this] { end(false); });
    // The worker object belongs to the thread that created it, so an automatic connection would
    // run these slots there. Direct ones keep the socket in the thread that uses it.
    connect(&socket, &QAbstractSocket::errorOccurred, this, &WifiAppMove::slotSocketErr, Qt::DirectConnection);
    connect(&socket, &QAbstractSocket::connected, this, &WifiAppMove::slotSocketConneced, Qt::DirectConnection);
    connect(&socket, &QIODevice::readyRead, this, &WifiAppMove::slotSocketReciveData, Qt::DirectConnection);
    connect(&socket, &QAbstractSocket::disconnected, this, &WifiAppMove::slotSocketDisConneced,
            Qt::DirectConnection);
    connect(&socket, &QAbstractSocket::connected, &relay, [&] {
        connectTimer.stop();
        silenceTimer.start();
    });

    bool cancelled;
    {
        QMutexLocker lock(&m_relayMutex);
        m_relay = &relay;
        cancelled = m_cancelled;
    }
    if (cancelled) {
        end(false);
    } else {
        exchangeTimer.start(limits.exchangeMs);
        connectTimer.start(limits.connectMs);
        slotSocketConnect(agentHost(), agentPort.load());
        // A connection error reported at once has already ended the move through a direct slot,
        // which leaves the loop nothing to wait for.
        if (!m_ended)
            exec();
    }
    {
        // The relay is on this stack, so it is withdrawn before it is destroyed; a cancel()
        // holding the lock has finished posting to it by then.
        QMutexLocker lock(&m_relayMutex);
        m_relay = nullptr;
    }
    socket.disconnect(this);
    socket.abort();
    m_socket = nullptr;
    m_silenceTimer = nullptr;
}

void WifiAppMove::slotSocketConnect(QString host, int port)
{
    if (m_socket && !m_ended)
        m_socket->connectToHost(host, quint16(port), QIODevice::ReadWrite);
}

void WifiAppMove::slotSocketConneced()
{
    if (m_ended)
        return;
    // The move has begun: the row shows it moving, still at its old place.
    m_move.state = 1;
    // Recorded only once connected, so a failed connection never shows the app as moving. For
    // target 1 the rows get state 1 and place 0.
    recordAppMoveStep(m_dbPath, m_move, 1, placeBefore(m_move));
    slotSocketSendData(m_request);
}

void WifiAppMove::slotSocketSendData(QString text)
{
    if (m_socket && !m_ended)
        m_socket->write(agentWireBytes(text));
}

void WifiAppMove::slotSocketReciveData()
{
    if (!m_socket || m_ended)
        return;
    const QByteArray chunk = m_socket->readAll();
    if (m_silenceTimer)
        m_silenceTimer->start();
    // Markers are looked for across reads: one cut in two by the network still counts.
    switch (m_check.feed(chunk)) {
    case AgentReplyCheck::More:
        return;
    case AgentReplyCheck::Complete:
        end(true);
        return;
    default:   // an error or exception report, only the end-of-data marker, or too much
        end(false);
        return;
    }
}

void WifiAppMove::slotSocketErr(QAbstractSocket::SocketError)
{
    // A peer that closes can cause both an error and a disconnect; the first one ends the move and
    // the other changes nothing.
    if (!m_ended)
        end(false);
}

void WifiAppMove::slotSocketDisConneced()
{
    // Closed before a reply was complete.
    if (!m_ended)
        end(false);
}

void WifiAppMove::end(bool succeeded)
{
    if (m_ended)
        return;
    // Set before anything else, so that a signal or a queued cancel() arriving later cannot record
    // or report a second result.
    m_ended = true;
    m_move.state = 0;
    if (!succeeded)
        m_move.target = m_move.target == 1 ? 0 : 1;   // the app stays where it was
    // The target now doubles as the actual place: a failed move to the SD card went from 1 to 0,
    // and the rows get state 0 and place 0.
    recordAppMoveStep(m_dbPath, m_move, 0, m_move.target);
    if (m_socket) {
        // abort() can emit disconnected, so the slots are detached first.
        m_socket->disconnect(this);
        m_socket->abort();
    }
    emit signalMoveReturn(m_move);
    exit(0);
}

// --- UsbAppMove ------------------------------------------------------------------------------------

UsbAppMove::UsbAppMove(QObject *parent)
    : QObject(parent)
{
    connect(&m_call, &AdbClientCall::finished, this, &UsbAppMove::slotFinishedMove);
}

void UsbAppMove::setAppMove(const STUAPPMOVE &move, const QString &serial)
{
    m_move = move;
    this->serial = serial;
    m_dbPath = phoneDatabasePath();
}

void UsbAppMove::start()
{
    // The work waits for the next pass of the event loop, so start() returns before a step is
    // recorded or a result emitted.
    QTimer::singleShot(0, this, &UsbAppMove::slotAppMove);
}

void UsbAppMove::slotAppMove()
{
    if (m_call.ended())
        return;
    m_move.state = 1;
    recordAppMoveStep(m_dbPath, m_move, 1, placeBefore(m_move));
    m_call.run(usbAppMoveArguments(serial, m_move), taskTimeouts().installMs);
}

void UsbAppMove::slotFinishedMove(int exitCode, bool crashed, bool, const QByteArray &out, const QByteArray &)
{
    // The package manager's "Failure [...]" may hold the word anywhere; only its own line counts.
    if (m_call.end())
        end(!crashed && adbReportedSuccess(exitCode, out));
}

void UsbAppMove::cancel()
{
    if (m_call.ended())
        return;
    m_call.abort();
    // The result is emitted from inside cancel(), so directly connected receivers run before it
    // returns.
    end(false);
}

// Has no guard against a second call, unlike the WLAN worker's: both callers ask m_call first.
void UsbAppMove::end(bool succeeded)
{
    m_move.state = 0;
    if (!succeeded)
        m_move.target = m_move.target == 1 ? 0 : 1;
    recordAppMoveStep(m_dbPath, m_move, 0, m_move.target);
    emit signalMoveReturn(m_move);
}

// --- AppMoveManager --------------------------------------------------------------------------------

AppMoveManager::AppMoveManager(QObject *parent)
    : QObject(parent)
{
}

void AppMoveManager::addAppMoves(const QList<STUAPPMOVE> &moves)
{
    for (const STUAPPMOVE &move : moves) {
        // Each append counts for the next check, so repeats within the passed list are dropped
        // too. The first move of a package stays, even when a later one has another target.
        if (indexOfTask(move) < 0)
            m_moves.append(move);
    }
}

int AppMoveManager::indexOfTask(const STUAPPMOVE &move) const
{
    for (int i = 0; i < m_moves.size(); ++i) {
        if (m_moves.at(i).packageName == move.packageName)
            return i;
    }
    return -1;
}
