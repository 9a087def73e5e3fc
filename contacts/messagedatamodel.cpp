/*
 * Presents one message list as rows without moving the messages: m_order maps each row to a
 * message number, and sorting rewrites only that map. Methods that take a row check it with
 * validRow() and go through m_order before they touch m_messages or m_checked, which are indexed
 * by message. setModel() rebuilds all three together. The sorts first turn dates and names into
 * integers, so that the many comparisons stay cheap.
 */
#include "contacts/messagedatamodel.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

// A row's place in a sort: the rank of its name, of its date, then its message.
struct SortKey
{
    int name;
    qint64 date;
    // Number in the message list: the last tie-break, and the value written back to m_order.
    int message;
};

// The dates of the messages as numbers that order them: the dates themselves when all are numbers,
// else each message's rank among the list's dates.
std::vector<qint64> dateOrder(const SmsList &messages)
{
    // Indexed by message number, not by row; both sorts look dates up that way.
    std::vector<qint64> dates(size_t(messages.size()));
    bool allNumbers = true;
    // Stops at the first date that is no number. Values stored until then don't matter, as the
    // ranking below overwrites every slot.
    for (int m = 0; m < messages.size() && allNumbers; ++m)
        allNumbers = messages.dateNumber(m, &dates[size_t(m)]);
    if (allNumbers)
        return dates;
    std::vector<int> byDate(size_t(messages.size()));
    std::iota(byDate.begin(), byDate.end(), 0);
    std::sort(byDate.begin(), byDate.end(), [&messages](int a, int b) { return messages.dateLess(a, b); });
    qint64 rank = 0;
    for (size_t k = 0; k < byDate.size(); ++k) {
        // The rank rises only where the date does, so equal dates tie: sorted dates a, b, b, c get
        // 0, 1, 1, 2.
        if (k > 0 && messages.dateLess(byDate[k - 1], byDate[k]))
            ++rank;
        dates[size_t(byDate[k])] = rank;
    }
    return dates;
}

// The rank of each party's lower-cased spelling among those the rows have (equal spellings share
// one): made once per party, where a key per row would lower-case each name thousands of times.
QVector<int> nameRanks(const SmsList &messages, const QVector<int> &rows)
{
    const QVector<SmsList::Party> &parties = messages.parties();
    QVector<int> ranks(parties.size(), -1);
    std::vector<std::pair<QString, int>> keys;
    for (int m : rows) {
        int &rank = ranks[messages.partyIndex(m)];
        // -1 means not seen yet; the 0 only marks the party as seen until its real rank is set
        // below. Parties without a row keep -1.
        if (rank == -1) {
            rank = 0;
            keys.emplace_back(messages.pinyin(m).toLower(), messages.partyIndex(m));
        }
    }
    std::sort(keys.begin(), keys.end());
    int rank = -1;
    for (size_t k = 0; k < keys.size(); ++k) {
        // Parties 0, 1, 2 spelt "Li", "an", "li" sort as an(1), li(0), li(2), which gives the
        // ranks 1, 0, 1.
        if (k == 0 || keys[k].first != keys[k - 1].first)
            ++rank;
        ranks[keys[k].second] = rank;
    }
    return ranks;
}

} // namespace

MessageDataModel::MessageDataModel(QObject *parent)
    : QAbstractListModel(parent)
{
    m_roleNames = {{SimRole, "sim"},
                   {MsgIdRole, "msgId"},
                   {AddressRole, "address"},
                   {DateRole, "date"},
                   {ReadRole, "read"},
                   {StatusRole, "status"},
                   {TypeRole, "type"},
                   {BodyRole, "body"},
                   {ThreadIdRole, "threadId"},
                   {ContactIdRole, "contactId"},
                   {ContactNameRole, "contactName"},
                   {ContactPinyinRole, "contactPinyin"},
                   {CountRole, "count"},
                   {PhotoUrlRole, "photoUrl"},
                   {IsCheckedRole, "isChecked"}};
}

MessageDataModel::~MessageDataModel() = default;

int MessageDataModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat, so a valid parent (a row) has no children.
    return parent.isValid() ? 0 : m_order.size();
}

QVariant MessageDataModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !validRow(index.row()))
        return {};
    const int m = m_order.at(index.row());
    switch (role) {
    case SimRole: return m_messages.sim(m);
    case MsgIdRole: return m_messages.id(m);
    // The contact roles are one-element lists, the shape the conversation model gives for rows
    // with several contacts.
    case AddressRole: return QStringList{m_messages.address(m)};
    case DateRole: return m_messages.date(m);
    case ReadRole: return m_messages.read(m);
    case StatusRole: return m_messages.status(m);
    case TypeRole: return m_messages.type(m);
    case BodyRole: return m_messages.body(m);
    case ThreadIdRole: return m_messages.threadId(m);
    case ContactIdRole: return QStringList{m_messages.contactId(m)};
    case ContactNameRole: return QStringList{m_messages.contactName(m)};
    case ContactPinyinRole: return QStringList{m_messages.pinyin(m)};
    case CountRole: return QString();   // a single message has no count
    case PhotoUrlRole: return QStringList{m_messages.photoFile(m)};
    case IsCheckedRole: return bool(m_checked.at(m));
    default: return {};
    }
}

QHash<int, QByteArray> MessageDataModel::roleNames() const
{
    return m_roleNames;
}

void MessageDataModel::clear()
{
    beginResetModel();
    m_messages = SmsList();
    m_order.clear();
    m_checked.clear();
    endResetModel();
}

void MessageDataModel::sortByTime(bool isUp)
{
    beginResetModel();
    const std::vector<qint64> dates = dateOrder(m_messages);
    // Stable, so messages with equal dates keep the order they had before, for example the one by
    // name. Swapping the operands for the descending case keeps the comparison strict, as the sort
    // requires.
    std::stable_sort(m_order.begin(), m_order.end(), [&dates, isUp](int a, int b) {
        return isUp ? dates[size_t(a)] < dates[size_t(b)] : dates[size_t(b)] < dates[size_t(a)];
    });
    endResetModel();
}

// Messages of one contact stay oldest first in both directions.
void MessageDataModel::sortByNameKey(bool isUp)
{
    // Resetting the model is left to the callers: setModel() already has a reset open when it
    // comes here.
    const QVector<int> ranks = nameRanks(m_messages, m_order);
    const std::vector<qint64> dates = dateOrder(m_messages);
    std::vector<SortKey> keys;
    keys.reserve(size_t(m_order.size()));
    for (int m : qAsConst(m_order))
        keys.push_back({ranks.at(m_messages.partyIndex(m)), dates[size_t(m)], m});
    // isUp turns round only the names. Descending, (name 1, date 5), (name 0, date 9), (name 1,
    // date 3) becomes 1/3, 1/5, 0/9. The message number settles the remaining ties, so the result
    // doesn't depend on the earlier row order.
    std::sort(keys.begin(), keys.end(), [isUp](const SortKey &a, const SortKey &b) {
        if (a.name != b.name)
            return isUp ? a.name < b.name : b.name < a.name;
        if (a.date != b.date)
            return a.date < b.date;
        return a.message < b.message;
    });
    for (size_t r = 0; r < keys.size(); ++r)
        m_order[int(r)] = keys[r].message;
}

void MessageDataModel::sortByName(bool isUp)
{
    beginResetModel();
    sortByNameKey(isUp);
    endResetModel();
}

int MessageDataModel::getMsgIndex(const QString &date)
{
    int found = -1;
    // Searched from the end, so the last of several rows with this date wins: rows dated d, e, d
    // give 2 for d. Without a match the result is -1.
    for (int i = m_order.size() - 1; i >= 0; --i) {
        if (m_messages.hasDate(m_order.at(i), date)) {
            found = i;
            break;
        }
    }
    // A hit also makes the views reread every row, though no data has changed.
    if (found >= 0)
        emit dataChanged(index(0), index(m_order.size() - 1));
    return found;
}

void MessageDataModel::refreahModel()
{
    // An empty reset: order and marks stay, but the views read everything again.
    beginResetModel();
    endResetModel();
}

QString MessageDataModel::getMessageId(int index) const
{
    return validRow(index) ? m_messages.id(m_order.at(index)) : QString();
}

bool MessageDataModel::isItemChecked(int index) const
{
    return validRow(index) && m_checked.at(m_order.at(index));
}

void MessageDataModel::setModel(const SmsList &messages)
{
    beginResetModel();
    m_messages = messages;
    m_order.resize(messages.size());
    // Row i starts as message i. This must come before sortByNameKey(), which only rearranges the
    // messages it finds in m_order.
    std::iota(m_order.begin(), m_order.end(), 0);
    m_checked = QVector<bool>(messages.size(), false);
    sortByNameKey(true);
    endResetModel();
}

void MessageDataModel::setMsgTotalChecked(bool isCheck)
{
    beginResetModel();
    m_checked.fill(isCheck);
    endResetModel();
}

void MessageDataModel::setMsgCheckedByIndex(int row, bool isCheck)
{
    if (!validRow(row))
        return;
    m_checked[m_order.at(row)] = isCheck;
    emit dataChanged(index(row), index(row));
}

void MessageDataModel::setMsgSignalCheckedByIndex(int row, bool isChecked)
{
    if (!validRow(row))
        return;
    // At most one mark is left afterwards, and none if isChecked is false. Only rows that lose a
    // mark are announced, then the chosen row in either case.
    for (int i = 0; i < m_order.size(); ++i) {
        if (i != row && m_checked.at(m_order.at(i))) {
            m_checked[m_order.at(i)] = false;
            emit dataChanged(index(i), index(i));
        }
    }
    m_checked[m_order.at(row)] = isChecked;
    emit dataChanged(index(row), index(row));
}

QStringList MessageDataModel::getAllCheckedId() const
{
    QStringList ids;
    // Walks the rows, so the ids come out in the order shown, not in that of the message list.
    for (int m : m_order) {
        if (m_checked.at(m))
            ids << m_messages.id(m);
    }
    return ids;
}

QString MessageDataModel::getFirstLetterByIndex(int index) const
{
    if (!validRow(index))
        return {};
    const QString &key = m_messages.pinyin(m_order.at(index));
    // "li" gives "L"; a missing row or an empty spelling gives an empty string.
    return key.isEmpty() ? QString() : key.left(1).toUpper();
}

int MessageDataModel::getCount() const
{
    return m_order.size();
}
