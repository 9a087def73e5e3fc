// The local queries of the app screens: the installed and the updatable apps into their list
// models (from the program-wide lists in memory) and the two counts (from the local database).
#pragma once

#include "store/abstractdbmanager.h"

// 100026: one row per app of allApps into the installed-apps model.
class QueryAllAppsInfo : public AbstractDbManager
{
public:
    ~QueryAllAppsInfo() override;
    void execute(int code, QStringList args) override;
};

// 100027: one row per app of updatableApps into the updatable-apps model.
class QueryCanUpdateAppInfo : public AbstractDbManager
{
public:
    ~QueryCanUpdateAppInfo() override;
    void execute(int code, QStringList args) override;
};

// 110012: [number of installed apps]; the apps page's count is ready afterwards, answered or not.
class QueryTotalAppCount : public AbstractDbManager
{
public:
    ~QueryTotalAppCount() override;
    void execute(int code, QStringList args) override;
};

// 110013: [number of apps with an update]; the same.
class QueryCanUpAppCount : public AbstractDbManager
{
public:
    ~QueryCanUpAppCount() override;
    void execute(int code, QStringList args) override;
};
