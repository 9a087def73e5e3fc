// The local-database functions the reply parsers and the store helpers call. The phone data store
// installs them once at start-up (setReplyDatabase); until then every call fails with -1, as a
// database that cannot be opened would.
#pragma once

#include "store/replyrecords.h"
#include "store/smslist.h"

#include <functional>

struct ReplyDatabase
{
    // The selected phone's database file (the DBDIR folder, "/", the phone's database name).
    std::function<QString()> phoneDbPath;
    // Writes the rows in one transaction (each replaces the sms row of its id). 0 or -1.
    std::function<int(const QString &path, const QList<STUTASMSROW> &rows)> saveSms;
    // Appends every app with its update information and icon path. 0 or -1.
    std::function<int(const QString &path, QList<STUAPPDETAILSINFO> *apps)> getAllApps;
    // Fills messages with the messages of a type (-1: all, newest first). 0 or -1.
    std::function<int(const QString &path, int type, SmsList *messages)> getAllSms;
    // Appends every conversation, latest first. 0 or -1.
    std::function<int(const QString &path, QList<STUTATHREAD> *threads)> getAllThreads;
    // Deletes the packages' rows of apps, apps_icons and apps_updateinfo in one transaction. 0 or -1.
    std::function<int(const QString &path, const QStringList &packages)> deleteApps;
    // Stores a pulled app list: each app's apps row replaces the package's earlier one, in one
    // transaction, so a list pulled twice is stored once. 0 or -1.
    std::function<int(const QString &path, const QList<STUAPPDETAILSINFO> &apps)> insertApps;
    // Replaces the package's apps row and drops its apps_updateinfo row, in one transaction. 0 or -1.
    std::function<int(const QString &path, const STUAPPDETAILSINFO &app)> replaceApps;
    // Replaces the icon file rows of the packages (package -> file), in one transaction. 0 or -1.
    std::function<int(const QString &path, const QMap<QString, QString> &icons)> insertAppIcons;
    // Replaces each group's groups row by (_id, title). 0 or -1.
    std::function<int(const QString &path, const QList<STUTAGROUP> &groups)> replaceGroup;

    QString databasePath() const;
    int callSaveSms(const QString &path, const QList<STUTASMSROW> &rows) const;
    int callGetAllApps(const QString &path, QList<STUAPPDETAILSINFO> *apps) const;
    int callGetAllSms(const QString &path, int type, SmsList *messages) const;
    int callGetAllThreads(const QString &path, QList<STUTATHREAD> *threads) const;
    int callDeleteApps(const QString &path, const QStringList &packages) const;
    int callInsertApps(const QString &path, const QList<STUAPPDETAILSINFO> &apps) const;
    int callReplaceApps(const QString &path, const STUAPPDETAILSINFO &app) const;
    int callInsertAppIcons(const QString &path, const QMap<QString, QString> &icons) const;
    int callReplaceGroup(const QString &path, const QList<STUTAGROUP> &groups) const;
};

// Installs the functions (replacing any installed before); callable from any thread.
void setReplyDatabase(const ReplyDatabase &database);
// A copy of the installed functions.
ReplyDatabase replyDatabase();
