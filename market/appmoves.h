// Moving installed apps between the phone's memory and its SD card. One move at a time, run by a
// worker the task manager makes: over the WLAN the phone's agent is asked to move the app
// (WifiAppMove, a thread of its own with its own connection), over USB the app is installed again
// from its own package at the new place (UsbAppMove, driven by the GUI thread's event loop).
//
// Each step of a move is recorded in three places: the phone's database (apps.sdcard and
// apps.movestatus), the two app list models, and the move record the worker hands back. A move
// runs with state 1 and ends with state 0, its target then being where the app really is.
#pragma once

#include "agent/request/agentwire.h"
#include "core/sessionrecords.h"
#include "core/workerregistry.h"
#include "market/taskworkers.h"

#include <QAbstractSocket>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QTimer>

class MarketDataModel;
class QTcpSocket;

// --- the three places of a move's state ------------------------------------------------------------

// The installed-apps and updatable-apps models whose rows show the moves; set by the main window
// for its whole run (nullptr: no models).
void setAppMoveModels(MarketDataModel *installed, MarketDataModel *updatable);

// g_updateAppMoveStatus on the database: false when it failed (or threw).
bool writeAppMoveStatus(const QString &dbPath, const QList<STUAPPMOVE> &moves);

// One model's row of the package: move state and on-SD-card flag. False when the model has no
// row for it (the lookup's failure is caught here).
bool markAppMoveRow(MarketDataModel *model, const QString &packageName, int moveState, int onSdCard);

// The row of the package in both models. From another thread the change is queued into the
// models' thread; a model without the row is skipped.
void markAppMoveRows(const QString &packageName, int moveState, int onSdCard);

// Writes the move (its target and state) to the database and, only when that worked, marks the
// package's rows with moveState and onSdCard. False when the database write failed.
bool recordAppMoveStep(const QString &dbPath, const STUAPPMOVE &move, int moveState, int onSdCard);

// --- helpers ---------------------------------------------------------------------------------------

// The text as one word of the phone's shell: in single quotes, each single quote inside written as
// '\'' so nothing in it is expanded.
QString phoneShellQuoted(const QString &text);

// The adb client's arguments of a USB move: -s <serial> shell pm install -r -f|-s '<apk path>'
// (-f to the phone's memory, -s to the SD card). adb joins what follows "shell" into one command
// line for the phone's shell, so the path goes in quoted as one word.
QStringList usbAppMoveArguments(const QString &serial, const STUAPPMOVE &move);

// The agent request of a WLAN move, escaped for the wire:
// {"cmd":"app_move","path":"<apk path>","moveState":"1"}$
QString wifiAppMoveRequest(const STUAPPMOVE &move);

// --- the workers -----------------------------------------------------------------------------------

// A move over the WLAN: its own thread connects to the agent, asks it to move the app and reads the
// answer. The agent's "}$" (or "]$") ends the move as a success; an error marker, an exception
// report, the bare end-of-data marker, a closed connection, a socket error, a reply beyond the
// transport's size limit or silence beyond its time limits end it as failed. signalMoveReturn is
// emitted exactly once, from the worker's thread; the thread then ends.
class WifiAppMove : public QThread
{
    Q_OBJECT
public:
    explicit WifiAppMove(QObject *parent = nullptr);
    ~WifiAppMove() override;

    // Stores the move and builds the request. The database of the selected phone is taken now, so
    // a move that ends after a phone change is written where it ran.
    void setAppMove(const STUAPPMOVE &move);
    QString request() const { return m_request; }
    STUAPPMOVE move() const { return m_move; }

    // Ends the move at once as failed (the connection is aborted); safe from any thread, before or
    // while the thread runs.
    void cancel();

signals:
    void signalMoveReturn(STUAPPMOVE move);

public slots:
    // All run in the worker's thread, connected directly to its socket.
    void slotSocketConnect(QString host, int port);
    void slotSocketConneced();
    void slotSocketSendData(QString text);
    void slotSocketReciveData();
    void slotSocketErr(QAbstractSocket::SocketError error);
    void slotSocketDisConneced();

protected:
    void run() override;

private:
    void end(bool succeeded);

    STUAPPMOVE m_move;
    QTcpSocket *m_socket = nullptr;   // lives on run()'s stack, in the worker's thread
    QString m_request;
    QString m_dbPath;
    AgentReplyCheck m_check;
    bool m_ended = false;
    QTimer *m_silenceTimer = nullptr;
    QObject *m_relay = nullptr;       // the thread's mailbox for cancel(); guarded by m_relayMutex
    QMutex m_relayMutex;
    bool m_cancelled = false;         // guarded by m_relayMutex
    // Told at quit: the move ends as failed, its connection aborted.
    TrackedWorker m_tracked{this, QStringLiteral("WLAN app move (WifiAppMove)"), [this] { cancel(); }};
};

// A move over USB: "pm install -r" of the app's own package with -f (phone memory) or -s (SD card).
// The move succeeded when adb ends with status 0 and a "Success" line of its own; a refusal, a
// client that cannot start or crashes, or one that runs past the install time limit (it is killed)
// ends it as failed. signalMoveReturn is emitted exactly once.
class UsbAppMove : public QObject
{
    Q_OBJECT
public:
    explicit UsbAppMove(QObject *parent = nullptr);

    void setAppMove(const STUAPPMOVE &move, const QString &serial);
    void start();
    // Kills the adb client and ends the move as failed, at once.
    void cancel();
    STUAPPMOVE move() const { return m_move; }

signals:
    void signalMoveReturn(STUAPPMOVE move);

private slots:
    void slotAppMove();
    void slotFinishedMove(int exitCode, bool crashed, bool timedOut, const QByteArray &out, const QByteArray &err);

private:
    void end(bool succeeded);

    QString serial;
    STUAPPMOVE m_move;
    QString m_dbPath;
    AdbClientCall m_call{"app move"};
};

// A list of moves without two of one package.
class AppMoveManager : public QObject
{
    Q_OBJECT
public:
    explicit AppMoveManager(QObject *parent = nullptr);

    // Appends each move whose package is not listed yet.
    void addAppMoves(const QList<STUAPPMOVE> &moves);
    // The index of the first listed move of the same package, -1 when there is none.
    int indexOfTask(const STUAPPMOVE &move) const;
    QList<STUAPPMOVE> moves() const { return m_moves; }

private:
    QList<STUAPPMOVE> m_moves;
};
