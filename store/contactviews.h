// The contact views: the phone's constants say which data column and kind string hold names,
// numbers, e-mails and so on; these views give each kind of contact data a fixed shape.
#pragma once

#include <QString>

struct sqlite3;

// The type text of the last consttypes row with that id, on the caller's open handle. 0 after the
// query ran (out left as it was when there is no such row), -1 when it cannot be prepared.
int g_getConstType(sqlite3 *db, int id, QString &type);

// True for the names the views may put into their SQL as column names: data1 .. data11.
bool isDataValueColumn(const QString &name);

// Each creates its views with "if not exists": 0 when all exist afterwards, -1 at the first
// lookup or statement that fails (its later views are not attempted).
int g_createContactViews(QString dbPath);   // v_all_contacts, v_contact_name, v_contacts
int g_createEmailView(QString dbPath);      // v_emails
int g_createGroupViews(QString dbPath);     // v_contact_groups, v_groups
int g_createAddressView(QString dbPath);    // v_addresses
int g_createLocationView(QString dbPath);   // v_location
int g_createImView(QString dbPath);         // v_ims
int g_createOrgView(QString dbPath);        // v_org
int g_createNoteView(QString dbPath);       // v_note
// The eight creators in their order, each run whatever the one before returned.
void createAllContactViews(QString dbPath);
