/*
 * Keeps one shared set of database functions and lets callers use it without checking which are
 * installed. setReplyDatabase stores the set and replyDatabase hands out a copy, both under the
 * same mutex. The call methods then work on that copy without the lock, so a slow database call
 * does not block either function.
 */
#include "agent/reply/replydatabase.h"

#include <QMutex>
#include <QMutexLocker>

namespace {
QMutex databaseMutex;
ReplyDatabase installedDatabase;
} // namespace

QString ReplyDatabase::databasePath() const
{
    // With no path function installed the path is empty rather than an error.
    return phoneDbPath ? phoneDbPath() : QString();
}

int ReplyDatabase::callSaveSms(const QString &path, const QList<STUTASMSROW> &rows) const
{
    // Calling an empty std::function throws, so each call method tests its own function first and
    // returns -1 instead.
    return saveSms ? saveSms(path, rows) : -1;
}

int ReplyDatabase::callGetAllApps(const QString &path, QList<STUAPPDETAILSINFO> *apps) const
{
    return getAllApps ? getAllApps(path, apps) : -1;
}

int ReplyDatabase::callGetAllSms(const QString &path, int type, SmsList *messages) const
{
    return getAllSms ? getAllSms(path, type, messages) : -1;
}

int ReplyDatabase::callGetAllThreads(const QString &path, QList<STUTATHREAD> *threads) const
{
    return getAllThreads ? getAllThreads(path, threads) : -1;
}

int ReplyDatabase::callDeleteApps(const QString &path, const QStringList &packages) const
{
    return deleteApps ? deleteApps(path, packages) : -1;
}

int ReplyDatabase::callInsertApps(const QString &path, const QList<STUAPPDETAILSINFO> &apps) const
{
    return insertApps ? insertApps(path, apps) : -1;
}

int ReplyDatabase::callReplaceApps(const QString &path, const STUAPPDETAILSINFO &app) const
{
    return replaceApps ? replaceApps(path, app) : -1;
}

int ReplyDatabase::callInsertAppIcons(const QString &path, const QMap<QString, QString> &icons) const
{
    return insertAppIcons ? insertAppIcons(path, icons) : -1;
}

int ReplyDatabase::callReplaceGroup(const QString &path, const QList<STUTAGROUP> &groups) const
{
    return replaceGroup ? replaceGroup(path, groups) : -1;
}

void setReplyDatabase(const ReplyDatabase &database)
{
    // The lock covers the whole assignment, so no reader can copy a mix of old and new functions.
    QMutexLocker lock(&databaseMutex);
    installedDatabase = database;
}

ReplyDatabase replyDatabase()
{
    QMutexLocker lock(&databaseMutex);
    // The copy is finished before the lock is released. A later install does not change copies
    // already handed out.
    return installedDatabase;
}
