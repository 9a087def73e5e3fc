// What the search tests share: contacts and messages with every field the answers carry (values
// that differ per row), the JSON arrays of an answer, and one search typed into the search box.
#pragma once

#include "contacts/searchmanager.h"
#include "core/sessionstate.h"
#include "store/replyrecords.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QStringList>

namespace testsupport {

inline STUTACONTACTDATA searchContact(const QString &id, const QString &name, const QStringList &numbers,
                                      const QString &pinyin)
{
    STUTACONTACTDATA c;
    c.id = id;
    c.name = name;
    c.addresses = numbers;
    c.firstLetter = pinyin;
    c.star = QStringLiteral("1");
    c.photo = QStringLiteral("0");
    c.source = QStringLiteral("phone");
    c.photoUrl = QStringLiteral("/tmp/p") + id + QStringLiteral(".png");
    return c;
}

inline STUSMSQUERY searchSms(const QString &id, const QString &name, const QString &address, const QString &body)
{
    STUSMSQUERY s;
    s.id = id;
    s.contactName = name;
    s.address = address;
    s.body = body;
    s.date = QStringLiteral("17000000000") + id;
    s.threadId = QStringLiteral("t") + id;
    s.contactId = QStringLiteral("c") + id;
    s.sim = QStringLiteral("1");
    s.read = QStringLiteral("0");
    s.status = QStringLiteral("-1");
    s.type = QStringLiteral("1");
    s.pinyin = QStringLiteral("py") + id;
    s.photoFile = QStringLiteral("/tmp/s") + id + QStringLiteral(".png");
    return s;
}

inline QJsonArray jsonArray(const QString &text)
{
    return text.isEmpty() ? QJsonArray() : QJsonDocument::fromJson(text.toUtf8()).array();
}

// The answer (70005's data) of the search box's search for `key` on the page `page`, or
// {"<none>"} when none came within five seconds.
inline QStringList searchAnswer(SearchManager &manager, int page, const QString &key)
{
    currentFocusPage = page;
    QSignalSpy spy(&manager, &SearchManager::signalAllFinish);
    manager.search(120002, QStringLiteral("2012"), key);
    if (!spy.wait(5000))
        return {QStringLiteral("<none>")};
    return spy.at(0).at(0).toStringList();
}

} // namespace testsupport
