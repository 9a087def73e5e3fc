/*
 * Applies one message pushed by the agent to the program's state. The bytes are cut at a zero
 * byte, sorted into a kind by a plain text search, checked once as JSON, and then handed to the
 * parser of that kind. What follows depends on the kind: local queries that refill lists, notices
 * to the screens, a signal, or new requests to the agent. Local queries and agent requests leave
 * through the startup session hooks, and are dropped without a word while those are not set.
 */
#include "processors/pushprocessor.h"

#include "agent/reply/jsonreader.h"
#include "agent/reply/mirrorhelper.h"
#include "agent/reply/pushreplies.h"
#include "agent/reply/resultstores.h"
#include "agent/request/agentstate.h"
#include "core/agenttext.h"
#include "core/appenv.h"
#include "core/commandcode.h"
#include "core/uinotifier.h"
#include "processors/startupseams.h"
#include "store/contactdb.h"
#include "store/phonedatabase.h"

using namespace CommandCode;

namespace {

void notify(bool error, int code)
{
    UiNotifier::instance()->notify(error, code, QStringList());
}

void queueLocalQueries(std::initializer_list<int> codes)
{
    const StartupSessionHooks hooks = startupSessionHooks();
    if (!hooks.queueLocalQuery)
        return;
    // Each query gets one empty string as its argument list, not an empty list.
    for (int code : codes)
        hooks.queueLocalQuery(code, QStringList{QString()});
}

void requestFromAgent(int code, const QStringList &args)
{
    const StartupSessionHooks hooks = startupSessionHooks();
    if (hooks.requestPhoneData)
        hooks.requestPhoneData(code, args);
}

// A message the parsers can read: one JSON object whose "flag" is a number.
bool readable(const QByteArray &bytes)
{
    JsonDocument document;
    // The parsed document serves only as a test here; the parsers are given the text again and
    // read it for themselves.
    if (!document.parseAgentReply(QString::fromUtf8(bytes)))
        return false;
    const JsonValue root = document.root();
    // The search in pushKindOf would also find a "flag" inside a nested object, so the root itself
    // must hold one, and as a number.
    return root.isObject() && root.member("flag").isNumber();
}

} // namespace

PushKind pushKindOf(const QByteArray &message)
{
    // The entries are tried in this order, wherever their text stands in the message. They match
    // as beginnings too: "flag":10 reaches Threads only because no entry for "flag":1 stands
    // before it.
    static const struct { const char *text; PushKind kind; } kinds[] = {
        {"\"flag\":0", PushKind::Sms},      {"\"flag\":2", PushKind::Battery},  {"\"flag\":3", PushKind::Screen},
        {"\"flag\":4", PushKind::SdCard},   {"\"flag\":6", PushKind::App},      {"\"flag\":7", PushKind::Contacts},
        {"\"flag\":8", PushKind::CallLog},  {"\"flag\":9", PushKind::Groups},   {"\"flag\":10", PushKind::Threads},
    };
    for (const auto &candidate : kinds) {
        if (message.contains(candidate.text))
            return candidate.kind;
    }
    return PushKind::None;
}

ProcessAndroidLongConnection::~ProcessAndroidLongConnection() = default;

void ProcessAndroidLongConnection::handle(bool error, STUSKTRES reply)
{
    // With the long connection off, a message is dropped before it is looked at, without a trace.
    if (!longConnectionOn)
        return;
    // The bytes stay as the agent sent them, UTF-8, up to a zero byte if one came.
    QByteArray bytes = reply.reply;
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    const PushKind kind = bytes.contains("flag") ? pushKindOf(bytes) : PushKind::None;
    if (kind == PushKind::None) {
        AppTrace(1, __FILE__, __LINE__, 0,
                 QStringLiteral("pushed message skipped: no \"flag\" of a known kind (%1 bytes%2): %3")
                     .arg(reply.reply.size())
                     .arg(zero >= 0 ? QStringLiteral(", a zero byte at %1").arg(zero) : QString())
                     .arg(QString::fromLatin1(reply.reply.left(60).toPercentEncoding(" {}[]\":,"))));
        return;
    }
    // This check stands before the switch so that no write or request is begun for a message that
    // does not parse.
    if (!readable(bytes)) {
        AppTrace(1, __FILE__, __LINE__, 0, QStringLiteral("pushed message of kind %1 skipped: not readable (%2 bytes)")
                                               .arg(int(kind)).arg(bytes.size()));
        return;
    }
    const QString text = QString::fromUtf8(bytes);
    const QString path = phoneDatabasePath();

    switch (kind) {
    case PushKind::Sms:
        // The parser runs before the queries are queued, so they are not asked for ahead of its
        // work.
        parseLongConnectionReply(text);
        // The message screens read the conversations and messages afresh.
        queueLocalQueries({QUERY_GET_ALL_THREADS_DATA, QUERY_GET_ALL_SMS_DATA});
        break;
    case PushKind::Battery:
    case PushKind::Screen:
        // These two kinds have no parser here: the whole unescaped message goes to the screens
        // under the code it came with.
        UiNotifier::instance()->respond(error, reply.code, QStringList{unescapeAgentText(text)});
        break;
    // With two cards the message changes nothing: sdCardPresent keeps its value and no FTP request
    // goes out.
    case PushKind::SdCard:
        if (doubleSdCard)
            break;
        if (bytes.contains("\"sdcard\":true")) {
            sdCardPresent = true;
            // The agent's FTP server starts again on the card; the request carries the program's login.
            requestFromAgent(TRADE_PHONE_ANDROID_FTP_INFO, QStringList{QString()});
        }
        // A message with neither text leaves sdCardPresent as it was.
        if (bytes.contains("\"sdcard\":false"))
            sdCardPresent = false;
        break;
    case PushKind::App: {
        const QString packageName = parseLongConnectionSoftReply(text);
        // The signal carries 0 when the message holds "state":0 and 1 in any other case; without a
        // package name nothing is sent.
        if (!packageName.isEmpty())
            emit signalRefreshSoftList(bytes.contains("\"state\":0") ? 0 : 1, packageName);
        break;
    }
    case PushKind::Contacts: {
        const QList<STUTARAWCONTACT> contacts = parseLongConnectionContactsChangeReply(text);
        for (const STUTARAWCONTACT &contact : contacts) {
            requestFromAgent(TRADE_PHONE_ANDROID_CONTACT_CHANGE_DATA, QStringList{contact.contactId});
            requestFromAgent(TRADE_PHONE_ANDROID_CONTACT_PHOTO, QStringList{contact.contactId});
            // The star is stored from the pushed message itself and does not wait for the answers
            // to the two requests above.
            g_storeContactStar(path, contact.contactId, contact.starred);
        }
        // These notices go out once per message, however many contacts it names, even none.
        for (int code : {GROUPS_DATA_CHANGED, ALL_GROUPS_NUMBER_CHANGED, STARRED_NUMBER_CHANGED,
                         CONTACT_MODEL_DATA_CHANGED})
            notify(error, code);
        MirrorHelper helper;
        helper.reloadSmsFromDb();
        helper.reloadThreadsFromDb();
        // Deleted contacts leave the lists now; changed ones are refilled again once the agent's
        // rows for them are stored.
        queueLocalQueries({QUERY_GET_ALL_CONTACT_DATA, QUERY_GET_ALL_CALLS_DATA});
        break;
    }
    case PushKind::CallLog:
        parseLongConnectionCalllogChangeReply(text);
        queueLocalQueries({QUERY_GET_ALL_CALLS_DATA});
        break;
    case PushKind::Groups:
        parseLongConnectionGroupChangeReply(text);
        // Groups get a notice only; unlike the other list kinds, no local query is queued.
        notify(error, GROUPS_DATA_CHANGED);
        break;
    case PushKind::Threads:
        parseLongConnectionThreadsDeleteReply(text);
        queueLocalQueries({QUERY_GET_ALL_THREADS_DATA, QUERY_GET_ALL_SMS_DATA});
        break;
    // Not reached, since None has returned above; it keeps the switch complete over the enum.
    case PushKind::None:
        break;
    }
}

CHandleRecvData *createPushHandler(int code)
{
    return code == TRADE_PHONE_ANDROID_LONG_CONNECTION ? new ProcessAndroidLongConnection : nullptr;
}
