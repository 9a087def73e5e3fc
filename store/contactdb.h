// The contact side of the phone's local database: counts, the contact list, one contact's detail,
// the groups with their member counts, and the writers that insert, rebuild and delete contacts,
// set stars and photos, and create, rename and delete groups. Contact data rows are read through
// the contact views; which data column and kind string hold what comes from consttypes.
// Functions on a path open their own connection through the gate and return 0 or -1; functions on
// a handle work on the caller's connection (and its transaction).
#pragma once

#include "store/replyrecords.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <map>

struct sqlite3;

// One row of the group list: id ("-1" for the contacts without group), title, member count.
struct STUGROUPCOUNT
{
    QString id;
    QString title;
    QString count;
};

// The title of the pseudo-group of contacts without group.
extern const char ungroupedTitle[];

int g_getStarredContactCount(const QString &path, int *count);
int g_getContactCount(const QString &path, int *count);
int g_getAllContactIds(const QString &path, QStringList *ids);
int g_getContactDetail(const QString &path, int contactId, STUTACONTACTDETAIL *detail);
int g_getGroupCounts(const QString &path, QList<STUGROUPCOUNT> *groups);
int g_getAllContacts(const QString &path, QList<STUTACONTACTDATA> *contacts);
int g_getContactById(const QString &path, int contactId, QList<STUTACONTACTDATA> *contacts);
// Seconds of outgoing calls (type 2) dated from..to, both inclusive, in seconds since 1970
// (the table holds milliseconds); 0 when there is none.
int g_getOutgoingCallDuration(const QString &path, uint from, uint to, int *seconds);

int g_getConstTypes(sqlite3 *db, std::map<int, QString> *types);
int g_loadContactNames(sqlite3 *db, std::map<int, QString> *names);
int g_loadContactNumbers(sqlite3 *db, std::map<int, QStringList> *numbers);
// The contact's star, spelling and data rows; its photo row stays.
int g_deleteContact(sqlite3 *db, const QString &contactId);
// Every row of one contact, in the order name, groups, e-mails, numbers, organisations, IMs,
// locations, note, spelling, star.
int g_insertContactData(sqlite3 *db, const std::map<int, QString> &types, const STUTACONTACTDETAIL *detail);

int g_setContactStar(const QString &path, const QString &contactId, const QString &star);
// The same without a transaction of its own (each statement stored as it runs).
int g_storeContactStar(const QString &path, const QString &contactId, const QString &star);
int g_deleteContacts(const QString &path, const QStringList &contactIds);
int g_updateContact(const QString &path, const STUTACONTACTDETAIL *detail);
int g_insertContact(const QString &path, const STUTACONTACTDETAIL *detail);
// Replaces the photo rows of the given contacts; an empty path only removes the contact's row.
int g_replaceContactIcons(const QString &path, const QMap<int, QString> &files);
int g_replaceGroup(const QString &path, const QList<STUTAGROUP> &groups);
int g_renameGroup(const QString &path, const QList<STUTAGROUP> &groups);
int g_deleteGroups(const QString &path, const QStringList &groupIds);
