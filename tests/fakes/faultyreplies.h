// Table pulls as a misbehaving phone sends them: the wire bytes of a stream that breaks off, or of
// one that ends properly but whose rows were damaged on the way. Each takes the table's rows as
// compact JSON object texts ({"_id":5,...}) and gives the bytes for FakeAgentReply::raw.
#pragma once

#include "fakes/fakeagent.h"

#include <QByteArray>
#include <QList>

namespace fakeagent {

inline QByteArray doneMarker()
{
    return QByteArrayLiteral("{\"state\":\"done\"}$");
}

inline QByteArray jsonArray(const QList<QByteArray> &rows)
{
    QByteArray text = "[";
    for (int i = 0; i < rows.size(); ++i)
        text += (i ? "," : "") + rows.at(i);
    return text + "]";
}

// The first half of the rows as one array, then nothing more: no done marker. With thenClose()
// the agent hangs up half-way; without it the agent falls silent half-way.
inline QByteArray halfTable(const QList<QByteArray> &rows)
{
    return escape(jsonArray(rows.mid(0, qMax(1, rows.size() / 2)))) + "$";
}

// The whole table and its done marker, with the byte `at` of the first row's text flipped by
// 0x20 ('"' becomes a control character, a letter changes case): text that is no JSON any more
// when the byte was a quote or bracket.
inline QByteArray flipByte(const QList<QByteArray> &rows, int at)
{
    QList<QByteArray> damaged = rows;
    if (!damaged.isEmpty() && at >= 0 && at < damaged.first().size())
        damaged.first()[at] = char(damaged.first().at(at) ^ 0x20);
    return escape(jsonArray(damaged)) + "$" + doneMarker();
}

// The first row cut inside a key, the array closed after it, then the done marker.
inline QByteArray cutRow(const QList<QByteArray> &rows)
{
    const QByteArray first = rows.value(0);
    return escape("[" + first.left(first.size() / 2) + "]") + "$" + doneMarker();
}

// The first row's text with an unescaped "$" in the middle of it, as an agent that forgot to
// escape one value would send; the rest of the table follows, then the done marker.
inline QByteArray strayDollar(const QList<QByteArray> &rows)
{
    const QByteArray first = rows.value(0);
    const int middle = first.size() / 2;
    QList<QByteArray> rest = rows.mid(1);
    const QByteArray whole = escape(jsonArray(QList<QByteArray>{first} + rest));
    // The same bytes, with the "$" let through where the first row's middle lies (after "[").
    return whole.left(1 + middle) + "$" + whole.mid(1 + middle) + "$" + doneMarker();
}

} // namespace fakeagent
