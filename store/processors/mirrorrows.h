// Reading the replies of the eight table pulls into rows. Each reply is one JSON array of row
// objects, escaped, ending in "$":
//   [{"_id":5,"thread_id":"2","address":"+8613800138000","date":"1700000000000",
//     "read":1,"status":-1,"type":1,"body":"see you at 5","sim":""}]$
// An element whose key member ("_id"; "contact_id" for raw contacts) reads empty is skipped (so is
// anything that is not an object). `complete`, when given, tells whether the reply was one whole
// array of objects (see readElementList). Values are taken as text: a number in decimal, null as
// "null", a missing member empty. Unknown members are ignored. Pure: QtCore and RapidJSON only.
#pragma once

#include "store/replyrecords.h"

#include <QList>
#include <QString>

// "contact_id", "starred", "account_name", "account_type", "sourceid"
QList<STUTARAWCONTACT> readRawContactRows(const QString &reply, bool *complete = nullptr);
// "_id", "mimetype", "raw_contact_id", "data1" .. "data11"
QList<STUTADATA> readDataRows(const QString &reply, bool *complete = nullptr);
// "_id", "number", "type", "date", "duration", "name", "numbertype", "new", "sim" ("-1" when empty)
QList<STUTACALL> readCallRows(const QString &reply, bool *complete = nullptr);
// "_id", "account_name", "account_type", "sourceid", "title"
QList<STUTAGROUPROW> readGroupRows(const QString &reply, bool *complete = nullptr);
// "_id", "message_count", "date", "recipient_ids", "snippet", "read"
QList<STUTATHREADROW> readThreadRows(const QString &reply, bool *complete = nullptr);
// "_id", "thread_id", "address", "date", "read", "status", "type", "body", "sim" ("-1" when empty)
QList<STUTASMSROW> readSmsRows(const QString &reply, bool *complete = nullptr);
// "_id", "address"
QList<STUTACANONICALADDRESS> readCanonicalAddressRows(const QString &reply, bool *complete = nullptr);
// "_id", "value"
QList<STUTACONSTTYPE> readConstantRows(const QString &reply, bool *complete = nullptr);
