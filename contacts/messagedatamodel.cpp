#include "contacts/messagedatamodel.h"

#include "contacts/contactphotorows.h"
#include "contacts/keyedsort.h"

#include <algorithm>

MessageData::MessageData(const STUSMSQUERY &sms)
    : m_sim(sms.sim), m_msgId(sms.id), m_address(sms.address), m_date(sms.date), m_read(sms.read),
      m_status(sms.status), m_type(sms.type), m_body(sms.body), m_threadId(sms.threadId),
      m_contactId(sms.contactId), m_contactName(sms.contactName), m_contactPinyin(sms.pinyin),
      m_photoUrl(sms.photoFile)
{
}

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
    return parent.isValid() ? 0 : m_rows.size();
}

QVariant MessageDataModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !validRow(index.row()))
        return {};
    const MessageData &row = m_rows.at(index.row());
    switch (role) {
    case SimRole: return row.sim();
    case MsgIdRole: return row.msgId();
    case AddressRole: return row.address();
    case DateRole: return row.date();
    case ReadRole: return row.read();
    case StatusRole: return row.status();
    case TypeRole: return row.type();
    case BodyRole: return row.body();
    case ThreadIdRole: return row.threadId();
    case ContactIdRole: return row.contactId();
    case ContactNameRole: return row.contactName();
    case ContactPinyinRole: return row.contactPinyin();
    case CountRole: return row.count();
    case PhotoUrlRole: return row.photoUrl();
    case IsCheckedRole: return row.isChecked();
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
    m_rows.clear();
    endResetModel();
}

void MessageDataModel::sortByTime(bool isUp)
{
    beginResetModel();
    std::sort(m_rows.begin(), m_rows.end(), [isUp](const MessageData &a, const MessageData &b) {
        return isUp ? a.date() < b.date() : b.date() < a.date();
    });
    endResetModel();
}

// Messages of one contact stay oldest first in both directions.
void MessageDataModel::sortByNameKey(bool isUp)
{
    using Key = std::pair<QString, QString>;   // the name key, then the date
    sortRowsByKey(
        m_rows, [](const MessageData &row) { return Key(row.nameKey(), row.date()); },
        [isUp](const Key &a, const Key &b) {
            if (a.first != b.first)
                return isUp ? a.first < b.first : b.first < a.first;
            return a.second < b.second;
        });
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
    for (int i = m_rows.size() - 1; i >= 0; --i) {
        if (m_rows.at(i).date() == date) {
            found = i;
            break;
        }
    }
    if (found >= 0)
        emit dataChanged(index(0), index(m_rows.size() - 1));
    return found;
}

void MessageDataModel::refreahModel()
{
    beginResetModel();
    endResetModel();
}

QString MessageDataModel::getMessageId(int index) const
{
    return validRow(index) ? m_rows.at(index).msgId() : QString();
}

bool MessageDataModel::isItemChecked(int index) const
{
    return validRow(index) && m_rows.at(index).isChecked();
}

void MessageDataModel::setModel(const QList<MessageData> &lstMsgData)
{
    beginResetModel();
    m_rows = lstMsgData;
    sortByNameKey(true);
    endResetModel();
}

void MessageDataModel::setMsgTotalChecked(bool isCheck)
{
    beginResetModel();
    for (MessageData &row : m_rows)
        row.setIsChecked(isCheck);
    endResetModel();
}

void MessageDataModel::setMsgCheckedByIndex(int row, bool isCheck)
{
    if (!validRow(row))
        return;
    m_rows[row].setIsChecked(isCheck);
    emit dataChanged(index(row), index(row));
}

void MessageDataModel::setMsgSignalCheckedByIndex(int row, bool isChecked)
{
    if (!validRow(row))
        return;
    for (int i = 0; i < m_rows.size(); ++i) {
        if (i != row && m_rows.at(i).isChecked()) {
            m_rows[i].setIsChecked(false);
            emit dataChanged(index(i), index(i));
        }
    }
    m_rows[row].setIsChecked(isChecked);
    emit dataChanged(index(row), index(row));
}

QStringList MessageDataModel::getAllCheckedId() const
{
    QStringList ids;
    for (const MessageData &row : m_rows) {
        if (row.isChecked())
            ids << row.msgId();
    }
    return ids;
}

QString MessageDataModel::getFirstLetterByIndex(int index) const
{
    if (!validRow(index))
        return {};
    const QString key = m_rows.at(index).contactPinyin().constFirst();
    return key.isEmpty() ? QString() : key.left(1).toUpper();
}

int MessageDataModel::getCount() const
{
    return m_rows.size();
}

void MessageDataModel::setContactPhotos(const QHash<QString, QString> &photos)
{
    setPhotosInRows(this, m_rows, PhotoUrlRole, photos, [](MessageData &row, const QHash<QString, QString> &photos) {
        const QString contactId = row.contactId().value(0);
        const auto found = contactId.isEmpty() ? photos.constEnd() : photos.constFind(contactId);
        if (found == photos.constEnd() || row.photoUrl().value(0) == found.value())
            return false;
        row.setPhotoUrl(found.value());
        return true;
    });
}
