/*
 * Keeps a flat list of contact rows and answers the views' role queries from it. Whole lists enter
 * through setModel, which carries check marks over, sorts in the direction held in m_isUp and
 * leaves the model alone when the rows shown come back the same; mySort changes that direction and
 * reorders the rows already held. Lookups by id, name or letter scan m_rows and give -1 when
 * nothing matches. Hiding, highlighting and checking are flags on a row, so a hidden row keeps its
 * index and still counts in rowCount. Views learn of changes by dataChanged on rows or by a reset
 * of the whole model.
 */
#include "contacts/contactdatamodel.h"

#include "contacts/contactphotorows.h"

#include <QSet>

#include <algorithm>
#include <utility>
#include <vector>

// The four lists start with one empty string, not empty. A row built this way therefore counts as
// having a number in sortedRows and is sorted by its letter.
ContactData::ContactData()
    : m_addresses{QString()}
    , m_emails{QString()}
    , m_groups{QString()}
    , m_location{QString()}
{
}

ContactData::ContactData(const QString &contactName, const QString &contactId)
    : ContactData()
{
    // A delegating constructor cannot initialise members itself, so the two values are assigned
    // here.
    m_contactName = contactName;
    m_contactId = contactId;
}

// Photo flag, visibility, highlight, caller location and check mark are not taken from the record
// and keep their defaults; setModel puts the check marks back afterwards.
ContactData::ContactData(const STUTACONTACTDATA &contact)
    : m_contactId(contact.id)
    , m_contactName(contact.name)
    , m_addresses(contact.addresses)
    , m_emails(contact.emails)
    , m_groups(contact.groups)
    , m_star(contact.star)
    , m_location(contact.location)
    , m_photoUrl(contact.photoUrl)
    , m_firstLetter(contact.firstLetter)
{
}

// Stricter than operator==, which looks at id and name alone. The view flags count too, so a row
// that is hidden or highlighted differs from a fresh one and makes setModel reset.
bool ContactData::sameAs(const ContactData &other) const
{
    return m_contactId == other.m_contactId && m_contactName == other.m_contactName
           && m_addresses == other.m_addresses && m_emails == other.m_emails && m_groups == other.m_groups
           && m_star == other.m_star && m_location == other.m_location && m_photo == other.m_photo
           && m_photoUrl == other.m_photoUrl && m_contactVisible == other.m_contactVisible
           && m_firstLetter == other.m_firstLetter && m_isHighLight == other.m_isHighLight
           && m_callerLoc == other.m_callerLoc && m_isChecked == other.m_isChecked;
}

ContactDataModel::ContactDataModel(QObject *parent)
    : QAbstractListModel(parent)
{
    m_roleNames = {
        {ContactIdRole, "contactId"},     {ContactNameRole, "contactName"},
        {AddressesRole, "addresses"},     {EmailsRole, "emails"},
        {GroupsRole, "groups"},           {StarRole, "star"},
        {LocationRole, "location"},       {PhotoRole, "photo"},
        {PhotoUrlRole, "photoUrl"},       {FirstLetterRole, "firstLetter"},
        {ContactVisibleRole, "contactVisible"}, {IsHighLightRole, "isHighLight"},
        {CallerLocRole, "callerLoc"},     {IsCheckedRole, "isChecked"},
        {IsUpRole, "isUp"},
    };
}

ContactDataModel::~ContactDataModel() = default;

int ContactDataModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: rows have no children, so a valid parent gets 0.
    return parent.isValid() ? 0 : m_rows.size();
}

QVariant ContactDataModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !inRange(index.row()))
        return QVariant();
    const ContactData &row = m_rows.at(index.row());
    switch (role) {
    case ContactIdRole: return row.contactId();
    case ContactNameRole: return row.contactName();
    case AddressesRole: return row.addresses();
    case EmailsRole: return row.emails();
    case GroupsRole: return row.groups();
    case StarRole: return row.star();
    case LocationRole: return row.location();
    case PhotoRole: return row.photo();
    case PhotoUrlRole: return row.photoUrl();
    case FirstLetterRole: return row.firstLetter();
    case ContactVisibleRole: return row.contactVisible();
    case IsHighLightRole: return row.isHighLight();
    case CallerLocRole: return row.callerLoc();
    case IsCheckedRole: return row.isChecked();
    // The sort direction belongs to the list, so every row answers the same value.
    case IsUpRole: return m_isUp;
    default: return QVariant();
    }
}

QHash<int, QByteArray> ContactDataModel::roleNames() const { return m_roleNames; }

void ContactDataModel::rowChanged(int row)
{
    // No roles are named in the signal, so views read all roles of the row again. Call it after
    // the new value is stored and with a row in range.
    const QModelIndex at = index(row);
    emit dataChanged(at, at);
}

void ContactDataModel::setContactPhotos(const QHash<QString, QString> &photos)
{
    bool changed = false;
    setPhotosInRows(this, m_rows, PhotoUrlRole, photos, [&changed](ContactData &row, const QHash<QString, QString> &photos) {
        // The row is set before the result is merged into the flag. Written as "changed ||
        // setRowPhoto(...)", the call would be skipped for all rows after the first change.
        const bool set = setRowPhoto(row, row.contactId(), photos);
        changed = changed || set;
        return set;
    });
    if (changed)
        emit photosChanged();
}

QVariant ContactDataModel::getContactPhotoUrlById(QString contactId)
{
    const int row = getContactIndexById(contactId);
    return row < 0 ? QVariant() : QVariant(m_rows.at(row).photoUrl());
}

void ContactDataModel::addContactData(ContactData contactData) { m_rows.append(contactData); }

void ContactDataModel::removeContactData(QString contactDataId)
{
    // Removes every row with this id, not just the first; an unknown id changes nothing.
    m_rows.erase(std::remove_if(m_rows.begin(), m_rows.end(),
                                [&](const ContactData &row) { return row.contactId() == contactDataId; }),
                 m_rows.end());
}

void ContactDataModel::clear()
{
    // The sort direction survives the clearing, so the next setModel sorts the same way.
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

int ContactDataModel::searchContactData(ContactData contactData)
{
    // Matches by id alone; the name in the argument plays no part.
    return getContactIndexById(contactData.contactId());
}

QString ContactDataModel::getContactId(int index)
{
    return inRange(index) ? m_rows.at(index).contactId() : QString();
}

bool ContactDataModel::getContactPhoto(int index) { return inRange(index) && m_rows.at(index).photo(); }

int ContactDataModel::getIndexByFistLetter(QString firstLetter)
{
    // Turns the letter into the spelling kept in the rows: "B" becomes "b", "X" becomes "x_" and
    // "*" becomes "z_other". The rows' own keys are compared as they stand, without lower-casing.
    QString key = firstLetter.toLower();
    if (key == QLatin1String("x") || key == QLatin1String("y") || key == QLatin1String("z"))
        key += QLatin1Char('_');
    else if (key == QLatin1String("*"))
        key = QStringLiteral("z_other");
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).firstLetter() == key)
            return i;
    }
    return -1;
}

// Highlights all rows with exactly this name, clears the flag on the rest and returns the last
// match. With matches at rows 2 and 5, the signal spans 2 to 5 and the result is 5.
int ContactDataModel::getContactIndex(QString contactName)
{
    int first = -1;
    int last = -1;
    for (int i = 0; i < m_rows.size(); ++i) {
        const bool match = m_rows.at(i).contactName() == contactName;
        m_rows[i].setIsHighLight(match);
        if (match) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first >= 0)
        emit dataChanged(index(first), index(last));
    return last;
}

QString ContactDataModel::getContactStar(int index) { return inRange(index) ? m_rows.at(index).star() : QString(); }

// With duplicate ids the first row wins, which also decides the row that updateContactStar
// changes.
int ContactDataModel::getContactIndexById(QString contactId)
{
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).contactId() == contactId)
            return i;
    }
    return -1;
}

bool ContactDataModel::isContactChecked(int index) { return inRange(index) && m_rows.at(index).isChecked(); }

void ContactDataModel::setContactPhoto(int index, bool isPhoto)
{
    if (inRange(index))
        m_rows[index].setPhoto(isPhoto);
}

void ContactDataModel::setContactPhotoUrl(int index, QString photoUrl)
{
    if (inRange(index))
        m_rows[index].setPhotoUrl(photoUrl);
}

void ContactDataModel::setContactStar(int index, QString star)
{
    if (!inRange(index))
        return;
    m_rows[index].setStar(star);
    rowChanged(index);
}

void ContactDataModel::setContactStarByContactId(QString contactId, QString star)
{
    // Unlike updateContactStar, this reaches every row with the id, and the reset happens even
    // when none matches.
    beginResetModel();
    for (ContactData &row : m_rows) {
        if (row.contactId() == contactId)
            row.setStar(star);
    }
    endResetModel();
}

void ContactDataModel::setContactTotalChecked(bool isCheck)
{
    beginResetModel();
    for (ContactData &row : m_rows)
        row.setIsChecked(isCheck);
    endResetModel();
}

void ContactDataModel::setContactCheckedByIndex(int index, bool isCheck)
{
    if (!inRange(index))
        return;
    m_rows[index].setIsChecked(isCheck);
    rowChanged(index);
}

void ContactDataModel::setContactSignalCheckedByIndex(int index, bool isChecked)
{
    if (!inRange(index))
        return;
    // Leaves at most one row checked. Only the chosen row and those losing their mark are
    // signalled; a bad index has already returned, so the old marks stay.
    for (int i = 0; i < m_rows.size(); ++i) {
        if (i == index) {
            m_rows[i].setIsChecked(isChecked);
            rowChanged(i);
        } else if (m_rows.at(i).isChecked()) {
            m_rows[i].setIsChecked(false);
            rowChanged(i);
        }
    }
}

void ContactDataModel::setContactHighLight(int index, bool isTrue)
{
    if (!inRange(index))
        return;
    // The old highlight is cleared first, on the chosen row as well, so passing false leaves no
    // row highlighted.
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).isHighLight()) {
            m_rows[i].setIsHighLight(false);
            rowChanged(i);
        }
    }
    m_rows[index].setIsHighLight(isTrue);
    rowChanged(index);
}

void ContactDataModel::setCallerLoc(int index, QString callerLoc)
{
    if (!inRange(index))
        return;
    m_rows[index].setCallerLoc(callerLoc);
    rowChanged(index);
}

void ContactDataModel::setVisibleByTarget(QString targetName, QString targetValue, bool)
{
    // An unknown target name changes nothing.
    if (targetName == QLatin1String("collect")) {
        for (ContactData &row : m_rows)
            row.setContactVisible(row.star() == targetValue);
    } else if (targetName == QLatin1String("groups")) {
        for (int i = 0; i < m_rows.size(); ++i) {
            // Compares whole list entries: target "1" matches a group "1" but not "12".
            m_rows[i].setContactVisible(m_rows.at(i).groups().contains(targetValue));
            rowChanged(i);
        }
    } else if (targetName == QLatin1String("totalGroups")) {
        for (int i = 0; i < m_rows.size(); ++i) {
            if (!m_rows.at(i).contactVisible()) {
                m_rows[i].setContactVisible(true);
                rowChanged(i);
            }
        }
    }
}

namespace {

// The rows in display order: by first letter (each key lower-cased once), the rows without a number
// behind the others in the order they came.
QList<ContactData> sortedRows(const QList<ContactData> &rows, bool isUp)
{
    // Pairs of key and old row number are sorted instead of whole rows, and the rows are copied
    // once at the end. Equal keys come in no promised order, as std::sort is not stable.
    std::vector<std::pair<QString, int>> keyed;
    QList<ContactData> withoutNumbers;
    keyed.reserve(size_t(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i).addresses().isEmpty())
            withoutNumbers.append(rows.at(i));
        else
            keyed.emplace_back(rows.at(i).firstLetter().toLower(), i);
    }
    // Descending swaps the operands rather than negating the comparison, because std::sort needs
    // equal keys to compare false both ways.
    if (isUp)
        std::sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    else
        std::sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return b.first < a.first; });
    QList<ContactData> sorted;
    sorted.reserve(rows.size());
    for (const auto &entry : keyed)
        sorted.append(rows.at(entry.second));
    // Appended after the sort, so these rows stay last in both directions.
    sorted.append(withoutNumbers);
    return sorted;
}

} // namespace

void ContactDataModel::setModel(QList<ContactData> contactDataList)
{
    // A refill after a change on the phone keeps what the user checked (the chosen contact among
    // them) on the contacts still there, in the order the list's header shows. A page switch
    // clears the list first and so starts unchecked.
    QSet<QString> checked;
    for (const ContactData &row : qAsConst(m_rows)) {
        if (row.isChecked())
            checked.insert(row.contactId());
    }
    // With nothing checked before, the incoming rows keep their own flags; otherwise those flags
    // are overwritten.
    if (!checked.isEmpty()) {
        for (ContactData &row : contactDataList)
            row.setIsChecked(checked.contains(row.contactId()));
    }
    // Check marks must be carried over before this point, since sameAs compares them. The size
    // test below also keeps std::equal from reading past the shorter list. An empty list replaced
    // by an empty one still resets.
    QList<ContactData> sorted = sortedRows(contactDataList, m_isUp);
    // The lists are refilled for more than the contacts' own changes (a refill of the calls, both
    // refills of a load): rows that came back as they are shown are not laid out again.
    if (sorted.size() == m_rows.size() && !m_rows.isEmpty()
        && std::equal(sorted.cbegin(), sorted.cend(), m_rows.cbegin(),
                      [](const ContactData &a, const ContactData &b) { return a.sameAs(b); })) {
        emit rowsUnchanged();
        return;
    }
    beginResetModel();
    m_rows = std::move(sorted);
    endResetModel();
}

void ContactDataModel::mySort(bool isUp)
{
    // Sorted into a copy before the reset begins, so m_rows stays intact until it is replaced. The
    // direction changes inside the reset, so views read isUp again together with the rows.
    QList<ContactData> sorted = sortedRows(m_rows, isUp);
    beginResetModel();
    m_isUp = isUp;
    m_rows = std::move(sorted);
    endResetModel();
}

// Touches only rows whose key equals the letter exactly; the others keep their visibility. The
// letter does not go through the mapping of getIndexByFistLetter, so it must be given as stored.
void ContactDataModel::myFilter(QString letter, bool visible)
{
    beginResetModel();
    for (ContactData &row : m_rows) {
        if (row.firstLetter() == letter)
            row.setContactVisible(visible);
    }
    endResetModel();
}

int ContactDataModel::getCount() { return m_rows.size(); }

void ContactDataModel::refreahModel()
{
    // An empty reset changes no data but makes views read all rows again.
    beginResetModel();
    endResetModel();
}

void ContactDataModel::updateContactStar(ContactData contactData)
{
    const int row = getContactIndexById(contactData.contactId());
    if (row < 0)
        return;
    m_rows[row].setStar(contactData.star());
    rowChanged(row);
}

// Checked rows count even when a filter hides them.
QStringList ContactDataModel::getAllCheckedContactId()
{
    QStringList ids;
    for (const ContactData &row : m_rows) {
        if (row.isChecked())
            ids << row.contactId();
    }
    return ids;
}

QStringList ContactDataModel::getAllCheckedTelNumber()
{
    QStringList numbers;
    for (const ContactData &row : m_rows) {
        // Appends all numbers of the contact, so positions do not line up with
        // getAllCheckedContactId: two checked contacts with one and three numbers give four
        // entries.
        if (row.isChecked())
            numbers << row.addresses();
    }
    return numbers;
}

QString ContactDataModel::getFirstLetterByIndex(int index)
{
    if (!inRange(index) || m_rows.at(index).firstLetter().isEmpty())
        return QString();
    // Cuts a stored key to its heading letter: "x_" gives "X".
    return m_rows.at(index).firstLetter().left(1).toUpper();
}
