/*
 * Covers both directions of the eight table pulls: a request is built from a command code and one
 * command word, and its reply ends as the new content of a mirror table. On the way back a
 * MirrorTableProcessor turns the bytes into text and calls its parse function, which reads the
 * rows and replaces the table only if the reply was complete. The outcome, 0 or not, is kept in
 * the processor and sets its failed state. A further table needs a case in tablePullCommand,
 * createMirrorBuilder and createMirrorHandler alike, because the three switches are separate.
 */
#include "store/processors/mirrortables.h"

#include "app/core/agenttext.h"
#include "app/core/appenv.h"
#include "app/core/commandcode.h"
#include "app/core/phonestate.h"
#include "store/bulkwriters.h"
#include "store/contactviews.h"
#include "store/monthstatistics.h"
#include "store/phonedatabase.h"
#include "store/processors/mirrorrows.h"

#include <memory>

namespace {

// A table is replaced only by a pull that was read whole: an empty array empties it, while a reply
// cut short or corrupted leaves it as it was and fails the load (-1).
template <class Rows, class Writer>
int replaceTable(const Rows &rows, bool complete, Writer write, const char *table)
{
    // This must come before the write: in ReplaceTable mode the rows of half a reply would take
    // the place of a full table.
    if (!complete) {
        AppTrace(1, __FILE__, __LINE__, 0, QStringLiteral("pull of %1 unreadable, table kept").arg(QLatin1String(table)));
        return -1;
    }
    // The path is read when the reply is stored, not when the pull was requested. The writer's own
    // result is passed on, 0 meaning success.
    return write(phoneDatabasePath(), rows, WriteMode::ReplaceTable);
}

// The common path of the parse methods: read and write are the pair of functions for one table,
// and table is its name for the trace only. The row type follows from the reader, so a reader and
// a writer that do not match fail to compile.
template <class Reader, class Writer>
int storeRows(const QString &reply, Reader read, Writer write, const char *table)
{
    // Starts as false, so the table is kept unless the reader reports a whole reply.
    bool complete = false;
    const auto rows = read(reply, &complete);
    return replaceTable(rows, complete, write, table);
}

} // namespace

// Builds the request shared by all the pulls, which differ only in code and command word.
STUSKTREQ buildTablePullRequest(qint64 code, const QStringList &arguments)
{
    // Exactly one argument is expected, the command word. Otherwise the result is a
    // default-constructed request, and no sequence number is used up.
    if (arguments.size() != 1)
        return STUSKTREQ();
    STUSKTREQ request;
    // fetch_add returns the value before the increment in one atomic step, so requests built on
    // different threads get different numbers.
    request.sequence = agentRequestSeq.fetch_add(1);
    request.type = 5000;
    request.code = code;
    // For "new_getSms" the text is [{"cmd":"new_getSms"}]$ before escaping. The argument goes
    // between the quotes as it stands, so it must not contain quotes or backslashes. The escaping
    // covers the whole text, the closing $ included.
    request.text = escapeAgentText(QStringLiteral("[{\"cmd\":\"") + arguments.first() + QStringLiteral("\"}]$"));
    return request;
}

// This builder and the seven after it only supply their command code; the command word still has
// to come in as the argument.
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

// The command word for a pull's code, fit to be the single argument of its builder. The spelling
// is irregular (new_getRaw_contacts, new_getCanonical_addresses), so the words are listed rather
// than derived. Any other code gives an empty string.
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

// Returns a new builder that the caller owns, or null for a code that is not a table pull.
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

// Builds a request in one call, without the caller handling the builder. An unknown code and a
// wrong number of arguments both give a default-constructed request.
STUSKTREQ buildMirrorRequest(int code, const QStringList &arguments)
{
    // The builder is needed for this one call only; the unique_ptr deletes it on return.
    const std::unique_ptr<CBulidJson> builder(createMirrorBuilder(code));
    return builder ? builder->build(arguments) : STUSKTREQ();
}

int RESTARawContacts::parse(const QString &reply)
{
    return storeRows(reply, readRawContactRows, g_insertContactStar, "contact_star");
}

int RESTAData::parse(const QString &reply)
{
    return storeRows(reply, readDataRows, g_insertData, "data");
}

int RESTACalls::parse(const QString &reply)
{
    return storeRows(reply, readCallRows, g_insertCalls, "calls");
}

int RESTAGroups::parse(const QString &reply)
{
    return storeRows(reply, readGroupRows, g_insertGroups, "groups");
}

int RESTAThreads::parse(const QString &reply)
{
    return storeRows(reply, readThreadRows, g_insertThreads, "threads");
}

int RESTASms::parse(const QString &reply)
{
    return storeRows(reply, readSmsRows, g_insertSms, "sms");
}

int RESTACanonicalAddresses::parse(const QString &reply)
{
    return storeRows(reply, readCanonicalAddressRows, g_insertCanonicalAddresses, "canonical_addresses");
}

int RESTAConstant::parse(const QString &reply)
{
    // The steps of storeRows are written out here because the rows are needed again afterwards, to
    // decide whether the views can be made.
    bool complete = false;
    const QList<STUTACONSTTYPE> rows = readConstantRows(reply, &complete);
    // Any failure, an unreadable reply as well as a failed write, becomes -1 and leaves the views
    // alone. The other parse methods return the writer's own value.
    if (replaceTable(rows, complete, g_insertConstTypes, "consttypes") != 0)
        return -1;
    if (rows.isEmpty())
        return 0;   // the views are made from the constants: none without them
    const QString path = phoneDatabasePath();
    // "if not exists": a refresh keeps the views made by the first pull; a file whose first
    // constants write failed gets them from the first one that succeeds.
    createAllContactViews(path);
    return 0;
}

// Free functions of one signature, so that MirrorTableProcessor can hold any of them as a plain
// function pointer. Each call works on a temporary parser object, so nothing carries over from one
// reply to the next.
int parseRawContactsReply(const QString &reply) { return RESTARawContacts().parse(reply); }
int parseDataReply(const QString &reply) { return RESTAData().parse(reply); }
int parseCallsReply(const QString &reply) { return RESTACalls().parse(reply); }
int parseGroupsReply(const QString &reply) { return RESTAGroups().parse(reply); }
int parseThreadsReply(const QString &reply) { return RESTAThreads().parse(reply); }
int parseSmsReply(const QString &reply) { return RESTASms().parse(reply); }
int parseCanonicalAddressesReply(const QString &reply) { return RESTACanonicalAddresses().parse(reply); }
int parseConstantReply(const QString &reply) { return RESTAConstant().parse(reply); }

// The wrapper is the only thing that tells one table's processor from another's; it is called
// without a check, so it must not be null.
MirrorTableProcessor::MirrorTableProcessor(int (*wrapper)(const QString &))
    : m_wrapper(wrapper)
{
}

// Runs a raw reply through decoding, parsing and storing, in that order and on the calling thread,
// then lets the subclass follow up.
void MirrorTableProcessor::handle(bool error, STUSKTRES reply)
{
    Q_UNUSED(error)   // replies with an error marker never reach a processor
    const int end = reply.reply.indexOf('\0');
    // The text ends at the first zero byte, or at the end of the buffer when there is none: the
    // bytes [ ] $ 0 x give "[]$". With an explicit length fromUtf8 would otherwise carry the zero
    // and what follows it into the JSON text.
    const QString text = QString::fromUtf8(reply.reply.constData(), end < 0 ? reply.reply.size() : end);
    m_lastResult = m_wrapper(text);
    // Set before afterParse, so a subclass can already rely on the failed state there. afterParse
    // is called after a failure too.
    setFailed(m_lastResult != 0);
    afterParse();
}

// The processors differ in the parse function they pass to the base class; only the one for
// messages adds a step of its own.
ProcessAndroidRawContacts::ProcessAndroidRawContacts()
    : MirrorTableProcessor(parseRawContactsReply) {}
ProcessAndroidData::ProcessAndroidData()
    : MirrorTableProcessor(parseDataReply) {}
ProcessAndroidCalls::ProcessAndroidCalls()
    : MirrorTableProcessor(parseCallsReply) {}
ProcessAndroidGroups::ProcessAndroidGroups()
    : MirrorTableProcessor(parseGroupsReply) {}
ProcessAndroidThreads::ProcessAndroidThreads()
    : MirrorTableProcessor(parseThreadsReply) {}
ProcessAndroidSms::ProcessAndroidSms()
    : MirrorTableProcessor(parseSmsReply) {}
ProcessAndroidCanonicalAddresses::ProcessAndroidCanonicalAddresses()
    : MirrorTableProcessor(parseCanonicalAddressesReply) {}
ProcessAndroidConstant::ProcessAndroidConstant()
    : MirrorTableProcessor(parseConstantReply) {}

// Runs after the messages have been written, so the figures count the ones just pulled. They are
// also sent when the pull failed, then from the table as it stands. The call seconds come from
// whatever the calls table holds at this moment.
void ProcessAndroidSms::afterParse()
{
    sendMonthStatistics();
}

// The receiving counterpart of createMirrorBuilder: a new processor on each call, so m_lastResult
// belongs to one handler, and null for a code that is not a table pull.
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

