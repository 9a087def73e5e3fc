// The rows of the two local app lists (installed apps, apps with an update) and their list model,
// which the app pages read by role and drive through its slots.
#pragma once

#include "core/sessionrecords.h"
#include "store/appmodelfeed.h"
#include "store/replyrecords.h"

#include <QAbstractListModel>
#include <QList>
#include <QMetaType>
#include <QStringList>

class MarketData
{
public:
    MarketData() = default;
    explicit MarketData(const STUAPPDETAILSINFO &app);

    QString getPackageName() const { return m_packageName; }
    QString getAppName() const { return m_appName; }
    QString getVersionName() const { return m_versionName; }
    QString getVersionCode() const { return m_versionCode; }
    QString getAppSize() const { return m_appSize; }
    QString getAppPath() const { return m_appPath; }
    QString getTime() const { return m_time; }
    QString getFirstLetter() const { return m_firstLetter; }
    bool getCanVisiable() const { return m_canVisiable; }
    bool getCanUpdate() const { return m_canUpdate; }
    bool getHasIcon() const { return m_hasIcon; }
    QString getUpdateUrl() const { return m_updateUrl; }
    QString getIconUrl() const { return m_iconUrl; }
    bool getIsHighLight() const { return m_isHighLight; }
    QString getAppId() const { return m_appId; }
    double getAppStars() const { return m_appStars; }
    bool getIsChecked() const { return m_isChecked; }
    bool getIsSDCard() const { return m_isSDCard; }
    bool getCanMove() const { return m_canMove; }
    int getMoveStates() const { return m_moveStates; }

    void setAppName(const QString &value) { m_appName = value; }
    void setVersionName(const QString &value) { m_versionName = value; }
    void setVersionCode(const QString &value) { m_versionCode = value; }
    void setAppSize(const QString &value) { m_appSize = value; }
    void setAppPath(const QString &value) { m_appPath = value; }
    void setTime(const QString &value) { m_time = value; }
    void setFirstLetter(const QString &value) { m_firstLetter = value; }
    void setCanVisiable(bool value) { m_canVisiable = value; }
    void setCanUpdate(bool value) { m_canUpdate = value; }
    void setHasIcon(bool value) { m_hasIcon = value; }
    void setUpdateUrl(const QString &value) { m_updateUrl = value; }
    void setIconUrl(const QString &value) { m_iconUrl = value; }
    void setIsHighLight(bool value) { m_isHighLight = value; }
    void setAppId(const QString &value) { m_appId = value; }
    void setAppStars(double value) { m_appStars = value; }
    void setIsChecked(bool value) { m_isChecked = value; }
    void setIsSDCard(bool value) { m_isSDCard = value; }
    void setCanMove(bool value) { m_canMove = value; }
    void setMoveStates(int value) { m_moveStates = value; }

    // Rows are the same app when their package names are equal; nothing else counts.
    bool operator==(const MarketData &other) const { return m_packageName == other.m_packageName; }

private:
    QString m_packageName;
    QString m_appName;
    QString m_versionName;
    QString m_versionCode;
    QString m_appSize;   // kilobytes
    QString m_appPath;
    QString m_time;
    QString m_firstLetter;
    bool m_canVisiable = false;
    bool m_canUpdate = false;
    bool m_hasIcon = false;
    QString m_updateUrl;
    QString m_iconUrl;
    bool m_isHighLight = false;
    QString m_appId;
    double m_appStars = 0.0;
    bool m_isChecked = false;
    bool m_isSDCard = true;
    bool m_canMove = true;
    int m_moveStates = 0;   // 0 no move, 1 moving, 2 waiting to be moved
};

Q_DECLARE_METATYPE(MarketData)

class MarketDataModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Roles {
        PackageNameRole = 132, AppNameRole, VersionNameRole, VersionCodeRole, AppSizeRole, AppPathRole, TimeRole,
        FirstLetterRole, CanVisiableRole, CanUpdateRole, UpdateUrlRole, HasIconRole, IconUrlRole, IsHighLightRole,
        AppIdRole, AppStarsRole, IsCheckedRole, IsSDCardRole, CanMoveRole, MoveStatesRole
    };
    // What a failed lookup of the native callers throws: a row index outside the list, or a
    // package name (or record) that no row has.
    enum ExcptionMarket { BadRowIndex = 0, NoSuchPackage = 1 };

    explicit MarketDataModel(QObject *parent = nullptr);
    ~MarketDataModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // One move per checked row that is not yet where the code sends it: 161002 to the SD card
    // (target 1), 161003 to the phone's memory (target 0), each waiting (state 2); any other code
    // gives none.
    QList<STUAPPMOVE> checkedAppMoves(int code) const;

    // The native forms of the lookups: they throw ExcptionMarket when the row or package is not
    // there, and leave the model unchanged. (The slots of the same work, which the screens call,
    // change nothing instead.)
    void markMoveState(const QString &packageName, int moveStates, int onSdCard);
    MarketData rowAt(int row) const;

public slots:
    // Every slot may be called from the screens. A row index or package name that is not there
    // changes nothing.
    void addMarketData(int row, MarketData data);
    void appendQueryData(MarketData data);
    void deleteMarketData(MarketData data);
    void deleteMarketDataByIndex(int row);
    void deleteMarketDataByPackageName(QString packageName);
    void clear();
    int searchMarketData(MarketData data);
    int searchMarketDataByPackageName(QString packageName);
    // A copy of the row; an empty row for an index outside the list.
    MarketData searchMarketDataByIndex(int row);
    bool haveThisMarketData(MarketData data);
    // True when some row has the package name.
    bool haveThisMarketDataByPackageName(QString packageName);
    bool isMarketChecked(int row);
    // Replaces every row, sorted by first letter ascending, in one reset.
    void setMarketModel(QList<MarketData> rows);
    void setMarket(int row, MarketData data);
    void setMarketCheckState(int row, bool checked);
    void setMarketCheckStateByPackageName(QString packageName, bool checked);
    void setMarketPhotoUrl(int row, QString url);
    void setMarketPhotoUrlByPackageName(QString packageName, QString url);
    void setMarketMoveStatesByPackageName(QString packageName, int moveStates, int onSdCard);
    void refreashModel();
    // Rating: true the higher first. First letter: true descending. Size: true the smallest first.
    // Every sort is stable and resets the views.
    void sortByPinfen(bool higherFirst);
    void sortByName(bool descending);
    void sortByAppSize(bool ascending);
    void setTotalChecked(bool checked);
    void setCheckedByIndex(int row, bool checked);
    // Single choice: every checked row is unchecked, then the row is set.
    void setSignalCheckedByIndex(int row, bool checked);
    QStringList getAllCheckedId();
    int getCount();

private:
    bool hasRow(int row) const { return row >= 0 && row < m_rows.size(); }
    void rowChanged(int row);
    template <class Less>
    void sortRows(Less less);

    QList<MarketData> m_rows;
};

// Feeds the two models from the local-query thread: the rows are built in the caller's thread and
// handed to the model's thread as one queued call. The models outlive the feed.
class MarketModelFeed : public AppModelFeed
{
public:
    MarketModelFeed(MarketDataModel *installed, MarketDataModel *updatable);
    void showInstalledApps(const QList<STUAPPDETAILSINFO> &apps) override;
    void showUpdatableApps(const QList<STUAPPDETAILSINFO> &apps) override;

    static QList<MarketData> rowsOf(const QList<STUAPPDETAILSINFO> &apps);

private:
    MarketDataModel *m_installed;
    MarketDataModel *m_updatable;
};
