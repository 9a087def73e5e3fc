/*
 * Holds a flat list of pictures parsed from JSON and serves it to views through roles. Two values
 * are derived from the rows: m_rowOfId, which finds a row by picture id, and m_selected, the
 * number of selected rows. reindex() rebuilds both after rows are replaced, added or removed,
 * while setSelect() adjusts the count for a single row. Changes to a row's content go out through
 * changed() with just the role concerned, and the count and selection signals follow once the rows
 * and derived values agree again.
 */
#include "media/picturelistmodel.h"

#include "agent/reply/jsonreader.h"

#include <QSet>

namespace {

// One picture object; a later member of the same name wins, as everywhere the agent's JSON is read.
PictureItem pictureOf(const JsonValue &object)
{
    // Members with other names are ignored, and members that are absent leave their defaults. Only
    // the texts "1" and "true" select a picture; "TRUE" or "yes" do not. The rotation is not read,
    // so a new row starts at 0.
    PictureItem item;
    object.forEachMember([&item](const JsonMember &member) {
        const JsonValue value = member.valueOf();
        if (member.nameIs("id"))
            item.id = value.text();
        else if (member.nameIs("path"))
            item.path = value.text();
        else if (member.nameIs("title"))
            item.title = value.text();
        else if (member.nameIs("displayName"))
            item.displayName = value.text();
        else if (member.nameIs("size"))
            item.size = value.text();
        else if (member.nameIs("dateModified"))
            item.dateModified = value.text();
        else if (member.nameIs("thumbnailPath"))
            item.thumbnailPath = value.text();
        else if (member.nameIs("localpath"))
            item.localpath = value.text();
        else if (member.nameIs("localthumbnailPath"))
            item.localthumbnailPath = value.text();
        else if (member.nameIs("isSelect"))
            item.isSelect = value.text() == QLatin1String("1") || value.text() == QLatin1String("true");
    });
    return item;
}

} // namespace

PictureListModel::PictureListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int PictureListModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent means a view asks for the children of a row, and a flat list has none.
    return parent.isValid() ? 0 : m_rows.size();
}

QVariant PictureListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !validRow(index.row()))
        return QVariant();
    const PictureItem &item = m_rows.at(index.row());
    switch (role) {
    case IdRole: return item.id;
    case PathRole: return item.path;
    case TitleRole: return item.title;
    case DisplayNameRole: return item.displayName;
    case SizeRole: return item.size;
    case DateModifiedRole: return item.dateModified;
    case ThumbnailPathRole: return item.thumbnailPath;
    case LocalPathRole: return item.localpath;
    case LocalThumbnailPathRole: return item.localthumbnailPath;
    case IsSelectRole: return item.isSelect;
    case RotationRole: return item.rotation;
    default: return QVariant();
    }
}

QHash<int, QByteArray> PictureListModel::roleNames() const
{
    // get() uses these names as its keys too, so renaming one changes both what delegates and what
    // callers of get() see.
    return {{IdRole, "id"},
            {PathRole, "path"},
            {TitleRole, "title"},
            {DisplayNameRole, "displayName"},
            {SizeRole, "size"},
            {DateModifiedRole, "dateModified"},
            {ThumbnailPathRole, "thumbnailPath"},
            {LocalPathRole, "localpath"},
            {LocalThumbnailPathRole, "localthumbnailPath"},
            {IsSelectRole, "isSelect"},
            {RotationRole, "rotation"}};
}

// Runs from the last row to the first because insert() overwrites: with the ids 7, 8, 7 the id 7
// is first stored as row 2 and then as row 0, so the first row of a repeated id wins. Any change
// of row numbers must be followed by this, or rowOfId() returns wrong rows.
void PictureListModel::reindex()
{
    m_rowOfId.clear();
    m_rowOfId.reserve(m_rows.size());
    m_selected = 0;
    for (int row = m_rows.size() - 1; row >= 0; --row) {
        m_rowOfId.insert(m_rows.at(row).id, row);
        m_selected += m_rows.at(row).isSelect;
    }
}

void PictureListModel::changed(int row, int role)
{
    const QModelIndex at = index(row);
    emit dataChanged(at, at, {role});
}

int PictureListModel::setPictures(const QString &json)
{
    QVector<PictureItem> rows;
    JsonDocument document;
    // When parsing fails, rows stays empty and the reset below clears the list. Children that are
    // not objects are skipped, so the result can be smaller than root.size().
    if (document.parse(json)) {
        const JsonValue root = document.root();
        rows.reserve(root.size());
        root.forEachChild([&rows](const JsonValue &value) {
            if (value.isObject())
                rows.append(pictureOf(value));
        });
    }
    const int before = m_rows.size();
    const int selectedBefore = m_selected;
    beginResetModel();
    m_rows = std::move(rows);
    // Done inside the reset, so views that read again on endResetModel() find the index and the
    // selection count already matching the new rows.
    reindex();
    endResetModel();
    // Numbers are compared, not contents: a new list of equal length is announced by the reset
    // alone.
    if (before != m_rows.size())
        emit countChanged();
    if (selectedBefore != m_selected)
        emit selectionChanged();
    return m_rows.size();
}

bool PictureListModel::insertPicture(const QString &json)
{
    JsonDocument document;
    if (!document.parse(json) || !document.root().isObject())
        return false;
    const PictureItem item = pictureOf(document.root());
    // The path is what duplicates are recognised by, so a picture without one is refused.
    if (item.path.isEmpty())
        return false;
    for (const PictureItem &row : qAsConst(m_rows)) {
        if (row.path == item.path)
            return false;
    }
    beginInsertRows(QModelIndex(), 0, 0);
    m_rows.prepend(item);
    // Prepending moves every older row down by one, which makes all stored row numbers stale.
    reindex();
    endInsertRows();
    emit countChanged();
    if (item.isSelect)
        emit selectionChanged();
    return true;
}

void PictureListModel::clear()
{
    if (m_rows.isEmpty())
        return;
    // Read before the count is zeroed, since it decides whether the selection signal is due.
    const bool hadSelection = m_selected != 0;
    beginResetModel();
    m_rows.clear();
    m_rowOfId.clear();
    m_selected = 0;
    endResetModel();
    emit countChanged();
    if (hadSelection)
        emit selectionChanged();
}

bool PictureListModel::setThumbnail(const QString &id, const QString &file)
{
    const int row = rowOfId(id);
    if (row < 0)
        return false;
    PictureItem &item = m_rows[row];
    // An unchanged file sends no dataChanged, yet the result is still true because the id is
    // known.
    if (item.localthumbnailPath != file) {
        item.localthumbnailPath = file;
        changed(row, LocalThumbnailPathRole);
    }
    return true;
}

bool PictureListModel::setLocalPath(const QString &id, const QString &file)
{
    const int row = rowOfId(id);
    if (row < 0)
        return false;
    PictureItem &item = m_rows[row];
    if (item.localpath != file) {
        item.localpath = file;
        changed(row, LocalPathRole);
    }
    return true;
}

int PictureListModel::removePaths(const QStringList &paths)
{
    if (paths.isEmpty() || m_rows.isEmpty())
        return 0;
    // A set makes each row's check a single lookup, however many paths are given.
    const QSet<QString> gone(paths.cbegin(), paths.cend());
    int removed = 0;
    // From the end, one run of neighbouring rows at a time.
    int row = m_rows.size() - 1;
    // Working from the end keeps the numbers of the rows still to be checked valid. For rows a b c
    // d e with b, c and e to go, row 4 is removed alone, d is passed over, then rows 1 to 2 go as
    // one run, and the result is 3.
    while (row >= 0) {
        if (!gone.contains(m_rows.at(row).path)) {
            --row;
            continue;
        }
        int first = row;
        while (first > 0 && gone.contains(m_rows.at(first - 1).path))
            --first;
        beginRemoveRows(QModelIndex(), first, row);
        m_rows.remove(first, row - first + 1);
        endRemoveRows();
        removed += row - first + 1;
        row = first - 1;
    }
    if (removed) {
        const int selectedBefore = m_selected;
        // Once for all runs; it recounts m_selected, hence the copy taken just before.
        reindex();
        emit countChanged();
        if (selectedBefore != m_selected)
            emit selectionChanged();
    }
    return removed;
}

// Removes only the first row with the id; if another row shares it, reindex() makes that one the
// row found next.
bool PictureListModel::removeId(const QString &id)
{
    const int row = rowOfId(id);
    if (row < 0)
        return false;
    const bool wasSelected = m_rows.at(row).isSelect;
    beginRemoveRows(QModelIndex(), row, row);
    m_rows.remove(row);
    endRemoveRows();
    reindex();
    emit countChanged();
    if (wasSelected)
        emit selectionChanged();
    return true;
}

int PictureListModel::rowOfId(const QString &id) const
{
    return m_rowOfId.value(id, -1);
}

QStringList PictureListModel::ids() const
{
    QStringList out;
    out.reserve(m_rows.size());
    for (const PictureItem &item : m_rows)
        out.append(item.id);
    return out;
}

QVariantMap PictureListModel::get(int row) const
{
    if (!validRow(row))
        return QVariantMap();
    QVariantMap out;
    const QHash<int, QByteArray> names = roleNames();
    // Goes through data(), so a new role needs adding only there and in roleNames() to show up
    // here.
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        out.insert(QString::fromLatin1(it.value()), data(index(row), it.key()));
    return out;
}

// The row must be valid, as nothing is checked here. The selection signal is left to the callers,
// so that a change of many rows sends it once. The early return keeps m_selected right, since only
// a real change may count up or down.
void PictureListModel::setSelect(int row, bool selected)
{
    PictureItem &item = m_rows[row];
    if (item.isSelect == selected)
        return;
    item.isSelect = selected;
    m_selected += selected ? 1 : -1;
    changed(row, IsSelectRole);
}

void PictureListModel::selectOnly(int row)
{
    if (!validRow(row))
        return;
    // Deselects the others and selects the given row in one pass; a row outside the list has
    // already returned, leaving the selection as it was.
    for (int i = 0; i < m_rows.size(); ++i)
        setSelect(i, i == row);
    emit selectionChanged();
}

void PictureListModel::toggleSelect(int row)
{
    if (!validRow(row))
        return;
    setSelect(row, !m_rows.at(row).isSelect);
    emit selectionChanged();
}

void PictureListModel::setAllSelected(bool selected)
{
    for (int i = 0; i < m_rows.size(); ++i)
        setSelect(i, selected);
    emit selectionChanged();
}

QStringList PictureListModel::selectedPaths() const
{
    QStringList out;
    for (const PictureItem &item : m_rows) {
        if (item.isSelect)
            out.append(item.path);
    }
    return out;
}

QString PictureListModel::lastSelectedPath() const
{
    // Searches from the end, so it stops at the first hit and agrees with the last entry of
    // selectedPaths().
    for (int row = m_rows.size() - 1; row >= 0; --row) {
        if (m_rows.at(row).isSelect)
            return m_rows.at(row).path;
    }
    return QString();
}

void PictureListModel::rotateSelected(int degrees)
{
    for (int row = 0; row < m_rows.size(); ++row) {
        PictureItem &item = m_rows[row];
        if (!item.isSelect)
            continue;
        // Keeps the angle within 0 to 359 for negative turns as well, because % keeps the sign in
        // C++: 0 turned by -90 gives -90, then 270, while 270 turned by 90 gives 0.
        item.rotation = ((item.rotation + degrees) % 360 + 360) % 360;
        changed(row, RotationRole);
    }
}
