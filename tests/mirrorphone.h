// Scripts the fake phone agent to serve the phone of tests/fixtures/mirror for the eight table
// pulls, in the reply form of each pull: one array for constants, groups, calls and conversations;
// the others in two batches of rows ended by the done marker, with the batches split across reads.
#pragma once

#include "fakes/fakeagent.h"
#include "fakes/faultyreplies.h"
#include "testsupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace testsupport {

// The recorded reply of a pull as plain text: escaping undone, without its "$".
inline QByteArray mirrorFixtureText(const QString &command)
{
    const QByteArray wire = readFixture(QStringLiteral("mirror/%1.reply").arg(command));
    return fakeagent::unescape(wire.left(wire.size() - 1));
}

inline void serveMirrorPhone(FakePhoneAgent &agent)
{
    for (const char *command : {"new_getConstant", "new_getGroups", "new_getCalls", "new_getThreads"})
        agent.answer(command, FakeAgentReply::message(mirrorFixtureText(command)));
    for (const char *command : {"new_getRaw_contacts", "new_getData", "new_getSms", "new_getCanonical_addresses"}) {
        const QJsonArray rows = QJsonDocument::fromJson(mirrorFixtureText(command)).array();
        QJsonArray first;
        QJsonArray second;
        for (int i = 0; i < rows.size(); ++i)
            (i < rows.size() / 2 ? first : second).append(rows.at(i));
        FakeAgentReply reply = FakeAgentReply::messages({QJsonDocument(first).toJson(QJsonDocument::Compact),
                                                         QJsonDocument(second).toJson(QJsonDocument::Compact),
                                                         QByteArray("{\"state\":\"done\"}")});
        reply.split({7, reply.bytes.size() / 2, reply.bytes.size() - 3});
        agent.answer(command, reply);
    }
}

// The messages pull answered with half the table, then silence: the table's writing has begun
// and waits for the rest, which never comes, while the connection stays open.
inline void answerHalfMessagesThenSilence(FakePhoneAgent &agent)
{
    QList<QByteArray> rows;
    for (const QJsonValue &row : QJsonDocument::fromJson(mirrorFixtureText("new_getSms")).array())
        rows << QJsonDocument(row.toObject()).toJson(QJsonDocument::Compact);
    agent.answer(QStringLiteral("new_getSms"), FakeAgentReply::raw(fakeagent::halfTable(rows)));
}

} // namespace testsupport
