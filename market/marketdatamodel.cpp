/*
 * Keeps a list of app rows for the views and tells them about each change. Inserting and removing
 * are bracketed by the model's begin and end calls, a change inside one row is announced by
 * rowChanged(), and sorting or bulk changes reset the whole model. Slots that take a package name
 * look up its row and pass it to the slot that takes an index; a failed lookup gives -1, which
 * hasRow() refuses. MarketModelFeed turns app records into rows and queues them to the model's own
 * thread, so m_rows needs no lock there.
 */
#include "market/marketdatamodel.h"

#include "core/commandcode.h"

#include <QMetaObject>

#include <algorithm>

// Copies the record's facts; the three states a record does not supply here (icon present,
// highlighted, checked) start as false.
MarketData::MarketData(const STUAPPDETAILSINFO &app)
    : m_packageName(app.packageName),
      m_appName(app.appName),
      m_versionName(app.versionName),
      m_versionCode(app.versionCode),
      m_appSize(app.appSize),
      m_appPath(app.appPath),
      m_time(app.time),
      m_firstLetter(app.firstLetter),
      m_canVisiable(app.canVisiable),
      m_canUpdate(app.canUpdate),
      m_hasIcon(false),
      m_updateUrl(app.updateUrl),
      m_iconUrl(app.iconUrl),
      m_isHighLight(false),
      m_appId(app.appId),
      m_appStars(app.appStars),
      m_isChecked(false),
      m_isSDCard(app.isSDCard),
      m_canMove(app.canMove),
      m_moveStates(app.moveStates)
{
}

namespace {

// The name key: the first character of firstLetter, lower-cased; none counts as 0.
ushort nameKey(const MarketData &row)
{
    // "B" and "b" both give 98, so they tie and a stable sort keeps their order. The 0 of an empty
    // letter sorts ahead of every real letter.
    const QString letter = row.getFirstLetter();
    return letter.isEmpty() ? 0 : letter.at(0).toLower().unicode();
}

qlonglong sizeKey(const MarketData &row)
{
    bool ok = false;
    // Sizes are compared as numbers: 900 comes before 10240, which a text comparison would
    // reverse. Text that is not a whole number, such as "12.5", counts as 0.
    const qlonglong size = row.getAppSize().toLongLong(&ok, 10);
    return ok ? size : 0;
}

} // namespace

MarketDataModel::MarketDataModel(QObject *parent)
    : QAbstractListModel(parent)
{
    // Registered so that queued calls and connections can carry these types as arguments.
    qRegisterMetaType<QModelIndex>("QModelIndex");
    qRegisterMetaType<MarketData>("MarketData");
    qRegisterMetaType<QList<MarketData>>("QList<MarketData>");
}

MarketDataModel::~MarketDataModel() = default;

QHash<int, QByteArray> MarketDataModel::roleNames() const
{
    // Built once and shared by all models of this class. A new role needs an entry here, a value
    // in Roles and a case in data(), or the pages cannot read it.
    static const QHash<int, QByteArray> names{
        {PackageNameRole, "packageName"}, {AppNameRole, "appName"},         {VersionNameRole, "versionName"},
        {VersionCodeRole, "versionCode"}, {AppSizeRole, "appSize"},         {AppPathRole, "appPath"},
        {TimeRole, "time"},               {FirstLetterRole, "firstLetter"}, {CanVisiableRole, "canVisiable"},
        {CanUpdateRole, "canUpdate"},     {UpdateUrlRole, "updateUrl"},     {HasIconRole, "hasIcon"},
        {IconUrlRole, "iconUrl"},         {IsHighLightRole, "isHighLight"}, {AppIdRole, "appId"},
        {AppStarsRole, "appStars"},       {IsCheckedRole, "isChecked"},     {IsSDCardRole, "isSDCard"},
        {CanMoveRole, "canMove"},         {MoveStatesRole, "moveStates"},
    };
    return names;
}

int MarketDataModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.size();   // a list: rows have no children
}

QVariant MarketDataModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !hasRow(index.row()))
        return QVariant();
    const MarketData &row = m_rows.at(index.row());
    switch (role) {
    case PackageNameRole: return row.getPackageName();
    case AppNameRole: return row.getAppName();
    case VersionNameRole: return row.getVersionName();
    case VersionCodeRole: return row.getVersionCode();
    case AppSizeRole: return row.getAppSize();
    case AppPathRole: return row.getAppPath();
    case TimeRole: return row.getTime();
    case FirstLetterRole: return row.getFirstLetter();
    case CanVisiableRole: return row.getCanVisiable();
    case CanUpdateRole: return row.getCanUpdate();
    case UpdateUrlRole: return row.getUpdateUrl();
    case HasIconRole: return row.getHasIcon();
    case IconUrlRole: return row.getIconUrl();
    case IsHighLightRole: return row.getIsHighLight();
    case AppIdRole: return row.getAppId();
    case AppStarsRole: return row.getAppStars();
    case IsCheckedRole: return row.getIsChecked();
    case IsSDCardRole: return row.getIsSDCard();
    case CanMoveRole: return row.getCanMove();
    case MoveStatesRole: return row.getMoveStates();
    default: return QVariant();
    }
}

void MarketDataModel::rowChanged(int row)
{
    // No role list is given, which tells the views that any role of the row may have changed.
    // Callers check the row first.
    const QModelIndex at = index(row, 0);
    emit dataChanged(at, at);
}

QList<STUAPPMOVE> MarketDataModel::checkedAppMoves(int code) const
{
    QList<STUAPPMOVE> moves;
    if (code != CommandCode::MOVE_APP_TO_SDCARD && code != CommandCode::MOVE_APP_TO_PHONE)
        return moves;
    const bool toSdCard = code == CommandCode::MOVE_APP_TO_SDCARD;
    for (const MarketData &row : m_rows) {
        // The row is skipped when its place already equals the target: for a move to the SD card,
        // a checked row with isSDCard true gives nothing, one with false gives a move.
        if (!row.getIsChecked() || row.getIsSDCard() == toSdCard)
            continue;
        STUAPPMOVE move;
        move.packageName = row.getPackageName();
        move.appPath = row.getAppPath();
        move.target = toSdCard ? 1 : 0;
        // Only the returned record is marked as waiting; the row keeps its own move state until
        // markMoveState() changes it.
        move.state = 2;
        moves.append(move);
    }
    return moves;
}

void MarketDataModel::markMoveState(const QString &packageName, int moveStates, int onSdCard)
{
    const int row = searchMarketDataByPackageName(packageName);
    if (row < 0)
        throw NoSuchPackage;
    m_rows[row].setMoveStates(moveStates);
    // Any value other than 0 counts as being on the SD card.
    m_rows[row].setIsSDCard(onSdCard != 0);
    rowChanged(row);
}

MarketData MarketDataModel::rowAt(int row) const
{
    if (!hasRow(row))
        throw BadRowIndex;
    return m_rows.at(row);
}

void MarketDataModel::addMarketData(int row, MarketData data)
{
    // A row equal to the size is allowed and appends: with three rows, 0 to 3 are accepted.
    // appendQueryData() relies on this.
    if (row < 0 || row > m_rows.size())
        return;
    // The range is inclusive, so row to row means one row. The views must be told before the list
    // changes, and endInsertRows() must follow the change.
    beginInsertRows(QModelIndex(), row, row);
    m_rows.insert(row, data);
    endInsertRows();
}

void MarketDataModel::appendQueryData(MarketData data)
{
    addMarketData(m_rows.size(), data);
}

void MarketDataModel::deleteMarketDataByIndex(int row)
{
    if (!hasRow(row))
        return;
    beginRemoveRows(QModelIndex(), row, row);
    m_rows.removeAt(row);
    endRemoveRows();
}

void MarketDataModel::deleteMarketData(MarketData data)
{
    // Only the package name of the record matters for the match, and only the first matching row
    // goes.
    deleteMarketDataByIndex(searchMarketData(data));
}

void MarketDataModel::deleteMarketDataByPackageName(QString packageName)
{
    deleteMarketDataByIndex(searchMarketDataByPackageName(packageName));
}

void MarketDataModel::clear()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

int MarketDataModel::searchMarketData(MarketData data)
{
    return m_rows.indexOf(data);
}

int MarketDataModel::searchMarketDataByPackageName(QString packageName)
{
    // With duplicate package names the first row wins, so the slots that go by name never reach a
    // later one.
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).getPackageName() == packageName)
            return i;
    }
    return -1;
}

MarketData MarketDataModel::searchMarketDataByIndex(int row)
{
    return hasRow(row) ? m_rows.at(row) : MarketData();
}

bool MarketDataModel::haveThisMarketData(MarketData data)
{
    return m_rows.contains(data);
}

bool MarketDataModel::haveThisMarketDataByPackageName(QString packageName)
{
    return searchMarketDataByPackageName(packageName) >= 0;
}

bool MarketDataModel::isMarketChecked(int row)
{
    return hasRow(row) && m_rows.at(row).getIsChecked();
}

template <class Less>
void MarketDataModel::sortRows(Less less)
{
    // A reset spares the work of remapping persistent indexes to the new order, but views lose
    // their selection and current item.
    beginResetModel();
    std::stable_sort(m_rows.begin(), m_rows.end(), less);
    endResetModel();
}

void MarketDataModel::setMarketModel(QList<MarketData> rows)
{
    beginResetModel();
    // Sorted here rather than through sortByName(), which would cause a second reset and show the
    // views the unsorted rows in between.
    m_rows = std::move(rows);
    std::stable_sort(m_rows.begin(), m_rows.end(),
                     [](const MarketData &a, const MarketData &b) { return nameKey(a) < nameKey(b); });
    endResetModel();
}

void MarketDataModel::setMarket(int row, MarketData data)
{
    if (!hasRow(row))
        return;
    // Replaces the whole row, its check mark included, and does not sort again, so the row keeps
    // its place even if its first letter differs.
    m_rows[row] = data;
    rowChanged(row);
}

void MarketDataModel::setMarketCheckState(int row, bool checked)
{
    // An unchanged state is not announced, so a control that writes back the value it has just
    // read sets off no further update. setCheckedByIndex() has no such test and announces each
    // call.
    if (!hasRow(row) || m_rows.at(row).getIsChecked() == checked)
        return;
    m_rows[row].setIsChecked(checked);
    rowChanged(row);
}

void MarketDataModel::setMarketCheckStateByPackageName(QString packageName, bool checked)
{
    setMarketCheckState(searchMarketDataByPackageName(packageName), checked);
}

void MarketDataModel::setMarketPhotoUrl(int row, QString url)
{
    if (!hasRow(row))
        return;
    m_rows[row].setIconUrl(url);
    rowChanged(row);
}

void MarketDataModel::setMarketPhotoUrlByPackageName(QString packageName, QString url)
{
    setMarketPhotoUrl(searchMarketDataByPackageName(packageName), url);
}

void MarketDataModel::setMarketMoveStatesByPackageName(QString packageName, int moveStates, int onSdCard)
{
    // markMoveState() throws for an unknown package; caught here because a screen calling this
    // slot expects no exception.
    try {
        markMoveState(packageName, moveStates, onSdCard);
    } catch (ExcptionMarket) {
        // a row that has left the list is simply not marked
    }
}

void MarketDataModel::refreashModel()
{
    // An empty reset changes no data but makes the views read every row again.
    beginResetModel();
    endResetModel();
}

void MarketDataModel::sortByPinfen(bool higherFirst)
{
    sortRows([higherFirst](const MarketData &a, const MarketData &b) {
        // Both directions use a strict comparison. Negating the ascending test instead would make
        // equal ratings count as less than each other, which std::stable_sort does not allow.
        return higherFirst ? a.getAppStars() > b.getAppStars() : a.getAppStars() < b.getAppStars();
    });
}

void MarketDataModel::sortByName(bool descending)
{
    sortRows([descending](const MarketData &a, const MarketData &b) {
        return descending ? nameKey(a) > nameKey(b) : nameKey(a) < nameKey(b);
    });
}

void MarketDataModel::sortByAppSize(bool ascending)
{
    sortRows([ascending](const MarketData &a, const MarketData &b) {
        return ascending ? sizeKey(a) < sizeKey(b) : sizeKey(a) > sizeKey(b);
    });
}

void MarketDataModel::setTotalChecked(bool checked)
{
    // One reset replaces a separate dataChanged for each row.
    beginResetModel();
    for (MarketData &row : m_rows)
        row.setIsChecked(checked);
    endResetModel();
}

void MarketDataModel::setCheckedByIndex(int row, bool checked)
{
    if (!hasRow(row))
        return;
    m_rows[row].setIsChecked(checked);
    rowChanged(row);
}

void MarketDataModel::setSignalCheckedByIndex(int row, bool checked)
{
    // Tested before anything is cleared, so a bad index leaves the present choice as it was.
    if (!hasRow(row))
        return;
    for (int i = 0; i < m_rows.size(); ++i) {
        // Only rows that were checked are announced. The chosen row may be among them and is then
        // announced twice, first cleared and then set. With checked false, no row stays checked at
        // the end.
        if (m_rows.at(i).getIsChecked()) {
            m_rows[i].setIsChecked(false);
            rowChanged(i);
        }
    }
    m_rows[row].setIsChecked(checked);
    rowChanged(row);
}

QStringList MarketDataModel::getAllCheckedId()
{
    QStringList packages;
    for (const MarketData &row : m_rows) {
        if (row.getIsChecked())
            packages.append(row.getPackageName());
    }
    return packages;
}

int MarketDataModel::getCount()
{
    return m_rows.size();
}

MarketModelFeed::MarketModelFeed(MarketDataModel *installed, MarketDataModel *updatable)
    : m_installed(installed), m_updatable(updatable)
{
}

QList<MarketData> MarketModelFeed::rowsOf(const QList<STUAPPDETAILSINFO> &apps)
{
    QList<MarketData> rows;
    rows.reserve(apps.size());
    for (const STUAPPDETAILSINFO &app : apps)
        rows.append(MarketData(app));
    return rows;
}

namespace {

void handOver(MarketDataModel *model, QList<MarketData> rows)
{
    // A feed may be made without one of its models; rows for it are dropped.
    if (!model)
        return;
    // The lambda runs in the thread the model lives in, even when that is the caller's own, and
    // never before this function returns. It owns the rows, and it is mutable so that they can be
    // moved out into setMarketModel() rather than copied.
    QMetaObject::invokeMethod(model, [model, rows = std::move(rows)]() mutable { model->setMarketModel(std::move(rows)); },
                              Qt::QueuedConnection);
}

} // namespace

void MarketModelFeed::showInstalledApps(const QList<STUAPPDETAILSINFO> &apps)
{
    // rowsOf() runs here, in the calling thread, so the queued call holds no reference to apps,
    // which may be gone by the time it runs.
    handOver(m_installed, rowsOf(apps));
}

void MarketModelFeed::showUpdatableApps(const QList<STUAPPDETAILSINFO> &apps)
{
    handOver(m_updatable, rowsOf(apps));
}
