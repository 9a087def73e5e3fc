/*
 * Packs message records into rows of numbers and builds whole records again when asked. A builder
 * looks up repeated small texts and parties in its hashes, stores their indices in the row and
 * adds the body to one long buffer; take() then hands the finished list over. Records go through a
 * builder even when a single one is appended to a list, and its indices are then moved to the end
 * of the list's own tables. Removing rows leaves the tables and the buffer alone, so the indices
 * and body positions of the remaining rows stay valid.
 */
#include "store/smslist.h"

#include "store/sharedtexts.h"

#include <utility>

namespace {

// The value of a text that is exactly the decimal form of a number (what QString::number would
// write back: no sign but a minus, no leading zero, not "-0"); false for any other text.
bool plainNumber(QStringView text, qint64 *value)
{
    const int n = int(text.size());
    int i = n > 0 && text.at(0) == QLatin1Char('-') ? 1 : 0;
    // The length without the sign: "0" passes with one digit, but "-0" is refused because i is 1,
    // and "007" because it starts with 0 and digits is 3.
    const int digits = n - i;
    // 18 digits always fit; longer numbers are kept as texts.
    if (digits < 1 || digits > 18 || (text.at(i) == QLatin1Char('0') && (digits > 1 || i == 1)))
        return false;
    qint64 v = 0;
    for (; i < n; ++i) {
        const ushort c = text.at(i).unicode();
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    *value = text.at(0) == QLatin1Char('-') ? -v : v;
    return true;
}

} // namespace

SmsList::SmsList(const QList<STUSMSQUERY> &records)
{
    SmsListBuilder builder;
    builder.reserve(records.size());
    for (const STUSMSQUERY &record : records)
        builder.append(record);
    *this = builder.take();
}

// Copies the body out of the buffer and prints a numeric id or date anew; the other fields share
// the strings of the tables.
STUSMSQUERY SmsList::at(int i) const
{
    STUSMSQUERY sms;
    const Party &p = party(i);
    sms.sim = sim(i);
    sms.id = id(i);
    sms.address = p.address;
    sms.date = date(i);
    sms.read = read(i);
    sms.status = status(i);
    sms.type = type(i);
    sms.body = body(i);
    sms.threadId = threadId(i);
    sms.contactId = p.contactId;
    sms.contactName = p.contactName;
    sms.pinyin = p.pinyin;
    sms.photoFile = p.photoFile;
    return sms;
}

QList<STUSMSQUERY> SmsList::toList() const
{
    QList<STUSMSQUERY> records;
    records.reserve(size());
    for (int i = 0; i < size(); ++i)
        records.append(at(i));
    return records;
}

bool SmsList::holds(qint64 value, bool isText, const QString &text) const
{
    if (isText)
        return m_texts.at(int(value)) == text;
    // A text not in plain form cannot match a numeric field: "007" is refused for a stored 7,
    // whose text is "7".
    qint64 number = 0;
    return plainNumber(text, &number) && number == value;
}

bool SmsList::hasId(int i, const QString &id) const
{
    return holds(m_rows.at(i).id, m_rows.at(i).flags & IdIsText, id);
}

bool SmsList::hasDate(int i, const QString &date) const
{
    return holds(m_rows.at(i).date, m_rows.at(i).flags & DateIsText, date);
}

int SmsList::indexOfId(const QString &id) const
{
    qint64 value = 0;
    const bool isNumber = plainNumber(id, &value);
    for (int i = 0; i < m_rows.size(); ++i) {
        const Row &row = m_rows.at(i);
        // The flag decides first, because a text row's id is an index: place 5 in m_texts must not
        // match the id "5".
        if (row.flags & IdIsText ? m_texts.at(int(row.id)) == id : isNumber && row.id == value)
            return i;
    }
    return -1;
}

bool SmsList::dateLess(int i, int j) const
{
    const Row &a = m_rows.at(i);
    const Row &b = m_rows.at(j);
    const bool aText = a.flags & DateIsText;
    const bool bText = b.flags & DateIsText;
    if (aText != bText)
        return bText;
    return aText ? m_texts.at(int(a.date)) < m_texts.at(int(b.date)) : a.date < b.date;
}

void SmsList::append(const STUSMSQUERY &record)
{
    // A builder that starts with this list's tables would hash them all for one record.
    SmsListBuilder one;
    one.append(record);
    const SmsList added = one.take();
    Row row = added.m_rows.constFirst();
    const auto moved = [this, &added](qint32 at) {
        m_texts.append(added.m_texts.at(at));
        return qint32(m_texts.size() - 1);
    };
    // Only a flagged id or date is an index to move; a plain number stays as it is.
    if (row.flags & IdIsText)
        row.id = moved(qint32(row.id));
    if (row.flags & DateIsText)
        row.date = moved(qint32(row.date));
    row.threadId = moved(row.threadId);
    row.read = moved(row.read);
    row.status = moved(row.status);
    row.type = moved(row.type);
    row.sim = moved(row.sim);
    m_parties.append(added.m_parties.constFirst());
    row.party = m_parties.size() - 1;
    // Read before the body is added, the buffer's size is where the body will start; bodySize
    // carries over unchanged.
    row.bodyAt = quint32(m_bodies.size());
    m_bodies.append(added.bodyView(0));
    m_rows.append(row);
}

void SmsList::removeRows(const QVector<int> &gone)
{
    // Returning here keeps the rows shared with copies of the list, so isSharedWith() still holds.
    if (gone.isEmpty())
        return;
    QVector<Row> kept;
    kept.reserve(m_rows.size() - gone.size());
    int next = 0;
    for (int i = 0; i < m_rows.size(); ++i) {
        // gone is walked in step with the rows, so it must rise without repeats: with {2, 2, 5}
        // the second 2 is never passed and row 5 stays.
        if (next < gone.size() && gone.at(next) == i)
            ++next;
        else
            kept.append(m_rows.at(i));
    }
    m_rows.swap(kept);
}

void SmsList::appendRowOf(const SmsList &from, int i)
{
    // The row's indices are copied as they are, so this list must already hold the tables of from,
    // as filtered() arranges; only the body gets a new place.
    Row row = from.m_rows.at(i);
    row.bodyAt = quint32(m_bodies.size());
    m_bodies.append(from.bodyView(i));
    m_rows.append(row);
}

// --- SmsListBuilder ------------------------------------------------------------------------------

void SmsListBuilder::reserve(int messages)
{
    m_list.m_rows.reserve(messages);
}

int SmsListBuilder::text(const QString &value)
{
    auto it = m_textIndex.constFind(value);
    if (it == m_textIndex.constEnd()) {
        it = m_textIndex.insert(value, m_list.m_texts.size());
        m_list.m_texts.append(value);
    }
    return it.value();
}

int SmsListBuilder::number(int value)
{
    auto it = m_numberIndex.constFind(value);
    // Going through text() gives the number 1 and a record's "1" the same index.
    if (it == m_numberIndex.constEnd())
        it = m_numberIndex.insert(value, text(sharedNumberText(value)));
    return it.value();
}

int SmsListBuilder::addParty(const SmsList::Party &party)
{
    // Most addresses have one party; a list made from records may give one number several.
    QVector<int> &ofAddress = m_partiesByAddress[party.address];
    for (int k : qAsConst(ofAddress)) {
        const SmsList::Party &known = m_list.m_parties.at(k);
        if (known.contactId == party.contactId && known.contactName == party.contactName
            && known.pinyin == party.pinyin && known.photoFile == party.photoFile)
            return k;
    }
    // No address is left with an empty list here: partyOfAddress() takes the first entry
    // unchecked.
    ofAddress.append(m_list.m_parties.size());
    m_list.m_parties.append(party);
    return m_list.m_parties.size() - 1;
}

void SmsListBuilder::appendRow(SmsList::Row row, QStringView body)
{
    row.bodyAt = quint32(m_list.m_bodies.size());
    row.bodySize = quint32(body.size());
    m_list.m_bodies.append(body);
    m_list.m_rows.append(row);
}

void SmsListBuilder::append(qint64 id, int threadId, int party, const QString &date, int read, int status,
                            int type, QStringView body, int sim)
{
    SmsList::Row row;
    row.id = id;
    if (!plainNumber(date, &row.date)) {
        row.date = text(date);
        row.flags |= SmsList::DateIsText;
    }
    // party must be an index that this builder's addParty() or partyOfAddress() gave since the
    // last take().
    row.party = party;
    row.threadId = number(threadId);
    row.read = number(read);
    row.status = number(status);
    row.type = number(type);
    row.sim = number(sim);
    appendRow(row, body);
}

void SmsListBuilder::append(const STUSMSQUERY &record)
{
    SmsList::Row row;
    if (!plainNumber(record.id, &row.id)) {
        row.id = text(record.id);
        row.flags |= SmsList::IdIsText;
    }
    if (!plainNumber(record.date, &row.date)) {
        row.date = text(record.date);
        row.flags |= SmsList::DateIsText;
    }
    row.party = addParty({record.address, record.contactId, record.contactName, record.pinyin, record.photoFile});
    row.threadId = text(record.threadId);
    row.read = text(record.read);
    row.status = text(record.status);
    row.type = text(record.type);
    row.sim = text(record.sim);
    appendRow(row, record.body);
}

SmsList SmsListBuilder::take()
{
    SmsList made;
    std::swap(made, m_list);
    made.m_bodies.squeeze();
    made.m_rows.squeeze();
    // These indices point into the tables just handed over; if kept, they would send the next
    // list's rows to missing or wrong entries.
    m_textIndex.clear();
    m_numberIndex.clear();
    m_partiesByAddress.clear();
    return made;
}
