// The bulk writers: rows that came from the phone go into the phone's local database. Each writer
// of the batch family stores its whole list with one prepared statement in one transaction, so a
// batch is stored whole or not at all. Every writer returns 0 when everything was stored, -1
// otherwise; text is bound as UTF-8 and an empty field as an empty text (never NULL); a number
// carried as text is stored in 64 bits, as 0 when it is no number. A row whose id is no number has
// nothing to be stored under: it is traced and left out, the rest of the batch is stored.
#pragma once

#include "store/appupdateinfo.h"
#include "store/replyrecords.h"

#include <QList>
#include <QMap>
#include <QString>

#include <map>

// How a table pull's batch meets the rows already in its table: added to them, or replacing them
// all in the same transaction (a failed batch leaves the table as it was).
enum class WriteMode { Append, ReplaceTable };

int g_insertConstTypes(const QString &path, const QList<STUTACONSTTYPE> &rows, WriteMode mode = WriteMode::Append);
int g_insertCanonicalAddresses(const QString &path, const QList<STUTACANONICALADDRESS> &rows, WriteMode mode = WriteMode::Append);
int g_insertOrgLabels(const QString &path, const QList<STUTALABEL> &rows);
int g_insertPhoneLabels(const QString &path, const QList<STUTALABEL> &rows);
int g_insertLocationLabels(const QString &path, const QList<STUTALABEL> &rows);
int g_insertGroupLabels(const QString &path, const QList<STUTALABEL> &rows);
int g_insertImLabels(const QString &path, const QList<STUTALABEL> &rows);
int g_insertEmailLabels(const QString &path, const QList<STUTALABEL> &rows);
// The calls pull. g_insertChangedCalls stores the calls the phone pushes, each in place of the row
// of its id, in one transaction.
int g_insertCalls(const QString &path, const QList<STUTACALL> &rows, WriteMode mode = WriteMode::Append);
int g_insertChangedCalls(const QString &path, const QList<STUTACALL> &rows);
int g_insertData(const QString &path, const QList<STUTADATA> &rows, WriteMode mode = WriteMode::Append);
int g_insertGroups(const QString &path, const QList<STUTAGROUPROW> &rows, WriteMode mode = WriteMode::Append);
// Messages of the SMS pull; their recipient_ids are not written.
int g_insertSms(const QString &path, const QList<STUTASMSROW> &rows, WriteMode mode = WriteMode::Append);
int g_insertThreads(const QString &path, const QList<STUTATHREADROW> &rows, WriteMode mode = WriteMode::Append);
int g_insertContactStar(const QString &path, const QList<STUTARAWCONTACT> &rows, WriteMode mode = WriteMode::Append);
int g_insertApps(const QString &path, const QList<STUAPPDETAILSINFO> &apps);
// Package name -> the saved icon file, in ascending package order.
int g_insertAppIcons(const QString &path, const std::map<QString, QString> &icons);
// Contact id -> the pinyin spelling of the name, in ascending id order.
int g_insertContactFullSpelling(const QString &path, const QMap<int, QString> &spellings);

// Replaces the data rows of the first row's raw contact with the given rows, and the spelling of
// each contact that gets a name row, in one transaction: on failure nothing of the call is stored.
// An empty list is -1 and touches nothing.
int g_replaceContactData(const QString &path, const QList<STUTADATA> &rows);

// Replaces each package's update information (a package given twice keeps the later record).
int g_saveAppUpdateInfo(const QString &path, const QList<STUAPPUPDATEINFO> &infos);

// The data column that holds field n (1..11) of a data row.
QString dataRowField(const STUTADATA &row, int n);
