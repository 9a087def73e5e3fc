// Reply parsers of the device-state commands read in this folder.
#pragma once

#include <QObject>
#include <QStringList>

// "whetherRoot": handed on as text; the home page reads its "root" key ("1" rooted).
//   {"root":"1"}$  ->  ["{\"root\":\"1\"}"]
class RESTAWhetherRoot : public QObject
{
    Q_OBJECT
public:
    explicit RESTAWhetherRoot(QObject *parent = nullptr);
    // One entry, the unescaped reply; also for an empty reply.
    QStringList parse(const QString &reply);
};

// The other device-state replies handed on as text: one entry, the unescaped reply, which the
// screens read themselves. An empty reply gives one empty entry.
//   "get_memory_info"   {"sd_total":-1,"double_sdcard":false,"rom_total":...}$
//   "ftp_info"          {"state":"success"}$
//   "battery_query"     {"level":"87",...}$
//   "screen_state", "screen_on", "new_query_sms_numbers", "new_query_call_times", "network_flows"
class RESTAGetMemoryInfo : public QObject
{
    Q_OBJECT
public:
    explicit RESTAGetMemoryInfo(QObject *parent = nullptr);
    QStringList parse(const QString &reply);
};

class RESTAFtpInfo : public QObject
{
    Q_OBJECT
public:
    explicit RESTAFtpInfo(QObject *parent = nullptr);
    QStringList parse(const QString &reply);
};

class RESTABatteryQuery : public QObject
{
    Q_OBJECT
public:
    explicit RESTABatteryQuery(QObject *parent = nullptr);
    QStringList parse(const QString &reply);
};

class RESTAScreenState : public QObject
{
    Q_OBJECT
public:
    explicit RESTAScreenState(QObject *parent = nullptr);
    QStringList parse(const QString &reply);
};

class RESTAScreenOn : public QObject
{
    Q_OBJECT
public:
    explicit RESTAScreenOn(QObject *parent = nullptr);
    QStringList parse(const QString &reply);
};

class RESTAQuerySmsNumbers : public QObject
{
    Q_OBJECT
public:
    explicit RESTAQuerySmsNumbers(QObject *parent = nullptr);
    QStringList parse(const QString &reply);
};

class RESTAQueryCallTimes : public QObject
{
    Q_OBJECT
public:
    explicit RESTAQueryCallTimes(QObject *parent = nullptr);
    QStringList parse(const QString &reply);
};

class RESTANetWorkFlows : public QObject
{
    Q_OBJECT
public:
    explicit RESTANetWorkFlows(QObject *parent = nullptr);
    QStringList parse(const QString &reply);
};

// "get_common_infos": the reply is kept as text, and the phone's facts are read into
// phoneCommonInfo; the phone is renamed after its model in the device cache and the selected
// device.
//   {"sdk_model":"GT-I9300","manufacturer":"samsung","network_type":"8",...}$
class RESTAGetCommonInfo : public QObject
{
    Q_OBJECT
public:
    explicit RESTAGetCommonInfo(QObject *parent = nullptr);
    // One entry, the unescaped reply.
    QStringList parseRaw(const QString &reply);
    // Updates phoneCommonInfo (fields the reply names), the device cache and the selected device's
    // model; sets the platform to "Android".
    void parse(const QString &reply);
};

// "groups_insert": the id the phone gave the new group; the group goes into the local database.
//   {"group_id":12}$
class RESTAGroupsInsert : public QObject
{
    Q_OBJECT
public:
    explicit RESTAGroupsInsert(QObject *parent = nullptr);
    void parse(const QString &title, const QString &reply);
};
