// The phone's call log in the local database: deleting calls, counting them per type, and listing
// them with the contact whose number matches each call.
#pragma once

#include "store/replyrecords.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

int g_deleteCalls(const QString &path, const QStringList &ids);
// Sets the entry of each type present in calls to its number of rows.
int g_getCallCountsByType(const QString &path, QMap<int, int> *counts);
// Appends every call of type 1, 2 or 3, in table order, each with its matching contact.
int g_getAllCalls(const QString &path, QList<STUTACALLLOG> *calls);
// The calls (of every type) whose number is one of the contact's; empty when the contact does not
// exist or has no number.
int g_getCallsOfContact(const QString &path, int contactId, QList<STUTACALLLOG> *calls);

// The form in which a call's number and a contact's number are compared: no "-" or blank, then
// without one leading "86", then without one leading "+86".
QString callMatchNumber(const QString &number);
