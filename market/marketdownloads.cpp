// Download tasks from what the market pages and the app lists ask for.
#include "market/marketkinds.h"
#include "market/marketmanager.h"

#include "agent/reply/jsonreader.h"
#include "core/commandcode.h"
#include "core/phonestate.h"
#include "core/toolprocess.h"

#include <QProcess>

using namespace CommandCode;

namespace {

// Every task made here starts from the empty task, waiting, with "0" as its note.
STUDOWNLOAD waitingTask()
{
    // A default-built task leaves the remaining fields to the caller. downloadTaskFromList skips
    // this helper because its list brings its own status and note.
    STUDOWNLOAD task;
    task.status = QString::number(APP_UI_DOWNLOAD_STATUS_FLAG_DOWNLOAD_WAITING);
    task.note = QStringLiteral("0");
    return task;
}

// Base 10 only, and a text that is not wholly a number counts as 0 instead of failing the request:
// "1048576" gives 1048576, while "1.5MB" or an empty text gives 0.
qint64 decimal64(const QString &text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    return ok ? value : 0;
}

// Parses within the range of int and widens afterwards, so a larger number becomes 0 rather than a
// truncated value: "3000000000" gives 0 here but 3000000000 from decimal64.
qint64 decimal32(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? qint64(value) : 0;
}

// The value of the first key, else of the second when the first is empty.
QString firstNonEmpty(const JsonValue &item, const char *first, const char *second)
{
    // The test is on the text, so a first key that is present with an empty value also falls
    // through to the second.
    const QString value = item.memberText(first);
    return value.isEmpty() ? item.memberText(second) : value;
}

// Walks the request's items in text order; a text that does not parse has none.
template <class F>
void forEachItem(const QString &text, F visit)
{
    JsonDocument document;
    if (!document.parse(text))
        return;
    document.root().forEachMember([&](const JsonMember &member) { visit(member.nameText(), member.valueOf()); });
}

// Each item overwrites every field the previous one set, so the result never mixes two items. When
// the text holds no item, the task comes back just as waitingTask made it, which differs from the
// empty task that parseAppDownloadInfo returns for an unsupported kind.
STUDOWNLOAD parseApp(int kind, const QString &text)
{
    STUDOWNLOAD task = waitingTask();
    forEachItem(text, [&](const QString &key, const JsonValue &item) {
        task.onlyId = key;
        task.softid = item.memberText("aid");
        task.isize = decimal64(item.memberText("size"));
        // For this kind packeturl is not read at all, so its tasks are never marked big.
        if (kind == WOWSEARCH_MARKET) {
            task.appurl = item.memberText("url");
            task.isbig = false;
        } else {
            const QString packet = item.memberText("packeturl");
            // A non-empty packeturl both marks the task as big and replaces url as the download
            // address. With "packeturl":"" the task stays small and takes url.
            task.isbig = !packet.isEmpty();
            task.appurl = task.isbig ? packet : item.memberText("url");
        }
        // Only this kind accepts both spellings of the key; the others read "iconUrl" alone.
        task.iconurl = kind == TARN_MARKET ? firstNonEmpty(item, "iconUrl", "iconurl") : item.memberText("iconUrl");
        task.appname = item.memberText("softname");
        task.version = item.memberText("version");
        task.packagename = item.memberText("packageName");
        task.imarkettype = kind;
        task.idownloadtype = DOWNLOADAPP;
    });
    return task;
}

STUDOWNLOAD parsePicture(int kind, const QString &text)
{
    STUDOWNLOAD task = waitingTask();
    forEachItem(text, [&](const QString &key, const JsonValue &item) {
        // The item's key always goes into softid, but into onlyId only for FPWALLPAPER_MARKET. The
        // key "10114198" thus gives an AIBIZHI_MARKET task with an empty onlyId.
        task.onlyId = kind == FPWALLPAPER_MARKET ? key : QString();
        task.softid = key;
        task.isize = 0;
        task.appurl = item.memberText("picurl");
        task.isbig = false;
        task.iconurl = item.memberText("iconurl");
        task.appname = item.memberText("picname");
        task.imarkettype = kind;
        task.idownloadtype = DOWNLOADPIC;
    });
    return task;
}

} // namespace

STUDOWNLOAD MarketManager::parseAppDownloadInfo(int kind, const QString &text)
{
    // The app kinds do not include AIBIZHI_MARKET, so its requests reach the picture branch below.
    if (isAppMarketKind(kind))
        return parseApp(kind, text);
    if (kind == AIBIZHI_MARKET)
        return parsePicture(kind, text);
    return STUDOWNLOAD();
}

STUDOWNLOAD MarketManager::parsePictureDownloadInfo(int kind, const QString &text)
{
    if (kind == AIBIZHI_MARKET || kind == FPWALLPAPER_MARKET)
        return parsePicture(kind, text);
    return STUDOWNLOAD();
}

STUDOWNLOAD MarketManager::makeDownloadTask(int kind, const QStringList &list)
{
    // Index 6 is the highest one read, so seven texts are the minimum; QStringList::at must not be
    // called beyond the end. Extra texts are ignored.
    if ((kind != TARN_MARKET && kind != AIBIZHI_MARKET) || list.size() < 7)
        return STUDOWNLOAD();
    STUDOWNLOAD task = waitingTask();
    task.softid = list.at(0);
    task.iconurl = list.at(1);
    task.appurl = list.at(2);
    task.appname = list.at(3);
    // Index 4, the size, is skipped, so isize keeps its initial value.
    task.packagename = list.at(5);
    task.version = list.at(6);
    task.imarkettype = kind;
    task.idownloadtype = DOWNLOADAPP;
    return task;
}

STUDOWNLOAD MarketManager::downloadTaskFromList(const QStringList &list)
{
    // Indexes 0 to 9 are read below, hence ten texts. This check must grow with any field added to
    // the list.
    if (list.size() < 10)
        return STUDOWNLOAD();
    STUDOWNLOAD task;
    task.softid = list.at(0);
    task.iconurl = list.at(1);
    task.appurl = list.at(2);
    task.appname = list.at(3);
    task.isize = decimal32(list.at(4));
    task.packagename = list.at(5);
    task.version = list.at(6);
    task.status = list.at(7);
    task.note = list.at(8);
    // A kind that is not a number becomes 0 and the task is still returned; the kind is not
    // checked here.
    task.imarkettype = decimal32(list.at(9));
    task.idownloadtype = DOWNLOADAPP;
    return task;
}

QList<STUDOWNLOAD> MarketManager::makeUpdateTasks(const QStringList &packageNames,
                                                  const QList<STUAPPDETAILSINFO> &apps)
{
    // The outer loop runs over the apps, which fixes the order of the tasks. A name without a
    // matching app adds nothing, and an app listed twice gives two tasks.
    QList<STUDOWNLOAD> tasks;
    for (const STUAPPDETAILSINFO &app : apps) {
        if (!packageNames.contains(app.packageName, Qt::CaseSensitive))
            continue;
        STUDOWNLOAD task = waitingTask();
        task.softid = app.appId;
        task.iconurl = app.iconUrl;
        task.appurl = app.updateUrl;
        task.appname = app.appName;
        task.isize = decimal32(app.appSize);
        task.packagename = app.packageName;
        task.version = app.versionCode;
        task.imarkettype = TARN_MARKET;
        task.idownloadtype = DOWNLOADAPP;
        tasks << task;
    }
    return tasks;
}

bool MarketManager::installApkDirect(const QString &apkPath)
{
    const CurrentDevice device = currentDeviceInfo();
    // The checks and the command use the same copy of the device record, so the serial tested is
    // the serial passed. The arguments go as separate list items, so a path with spaces needs no
    // quoting. A true result says that the client started, not that the install succeeded.
    if (!device.selected || device.info.device.isEmpty() || apkPath.isEmpty())
        return false;
    // Nobody waits for the child: it is detached and runs to its end on its own.
    return QProcess::startDetached(adbClientPath(), {QStringLiteral("-s"), device.info.device, QStringLiteral("install"),
                                                     QStringLiteral("-r"), apkPath});
}
