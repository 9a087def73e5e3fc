// The contact screens' local queries: the group list with its sizes, the contact, starred and
// call counts, the call-log lists, one contact's detail, the editor's label lists, the refill of
// the name spellings and of the program-wide contact list. Answers are JSON texts that the screens
// read with JSON.parse: every text from the phone is escaped, only plain integers are written bare.
#pragma once

#include "store/abstractdbmanager.h"
#include "store/contactdb.h"
#include "store/replyrecords.h"

#include <QList>
#include <QMap>

// The label tables, each row as (its _id in decimal, its label). 0 or -1; rows are appended.
int g_getLocationLabels(const QString &path, QList<STUTALABEL> *labels);
int g_getImLabels(const QString &path, QList<STUTALABEL> *labels);
int g_getPhoneLabels(const QString &path, QList<STUTALABEL> *labels);
int g_getOrgLabels(const QString &path, QList<STUTALABEL> *labels);
int g_getEmailLabels(const QString &path, QList<STUTALABEL> *labels);

// Contact id -> spelling: each contact's contact_fullspelling row is replaced, in one transaction,
// so a refill run again never lists a contact twice. 0 or -1.
int g_replaceContactFullSpelling(const QString &path, const QMap<int, QString> &spellings);

// The texts of the JSON answers.
// [{"id":"2","title":"Friends","groupCount":3},...]
QString contactGroupsJson(const QList<STUGROUPCOUNT> &groups);
// {"id":"5","name":"..","star":1,"addresses":[{"value":"..","type":"2","label":".."}],"emails":[..],
//  "IMs":[..],"locations":[..],"organizations":[..],"groups":[{"group":"3"}],"notes":[{"value":".."}]}
QString contactDetailJson(int contactId, const STUTACONTACTDETAIL &detail);
// {"location_labels":[".."],"IM_labels":[..],"phone_labels":[..],"org_labels":[..],"email_labels":[..]}
QString contactLabelsJson(const QList<QList<STUTALABEL>> &lists);

// 110007 and 110021: the groups with their member counts, under the code asked.
class QueryContactGroupsToUI : public AbstractDbManager
{
public:
    void execute(int code, QStringList args) override;
};

// 110010: the number of contacts (0 when it cannot be read).
class QueryContactTotalCountToUi : public AbstractDbManager
{
public:
    void execute(int code, QStringList args) override;
};

// 110009: the number of starred contacts.
class QueryContactStarCountToUi : public AbstractDbManager
{
public:
    void execute(int code, QStringList args) override;
};

// 110008: the received, dialled and missed call counts.
class QueryCalllogCountToUi : public AbstractDbManager
{
public:
    void execute(int code, QStringList args) override;
};

// 100020: every call into the call-log model.
class QueryContactCalllogs : public AbstractDbManager
{
public:
    void execute(int code, QStringList args) override;
};

// 100019: the calls of one type (args[0]: "1" received, "2" dialled, "3" missed) into the model.
class QueryContactCalllog : public AbstractDbManager
{
public:
    void execute(int code, QStringList args) override;

private:
    QString m_callType;
};

// 30006: one contact's detail and photo file (args[0]: the contact id); a contact the mirror does not
// hold is answered as an error with the asked id alone.
class QueryContactCompleteInfoToUi : public AbstractDbManager
{
public:
    void execute(int code, QStringList args) override;
};

// 110011: the editor's label lists, answered under 30015.
class QueryContactLabelsDataToUi : public AbstractDbManager
{
public:
    void execute(int code, QStringList args) override;
};

// 110014: stores the spelling of every contact's name.
class QueryInsertFullSpelling : public AbstractDbManager
{
public:
    void execute(int code, QStringList args) override;
};

// 110015: refills the program-wide contact list and tells the screens.
class QueryGetAllContactData : public AbstractDbManager
{
public:
    void execute(int code, QStringList args) override;
};
