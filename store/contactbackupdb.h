// What the contacts backup reads from the phone's local database: twelve lists of rows, each row
// beginning with the contact id it belongs to.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

struct sqlite3;

struct ContactBackupData
{
    QList<QStringList> names;        // id, data column of consttypes 18, 27, 28, 29
    QList<QStringList> phones;       // id, type, address
    QList<QStringList> emails;       // id, type, address
    QList<QStringList> ims;          // id, type, number, title
    QList<QStringList> orgs;         // id, type, title, org
    QList<QStringList> notes;        // id, note
    QList<QStringList> nicknames;    // id, nickname
    QList<QStringList> websites;     // id, website
    QList<QStringList> photos;       // id, path
    QList<QStringList> groups;       // id, group title
    QList<QStringList> postals;      // id, type, title, location
    QList<QStringList> accounts;     // id, account name, account type, source id
};

// Runs the twelve reads in order on one reading connection; stops at the first that fails (-1),
// keeping what was read before it.
int g_getContactBackupData(const QString &path, ContactBackupData *data);

int g_getBackupNames(sqlite3 *db, QList<QStringList> *rows);
int g_getBackupPhones(sqlite3 *db, QList<QStringList> *rows);
int g_getBackupEmails(sqlite3 *db, QList<QStringList> *rows);
int g_getBackupIms(sqlite3 *db, QList<QStringList> *rows);
int g_getBackupOrgs(sqlite3 *db, QList<QStringList> *rows);
int g_getBackupNotes(sqlite3 *db, QList<QStringList> *rows);
int g_getBackupNicknames(sqlite3 *db, QList<QStringList> *rows);
int g_getBackupWebsites(sqlite3 *db, QList<QStringList> *rows);
int g_getBackupPhotos(sqlite3 *db, QList<QStringList> *rows);
int g_getBackupGroups(sqlite3 *db, QList<QStringList> *rows);
int g_getBackupPostalAddresses(sqlite3 *db, QList<QStringList> *rows);
int g_getBackupAccounts(sqlite3 *db, QList<QStringList> *rows);
