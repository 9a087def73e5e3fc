// The four ways a reply parser reads the agent's answer. Every form starts from the reply as the
// processors receive it (escaped, ending in "$") and never fails: a reply that is no JSON reads as
// an empty result. Pure: QtCore and RapidJSON only.
#pragma once

#include "agent/reply/jsonreader.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// Pass-through: one element, the unescaped text; the JSON is not read.
//   {"root":"1"}$  ->  ["{\"root\":\"1\"}"]
QStringList readPassThrough(const QString &reply);

// Element list: the reply is an array of objects, one per row.
//   [{"id":"5","name":"a"},{"id":"","name":"skipped"},{"id":5,"name":"replaces the first"}]$
// Each child whose identifying key reads as a non-empty text becomes a record made by fill(child);
// children without it (and anything that is not an object) are skipped. In the map a later row
// with the same id replaces the earlier one; the list keeps every row in document order.
template <class Record, class Fill>
QMap<QString, Record> readElementMap(const QString &reply, const char *idKey, Fill fill)
{
    QMap<QString, Record> result;
    JsonDocument document;
    document.parseAgentReply(reply);
    document.root().forEachChild([&](const JsonValue &element) {
        const QString id = element.memberText(idKey);
        if (!id.isEmpty())
            result.insert(id, fill(element));
    });
    return result;
}

// When `complete` is given it tells whether the reply was read whole: one JSON array whose every
// element is an object. A reply cut short, a byte that breaks the JSON or arrays run together by a
// stray "$" (an array inside the array) read as incomplete, whatever rows could be taken.
template <class Record, class Fill>
QList<Record> readElementList(const QString &reply, const char *idKey, Fill fill, bool *complete = nullptr)
{
    QList<Record> result;
    JsonDocument document;
    const bool parsed = document.parseAgentReply(reply);
    const JsonValue root = document.root();
    bool whole = parsed && root.isArray();
    result.reserve(root.size());
    root.forEachChild([&](const JsonValue &element) {
        if (!element.isObject()) {
            whole = false;
            return;
        }
        if (!element.memberText(idKey).isEmpty())
            result.append(fill(element));
    });
    if (complete)
        *complete = whole;
    return result;
}

// Named members: the reply is one object; visit(member) sees every top-level member in document
// order, so a field assigned on each match keeps the last of a repeated name. Nothing is visited
// for a reply that is no object.
template <class Visit>
void readNamedMembers(const QString &reply, Visit visit)
{
    JsonDocument document;
    document.parseAgentReply(reply);
    document.root().forEachMember(visit);
}

// The single-value case of named members: the text of the last top-level member of that name,
// empty when there is none.
//   {"current":5}$  ->  "5"
QString readNamedValue(const QString &reply, const char *key);
