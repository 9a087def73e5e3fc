// The one way every program-wide list (contacts, calls, conversations, messages, apps) is refilled
// from the mirror, by the local queries and by the reply side alike.
#pragma once

#include <QList>

#include <functional>
#include <initializer_list>
#include <utility>

// Reads the rows into a fresh list, which replaces the program-wide list as a whole, so no reader
// in another thread ever sees it empty while it is read again. A read that fails (read returns
// anything but 0) keeps the rows the list had. Either way the screens are told, with the notices
// in the order given: with the error flag clear after a refill, set after a failed one, so a page
// that asked for the refill is never left waiting. True when the list was refilled.
template <typename List>
bool refillWhole(const std::function<int(List *rows)> &read, const std::function<void(List rows)> &replace,
                 std::initializer_list<int> notices, const std::function<void(bool error, int code)> &tell)
{
    List rows;
    const bool refilled = read(&rows) == 0;
    if (refilled)
        replace(std::move(rows));
    for (int code : notices)
        tell(!refilled, code);
    return refilled;
}

// The same for a QList of rows.
template <typename Row>
bool refillList(const std::function<int(QList<Row> *rows)> &read,
                const std::function<void(QList<Row> rows)> &replace, std::initializer_list<int> notices,
                const std::function<void(bool error, int code)> &tell)
{
    return refillWhole<QList<Row>>(read, replace, notices, tell);
}
