// The task manager's app moves: the checked apps go between the phone's memory and its SD card one
// at a time (the USB and WLAN workers of market/appmoves), and the database and both app lists show
// where each move stands.
#include "market/taskmanager.h"

#include "agent/reply/resultstores.h"
#include "core/phonestate.h"
#include "market/appmoves.h"
#include "store/phonedatabase.h"

#include <algorithm>
#include <atomic>

namespace {
// queuedMoves.size() of the manager, updated with every change of the list.
std::atomic<int> queuedAppMoves{0};
} // namespace

bool appMovesQueued()
{
    return queuedAppMoves.load() > 0;
}

void TaskManager::countQueuedMoves()
{
    queuedAppMoves.store(queuedMoves.size());
}

void TaskManager::removeAppMoves(const QString &packageName)
{
    auto samePackage = [&](const STUAPPMOVE &move) { return move.packageName == packageName; };
    queuedMoves.erase(std::remove_if(queuedMoves.begin(), queuedMoves.end(), samePackage), queuedMoves.end());
    runningMoves.erase(std::remove_if(runningMoves.begin(), runningMoves.end(), samePackage), runningMoves.end());
    countQueuedMoves();
}

void TaskManager::addAppMoveTasks(QList<STUAPPMOVE> moves)
{
    if (!sdCardPresent.load() || moves.isEmpty())
        return;
    const QString phone = selectedPhone();
    if (overWlan(phone) && !phoneRooted.load())
        return;
    auto hasTask = [](const QList<STUDOWNLOAD> &tasks, const QString &packageName) {
        for (const STUDOWNLOAD &task : tasks) {
            if (task.packagename == packageName)
                return true;
        }
        return false;
    };
    QList<STUAPPMOVE> added;
    for (const STUAPPMOVE &move : moves) {
        if (findPackage(move.packageName) >= 0 || hasTask(setupTasks, move.packageName)
            || hasTask(uninstallTasks, move.packageName))
            continue;
        queuedMoves << move;
        added << move;
    }
    countQueuedMoves();
    // The whole queue is written once; moves that cannot be written wait unshown until a move ends
    // and starts them.
    if (added.isEmpty() || !writeAppMoveStatus(phoneDatabasePath(), queuedMoves))
        return;
    for (const STUAPPMOVE &move : added)
        markAppMoveRows(move.packageName, move.state, move.target == 1 ? 0 : 1);
    startAppMove(added.first());
}

void TaskManager::startAppMove(const STUAPPMOVE &move)
{
    if (!runningMoves.isEmpty() || queuedMoves.isEmpty())
        return;
    const QString phone = selectedPhone();
    if (phone.isEmpty()) {
        removeAppMoves(move.packageName);
        return;
    }
    runningMoves << move;
    if (overWlan(phone)) {
        auto *worker = new WifiAppMove;
        connect(worker, &WifiAppMove::signalMoveReturn, this, &TaskManager::slotAppMoveRet);
        connect(worker, &QThread::finished, worker, &QObject::deleteLater);
        worker->setAppMove(move);
        wifiMoveThreads << worker;
        worker->start();
        return;
    }
    auto *worker = new UsbAppMove;
    connect(worker, &UsbAppMove::signalMoveReturn, this, &TaskManager::slotAppMoveRet);
    worker->setAppMove(move, phone);
    usbMoveThreads << worker;
    worker->start();
}

void TaskManager::slotAppMoveRet(STUAPPMOVE move)
{
    removeAppMoves(move.packageName);
    // The worker that reported; a WLAN worker deletes itself once its thread has ended.
    QObject *worker = sender();
    for (UsbAppMove *usb : usbMoveThreads) {
        if (usb == worker) {
            usbMoveThreads.removeOne(usb);
            releaseWorker(usb);
            break;
        }
    }
    for (WifiAppMove *wifi : wifiMoveThreads) {
        if (wifi == worker) {
            wifiMoveThreads.removeOne(wifi);
            break;
        }
    }
    if (!queuedMoves.isEmpty())
        startAppMove(queuedMoves.first());
}

void TaskManager::cancelAppMove(const QString &packageName)
{
    for (int i = 0; i < queuedMoves.size();) {
        if (queuedMoves.at(i).packageName != packageName) {
            ++i;
            continue;
        }
        STUAPPMOVE back = queuedMoves.at(i);
        back.target = back.target == 1 ? 0 : 1;   // where the app is now
        back.state = 0;
        if (writeAppMoveStatus(phoneDatabasePath(), {back}))
            markAppMoveRows(packageName, 0, back.target);
        queuedMoves.removeAt(i);
    }
    countQueuedMoves();
}

void TaskManager::abortAppMoves()
{
    // Each worker is told to stop at once; its end is no longer the manager's business.
    for (UsbAppMove *worker : usbMoveThreads) {
        worker->disconnect(this);
        worker->cancel();
        worker->deleteLater();
    }
    usbMoveThreads.clear();
    for (WifiAppMove *worker : wifiMoveThreads) {
        disconnect(worker, &WifiAppMove::signalMoveReturn, this, &TaskManager::slotAppMoveRet);
        worker->cancel();
    }
    wifiMoveThreads.clear();
    queuedMoves.clear();
    runningMoves.clear();
    countQueuedMoves();
}
