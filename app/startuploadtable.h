// The start-up loads still awaited, per page group: which codes each page asked for, which of them
// came back (or failed), and which page a finished code completes. Plain data; the load monitor
// guards it with the bulk channel's mutex.
#pragma once

#include <QList>
#include <QMap>

class StartupLoadTable
{
public:
    // The page groups in the order their loads are asked for: home, contacts, messages, apps,
    // music, pictures.
    static const QList<int> &pageOrder();
    // The codes a page registers.
    static QList<int> registeredCodes(int page);
    // The page whose completion a code's arrival looks at (the picture group also answers to the
    // contact photos and app icons); 0 for a code of no group.
    static int groupOf(int code);

    // Registers the codes of every page, home first (and forgets the failures of earlier loads).
    void registerAll();
    bool isEmpty() const { return m_pending.isEmpty(); }
    void clear();
    // Ends the loads: nothing is awaited any more; the failures stay readable until the next loads.
    void clearPending() { m_pending.clear(); }

    // One awaited code arrived (or failed). Removes its first occurrence from the first page, in
    // ascending page code, that holds it. Returns the code's group when that group's list is now
    // empty, 0 otherwise (also for a code not awaited, but for the contact photos and app icons);
    // does nothing and returns 0 while the table is empty.
    int finish(int code, bool failed);
    // True when every page's list is empty (and the table not).
    bool allPagesDone() const;

    QList<int> pending(int page) const { return m_pending.value(page); }
    // The codes of a page that failed since the loads began.
    QList<int> failedCodes(int page) const { return m_failed.value(page); }
    // The pages with a failed code since the loads began, in load order.
    QList<int> failedPages() const;

private:
    QMap<int, QList<int>> m_pending;
    QMap<int, QList<int>> m_failed;
};
