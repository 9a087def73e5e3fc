// Connects the contact and call-log list models to the local queries that fill them: the queries
// run in the local-query thread, build the rows from one copy of the program-wide lists there, and
// hand the finished list to the model in the GUI thread as one queued call. Contact photos stored
// later reach the models' rows the same way, in place.
#pragma once

#include "contacts/contactcalllogsmodel.h"
#include "contacts/contactdatamodel.h"

#include <QMap>

// Installs the feeds of both models (GUI thread, once the models exist). The models must outlive
// neither the feeds nor the queries: a call that arrives after a model is gone is dropped.
void installContactListFeeds(ContactDataModel *contacts, ContactCalllogsModel *callLogs);
// Takes the feeds out again (a model is about to go).
void removeContactListFeeds();

// The rows of every contact, in the map's key order.
QList<ContactData> contactRows(const QMap<QString, STUTACONTACTDATA> &contacts);
