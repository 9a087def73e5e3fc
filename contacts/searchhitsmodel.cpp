#include "contacts/searchhitsmodel.h"

#include "contacts/searchthreads.h"

#include <QThread>
#include <QThreadPool>

namespace {

constexpr int bigRelease = 1000; // rows freed away from the GUI thread above this

// Frees a list whose last reference this is a few thousand records at a time, with a pause between:
// its records may come from the GUI thread's allocator, whose lock every free takes, and freed in
// one go they would keep it from the GUI thread for many milliseconds.
template <class T>
void releaseGently(QList<T> &list)
{
    if (!list.isDetached()) {
        list = QList<T>();
        return;
    }
    while (!list.isEmpty()) {
        list.erase(list.begin() + qMax(0, list.size() - 2048), list.end());
        QThread::usleep(100);
    }
}

// A message list is a few large blocks and its shared texts: freed at once.
void releaseGently(SmsList &list)
{
    list = SmsList();
}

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

void SearchHitRows::addContactHits(const QList<STUTACONTACTDATASEARCHRESULT> &hits)
{
    for (const STUTACONTACTDATASEARCHRESULT &hit : hits) {
        const int at = contacts.size();
        contacts.append(hit.contact);
        for (int n = 0; n < hit.contact.addresses.size(); ++n)
            contactHits.append({at, n, hit.matchedText});
    }
}

void SearchHitRows::addSmsHits(const QList<STUSMSQUERYSEARCHRESULT> &hits)
{
    // A reported hit in the text holds its excerpt as its body already.
    for (const STUSMSQUERYSEARCHRESULT &hit : hits) {
        smsHits.append({messages.size(), hit.matchedText, QString()});
        messages.append(hit.sms);
    }
}

void SearchHitsModel::setHits(SearchHitRows rows)
{
    const int before = count();
    beginResetModel();
    std::swap(m_rows, rows);
    m_contactsCollapsed = false;
    m_messagesCollapsed = false;
    endResetModel();
    if (count() != before)
        emit countChanged();
    // The views have let go of the old rows. Their records are shared with the lists searched, but
    // once those were refilled, these are the last references to tens of thousands of records:
    // those, and thousands of hits, are freed by a pool thread, not while the GUI thread waits.
    const bool lastOfAList = rows.messages.isDetached() || rows.contacts.isDetached();
    if (lastOfAList || rows.contactHits.size() + rows.smsHits.size() > bigRelease) {
        QThreadPool::globalInstance()->start([rows = std::move(rows)]() mutable {
            releaseGently(rows.messages);
            releaseGently(rows.contacts);
            rows = SearchHitRows();
        });
    }
}

void SearchHitsModel::setSectionCollapsed(const QString &head, bool collapsed)
{
    const bool messages = head == QLatin1String("msg");
    if (!messages && head != QLatin1String("contact"))
        return;
    bool &flag = messages ? m_messagesCollapsed : m_contactsCollapsed;
    const int rows = messages ? m_rows.smsHits.size() : m_rows.contactHits.size();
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
    setHits(SearchHitRows());
}

QString SearchHitsModel::value(int row, const QString &key) const
{
    return valueAt(row, keyIndex(key.toUtf8()));
}

QString SearchHitsModel::valueAt(int row, int key) const
{
    if (row < 0 || row >= count() || key < 0 || key >= KeyCount)
        return QString();
    const int contactRows = shownContacts();
    if (row < contactRows) {
        const SearchContactHit &hit = m_rows.contactHits.at(row);
        const STUTACONTACTDATA &c = m_rows.contacts.at(hit.contact);
        switch (key) {
        case Head: return QStringLiteral("contact");
        case ResultHead: return withoutLineBreaks(c.name);
        case ResultLeft:
        case Address: return c.addresses.value(hit.number);
        case PrimtKey: return hit.matched;
        case ContactId: return c.id;
        case Name: return c.name;
        case Star: return c.star;
        case Photo: return c.photo;
        case Source: return c.source;
        case FirstLetter: return c.firstLetter;
        case PhotoUrl: return c.photoUrl;
        default: return QString();
        }
    }
    const SearchSmsHit &hit = m_rows.smsHits.at(row - contactRows);
    const STUSMSQUERY &s = m_rows.messages.at(hit.sms);
    switch (key) {
    case Head: return QStringLiteral("msg");
    case ResultHead:
    case Body: return hit.excerpt.isNull() ? withoutLineBreaks(s.body) : hit.excerpt;
    case ResultLeft:
    case Name: return s.contactName;
    case ResultRight:
    case Date: return s.date;
    case PrimtKey: return hit.matched;
    case Sim: return s.sim;
    case MsgId: return s.id;
    case Address: return s.address;
    case Read: return s.read;
    case Status: return s.status;
    case Type: return s.type;
    case ThreadId: return s.threadId;
    case MessageContactId: return s.contactId;
    case FirstLetter: return s.pinyin;
    case PhotoUrl: return s.photoFile;
    default: return QString();
    }
}

int SearchHitsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant SearchHitsModel::data(const QModelIndex &index, int role) const
{
    const int at = role - Qt::UserRole;
    if (index.row() < 0 || index.row() >= count() || index.column() != 0 || at < 0 || at >= KeyCount)
        return QVariant();
    return valueAt(index.row(), at);
}

QHash<int, QByteArray> SearchHitsModel::roleNames() const
{
    QHash<int, QByteArray> names;
    for (int i = 0; i < keys().size(); ++i)
        names.insert(Qt::UserRole + i, keys().at(i));
    return names;
}
