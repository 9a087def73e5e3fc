/*
 * Holds the selected phone, its agent's address and its common information for use from several
 * threads. Getters return copies made under a mutex, so a caller's copy does not follow later
 * changes. The device and the common information have separate mutexes and are not updated
 * together. The remaining functions derive flags and texts from the replies or records passed to
 * them.
 */
#include "core/phonestate.h"

#include "core/appenv.h"

#include <QDateTime>
#include <QMutex>
#include <QMutexLocker>
#include <QUrl>

#include <utility>

namespace {
// Also guards agentHost, so a reader gets either the old or the new address whole.
QMutex currentDeviceMutex;
CurrentDevice currentDevice;
QString agentHostValue = QStringLiteral("127.0.0.1");
QMutex commonInfoMutex;
PhoneCommonInfo commonInfo;
} // namespace

// These atomics lie outside both mutexes: each is read whole, but host and port are not read as
// one pair.
std::atomic<int> agentPort{51670};
std::atomic<qint64> agentRequestSeq{0};
std::atomic<qint64> httpRequestSeq{0};
std::atomic<bool> phoneHasSdCard{false};
std::atomic<bool> phoneHasTwoSdCards{false};

void updateCurrentDevice(const std::function<void(CurrentDevice &)> &change)
{
    QMutexLocker lock(&currentDeviceMutex);
    // The callback runs with the mutex held, and the mutex is not recursive: calling
    // currentDeviceInfo, agentHost or another function that locks it from there would deadlock.
    change(currentDevice);
}

CurrentDevice currentDeviceInfo()
{
    QMutexLocker lock(&currentDeviceMutex);
    return currentDevice;
}

QString currentDeviceSerial()
{
    QMutexLocker lock(&currentDeviceMutex);
    return currentDevice.selected ? currentDevice.info.device : QString();
}

void setCurrentDevice(const CurrentDevice &device)
{
    QMutexLocker lock(&currentDeviceMutex);
    currentDevice = device;
}

bool hasCurrentDevice()
{
    QMutexLocker lock(&currentDeviceMutex);
    return currentDevice.selected;
}

QString agentHost()
{
    QMutexLocker lock(&currentDeviceMutex);
    return agentHostValue;
}

void setAgentHost(const QString &host)
{
    QMutexLocker lock(&currentDeviceMutex);
    agentHostValue = host;
}

bool updatePhoneHasSdCard(const QString &memoryReply)
{
    // Matches the exact text, so a reply without this field, even an empty one, counts as having a
    // card.
    const bool has = !memoryReply.contains(QLatin1String("\"sd_total\":-1"));
    phoneHasSdCard = has;
    return has;
}

bool updatePhoneHasTwoSdCards(const QString &memoryReply)
{
    const bool has = !memoryReply.contains(QLatin1String("\"double_sdcard\":false"));
    phoneHasTwoSdCards = has;
    return has;
}

PhoneCommonInfo phoneCommonInfo()
{
    QMutexLocker lock(&commonInfoMutex);
    return commonInfo;
}

void setPhoneCommonInfo(const PhoneCommonInfo &info)
{
    QMutexLocker lock(&commonInfoMutex);
    commonInfo = info;
}

void updatePhoneCommonInfo(const std::function<void(PhoneCommonInfo &)> &change)
{
    QMutexLocker lock(&commonInfoMutex);
    // The callback must not call phoneCommonInfo or setPhoneCommonInfo, which wait for the same
    // mutex.
    change(commonInfo);
}

QString phoneInfoQuery(const PhoneCommonInfo &info)
{
    // Every value is the phone's own text: percent-encoded, so that none adds a parameter or ends the query.
    const std::pair<const char *, const QString *> fields[] = {
        {"platform", &info.platform},         {"brand", &info.brand},
        {"model", &info.model},               {"screen_width", &info.screenWidth},
        {"screen_height", &info.screenHeight}, {"android_apilevel", &info.apiLevel},
        {"android_screenlayout", &info.screenLayout}};
    QString query;
    for (const auto &field : fields) {
        if (!query.isEmpty())
            query += QLatin1Char('&');
        // A brand "A&B" becomes "brand=A%26B". Empty values keep their name, so the query has the
        // same parameters each time.
        query += QLatin1String(field.first) + QLatin1Char('=')
                 + QString::fromLatin1(QUrl::toPercentEncoding(*field.second));
    }
    return query;
}

QString phoneFactsLine(const PhoneCommonInfo &info)
{
    // Empty facts still take their place between the tabs, so each keeps its position.
    return QStringList{info.imei,
                       info.manufacturer,
                       info.model,
                       info.deviceType,
                       QStringLiteral("android ") + info.sdkInt,
                       info.networkType,
                       info.density,
                       programVersionText()}
        .join(QLatin1Char('\t'));
}

QString formatMsDate(const QString &milliseconds)
{
    bool ok = false;
    quint64 ms = milliseconds.toULongLong(&ok);
    if (!ok)
        ms = 0;
    // The rest below a second is dropped: 1700000000999 gives 1700000000, in UTC 2023-11-14 at
    // 22:13:20. East of there the local date may already be the 15th.
    const qint64 seconds = qint64(ms / 1000);
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).toLocalTime().toString(QStringLiteral("yyyy-MM-dd"));
}
