/*
 * Holds a list of calls for the screens and tells the attached views about each change, by an
 * insert, remove or reset pair or by dataChanged for a single row. Methods that take a row or an
 * id check it before they touch the list or open such a pair, so a throw leaves both the rows and
 * the views as they were. Calls that arrive through CalllogsListModel::qt_metacall have that throw
 * turned into a warning, while direct C++ callers must catch it themselves. Sorting happens inside
 * a reset, and rows added or replaced later stay where they are put until the next sort.
 */
#include "contacts/contactcalllogsmodel.h"

#include "contacts/contactphotorows.h"

#include <QDebug>
#include <QSet>

#include <algorithm>
#include <utility>
#include <vector>

// The pinyin is taken as it comes with the call, not worked out here; sortByName and
// getFirstLetterByIndex depend on it.
ContactCallogsData::ContactCallogsData(const STUTACALLLOG &call)
    : m_calllogId(call.id)
    , m_contactId(call.contactId)
    , m_name(call.name)
    , m_isNew(call.newFlag)
    , m_duration(call.duration)
    , m_number(call.number)
    , m_date(call.date)
    , m_type(call.type)
    , m_sim(call.sim)
    , m_photoUrl(call.photoFile)
    , m_pinyin(call.pinyin)
{
}

ContactCalllogsModel::ContactCalllogsModel(QObject *parent)
    : QAbstractListModel(parent)
{
    // Delegates bind to these names, and data() needs a case for each role listed here, or the
    // property reads as undefined.
    m_roleNames = {
        {CalllogIdRole, "calllogId"}, {ContactIdRole, "contactId"}, {NameRole, "name"},
        {NewRole, "new"},             {DurationRole, "duration"},   {NumberRole, "number"},
        {DateRole, "date"},           {TypeRole, "type"},           {SimRole, "sim"},
        {PhotoUrlRole, "photoUrl"},   {IsCheckedRole, "isChecked"}, {PinyinRole, "pinyin"},
    };
}

ContactCalllogsModel::~ContactCalllogsModel() = default;

int ContactCalllogsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

QVariant ContactCalllogsModel::data(const QModelIndex &index, int role) const
{
    // A view may ask with an outdated index, so a bad row gives an empty value here instead of the
    // throw the setters use.
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return QVariant();
    const ContactCallogsData &row = m_rows.at(index.row());
    switch (role) {
    case CalllogIdRole: return row.calllogId();
    case ContactIdRole: return row.contactId();
    case NameRole: return row.name();
    case NewRole: return row.isNew();
    case DurationRole: return row.duration();
    case NumberRole: return row.number();
    case DateRole: return row.date();
    case TypeRole: return row.type();
    case SimRole: return row.sim();
    case PhotoUrlRole: return row.photoUrl();
    case IsCheckedRole: return row.isChecked();
    case PinyinRole: return row.pinyin();
    default: return QVariant();
    }
}

QHash<int, QByteArray> ContactCalllogsModel::roleNames() const { return m_roleNames; }

void ContactCalllogsModel::checkIndex(int index) const
{
    if (index < 0 || index >= m_rows.size())
        throw BadIndex;
}

// With duplicate ids the first row wins; searchCallogDataById is the same search for callers that
// expect a miss and want -1.
int ContactCalllogsModel::indexOfIdOrThrow(const QString &id) const
{
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).calllogId() == id)
            return i;
    }
    throw NoSuchRow;
}

void ContactCalllogsModel::rowChanged(int row)
{
    // No roles are named in the signal, which tells views that any role of the row may have
    // changed.
    const QModelIndex at = index(row);
    emit dataChanged(at, at);
}

void ContactCalllogsModel::addContactCallogData(int index, ContactCallogsData callogData)
{
    // An index past either end puts the row at that end.
    const int at = std::clamp(index, 0, m_rows.size());
    // The announced position must be the one inserted at, hence the clamp first: with 3 rows, 9
    // becomes 3 and -1 becomes 0.
    beginInsertRows(QModelIndex(), at, at);
    m_rows.insert(at, callogData);
    endInsertRows();
}

void ContactCalllogsModel::appendContactData(ContactCallogsData callogData)
{
    beginInsertRows(QModelIndex(), m_rows.size(), m_rows.size());
    m_rows.append(callogData);
    endInsertRows();
}

// Only the id of the given call is compared, so its other fields may be out of date.
void ContactCalllogsModel::deleteContactCallogData(ContactCallogsData callogData)
{
    deleteContactCallogDataById(callogData.calllogId());
}

void ContactCalllogsModel::deleteContactCallogDataByIndex(int index)
{
    checkIndex(index);
    beginRemoveRows(QModelIndex(), index, index);
    m_rows.removeAt(index);
    endRemoveRows();
}

void ContactCalllogsModel::deleteContactCallogDataById(QString id)
{
    deleteContactCallogDataByIndex(indexOfIdOrThrow(id));
}

void ContactCalllogsModel::clear()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

int ContactCalllogsModel::searchCallogData(ContactCallogsData callogData)
{
    return searchCallogDataById(callogData.calllogId());
}

int ContactCalllogsModel::searchCallogDataById(QString id)
{
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).calllogId() == id)
            return i;
    }
    return -1;
}

// True when the call is listed, which is the opposite sense to haveThisCallogDataById, so the two
// cannot stand in for each other.
bool ContactCalllogsModel::haveThisCallogData(ContactCallogsData callogData)
{
    return searchCallogData(callogData) >= 0;
}

bool ContactCalllogsModel::haveThisCallogDataById(QString id)
{
    // True when no row has the id: the screens ask whether a call is still missing.
    return searchCallogDataById(id) == -1;
}

bool ContactCalllogsModel::isContactChecked(int index)
{
    return index >= 0 && index < m_rows.size() && m_rows.at(index).isChecked();
}

// Reorders m_rows by a text key without regard to case. It sends no signals, so callers wrap it in
// a model reset. Keys compare as text, not as numbers: "999" comes after "1000", so dates fall in
// time order only when they have equally many digits. Rows with equal keys may end up in any
// order, as std::sort is not stable.
template <class Key>
void ContactCalllogsModel::sortRows(Key key, bool ascending)
{
    // Each key is made and lowered once here, not at every comparison, and the number beside it
    // remembers the row it came from.
    std::vector<std::pair<QString, int>> keyed;
    keyed.reserve(size_t(m_rows.size()));
    for (int i = 0; i < m_rows.size(); ++i)
        keyed.emplace_back(key(m_rows.at(i)).toLower(), i);
    if (ascending)
        std::sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    else
        std::sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return b.first < a.first; });
    // The old list must stay whole until every row is copied: dates 100, 300, 200 sorted
    // descending give the row numbers 1, 2, 0, which are read from it here.
    QList<ContactCallogsData> sorted;
    sorted.reserve(m_rows.size());
    for (const auto &entry : keyed)
        sorted.append(m_rows.at(entry.second));
    m_rows = std::move(sorted);
}

void ContactCalllogsModel::setCallogsModel(QList<ContactCallogsData> listCallogData)
{
    // A refill after a change on the phone keeps the calls the user checked that are still there;
    // a page switch clears the list first and so starts unchecked.
    QSet<QString> checked;
    for (const ContactCallogsData &row : qAsConst(m_rows)) {
        if (row.isChecked() && !row.calllogId().isEmpty())
            checked.insert(row.calllogId());
    }
    // With no check to carry over, the new rows keep the flags they came with; otherwise each flag
    // is overwritten, and a row without an id ends up unchecked.
    if (!checked.isEmpty()) {
        for (ContactCallogsData &row : listCallogData)
            row.setIsChecked(checked.contains(row.calllogId()));
    }
    beginResetModel();
    m_rows = std::move(listCallogData);
    // A refill goes back to latest date first, whatever order the user had chosen before.
    sortRows([](const ContactCallogsData &row) { return row.date(); }, false);
    endResetModel();
}

// Replaces the whole row, its check mark included, and does not move it even if the date differs.
void ContactCalllogsModel::setCallogs(int index, ContactCallogsData callogData)
{
    checkIndex(index);
    m_rows[index] = callogData;
    rowChanged(index);
}

void ContactCalllogsModel::setCallogsCheckState(int index, bool isChecked)
{
    checkIndex(index);
    // An unchanged state sends no signal, unlike setCalllogsCheckedByIndex, which reports the row
    // each time.
    if (m_rows.at(index).isChecked() == isChecked)
        return;
    m_rows[index].setIsChecked(isChecked);
    rowChanged(index);
}

void ContactCalllogsModel::setCallogsCheckStateById(QString id, bool isChecked)
{
    setCallogsCheckState(indexOfIdOrThrow(id), isChecked);
}

void ContactCalllogsModel::setCallogsPhotoUrl(int index, QString photoUrl)
{
    checkIndex(index);
    m_rows[index].setPhotoUrl(photoUrl);
    rowChanged(index);
}

void ContactCalllogsModel::setCallogsPhotoUrlById(QString id, QString photoUrl)
{
    setCallogsPhotoUrl(indexOfIdOrThrow(id), photoUrl);
}

void ContactCalllogsModel::setContactPhotos(const QHash<QString, QString> &photos)
{
    setPhotosInRows(this, m_rows, PhotoUrlRole, photos, [](ContactCallogsData &row, const QHash<QString, QString> &photos) {
        // Calls without a contact are passed over before the lookup, so an entry under an empty id
        // cannot give them a photo.
        return !row.contactId().isEmpty() && setRowPhoto(row, row.contactId(), photos);
    });
}

// The rows stay as they are; the empty reset just makes the views read everything again.
void ContactCalllogsModel::refreashModel()
{
    beginResetModel();
    endResetModel();
}

void ContactCalllogsModel::sortByTime(bool isUp)
{
    beginResetModel();
    sortRows([](const ContactCallogsData &row) { return row.date(); }, isUp);
    endResetModel();
}

// Rows without pinyin have an empty key, so they come first when ascending and last when
// descending.
void ContactCalllogsModel::sortByName(bool isUp)
{
    beginResetModel();
    sortRows([](const ContactCallogsData &row) { return row.pinyin(); }, isUp);
    endResetModel();
}

void ContactCalllogsModel::setCalllogsTotalChecked(bool isCheck)
{
    // One reset covers all the rows, where the single-row setters would send a signal for each.
    beginResetModel();
    for (ContactCallogsData &row : m_rows)
        row.setIsChecked(isCheck);
    endResetModel();
}

void ContactCalllogsModel::setCalllogsCheckedByIndex(int index, bool isCheck)
{
    checkIndex(index);
    m_rows[index].setIsChecked(isCheck);
    rowChanged(index);
}

// Leaves at most this one row checked, or none when isChecked is false. Only rows that were
// checked are reported as cleared: with rows 2 and 5 checked and 5 chosen, the signals are for 2,
// 5 and 5 again.
void ContactCalllogsModel::setCalllogsSignalCheckedByIndex(int index, bool isChecked)
{
    checkIndex(index);
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).isChecked()) {
            m_rows[i].setIsChecked(false);
            rowChanged(i);
        }
    }
    m_rows[index].setIsChecked(isChecked);
    rowChanged(index);
}

QStringList ContactCalllogsModel::getAllCheckedId()
{
    QStringList ids;
    for (const ContactCallogsData &row : m_rows) {
        if (row.isChecked())
            ids << row.calllogId();
    }
    return ids;
}

// Follows row order like getAllCheckedId, so the two lists match position by position; a number
// with two checked calls appears twice.
QStringList ContactCalllogsModel::getAllCheckedTelNum()
{
    QStringList numbers;
    for (const ContactCallogsData &row : m_rows) {
        if (row.isChecked())
            numbers << row.number();
    }
    return numbers;
}

int ContactCalllogsModel::getCount() { return m_rows.size(); }

// Gives the heading letter for a row, such as "Z" for "zhang"; a name that starts with a digit
// gives that digit.
QString ContactCalllogsModel::getFirstLetterByIndex(int index)
{
    if (index < 0 || index >= m_rows.size() || m_rows.at(index).pinyin().isEmpty())
        return QString();
    return m_rows.at(index).pinyin().left(1).toUpper();
}

int CalllogsListModel::qt_metacall(QMetaObject::Call call, int id, void **arguments)
{
    // Qt does not support exceptions passing through its event and meta-call code, so the throw
    // has to be caught at this boundary.
    try {
        return ContactCalllogsModel::qt_metacall(call, id, arguments);
    } catch (ContactCalllogsModel::ExcptionCallog fault) {
        qWarning() << "call-log list: a call from the screens named"
                   << (fault == BadIndex ? "a row that is not there" : "a call that is not listed");
        // A negative id tells Qt that the call has been dealt with, so no further class looks for
        // it.
        return -1;
    }
}
