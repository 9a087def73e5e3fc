// Sorting list rows by a key that costs something to make (a lower-cased name): the key is made
// once per row, where a key made inside the comparison is made twice per comparison.
#pragma once

#include <QList>

#include <algorithm>
#include <utility>
#include <vector>

// Sorts rows by makeKey(row), ordered by less(keyA, keyB).
template <typename Row, typename MakeKey, typename Less>
void sortRowsByKey(QList<Row> &rows, MakeKey makeKey, Less less)
{
    using Key = decltype(makeKey(rows.first()));
    std::vector<std::pair<Key, int>> order;
    order.reserve(size_t(rows.size()));
    for (int i = 0; i < rows.size(); ++i)
        order.emplace_back(makeKey(rows.at(i)), i);
    std::sort(order.begin(), order.end(),
              [&less](const std::pair<Key, int> &a, const std::pair<Key, int> &b) { return less(a.first, b.first); });
    QList<Row> sorted;
    sorted.reserve(rows.size());
    for (const std::pair<Key, int> &entry : order)
        sorted.append(rows.at(entry.second));
    rows.swap(sorted);
}
