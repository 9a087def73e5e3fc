// The rows of the search pop-up: the contact hits, then the message hits, each row holding the same
// keys with the same values as the hit's object in the search's JSON answer. The rows are made by
// the search threads and swapped in with one reset, so a search with tens of thousands of hits costs
// the GUI thread no more than one with a handful; the view makes delegates only for what it shows.
#pragma once

#include "contacts/searchrecords.h"

#include <QAbstractListModel>
#include <QVector>

// One row: a value per key of SearchHitsModel::keys(), in that order ("" where the hit has none).
using SearchHitRow = QVector<QString>;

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
    // A contact hit's rows, one per number it holds; a message hit's row.
    static QVector<SearchHitRow> contactRows(const STUTACONTACTDATASEARCHRESULT &hit);
    static SearchHitRow smsRow(const STUSMSQUERYSEARCHRESULT &hit);

    // Replaces every row at once: the contact rows first, then the message rows; both sections
    // expanded.
    void setHits(QVector<SearchHitRow> contacts, QVector<SearchHitRow> messages);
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
    const SearchHitRow *rowAt(int row) const;
    int shownContacts() const { return m_contactsCollapsed ? qMin(1, m_contacts.size()) : m_contacts.size(); }
    int shownMessages() const { return m_messagesCollapsed ? qMin(1, m_messages.size()) : m_messages.size(); }
    QVector<SearchHitRow> m_contacts;
    QVector<SearchHitRow> m_messages;
    bool m_contactsCollapsed = false;
    bool m_messagesCollapsed = false;
};
