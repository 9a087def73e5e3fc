/*
 * Ties each table pull's code to its command text, its request builder, its table and its reply
 * processor. buildMirrorRequest picks the builder for a code, and every builder ends in
 * buildTablePullRequest, which draws a number from the shared agentRequestSeq. The answer goes to
 * the processor from createMirrorHandler, whose handle() either takes over a result that is
 * already known or stores the bytes itself. The parse functions lead to the same store from a
 * QString. The switches here and mirrorTableOfCode cover the same codes and have to be changed
 * together.
 */
#include "processors/mirrortables.h"

#include "core/agenttext.h"
#include "core/appenv.h"
#include "core/commandcode.h"
#include "core/phonestate.h"
#include "processors/mirrortablestream.h"
#include "store/monthstatistics.h"
#include "store/phonedatabase.h"

#include <memory>

namespace {

// A table is replaced only by a pull that was read whole: an empty array empties it, while a reply
// cut short or corrupted leaves it as it was and fails the load (-1).
int storeRows(const QString &reply, MirrorTable table)
{
    // The store works on bytes, so the text is encoded again. The path is asked for on each call,
    // which sends the rows to the database selected at that moment.
    return storeTablePullReply(table, phoneDatabasePath(), reply.toUtf8());
}

} // namespace

STUSKTREQ buildTablePullRequest(qint64 code, const QStringList &arguments)
{
    // Checked before the counter is touched, so a refused call uses up no sequence number.
    if (arguments.size() != 1)
        return STUSKTREQ();
    STUSKTREQ request;
    // The atomic step hands out the old value, so builders on different threads cannot get the
    // same number.
    request.sequence = agentRequestSeq.fetch_add(1);
    request.type = 5000;
    request.code = code;
    // The text is put together first and escaped as a whole: "new_getSms" gives
    // [{"cmd":"new_getSms"}]$ before the escaping.
    request.text = escapeAgentText(QStringLiteral("[{\"cmd\":\"") + arguments.first() + QStringLiteral("\"}]$"));
    return request;
}

// The builders differ only in the code they pass. The command name comes from the caller, who has
// to give the one tablePullCommand returns for the same code.
STUSKTREQ REQTARawContacts::build(QStringList arguments)
{
    return buildTablePullRequest(CommandCode::TRADE_PHONE_ANDROID_GET_RAW_CONTACTS, arguments);
}
STUSKTREQ REQTAData::build(QStringList arguments)
{
    return buildTablePullRequest(CommandCode::TRADE_PHONE_ANDROID_GET_DATA, arguments);
}
STUSKTREQ REQTACalls::build(QStringList arguments)
{
    return buildTablePullRequest(CommandCode::TRADE_PHONE_ANDROID_GET_CALLS, arguments);
}
STUSKTREQ REQTAGroups::build(QStringList arguments)
{
    return buildTablePullRequest(CommandCode::TRADE_PHONE_ANDROID_GET_GROUPS, arguments);
}
STUSKTREQ REQTAThreads::build(QStringList arguments)
{
    return buildTablePullRequest(CommandCode::TRADE_PHONE_ANDROID_GET_THREADS, arguments);
}
STUSKTREQ REQTASms::build(QStringList arguments)
{
    return buildTablePullRequest(CommandCode::TRADE_PHONE_ANDROID_GET_SMS, arguments);
}
STUSKTREQ REQTACanonicalAddresses::build(QStringList arguments)
{
    return buildTablePullRequest(CommandCode::TRADE_PHONE_ANDROID_GET_CANONICAL_ADDRESSES, arguments);
}
STUSKTREQ REQTAConstant::build(QStringList arguments)
{
    return buildTablePullRequest(CommandCode::TRADE_PHONE_ANDROID_GET_CONSTANT, arguments);
}

// Test the result for emptiness before building a request: an empty name still counts as one
// argument and passes the check in buildTablePullRequest.
QString tablePullCommand(int code)
{
    switch (code) {
    case CommandCode::TRADE_PHONE_ANDROID_GET_RAW_CONTACTS: return QStringLiteral("new_getRaw_contacts");
    case CommandCode::TRADE_PHONE_ANDROID_GET_DATA: return QStringLiteral("new_getData");
    case CommandCode::TRADE_PHONE_ANDROID_GET_CALLS: return QStringLiteral("new_getCalls");
    case CommandCode::TRADE_PHONE_ANDROID_GET_GROUPS: return QStringLiteral("new_getGroups");
    case CommandCode::TRADE_PHONE_ANDROID_GET_THREADS: return QStringLiteral("new_getThreads");
    case CommandCode::TRADE_PHONE_ANDROID_GET_SMS: return QStringLiteral("new_getSms");
    case CommandCode::TRADE_PHONE_ANDROID_GET_CANONICAL_ADDRESSES: return QStringLiteral("new_getCanonical_addresses");
    case CommandCode::TRADE_PHONE_ANDROID_GET_CONSTANT: return QStringLiteral("new_getConstant");
    default: return QString();
    }
}

// A code added here also needs its entry in tablePullCommand, createMirrorHandler and
// mirrorTableOfCode, or its pull could be asked for but not stored.
CBulidJson *createMirrorBuilder(int code)
{
    switch (code) {
    case CommandCode::TRADE_PHONE_ANDROID_GET_RAW_CONTACTS: return new REQTARawContacts;
    case CommandCode::TRADE_PHONE_ANDROID_GET_DATA: return new REQTAData;
    case CommandCode::TRADE_PHONE_ANDROID_GET_CALLS: return new REQTACalls;
    case CommandCode::TRADE_PHONE_ANDROID_GET_GROUPS: return new REQTAGroups;
    case CommandCode::TRADE_PHONE_ANDROID_GET_THREADS: return new REQTAThreads;
    case CommandCode::TRADE_PHONE_ANDROID_GET_SMS: return new REQTASms;
    case CommandCode::TRADE_PHONE_ANDROID_GET_CANONICAL_ADDRESSES: return new REQTACanonicalAddresses;
    case CommandCode::TRADE_PHONE_ANDROID_GET_CONSTANT: return new REQTAConstant;
    default: return nullptr;
    }
}

STUSKTREQ buildMirrorRequest(int code, const QStringList &arguments)
{
    // The builder lives for this call only and is deleted through CBulidJson, whose destructor is
    // virtual. For an unknown code the pointer is null and build() is not reached.
    const std::unique_ptr<CBulidJson> builder(createMirrorBuilder(code));
    return builder ? builder->build(arguments) : STUSKTREQ();
}

// The parsers differ only in the table they name and keep nothing between calls, so the wrappers
// below can use a temporary one each time.
int RESTARawContacts::parse(const QString &reply)
{
    return storeRows(reply, MirrorTable::RawContacts);
}

int RESTAData::parse(const QString &reply)
{
    return storeRows(reply, MirrorTable::Data);
}

int RESTACalls::parse(const QString &reply)
{
    return storeRows(reply, MirrorTable::Calls);
}

int RESTAGroups::parse(const QString &reply)
{
    return storeRows(reply, MirrorTable::Groups);
}

int RESTAThreads::parse(const QString &reply)
{
    return storeRows(reply, MirrorTable::Threads);
}

int RESTASms::parse(const QString &reply)
{
    return storeRows(reply, MirrorTable::Sms);
}

int RESTACanonicalAddresses::parse(const QString &reply)
{
    return storeRows(reply, MirrorTable::CanonicalAddresses);
}

int RESTAConstant::parse(const QString &reply)
{
    // The writer makes the contact views once the constants are stored.
    return storeRows(reply, MirrorTable::Constants);
}

int parseRawContactsReply(const QString &reply) { return RESTARawContacts().parse(reply); }
int parseDataReply(const QString &reply) { return RESTAData().parse(reply); }
int parseCallsReply(const QString &reply) { return RESTACalls().parse(reply); }
int parseGroupsReply(const QString &reply) { return RESTAGroups().parse(reply); }
int parseThreadsReply(const QString &reply) { return RESTAThreads().parse(reply); }
int parseSmsReply(const QString &reply) { return RESTASms().parse(reply); }
int parseCanonicalAddressesReply(const QString &reply) { return RESTACanonicalAddresses().parse(reply); }
int parseConstantReply(const QString &reply) { return RESTAConstant().parse(reply); }

// The table is fixed here and handle() does not compare it with the reply's code, so a processor
// must only be given replies to its own pull.
MirrorTableProcessor::MirrorTableProcessor(MirrorTable table)
    : m_table(table)
{
}

// The reply is taken by value, so cutting it below changes this copy alone. Both ways end in one
// result, where anything but 0 is a failure.
void MirrorTableProcessor::handle(bool error, STUSKTRES reply)
{
    Q_UNUSED(error)   // replies with an error marker never reach a processor
    if (reply.streamed) {
        // The bulk channel stored the rows while they arrived.
        m_lastResult = reply.storeResult;
    } else {
        // The store refuses a reply with a zero byte in it, so the cut has to come first: a reply
        // ending in "]$" and two zero bytes is stored as if it ended in "]$".
        const int end = reply.reply.indexOf('\0');
        if (end >= 0)
            reply.reply.truncate(end);
        m_lastResult = storeTablePullReply(m_table, phoneDatabasePath(), reply.reply);
    }
    // Result and failure mark are both set before afterParse(), so an override can rely on them.
    setFailed(m_lastResult != 0);
    afterParse();
}

ProcessAndroidRawContacts::ProcessAndroidRawContacts()
    : MirrorTableProcessor(MirrorTable::RawContacts) {}
ProcessAndroidData::ProcessAndroidData()
    : MirrorTableProcessor(MirrorTable::Data) {}
ProcessAndroidCalls::ProcessAndroidCalls()
    : MirrorTableProcessor(MirrorTable::Calls) {}
ProcessAndroidGroups::ProcessAndroidGroups()
    : MirrorTableProcessor(MirrorTable::Groups) {}
ProcessAndroidThreads::ProcessAndroidThreads()
    : MirrorTableProcessor(MirrorTable::Threads) {}
ProcessAndroidSms::ProcessAndroidSms()
    : MirrorTableProcessor(MirrorTable::Sms) {}
ProcessAndroidCanonicalAddresses::ProcessAndroidCanonicalAddresses()
    : MirrorTableProcessor(MirrorTable::CanonicalAddresses) {}
ProcessAndroidConstant::ProcessAndroidConstant()
    : MirrorTableProcessor(MirrorTable::Constants) {}

// Runs after a failed store as well; the table then still holds the rows it had before, and the
// figures are sent all the same.
void ProcessAndroidSms::afterParse()
{
    sendMonthStatistics();
}

// Each processor names its own table in its constructor, and that table has to be the one
// mirrorTableOfCode gives for the same code.
CHandleRecvData *createMirrorHandler(int code)
{
    switch (code) {
    case CommandCode::TRADE_PHONE_ANDROID_GET_RAW_CONTACTS: return new ProcessAndroidRawContacts;
    case CommandCode::TRADE_PHONE_ANDROID_GET_DATA: return new ProcessAndroidData;
    case CommandCode::TRADE_PHONE_ANDROID_GET_CALLS: return new ProcessAndroidCalls;
    case CommandCode::TRADE_PHONE_ANDROID_GET_GROUPS: return new ProcessAndroidGroups;
    case CommandCode::TRADE_PHONE_ANDROID_GET_THREADS: return new ProcessAndroidThreads;
    case CommandCode::TRADE_PHONE_ANDROID_GET_SMS: return new ProcessAndroidSms;
    case CommandCode::TRADE_PHONE_ANDROID_GET_CANONICAL_ADDRESSES: return new ProcessAndroidCanonicalAddresses;
    case CommandCode::TRADE_PHONE_ANDROID_GET_CONSTANT: return new ProcessAndroidConstant;
    default: return nullptr;
    }
}

