// The rows of the search pop-up: the contact hits, then the message hits, each row holding the same
// keys with the same values as the hit's object in the search's JSON answer. The hits are found by
// the search threads and swapped in with one reset, so a search with tens of thousands of hits costs
// the GUI thread no more than one with a handful; the view makes delegates only for what it shows.
#pragma once

#include "contacts/searchrecords.h"
#include "store/smslist.h"

#include <QAbstractListModel>
#include <QVector>

// A contact row: the contact's place in the list searched, the place of the row's number among
// its numbers, and what the key matched.
struct SearchContactHit
{
    int contact = 0;
    int number = 0;
    QString matched;
};

// A message row: the message's place in the list searched, what the key matched and, for a hit in
// the message's text, the excerpt around it (null otherwise: the row shows the whole text).
struct SearchSmsHit
{
    int sms = 0;
    QString matched;
    QString excerpt;
};

// The rows of one answer: the lists searched (shared with the lists they were taken from) and the
// hits in them, contacts first.
struct SearchHitRows
{
    QList<STUTACONTACTDATA> contacts;
    QVector<SearchContactHit> contactHits;
    SmsList messages;
    QVector<SearchSmsHit> smsHits;

    // The rows of the hits a search reports: a contact hit gives a row per number it holds.
    void addContactHits(const QList<STUTACONTACTDATASEARCHRESULT> &hits);
    void addSmsHits(const QList<STUSMSQUERYSEARCHRESULT> &hits);
};

class SearchHitsModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    explicit SearchHitsModel(QObject *parent = nullptr);

    // The keys of a contact object then those a message object adds, as the answer writes them.
    static const QVector<QByteArray> &keys();
    // The index of key in keys(), -1 when it is none of them.
    static int keyIndex(const QByteArray &key);

    // Replaces every row at once: the contact rows first, then the message rows; both sections
    // expanded. A row's values are read from its record when the view asks for them, so tens of
    // thousands of hits cost no more to put in than a handful.
    void setHits(SearchHitRows rows);
    Q_INVOKABLE void clear();
    // A collapsed section ("contact" or "msg") keeps only its first row, which the view shows as
    // its header over no rows: the view then makes no delegates for the thousands of rows it hides.
    Q_INVOKABLE void setSectionCollapsed(const QString &head, bool collapsed);

    int count() const { return shownContacts() + shownMessages(); }
    // The value of key in row, "" outside the rows or for a key that is none of keys().
    Q_INVOKABLE QString value(int row, const QString &key) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    // The value of key (an index of keys()) in the row shown at row; null outside the rows.
    QString valueAt(int row, int key) const;
    int shownContacts() const { return m_contactsCollapsed ? qMin(1, m_rows.contactHits.size()) : m_rows.contactHits.size(); }
    int shownMessages() const { return m_messagesCollapsed ? qMin(1, m_rows.smsHits.size()) : m_rows.smsHits.size(); }
    SearchHitRows m_rows;
    bool m_contactsCollapsed = false;
    bool m_messagesCollapsed = false;
};
