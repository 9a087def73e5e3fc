// A scriptable stand-in for the agent app on the phone: listens on 127.0.0.1, speaks the agent's
// "$"-ended JSON text protocol on any number of connections, answers each command by script
// (split replies, markers, errors, refusal, early close, silence, the ready hand-shakes), pushes
// change messages on the long connection and records everything it receives.
// Its escaper and framer are its own, written apart from the program's.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QMutex>
#include <QHostAddress>
#include <QObject>
#include <QString>

#include <functional>

class QThread;
class FakeAgentServer;

namespace fakeagent {
// The agent's escaping, on every byte: "#" -> "#&", "$" -> "#@".
QByteArray escape(const QByteArray &plain);
// Its inverse, read left to right; an unknown pair is kept as it is.
QByteArray unescape(const QByteArray &escaped);
} // namespace fakeagent

// One answer of the agent: the bytes it writes, cut into separate writes at the given offsets.
struct FakeAgentReply
{
    QByteArray bytes;
    QList<int> splitAt;
    bool closeAfter = false;   // close the connection once written
    int delayMs = 0;           // a pause before the first byte goes out (an agent at work)
    bool held = false;         // nothing goes out until the test calls releaseHeld()

    // A message of the agent: the text escaped by the fake's escaper, then "$".
    static FakeAgentReply message(const QByteArray &text);
    // Several messages back to back, sent in one write.
    static FakeAgentReply messages(const QList<QByteArray> &texts);
    // Bytes exactly as given.
    static FakeAgentReply raw(const QByteArray &bytes);
    static FakeAgentReply done();                         // {"state":"done"}$
    static FakeAgentReply error();                        // {"state":"error"}$
    static FakeAgentReply exception(const QByteArray &what);  // {"error":"Exception: what"}$
    static FakeAgentReply ready();                        // {"state":"ready"}$
    // A table in arrays of `rowsPerArray` rows, each array ended by "]$", then {"state":"done"}$.
    static FakeAgentReply tableStream(const QList<QByteArray> &rows, int rowsPerArray);
    // Byte items back to back, each escaped and ended by "$", then "done$".
    static FakeAgentReply itemStream(const QList<QByteArray> &items);

    FakeAgentReply &split(const QList<int> &offsets) { splitAt = offsets; return *this; }
    FakeAgentReply &thenClose() { closeAfter = true; return *this; }
    FakeAgentReply &after(int ms) { delayMs = ms; return *this; }
    // An agent that stays busy until the test has seen what it wanted meanwhile.
    FakeAgentReply &untilReleased() { held = true; return *this; }
};

// How the agent deals with one command. steps[n] answers the n-th message of the connection
// (the command itself is message 0); messages beyond the steps get no answer.
struct FakeAgentScript
{
    enum Mode {
        Answer,       // the steps
        Silence,      // read, never answer, keep the connection open
        CloseAtOnce,  // close the connection as soon as the command has arrived
        Endless,      // answer with endlessChunk again and again, never an end, until the PC closes
        Die,          // the whole agent dies as the command arrives (see FakePhoneAgent::die)
    };
    Mode mode = Answer;
    QList<FakeAgentReply> steps;
    // A trickling agent: every answer goes out in writes of trickleBytes bytes, trickleGapMs apart
    // (no trickle while trickleGapMs is negative).
    int trickleGapMs = -1;
    int trickleBytes = 1;
    // What an endless agent repeats: 64 KiB of "a" unless set; it holds no "$".
    QByteArray endlessChunk;
    // A dying agent (Die): behind an adb forward, the PC's port still accepts after the death.
    bool behindForward = false;
    // Commands the PC sends later on the same connection ("progress_query", "finish"), answered by
    // their own replies in turn (the last one again once they run out) instead of by the steps.
    QHash<QString, QList<FakeAgentReply>> followUps;
    // When set, makes the steps of the connection from its opening command (answers that depend on
    // what was asked, such as the photos of the ids named).
    std::function<QList<FakeAgentReply>(const QJsonObject &fields)> responder;
};

// One app icon of the lock-step icon stream: the header JSON and the icon's bytes.
struct FakeAppIcon
{
    QByteArray header;
    QByteArray icon;
};

// One message received from the PC.
struct FakeAgentMessage
{
    int connection = 0;       // 1 for the first connection accepted, 2 for the next ...
    int index = 0;            // 0 for the first message on its connection
    QByteArray raw;           // as received, escaped, with its "$" (empty beyond the record limit)
    QByteArray unescaped;     // without the "$", escaping undone (empty beyond the record limit)
    qint64 size = 0;          // bytes of the unescaped message
    QByteArray sha1;          // digest of the unescaped message, when beyond the record limit
    QString command;          // the "cmd" found in it, empty for a data item
    QString connectionCommand;   // the command that opened its connection
    QJsonObject fields;       // the (first) object, when the text is JSON
    qint64 receivedAtMs = 0;  // when it arrived, on a monotonic clock shared by all fakes
};

Q_DECLARE_METATYPE(FakeAgentReply)

class FakePhoneAgent : public QObject
{
    Q_OBJECT
public:
    FakePhoneAgent();
    ~FakePhoneAgent() override;

    // Starts listening on 127.0.0.1 (port 0: any free port). Returns the port, 0 on failure.
    quint16 listen(quint16 port = 0);
    // The same on another loopback address (a phone "on the network": 127.1.1.5).
    quint16 listen(const QHostAddress &address, quint16 port = 0);
    quint16 port() const;
    // Refusal: stops listening (connections are refused) or listens again on the same port.
    void setRefusing(bool refusing);
    // The agent's process dies: every open connection is cut, and from then on nothing listens on
    // its port (connections are refused) or, behind an adb forward whose port on the PC stays open,
    // each new connection is closed as soon as it is made. revive() ends this.
    void die(bool behindForward = false);
    // The same, as soon as the command arrives (a death in the middle of a phone's loads).
    void dieAt(const QString &command, bool behindForward = false);
    void revive();
    bool isDead() const;

    // Scripts per command; a command without one gets the canned phone's answer, else the
    // built-in default ({"state":"success"}$, with the ready hand-shake for the stepwise commands).
    void setScript(const QString &command, const FakeAgentScript &script);
    void answer(const QString &command, const FakeAgentReply &reply);
    void answerSteps(const QString &command, const QList<FakeAgentReply> &steps);
    void silence(const QString &command);
    void closeAtOnce(const QString &command);
    // The command's present answer (its script, or the canned one), trickled.
    void trickle(const QString &command, int gapMs, int bytesPerWrite = 1);
    // The command is answered by bytes without end (see FakeAgentScript::Endless).
    void endless(const QString &command, const QByteArray &chunk = QByteArray());
    // Forgets every script and canned reply.
    void clearScripts();
    // Canned answers: every file "<command>.reply" of the folder holds the reply text of that
    // command (unescaped, without its "$").
    int loadCannedPhone(const QString &folder);
    // The bulk channel's stream forms of the canned phone: the tables of "new_getRaw_contacts",
    // "new_getData", "new_getSms" and "new_getCanonical_addresses" go out in arrays of this many rows
    // (default 2) ended by {"state":"done"}$; "app_query" answers with its count, waits for the
    // go-ahead and sends the list; "app_query_icons" sends these icons in lock-step;
    // "contact_photos" and "getThumbnail" send the items of the ids or paths asked for (an empty
    // item for one it does not know), then "done$".
    // "contact_photo" sends the one photo of the id asked for (from the items of "contact_photo",
    // else of "contact_photos", else a small JPEG holding "#" and "$"), ended by its "$";
    // "contacts_data" the rows of the canned "new_getData" whose raw_contact_id is the id asked for.
    void setTableRowsPerArray(int rows);
    // Builds the batched tables' streams now rather than at their first request (a large phone's
    // replies then cost the fake nothing while it is being timed).
    void prepareTableStreams();
    void setAppIcons(const QList<FakeAppIcon> &icons);
    void setItems(const QString &command, const QHash<QString, QByteArray> &itemsByKey);
    // Gap between the parts of a split reply, so they reach the PC as separate reads.
    void setSplitGapMs(int ms);
    // Lets the replies made with untilReleased() go out: those waiting now and those to come,
    // until clearScripts().
    void releaseHeld();
    // The command's answers, scripted or canned, wait like those made with untilReleased(), also
    // after an earlier releaseHeld(), until the next one.
    void holdAnswers(const QString &command);
    // Messages longer than this (unescaped) are recorded by size and digest only (0: all kept;
    // below 0: messages above 1 MiB are only counted, for benchmarks).
    void setRecordLimit(qint64 bytes);
    qint64 recordLimit() const;

    // The transfer dialogues. "sms_backup" and "calllogs_backup" announce the total, report their
    // progress to each "progress_query", end with {"current":-1} and send the backup data (by
    // default built from the canned "sms_query" and "calllogs_query": every message a record that
    // begins with {"body", every call one that holds "new") in three reads after "finish".
    // "sms_import", "contact_import" and "calllogs_import" answer ready, take the file, report one
    // record and then the end. "media_backup" sends the item of the path asked for (setItems), else
    // a small file holding "#" and "$"; "media_resume" and "installation" answer ready, take the file
    // and answer {"state":"success"}; "sms_send" answers ready, takes the message, reports progress
    // and its end, and answers "finish" with success.
    void setBackupData(const QString &command, const QByteArray &unescapedData);
    QByteArray backupData(const QString &command) const;

    // Push connection: messages go to every open connection that asked for "long_connection".
    void push(const FakeAgentReply &reply);
    // Every open push connection gets bytes without a "$" (64 KiB of "a" unless given), again and
    // again as fast as the PC reads them, until it closes.
    void pushEndless(const QByteArray &chunk = QByteArray());
    void dropPushConnections();
    int pushConnectionCount() const;

    // Recorded traffic.
    QList<FakeAgentMessage> messages() const;
    QList<FakeAgentMessage> messagesFor(const QString &command) const;
    // The fields of the message that followed the first one of command on its connection (the
    // data of a stepwise exchange), empty while there is none.
    QJsonObject fieldsAfter(const QString &command) const;
    // A script for "sms_send" that sends, reports its progress and at the end names the message it
    // stored in conversation threadId, sent now.
    static FakeAgentScript smsSendStoring(const QByteArray &threadId);
    int connectionCount() const;   // connections accepted so far
    int openConnectionCount() const;   // connections open now (the PC has not closed them)
    void clearRecord();
    // Waits (running the caller's event loop) until `count` messages of the command have arrived.
    bool waitForCommand(const QString &command, int count = 1, int timeoutMs = 5000) const;
    // Waits until `count` messages have arrived on connections opened by the command (data items too).
    bool waitForConnectionMessages(const QString &command, int count, int timeoutMs = 5000) const;
    bool waitForPushConnections(int count, int timeoutMs = 5000) const;

private:
    friend class FakeAgentServer;
    FakeAgentScript scriptFor(const QString &command) const;
    bool holdsAnswers(const QString &command) const;
    QByteArray tableStreamFor(const QString &command) const;   // m_mutex held
    void record(const FakeAgentMessage &message);

    mutable QMutex m_mutex;
    QHash<QString, FakeAgentScript> m_scripts;
    QHash<QString, QByteArray> m_canned;
    mutable QHash<QString, QByteArray> m_tableStreams;   // built from m_canned, per batched table
    QList<FakeAgentMessage> m_messages;
    int m_connections = 0;
    int m_pushConnections = 0;
    int m_splitGapMs = 5;
    bool m_heldReleased = false;
    QSet<QString> m_heldCommands;
    int m_tableRowsPerArray = 2;
    qint64 m_recordLimit = 0;
    QHash<QString, QByteArray> m_backupData;
    QList<FakeAppIcon> m_appIcons;
    QHash<QString, QHash<QString, QByteArray>> m_items;

    QThread *m_thread = nullptr;
    FakeAgentServer *m_server = nullptr;   // lives in m_thread
};
