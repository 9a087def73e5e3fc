/*
 * Turns an escaped agent reply into its plain text, or into the text of one named member found by
 * visiting the members.
 */
#include "agent/reply/replyforms.h"

#include "core/agenttext.h"

QStringList readPassThrough(const QString &reply)
{
    return QStringList() << unescapeAgentText(reply);
}

QString readNamedValue(const QString &reply, const char *key)
{
    QString value;
    readNamedMembers(reply, [&](const JsonMember &member) {
        if (member.nameIs(key))
            value = member.valueOf().text();
    });
    return value;
}
