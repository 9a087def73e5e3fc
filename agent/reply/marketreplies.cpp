/*
 * Turns the market's update reply into one record per app and stores the records in the selected
 * phone's database. Reading is kept apart from writing, so readUpdateInfoReply can be used without
 * touching the database.
 */
#include "agent/reply/marketreplies.h"

#include "agent/reply/jsonreader.h"
#include "store/phonedatabase.h"
#include "store/bulkwriters.h"

QList<STUAPPUPDATEINFO> readUpdateInfoReply(const QString &text)
{
    QList<STUAPPUPDATEINFO> infos;
    JsonDocument document;
    document.parse(text);
    const JsonValue root = document.root();
    // The result of parse needs no check: an invalid document has a missing root, whose members
    // read as "", so this test ends the function.
    if (root.memberText("issucc") != QLatin1String("1"))
        return infos;
    root.member("data").forEachChild([&](const JsonValue &app) {
        STUAPPUPDATEINFO info;
        info.packageName = app.memberText("package").trimmed();
        info.appId = app.memberText("id");
        const JsonValue stars = app.member("stars");
        // "4.5" gives 4.5, while a missing value or a text such as "n/a" gives 0.
        const double rating = stars.isMissing() ? 0 : stars.toNumber();
        info.stars = rating == rating ? rating : 0;   // NaN: no number
        info.iconUrl = app.memberText("icon");
        info.updatable = app.member("is_updatable").truthy() && app.member("is_match").truthy();
        if (info.updatable)
            info.downloadUrl = app.memberText("download_url");
        infos.append(info);
    });
    return infos;
}

void RESHTARNUpdateInfo::parse(QString text)
{
    const QList<STUAPPUPDATEINFO> infos = readUpdateInfoReply(text);
    if (!infos.isEmpty())
        g_saveAppUpdateInfo(phoneDatabasePath(), infos);   // a failed write leaves the table as it was
}

void parseUpdateInfoReply(QString text)
{
    RESHTARNUpdateInfo reader;
    reader.parse(text);
}
