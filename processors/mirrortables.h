// Mirroring of the phone's tables: the eight bulk-channel pulls (codes 140001-140008) that copy the
// phone's contacts, call log and messages into the local database. Per table: a request builder
// (REQTA...), a reply processor run by a bulk receive worker (ProcessAndroid...), a reply wrapper
// (parse...Reply) and a parser (RESTA...) that hands the rows to the table's bulk writer.
#pragma once

#include "agent/request/chandlerecvdata.h"
#include "agent/request/reqtabuilder.h"
#include "core/sessionrecords.h"
#include "processors/mirrortablestream.h"

#include <QObject>
#include <QString>
#include <QStringList>


// The request of one pull, agent text escaped:
//   [{"cmd":"new_getThreads"}]$
// from exactly one argument, the agent command's name; anything else gives the default request
// (code 0), which the bulk channel does not send.
STUSKTREQ buildTablePullRequest(qint64 code, const QStringList &arguments);

#define MARLO_TABLE_PULL_BUILDER(Name)                                                                   \
    class Name : public CBulidJson                                                                       \
    {                                                                                                    \
    public:                                                                                              \
        Name() = default;                                                                                \
        ~Name() override = default;                                                                      \
        STUSKTREQ build(QStringList arguments) override;                                                 \
    };
MARLO_TABLE_PULL_BUILDER(REQTARawContacts)        // 140001 "new_getRaw_contacts"
MARLO_TABLE_PULL_BUILDER(REQTAData)               // 140002 "new_getData"
MARLO_TABLE_PULL_BUILDER(REQTACalls)              // 140003 "new_getCalls"
MARLO_TABLE_PULL_BUILDER(REQTAGroups)             // 140004 "new_getGroups"
MARLO_TABLE_PULL_BUILDER(REQTAThreads)            // 140005 "new_getThreads"
MARLO_TABLE_PULL_BUILDER(REQTASms)                // 140006 "new_getSms"
MARLO_TABLE_PULL_BUILDER(REQTACanonicalAddresses) // 140007 "new_getCanonical_addresses"
MARLO_TABLE_PULL_BUILDER(REQTAConstant)           // 140008 "new_getConstant"
#undef MARLO_TABLE_PULL_BUILDER

// The agent command of a pull's code; empty for any other code.
QString tablePullCommand(int code);

// The parsers: each reads the reply's rows and, when the reply was read whole, replaces its table
// of the selected phone's database with them (an empty array empties it). parse returns the
// writer's result, or -1 without touching the table when the reply was cut short or corrupted.
// The constants parser then creates the contact views.
class RESTARawContacts : public QObject
{
    Q_OBJECT
public:
    int parse(const QString &reply);
};
class RESTAData : public QObject
{
    Q_OBJECT
public:
    int parse(const QString &reply);
};
class RESTACalls : public QObject
{
    Q_OBJECT
public:
    int parse(const QString &reply);
};
class RESTAGroups : public QObject
{
    Q_OBJECT
public:
    int parse(const QString &reply);
};
class RESTAThreads : public QObject
{
    Q_OBJECT
public:
    int parse(const QString &reply);
};
class RESTASms : public QObject
{
    Q_OBJECT
public:
    int parse(const QString &reply);
};
class RESTACanonicalAddresses : public QObject
{
    Q_OBJECT
public:
    int parse(const QString &reply);
};
class RESTAConstant : public QObject
{
    Q_OBJECT
public:
    int parse(const QString &reply);
};

// The reply wrappers: one parse on a stack parser; the parser's result.
int parseRawContactsReply(const QString &reply);
int parseDataReply(const QString &reply);
int parseCallsReply(const QString &reply);
int parseGroupsReply(const QString &reply);
int parseThreadsReply(const QString &reply);
int parseSmsReply(const QString &reply);
int parseCanonicalAddressesReply(const QString &reply);
int parseConstantReply(const QString &reply);

// Base of the eight processors. A batched pull arrives already stored by the bulk channel (its
// result in the record); a pull of one message is stored here from its bytes (up to a first zero
// byte). A table whose write failed marks the processor failed().
class MirrorTableProcessor : public CHandleRecvData
{
public:
    void handle(bool error, STUSKTRES reply) override;
    // The wrapper's result of the last handled reply (0 before any).
    int lastResult() const { return m_lastResult; }

protected:
    explicit MirrorTableProcessor(MirrorTable table);
    // Work after the rows are stored (the messages pull sends the month's figures).
    virtual void afterParse() {}

private:
    MirrorTable m_table;
    int m_lastResult = 0;
};

class ProcessAndroidRawContacts : public MirrorTableProcessor { public: ProcessAndroidRawContacts(); };
class ProcessAndroidData : public MirrorTableProcessor { public: ProcessAndroidData(); };
class ProcessAndroidCalls : public MirrorTableProcessor { public: ProcessAndroidCalls(); };
class ProcessAndroidGroups : public MirrorTableProcessor { public: ProcessAndroidGroups(); };
class ProcessAndroidThreads : public MirrorTableProcessor { public: ProcessAndroidThreads(); };
class ProcessAndroidCanonicalAddresses : public MirrorTableProcessor { public: ProcessAndroidCanonicalAddresses(); };
class ProcessAndroidConstant : public MirrorTableProcessor { public: ProcessAndroidConstant(); };
class ProcessAndroidSms : public MirrorTableProcessor
{
public:
    ProcessAndroidSms();

protected:
    void afterParse() override;
};

// The processor of a pull's code, created with new and no parent (owned by the caller, the bulk
// receive worker); null for any other code.
CHandleRecvData *createMirrorHandler(int code);
// The builder of a pull's code, created with new (owned by the caller, the bulk channel's
// requester); null for any other code.
CBulidJson *createMirrorBuilder(int code);
// The request the code's builder makes; the default request for any other code.
STUSKTREQ buildMirrorRequest(int code, const QStringList &arguments);
