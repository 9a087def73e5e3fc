/*
 * Extracts text values from the SMS replies by member name; a list or count that is absent comes
 * back as an empty string. For a send, isSmsSendProgress separates the steps from the answer that
 * readSmsSendReply takes apart. For a backup, the caller keeps backupTotal between calls: the
 * message with the total has to be read first, since later counts are measured against it.
 */
#include "agent/reply/smsreplyreading.h"

#include "agent/reply/jsonreader.h"
#include "agent/reply/replyforms.h"
#include "core/agenttext.h"

SmsSendReplyKeys readSmsSendReply(const QString &reply)
{
    SmsSendReplyKeys keys;
    readNamedMembers(reply, [&](const JsonMember &member) {
        if (member.nameIs("ids"))
            keys.ids = member.valueOf().text();
        else if (member.nameIs("thread_ids"))
            keys.threadIds = member.valueOf().text();
        else if (member.nameIs("send_time"))
            keys.sendTimes = member.valueOf().text();
        else if (member.nameIs("recipient_ids"))
            keys.recipientIds = member.valueOf().text();
    });
    return keys;
}

bool isSmsSendProgress(const QString &reply)
{
    // An escaped message holds no "$" but its last.
    const int end = reply.indexOf(QLatin1Char('$'));
    // Only the first message counts: {"current":2}${"current":3}$ is cut to {"current":2}$. A
    // reply without "$" gets one, so the comparison below matches either form.
    const QString message = end < 0 ? reply + QLatin1Char('$') : reply.left(end + 1);
    if (message == QLatin1String("{\"state\":\"done\"}$"))
        return true;
    JsonDocument document;
    return document.parseAgentReply(message) && document.root().isObject()
           && document.root().member("current").isNumber();
}

QString readSmsImportProgress(const QString &reply)
{
    return readNamedValue(reply, "current");
}

QString readSmsBackupProgress(const QString &reply, int &backupTotal)
{
    // The agent's three kinds of message are told apart by what their raw text contains.
    if (reply.contains(QLatin1String("total"))) {
        JsonDocument document;
        document.parseAgentReply(reply);
        const JsonValue total = document.root().member("total");
        // The word may also occur in other text, so without such a member the caller's total stays
        // as it was.
        if (!total.isMissing())
            backupTotal = total.toInt32();
        return QString();
    }
    if (reply.contains(QLatin1String("{\"current\":")) && !reply.contains(QLatin1String("date"))) {
        QString text = unescapeAgentText(reply);
        text.remove(QLatin1Char('$'));
        JsonDocument document;
        document.parse(text);
        const JsonValue current = document.root().member("current");
        if (current.isMissing())
            return QString();
        const int done = current.toInt32();
        // Returned whatever the total is, ahead of the comparison below.
        if (done == -1)
            return QStringLiteral("-1");
        if (done <= backupTotal)
            return QString::number(done);
        return QString();
    }
    return QString();
}
