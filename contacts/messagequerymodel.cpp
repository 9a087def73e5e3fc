/*
 * Holds the conversation rows by value and edits, sorts and checks them in place, telling the
 * views about each change. Methods that change a given row check it first through requireRow() or
 * requireThread(), which throw; plain look-ups return an empty value, false or -1 instead. The
 * variants taking a thread id find the row and then share the code of those taking an index.
 * QmlMessageQueryModel catches the exceptions for calls that arrive through Qt's meta-object
 * system, while direct C++ callers receive them.
 */
#include "contacts/messagequerymodel.h"

#include "contacts/contactphotorows.h"
#include "contacts/keyedsort.h"

#include <QDebug>

#include <algorithm>

MessageQueryData::MessageQueryData(const STUTACONVERSATION &c)
    : m_address(c.text), m_date(c.date), m_body(c.body), m_count(c.count), m_threadId(c.threadId),
      m_contactId(c.contactIds), m_contactName(c.contactNames), m_contactPinyin(c.namePinyins),
      m_telNumber(c.numbers), m_photoUrl(c.photoFiles)
{
}

MessageQueryModel::MessageQueryModel(QObject *parent)
    : QAbstractListModel(parent)
{
    m_roleNames = {{AddressRole, "address"},
                   {DateRole, "date"},
                   {BodyRole, "body"},
                   {CountRole, "count"},
                   {ThreadIdRole, "threadId"},
                   {ContactIdRole, "contactId"},
                   {ContactNameRole, "contactName"},
                   {ContactPinyinRole, "contactPinyin"},
                   {TelNumberRole, "telNumber"},
                   {PhotoUrlRole, "photoUrl"},
                   {IsCheckedRole, "isChecked"}};
}

MessageQueryModel::~MessageQueryModel() = default;

int MessageQueryModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

QVariant MessageQueryModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !validRow(index.row()))
        return {};
    const MessageQueryData &row = m_rows.at(index.row());
    switch (role) {
    case AddressRole: return row.telNumber();
    case DateRole: return row.date();
    case BodyRole: return row.body();
    case CountRole: return row.count();
    case ThreadIdRole: return row.threadId();
    case ContactIdRole: return row.contactId();
    case ContactNameRole: return row.contactName();
    case ContactPinyinRole: return row.contactPinyin();
    case TelNumberRole: return row.telNumber();
    case PhotoUrlRole: return row.photoUrl();
    case IsCheckedRole: return row.isChecked();
    default: return {};
    }
}

QHash<int, QByteArray> MessageQueryModel::roleNames() const
{
    return m_roleNames;
}

void MessageQueryModel::requireRow(int index) const
{
    // Callers run this before changing anything, so a bad index leaves rows and views as they
    // were.
    if (!validRow(index))
        throw BadIndex;
}

int MessageQueryModel::requireThread(const QString &id) const
{
    // The row found is valid only until rows are next inserted, removed or sorted, so callers use
    // it at once.
    const int row = searchMsgQueryDataByThreadId(id);
    if (row < 0)
        throw NoSuchRow;
    return row;
}

void MessageQueryModel::removeRowAt(int row)
{
    // Qt requires the views to be told before the row goes and again afterwards; row must be valid
    // here.
    beginRemoveRows(QModelIndex(), row, row);
    m_rows.removeAt(row);
    endRemoveRows();
}

void MessageQueryModel::addMsgQueryData(int index, const MessageQueryData &msgQueryData)
{
    // An index outside the list is moved to the nearest end: with 3 rows, -1 inserts at 0 and 9
    // appends at 3. The row stays where it is put, whatever the current sort.
    const int row = std::clamp(index, 0, int(m_rows.size()));
    beginInsertRows(QModelIndex(), row, row);
    m_rows.insert(row, msgQueryData);
    endInsertRows();
}

void MessageQueryModel::appendQueryData(const MessageQueryData &msgQueryData)
{
    addMsgQueryData(m_rows.size(), msgQueryData);
}

void MessageQueryModel::deleteMsgQueryData(const MessageQueryData &msgQueryData)
{
    const int row = searchMsgQueryData(msgQueryData);
    if (row < 0)
        throw NoSuchRow;
    removeRowAt(row);
}

void MessageQueryModel::deleteMsgQueryDataByIndex(int index)
{
    requireRow(index);
    removeRowAt(index);
}

void MessageQueryModel::deleteMsgQueryDataByThreadId(const QString &threadId)
{
    removeRowAt(requireThread(threadId));
}

void MessageQueryModel::clear()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

int MessageQueryModel::searchMsgQueryData(const MessageQueryData &msgQueryData) const
{
    // Finds the first row that compares equal, or -1.
    return m_rows.indexOf(msgQueryData);
}

int MessageQueryModel::searchMsgQueryDataByThreadId(const QString &id) const
{
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).threadId() == id)
            return i;
    }
    return -1;
}

bool MessageQueryModel::haveThisMsgQueryData(const MessageQueryData &msgQueryData) const
{
    return searchMsgQueryData(msgQueryData) >= 0;
}

bool MessageQueryModel::haveThisMsgQueryDataByThreadId(const QString &id) const
{
    return searchMsgQueryDataByThreadId(id) == -1;
}

bool MessageQueryModel::isItemChecked(int index) const
{
    return validRow(index) && m_rows.at(index).isChecked();
}

void MessageQueryModel::setMsgQueryModel(const QList<MessageQueryData> &listMsgQueryData)
{
    beginResetModel();
    m_rows = listMsgQueryData;
    // Largest date first, whatever order the rows arrive in. The sort isn't stable, so rows with
    // equal dates have no fixed order.
    std::sort(m_rows.begin(), m_rows.end(), [](const MessageQueryData &a, const MessageQueryData &b) {
        return b.date() < a.date();
    });
    endResetModel();
}

void MessageQueryModel::setMsgQuery(int row, const MessageQueryData &msgQueryData)
{
    requireRow(row);
    // The row is replaced where it stands; a changed date or name doesn't move it until the next
    // sort.
    m_rows[row] = msgQueryData;
    emit dataChanged(index(row), index(row));
}

void MessageQueryModel::setMsgQueryCheckState(int row, bool isChecked)
{
    requireRow(row);
    // An unchanged mark sends no signal, so the views aren't redrawn for nothing.
    if (m_rows.at(row).isChecked() == isChecked)
        return;
    m_rows[row].setIsChecked(isChecked);
    emit dataChanged(index(row), index(row));
}

void MessageQueryModel::setMsgQueryCheckStateByThreadId(const QString &id, bool isChecked)
{
    setMsgQueryCheckState(requireThread(id), isChecked);
}

void MessageQueryModel::setContactPhotos(const QHash<QString, QString> &photos)
{
    // A conversation can have several contacts, and file i belongs to contact id i. The work is
    // done on a copy of the files, which goes back into the row only if one of them differs.
    setPhotosInRows(this, m_rows, PhotoUrlRole, photos, [](MessageQueryData &row, const QHash<QString, QString> &photos) {
        const QStringList ids = row.contactId();
        QStringList files = row.photoUrl();
        bool changed = false;
        for (int i = 0; i < ids.size(); ++i) {
            const auto found = photos.constFind(ids.at(i));
            // A contact without an id is passed over, even if the map has an entry under the empty
            // key.
            if (found == photos.constEnd() || ids.at(i).isEmpty())
                continue;
            // The file list may be shorter than the id list, so it is padded up to place i. Ids
            // {"7", "9"} with no files and a photo b.jpg for "9" give {"", "b.jpg"}.
            while (files.size() <= i)
                files.append(QString());
            if (files.at(i) != found.value()) {
                files[i] = found.value();
                changed = true;
            }
        }
        if (changed)
            row.setPhotoUrl(files);
        // Tells setPhotosInRows() whether this row belongs to a run of changed rows to announce.
        return changed;
    });
}

void MessageQueryModel::setMsgQueryPhotoUrl(int row, const QStringList &photoUrl)
{
    requireRow(row);
    m_rows[row].setPhotoUrl(photoUrl);
    emit dataChanged(index(row), index(row));
}

void MessageQueryModel::setMsgQueryPhotoUrlByThreadId(const QString &id, const QStringList &photoUrl)
{
    setMsgQueryPhotoUrl(requireThread(id), photoUrl);
}

void MessageQueryModel::refreashModel()
{
    // Nothing changes in the rows; the reset only makes the views read them again.
    beginResetModel();
    endResetModel();
}

void MessageQueryModel::sortByTime(bool isUp)
{
    beginResetModel();
    std::sort(m_rows.begin(), m_rows.end(), [isUp](const MessageQueryData &a, const MessageQueryData &b) {
        // The operands are swapped for descending order, not the result negated, since equal dates
        // must compare as false both ways.
        return isUp ? a.date() < b.date() : b.date() < a.date();
    });
    endResetModel();
}

void MessageQueryModel::sortByName(bool isUp)
{
    beginResetModel();
    // nameKey() is called once per row, not once per comparison. Rows with equal keys have no
    // fixed order, as sortRowsByKey() isn't stable.
    sortRowsByKey(
        m_rows, [](const MessageQueryData &row) { return row.nameKey(); },
        [isUp](const QString &a, const QString &b) { return isUp ? a < b : b < a; });
    endResetModel();
}

void MessageQueryModel::setMsgTotalChecked(bool isCheck)
{
    beginResetModel();
    for (MessageQueryData &row : m_rows)
        row.setIsChecked(isCheck);
    endResetModel();
}

void MessageQueryModel::setMsgCheckedByIndex(int row, bool isCheck)
{
    requireRow(row);
    m_rows[row].setIsChecked(isCheck);
    // Sent even if the mark was already so, unlike in setMsgQueryCheckState().
    emit dataChanged(index(row), index(row));
}

void MessageQueryModel::setMsgSignalCheckedByIndex(int row, bool isChecked)
{
    requireRow(row);
    // The chosen row is cleared too if it was checked, so checking it again announces it twice:
    // once cleared, once set. With isChecked false no row stays checked.
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).isChecked()) {
            m_rows[i].setIsChecked(false);
            emit dataChanged(index(i), index(i));
        }
    }
    m_rows[row].setIsChecked(isChecked);
    emit dataChanged(index(row), index(row));
}

QStringList MessageQueryModel::getAllCheckedId() const
{
    QStringList ids;
    for (const MessageQueryData &row : m_rows) {
        if (row.isChecked())
            ids << row.threadId();
    }
    return ids;
}

QString MessageQueryModel::getFirstLetterByIndex(int index) const
{
    if (!validRow(index))
        return {};
    // Only the first contact's spelling counts: {"wang", "li"} gives "W".
    const QStringList pinyin = m_rows.at(index).contactPinyin();
    if (pinyin.isEmpty() || pinyin.first().isEmpty())
        return {};
    return pinyin.first().left(1).toUpper();
}

int MessageQueryModel::getCount() const
{
    return m_rows.size();
}

// Meta-object calls, such as those from QML, pass through here, so an exception from requireRow()
// or requireThread() ends in a warning and doesn't travel on into Qt.
int QmlMessageQueryModel::qt_metacall(QMetaObject::Call call, int id, void **args)
{
    try {
        return MessageQueryModel::qt_metacall(call, id, args);
    } catch (ExcptionQuery e) {
        qWarning("conversation list: no row for that %s; nothing changed",
                 e == BadIndex ? "index" : "thread id");
        // A negative result tells Qt's call chain that the call has been dealt with.
        return -1;
    }
}
