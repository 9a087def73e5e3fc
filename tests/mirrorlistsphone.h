// The mirror phone of tests/fixtures/mirror with the rows of tests/fixtures/mirror/lists added:
// numbers written "+86 138-0013-8000", "8613800138000", "86 138 0013 8000" and "138 0013 8000",
// a number two contacts share, a number no contact has, a call of type 4, a conversation without
// its threads row and one of five messages. Served to the fake agent through the real pulls, or
// handed straight to the pulls' handlers.
#pragma once

#include "fakes/fakeagent.h"
#include "mirrorphone.h"
#include "processors/mirrortables.h"
#include "testsupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <memory>

namespace testsupport {

// The pull's rows, plain JSON text: the mirror phone's, then the added ones.
inline QByteArray mirrorListsText(const QString &command)
{
    QJsonArray rows = QJsonDocument::fromJson(mirrorFixtureText(command)).array();
    const QString extra = fixturePath(QStringLiteral("mirror/lists/%1.json").arg(command));
    if (QFile::exists(extra)) {
        for (const QJsonValue &row : QJsonDocument::fromJson(readFixture(QStringLiteral("mirror/lists/%1.json").arg(command))).array())
            rows.append(row);
    }
    return QJsonDocument(rows).toJson(QJsonDocument::Compact);
}

inline const QStringList &mirrorPullCommands()
{
    static const QStringList commands{"new_getConstant", "new_getGroups", "new_getCalls", "new_getThreads",
                                      "new_getRaw_contacts", "new_getData", "new_getSms", "new_getCanonical_addresses"};
    return commands;
}

// The fake agent answers the eight pulls with the mirror phone and the added rows.
inline void serveMirrorListsPhone(FakePhoneAgent &agent)
{
    serveMirrorPhone(agent);
    for (const QString &command : mirrorPullCommands()) {
        const QByteArray text = mirrorListsText(command);
        if (command == "new_getConstant" || command == "new_getGroups" || command == "new_getCalls"
            || command == "new_getThreads") {
            agent.answer(command, FakeAgentReply::message(text));
        } else {
            agent.answer(command, FakeAgentReply::messages({text, QByteArray("{\"state\":\"done\"}")}));
        }
    }
}

// Fills the selected phone's database (already created) as the start-up pulls would.
inline void fillMirrorListsDatabase()
{
    for (int code = CommandCode::TRADE_PHONE_ANDROID_GET_RAW_CONTACTS; code <= CommandCode::TRADE_PHONE_ANDROID_GET_CONSTANT;
         ++code) {
        std::unique_ptr<CHandleRecvData> handler(createMirrorHandler(code));
        STUSKTRES item;
        item.code = code;
        item.reply = fakeagent::escape(mirrorListsText(tablePullCommand(code))) + '$';
        handler->handle(false, item);
    }
}

} // namespace testsupport
