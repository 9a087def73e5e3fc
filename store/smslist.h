// The program-wide list of the phone's messages, held compactly: a message is one fixed row of
// numbers (its id and date as numbers, its other small texts and its correspondent as indices into
// tables shared by every message that has them) and its text in one buffer of all the texts. A
// large phone's 50,000 messages would otherwise cost thirteen strings each.
//
// Readers ask for a field of message i (cheap: a shared text or a view into the buffer) or for the
// whole record (at(i): made on demand). Copies are cheap: the tables are implicitly shared, and a
// list whose rows are removed does not copy the texts or the tables (a removed message's text
// stays in the buffer until the list is read again from the mirror).
#pragma once

#include "store/replyrecords.h"

#include <QHash>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringView>
#include <QVector>

#include <initializer_list>
#include <iterator>

class SmsList
{
public:
    // Who a message is from or to: its number and the contact that has it.
    struct Party
    {
        QString address;      // without dashes, as read from the mirror
        QString contactId;    // empty when no contact has the number
        QString contactName;  // the number when no contact has it
        QString pinyin;
        QString photoFile;
    };

    SmsList() = default;
    // The records as they stand (a list made by hand, or read elsewhere).
    SmsList(const QList<STUSMSQUERY> &records);   // NOLINT: a list of records is a message list
    SmsList(std::initializer_list<STUSMSQUERY> records) : SmsList(QList<STUSMSQUERY>(records)) {}

    int size() const { return m_rows.size(); }
    int count() const { return m_rows.size(); }
    bool isEmpty() const { return m_rows.isEmpty(); }

    // The record of message i, made on demand.
    STUSMSQUERY at(int i) const;
    STUSMSQUERY first() const { return at(0); }
    STUSMSQUERY last() const { return at(size() - 1); }
    QList<STUSMSQUERY> toList() const;

    // The fields of message i.
    QString id(int i) const { return numberOrText(m_rows.at(i).id, m_rows.at(i).flags & IdIsText); }
    QString date(int i) const { return numberOrText(m_rows.at(i).date, m_rows.at(i).flags & DateIsText); }
    const QString &threadId(int i) const { return m_texts.at(m_rows.at(i).threadId); }
    const QString &read(int i) const { return m_texts.at(m_rows.at(i).read); }
    const QString &status(int i) const { return m_texts.at(m_rows.at(i).status); }
    const QString &type(int i) const { return m_texts.at(m_rows.at(i).type); }
    const QString &sim(int i) const { return m_texts.at(m_rows.at(i).sim); }
    QStringView bodyView(int i) const
    {
        return QStringView(m_bodies.constData() + m_rows.at(i).bodyAt, qsizetype(m_rows.at(i).bodySize));
    }
    QString body(int i) const { return bodyView(i).toString(); }
    const Party &party(int i) const { return m_parties.at(m_rows.at(i).party); }
    const QString &address(int i) const { return party(i).address; }
    const QString &contactId(int i) const { return party(i).contactId; }
    const QString &contactName(int i) const { return party(i).contactName; }
    const QString &pinyin(int i) const { return party(i).pinyin; }
    const QString &photoFile(int i) const { return party(i).photoFile; }
    // The index of message i's party in parties(): messages with the same party share it.
    int partyIndex(int i) const { return m_rows.at(i).party; }
    const QVector<Party> &parties() const { return m_parties; }

    // Whether message i has that id or date (compared as the texts they are).
    bool hasId(int i, const QString &id) const;
    bool hasDate(int i, const QString &date) const;
    // The first message with that id, or -1.
    int indexOfId(const QString &id) const;
    // Orders the dates of messages i and j: numbers by their value, before any date that is not a
    // number (those by their text). A strict order, for sorting.
    bool dateLess(int i, int j) const;
    // The date of message i as a number; false (value untouched) for a date that is not one.
    bool dateNumber(int i, qint64 *value) const
    {
        if (m_rows.at(i).flags & DateIsText)
            return false;
        *value = m_rows.at(i).date;
        return true;
    }

    // Appends a record as it stands (its texts are not shared with those of the list).
    void append(const STUSMSQUERY &record);
    void clear() { *this = SmsList(); }
    void removeAt(int i) { m_rows.remove(i); }
    // Removes every message for which remove(list, i) holds; the others keep their order.
    template <class Remove>
    void removeWhere(Remove remove)
    {
        QVector<int> gone;
        for (int i = 0; i < m_rows.size(); ++i) {
            if (remove(*this, i))
                gone.append(i);
        }
        removeRows(gone);
    }
    // The messages for which keep(list, i) holds, in this list's order, with their texts only.
    template <class Keep>
    SmsList filtered(Keep keep) const
    {
        SmsList kept;
        kept.m_texts = m_texts;
        kept.m_parties = m_parties;
        for (int i = 0; i < m_rows.size(); ++i) {
            if (keep(*this, i))
                kept.appendRowOf(*this, i);
        }
        kept.m_bodies.squeeze();
        return kept;
    }

    // True when both are the same list, unchanged since one was copied from the other.
    bool isSharedWith(const SmsList &other) const { return m_rows.isSharedWith(other.m_rows); }
    // True when no other list shares these rows.
    bool isDetached() const { return m_rows.isDetached(); }

    // Reads the list's records one at a time: for (const STUSMSQUERY &sms : list).
    class const_iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = STUSMSQUERY;
        using difference_type = int;
        using pointer = void;
        using reference = STUSMSQUERY;
        const_iterator(const SmsList *list, int i) : m_list(list), m_i(i) {}
        STUSMSQUERY operator*() const { return m_list->at(m_i); }
        const_iterator &operator++()
        {
            ++m_i;
            return *this;
        }
        bool operator==(const const_iterator &other) const { return m_i == other.m_i; }
        bool operator!=(const const_iterator &other) const { return m_i != other.m_i; }

    private:
        const SmsList *m_list;
        int m_i;
    };
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size()); }

private:
    enum Flag : quint8 { IdIsText = 1, DateIsText = 2 };
    struct Row
    {
        qint64 id = 0;      // the number, or the index of its text in m_texts when IdIsText
        qint64 date = 0;    // the same for the date
        quint32 bodyAt = 0; // where the text starts in m_bodies
        quint32 bodySize = 0;
        qint32 party = 0;   // index into m_parties
        qint32 threadId = 0; // the rest: indices into m_texts
        qint32 read = 0;
        qint32 status = 0;
        qint32 type = 0;
        qint32 sim = 0;
        quint8 flags = 0;
    };

    QString numberOrText(qint64 value, bool isText) const
    {
        return isText ? m_texts.at(int(value)) : QString::number(value);
    }
    void appendRowOf(const SmsList &from, int i);
    // Whether a number or text field (value, as a row holds it) is that text.
    bool holds(qint64 value, bool isText, const QString &text) const;
    // Removes the rows at those places (in rising order).
    void removeRows(const QVector<int> &gone);

    QVector<Row> m_rows;
    QString m_bodies;          // every message's text, one after the other
    QVector<QString> m_texts;  // the small texts the messages share
    QVector<Party> m_parties;

    friend class SmsListBuilder;
};

// Makes a message list one message at a time; the texts the messages repeat are stored once.
class SmsListBuilder
{
public:
    void reserve(int messages);
    // The index of a party in the list being made; each distinct party is stored once.
    int addParty(const SmsList::Party &party);
    // The party already added for that address, or -1: with it a caller's own lookup is skipped.
    int partyOfAddress(const QString &address) const
    {
        const auto it = m_partiesByAddress.constFind(address);
        return it == m_partiesByAddress.constEnd() ? -1 : it->constFirst();
    }
    // A message as the mirror's table holds it.
    void append(qint64 id, int threadId, int party, const QString &date, int read, int status, int type,
                QStringView body, int sim);
    // A message as a record holds it.
    void append(const STUSMSQUERY &record);
    // The list made so far; the builder starts again empty.
    SmsList take();

private:
    int text(const QString &value);
    int number(int value);
    void appendRow(SmsList::Row row, QStringView body);

    SmsList m_list;
    QHash<QString, int> m_textIndex;
    QHash<int, int> m_numberIndex;
    QHash<QString, QVector<int>> m_partiesByAddress;
};

Q_DECLARE_METATYPE(SmsList)
