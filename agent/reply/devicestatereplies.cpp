/*
 * Turns the replies of the device-state commands into lists of text or into stored state. The
 * pass-through classes share readPassThrough and keep nothing themselves. The common-info reply
 * goes on to three places in turn: the program-wide phone facts, the device cache and the selected
 * device. A new group's id is joined with the title the caller supplies and written to the local
 * database.
 */
#include "agent/reply/devicestatereplies.h"

#include "agent/reply/replydatabase.h"
#include "agent/reply/replyforms.h"
#include "agent/reply/startupreading.h"
#include "core/phonestate.h"
#include "device/xmloperation.h"

RESTAWhetherRoot::RESTAWhetherRoot(QObject *parent) : QObject(parent) {}

QStringList RESTAWhetherRoot::parse(const QString &reply)
{
    return readPassThrough(reply);
}

#define MARLO_PASS_THROUGH_PARSER(Name)                                                                               \
    Name::Name(QObject *parent) : QObject(parent) {}                                                                  \
    QStringList Name::parse(const QString &reply) { return readPassThrough(reply); }

MARLO_PASS_THROUGH_PARSER(RESTAGetMemoryInfo)
MARLO_PASS_THROUGH_PARSER(RESTAFtpInfo)
MARLO_PASS_THROUGH_PARSER(RESTABatteryQuery)
MARLO_PASS_THROUGH_PARSER(RESTAScreenState)
MARLO_PASS_THROUGH_PARSER(RESTAScreenOn)
MARLO_PASS_THROUGH_PARSER(RESTAQuerySmsNumbers)
MARLO_PASS_THROUGH_PARSER(RESTAQueryCallTimes)
MARLO_PASS_THROUGH_PARSER(RESTANetWorkFlows)

RESTAGetCommonInfo::RESTAGetCommonInfo(QObject *parent) : QObject(parent) {}

QStringList RESTAGetCommonInfo::parseRaw(const QString &reply)
{
    return readPassThrough(reply);
}

void RESTAGetCommonInfo::parse(const QString &reply)
{
    // Filled inside the update below and used after it for the cache and the selected device.
    // displayModel must follow readCommonInfo, since it works on the fields just read.
    QString model;
    updatePhoneCommonInfo([&](PhoneCommonInfo &info) {
        readCommonInfo(reply, &info);
        model = displayModel(info.model, info.manufacturer);
        info.platform = QStringLiteral("Android");
    });
    const QString device = currentDeviceInfo().info.device;
    XmlOperation cache;
    cache.updateDevice(device, QStringLiteral("AndroidXml"), model);
    // Only the model changes, in one step: a writer of another field at the same time keeps its value.
    updateCurrentDevice([&](CurrentDevice &current) { current.info.model = model; });
}

RESTAGroupsInsert::RESTAGroupsInsert(QObject *parent) : QObject(parent) {}

void RESTAGroupsInsert::parse(const QString &title, const QString &reply)
{
    STUTAGROUP group;
    group.id = readGroupId(reply);
    group.title = title;
    // Without an id from the phone there is no key to store the group under, so the database stays
    // untouched.
    if (group.id.isEmpty())
        return;
    const ReplyDatabase database = replyDatabase();
    database.callReplaceGroup(database.databasePath(), QList<STUTAGROUP>() << group);
}
