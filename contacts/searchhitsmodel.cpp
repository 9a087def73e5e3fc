#include "contacts/searchhitsmodel.h"

#include "contacts/searchthreads.h"

#include <QThreadPool>

namespace {

constexpr int bigRelease = 1000; // rows freed away from the GUI thread above this

enum Key {
    Head,
    ResultHead,
    ResultLeft,
    ResultRight,
    PrimtKey,
    ContactId,
    Name,
    Address,
    Star,
    Photo,
    Source,
    FirstLetter,
    PhotoUrl,
    Sim,
    MsgId,
    Date,
    Read,
    Status,
    Type,
    Body,
    ThreadId,
    MessageContactId,
    KeyCount
};

} // namespace

SearchHitsModel::SearchHitsModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

const QVector<QByteArray> &SearchHitsModel::keys()
{
    static const QVector<QByteArray> all = {
        "head", "resulthead", "resultleft", "resultright", "primtKey", "contactId", "name", "address",
        "star", "photo", "source", "firstletter", "photourl", "sim", "msgId", "date", "read", "status",
        "type", "body", "thread_id", "contact_id"};
    Q_ASSERT(all.size() == KeyCount);
    return all;
}

int SearchHitsModel::keyIndex(const QByteArray &key)
{
    return keys().indexOf(key);
}

QVector<SearchHitRow> SearchHitsModel::contactRows(const STUTACONTACTDATASEARCHRESULT &hit)
{
    const STUTACONTACTDATA &c = hit.contact;
    QVector<SearchHitRow> rows;
    rows.reserve(c.addresses.size());
    const QString name = withoutLineBreaks(c.name);
    for (const QString &number : c.addresses) {
        SearchHitRow row(KeyCount);
        row[Head] = QStringLiteral("contact");
        row[ResultHead] = name;
        row[ResultLeft] = number;
        row[PrimtKey] = hit.matchedText;
        row[ContactId] = c.id;
        row[Name] = c.name;
        row[Address] = number;
        row[Star] = c.star;
        row[Photo] = c.photo;
        row[Source] = c.source;
        row[FirstLetter] = c.firstLetter;
        row[PhotoUrl] = c.photoUrl;
        rows.append(row);
    }
    return rows;
}

SearchHitRow SearchHitsModel::smsRow(const STUSMSQUERYSEARCHRESULT &hit)
{
    const STUSMSQUERY &s = hit.sms;
    const QString body = withoutLineBreaks(s.body);
    SearchHitRow row(KeyCount);
    row[Head] = QStringLiteral("msg");
    row[ResultHead] = body;
    row[ResultLeft] = s.contactName;
    row[ResultRight] = s.date;
    row[PrimtKey] = hit.matchedText;
    row[Sim] = s.sim;
    row[MsgId] = s.id;
    row[Address] = s.address;
    row[Date] = s.date;
    row[Read] = s.read;
    row[Status] = s.status;
    row[Type] = s.type;
    row[Body] = body;
    row[ThreadId] = s.threadId;
    row[MessageContactId] = s.contactId;
    row[Name] = s.contactName;
    row[FirstLetter] = s.pinyin;
    row[PhotoUrl] = s.photoFile;
    return row;
}

void SearchHitsModel::setHits(QVector<SearchHitRow> contacts, QVector<SearchHitRow> messages)
{
    const int before = count();
    beginResetModel();
    m_contacts.swap(contacts);
    m_messages.swap(messages);
    m_contactsCollapsed = false;
    m_messagesCollapsed = false;
    endResetModel();
    if (count() != before)
        emit countChanged();
    // The views have let go of the old rows: tens of thousands of them are freed by a pool thread,
    // not while the GUI thread waits (their texts are shared with the lists they came from).
    if (contacts.size() + messages.size() > bigRelease) {
        QThreadPool::globalInstance()->start([contacts = std::move(contacts), messages = std::move(messages)]() mutable {
            contacts.clear();
            messages.clear();
        });
    }
}

void SearchHitsModel::setSectionCollapsed(const QString &head, bool collapsed)
{
    const bool messages = head == QLatin1String("msg");
    if (!messages && head != QLatin1String("contact"))
        return;
    bool &flag = messages ? m_messagesCollapsed : m_contactsCollapsed;
    const int rows = messages ? m_messages.size() : m_contacts.size();
    if (flag == collapsed)
        return;
    const int first = messages ? shownContacts() : 0;
    if (rows <= 1) {
        flag = collapsed;
        return;
    }
    // Every row but the section's first comes or goes.
    if (collapsed) {
        beginRemoveRows(QModelIndex(), first + 1, first + rows - 1);
        flag = true;
        endRemoveRows();
    } else {
        beginInsertRows(QModelIndex(), first + 1, first + rows - 1);
        flag = false;
        endInsertRows();
    }
    emit countChanged();
}

void SearchHitsModel::clear()
{
    if (count() == 0)
        return;
    setHits({}, {});
}

QString SearchHitsModel::value(int row, const QString &key) const
{
    const SearchHitRow *values = rowAt(row);
    const int at = keyIndex(key.toUtf8());
    return values && at >= 0 ? values->at(at) : QString();
}

const SearchHitRow *SearchHitsModel::rowAt(int row) const
{
    if (row < 0 || row >= count())
        return nullptr;
    const int contacts = shownContacts();
    return row < contacts ? &m_contacts.at(row) : &m_messages.at(row - contacts);
}

int SearchHitsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant SearchHitsModel::data(const QModelIndex &index, int role) const
{
    const SearchHitRow *values = rowAt(index.row());
    const int at = role - Qt::UserRole;
    if (!values || index.column() != 0 || at < 0 || at >= KeyCount)
        return QVariant();
    return values->at(at);
}

QHash<int, QByteArray> SearchHitsModel::roleNames() const
{
    QHash<int, QByteArray> names;
    for (int i = 0; i < keys().size(); ++i)
        names.insert(Qt::UserRole + i, keys().at(i));
    return names;
}
