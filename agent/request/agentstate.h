// Program-wide state of the agent transport: the single-flight flag, the transfer run flags, the
// push connection's switch, the restore folder, and the time limits of every exchange.
#pragma once

#include <QString>
#include <QtGlobal>

#include <atomic>

// A single-flight request thread holds the agent while this is set. Taken by one atomic
// test-and-set; cleared by its holder and by the phone-state reset.
extern std::atomic<bool> agentBusy;

// Connection attempts a request thread makes.
extern std::atomic<int> agentConnectRetries;

// Whether each transfer exchange may go on: contacts backup, SMS backup, call-log backup,
// contacts restore, SMS restore, call-log restore. Set by the exchange, cleared by the user's cancel.
enum TransferKind {
    TransferContactsBackup = 0,
    TransferSmsBackup = 1,
    TransferCallLogsBackup = 2,
    TransferContactsRestore = 3,
    TransferSmsRestore = 4,
    TransferCallLogsRestore = 5,
    TransferKindCount = 6
};
extern std::atomic<bool> transferRunFlags[TransferKindCount];

// The push connection is wanted: set once a phone's start-up loads have all arrived.
extern std::atomic<bool> longConnectionOn;

// The folder of the backup to restore: the same folder as core/filehelpers' restorePath().
QString importFilePath();
void setImportFilePath(const QString &path);

// Time and size limits of the agent exchanges (times in milliseconds). Tests shorten them.
struct AgentTimeLimits
{
    int connectMs = 30000;      // a connection to the agent must come up within this
    int replyIdleMs = 60000;    // an open exchange fails when the agent stays silent this long
    int exchangeMs = 300000;    // and when it has not ended this long after it began, silent or not
    qint64 replyMaxBytes = qint64(256) << 20;       // a reply longer than this fails its exchange
    qint64 pushBufferMaxBytes = qint64(8) << 20;    // pushed bytes without a "$" drop the push connection
    int pollMs = 1000;          // the single-flight threads' polling step and spacing
    int pushRetryFirstMs = 1000;   // first pause after a failed push connection, doubled each time
    int pushRetryMaxMs = 30000;    // up to this
    int smsPollMs = 1000;       // an SMS send asks for its progress this long after each report
};
AgentTimeLimits agentTimeLimits();
void setAgentTimeLimits(const AgentTimeLimits &limits);

// What a change of the selected phone resets in the transport: the single-flight flag, the push
// connection's switch, and the push connection itself (closed; made again once wanted).
void resetAgentTransportState();
