/*
 * Translates between the agent's JSON and the records behind the start-up pages. The readers walk
 * the members or elements of a reply and copy their texts into records, cleaning or deriving some
 * fields on the way; the builders go the other way and join quoted values into JSON by hand, which
 * fixes the key order. No state is kept between calls. Where a NameSpeller is taken it may be
 * empty, and the plain name then stands in for its spelling.
 */
#include "agent/reply/startupreading.h"

#include "agent/reply/jsonreader.h"
#include "agent/reply/replyforms.h"
#include "core/jsontext.h"

namespace {

const QString unknownWord = QStringLiteral("unknown");

// Decides whether a text can stand in JSON as a bare number without changing its spelling: "-5"
// and "0" can, while "", "+5", "1.5" and "007" cannot.
bool isPlainInteger(const QString &text)
{
    // Up to 18 characters, sign included, fit a signed 64-bit integer; longer texts stay strings.
    if (text.isEmpty() || text.size() > 18)
        return false;
    int start = text.at(0) == QLatin1Char('-') ? 1 : 0;
    // A lone "-" has no digits. This check also keeps at(start) below within the text.
    if (start == text.size())
        return false;
    // JSON has no leading zeros: "007" stays a string.
    if (text.at(start) == QLatin1Char('0') && text.size() > start + 1)
        return false;
    // Compared with '0' to '9' directly because QChar::isDigit would also accept digits of other
    // scripts, which JSON does not allow in numbers.
    for (int i = start; i < text.size(); ++i) {
        if (text.at(i) < QLatin1Char('0') || text.at(i) > QLatin1Char('9'))
            return false;
    }
    return true;
}

QString jsonNumberOrString(const QString &text)
{
    return isPlainInteger(text) ? text : jsonQuoted(text);
}

} // namespace

QString networkTypeName(const QString &code)
{
    // The position in the table is the code, so the order matters: "8" gives "HSDPA". A change in
    // length must be matched by the limit of 10 below.
    static const char *const names[] = {"未知", "GPRS", "EDGE", "UMTS", "CDMA", "EVDO _0",
                                        "EVDO _1", "1xRTT", "HSDPA", "HSUPA", "HSPA"};
    bool ok = false;
    // toInt also accepts forms such as "05" or "+5"; turning the number back into text and
    // comparing rejects them, as "5" differs from "05".
    const int index = code.toInt(&ok, 10);
    // Only the exact texts "0" .. "10" name a type.
    if (!ok || index < 0 || index > 10 || QString::number(index) != code)
        return QString();
    return QString::fromUtf8(names[index]);
}

void readCommonInfo(const QString &reply, PhoneCommonInfo *info)
{
    // Fields are written as their members are met, and info must not be null.
    readNamedMembers(reply, [&](const JsonMember &member) {
        const QString value = member.valueOf().text();
        if (member.nameIs("screenLayout")) {
            info->screenLayout = value;
        } else if (member.nameIs("sdk_model")) {
            // A match anywhere in the value is enough, so "Unknown phone" is replaced as a whole.
            info->model = value.contains(unknownWord, Qt::CaseInsensitive) ? QStringLiteral("Android Device") : value;
        } else if (member.nameIs("manufacturer")) {
            // Emptied rather than renamed, so that displayModel shows the model alone.
            info->manufacturer = value.contains(unknownWord, Qt::CaseInsensitive) ? QString() : value;
        } else if (member.nameIs("screen_width")) {
            info->screenWidth = value;
        } else if (member.nameIs("screen_height")) {
            info->screenHeight = value;
        } else if (member.nameIs("sdk_int")) {
            info->sdkInt = value;
        } else if (member.nameIs("density")) {
            info->density = value;
        } else if (member.nameIs("imei")) {
            info->imei = value;
        } else if (member.nameIs("network_type")) {
            const QString name = networkTypeName(value);
            // A code outside the table leaves the earlier networkType in place instead of blanking
            // it.
            if (!name.isEmpty())
                info->networkType = name;
        } else if (member.nameIs("device_type")) {
            info->deviceType = value;
        }
    });
}

QString displayModel(const QString &model, const QString &manufacturer)
{
    // contains() is true for an empty text, which covers a missing manufacturer. "GT-I9300" with
    // "samsung" fails the test and gives "samsung GT-I9300".
    if (model.contains(manufacturer))
        return model;
    return manufacturer + QLatin1Char(' ') + model;
}

QString readGroupId(const QString &reply)
{
    return readNamedValue(reply, "group_id");
}

int readAppFields(const JsonValue &object, STUAPPDETAILSINFO *app)
{
    int members = 0;
    object.forEachMember([&](const JsonMember &member) {
        // Members with unrecognised names count too, so the result tells whether the object had
        // content, not how many fields were filled.
        ++members;
        const QString value = member.valueOf().text();
        if (member.nameIs("packageName")) {
            app->packageName = value.trimmed();
        } else if (member.nameIs("appName")) {
            app->appName = value.trimmed().remove(QLatin1Char('?'));
        } else if (member.nameIs("versionName")) {
            app->versionName = value.trimmed();
        } else if (member.nameIs("versionCode")) {
            app->versionCode = value.trimmed();
        } else if (member.nameIs("appSize")) {
            app->appSize = value;
        } else if (member.nameIs("appPath")) {
            app->appPath = value;
        } else if (member.nameIs("time")) {
            app->time = value;
        } else if (member.nameIs("sdcard")) {
            // An exact comparison: "TRUE" or "1" leaves the flag false.
            app->isSDCard = value == QLatin1String("true");
        } else if (member.nameIs("move")) {
            app->canMove = value == QLatin1String("true");
        }
    });
    return members;
}

QList<STUAPPDETAILSINFO> readAppList(const QString &reply, const NameSpeller &spell)
{
    QList<STUAPPDETAILSINFO> apps;
    JsonDocument document;
    document.parseAgentReply(reply);
    document.root().forEachChild([&](const JsonValue &element) {
        // Checked before a record is built, so a skipped element never reaches the speller.
        if (element.memberText("packageName").trimmed().isEmpty())
            return;
        STUAPPDETAILSINFO app;
        readAppFields(element, &app);
        // Must follow readAppFields, since the spelling is made from the cleaned appName.
        app.firstLetter = spell ? spell(app.appName) : app.appName;
        app.canVisiable = true;
        app.canUpdate = false;
        app.updateUrl.clear();
        app.iconUrl.clear();
        app.moveStates = 0;
        apps.append(app);
    });
    return apps;
}

STUAPPDETAILSINFO readOneApp(const QString &reply, const NameSpeller &spell)
{
    STUAPPDETAILSINFO app;
    JsonDocument document;
    document.parseAgentReply(reply);
    // Unlike readAppList, this does not require a package name; one member of any name is enough.
    // With none, the speller is not called and the record stays as constructed.
    if (readAppFields(document.root(), &app) > 0) {
        app.firstLetter = spell ? spell(app.appName) : app.appName;
        app.canVisiable = true;
        app.moveStates = 0;
    }
    return app;
}

QString readIconHeader(const QString &header)
{
    // Trimmed just as readAppFields trims packageName, so that the two can be compared to match an
    // icon with its app.
    return readNamedValue(header, "packageName").trimmed();
}

QByteArray unescapeIconBytes(const QByteArray &bytes)
{
    QByteArray out = bytes;
    // The order of the three steps matters. Raw "$" must go first, or those restored from "#@"
    // would be lost too. "#&" must come last: "#&@" stands for "#@", and undoing "#&" earlier
    // would produce "#@" and then wrongly "$".
    out.replace('$', QByteArray());
    out.replace("#@", "$");
    out.replace("#&", "#");
    return out;
}

QString multiUpdateBody(const QList<STUAPPDETAILSINFO> &apps)
{
    // No apps means no body at all, rather than a request with an empty params array.
    if (apps.isEmpty())
        return QString();
    QStringList params;
    params.reserve(apps.size());
    for (const STUAPPDETAILSINFO &app : apps) {
        // Version codes are quoted like the names, so they go out as strings even when they are
        // all digits.
        params.append(QLatin1String("{\"package\":") + jsonQuoted(app.packageName) + QLatin1String(",\"version_name\":")
                      + jsonQuoted(app.versionName) + QLatin1String(",\"version_code\":") + jsonQuoted(app.versionCode)
                      + QLatin1Char('}'));
    }
    return QLatin1String("{\"request\":\"multi_update\",\"params\":[") + params.join(QLatin1Char(','))
           + QLatin1String("]}");
}

QList<STUTAIMAGE> readImages(const QString &reply)
{
    return readElementList<STUTAIMAGE>(reply, "id", [](const JsonValue &element) {
        STUTAIMAGE image;
        image.id = element.memberText("id");
        image.displayName = element.memberText("displayName");
        image.title = element.memberText("title");
        image.size = element.memberText("size");
        image.dateModified = element.memberText("dateModified");
        image.thumbnailPath = element.memberText("thumbnailPath");
        image.path = element.memberText("path");
        // The slash stays: "/sdcard/DCIM/Camera/a.jpg" with the name "a.jpg" gives
        // "/sdcard/DCIM/Camera/". Without a displayName the folder is the whole path.
        image.folder = image.path;
        if (!image.displayName.isEmpty())
            image.folder.remove(image.displayName);
        return image;
    });
}

bool isPlayableAudioPath(const QString &path)
{
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    // Without a dot the whole path is compared, so "/sdcard/mp3" is not playable, while
    // "/sdcard/a.Mp3" is.
    const QString extension = (dot < 0 ? path : path.mid(dot + 1)).toUpper();
    return extension == QLatin1String("WAV") || extension == QLatin1String("MP3") || extension == QLatin1String("AAC")
           || extension == QLatin1String("OGG");
}

QMap<QString, STUTASONGITEM> readSongs(const QString &reply, const NameSpeller &spell)
{
    // The map is ordered by id as text, not by number: "10" comes before "9".
    return readElementMap<STUTASONGITEM>(reply, "id", [&](const JsonValue &element) {
        STUTASONGITEM song;
        song.id = element.memberText("id");
        song.displayName = element.memberText("displayName");
        song.title = element.memberText("title");
        song.duration = element.memberText("duration");
        song.artist = element.memberText("artist");
        song.album = element.memberText("album");
        // An album text holding "sdcard" in any case is replaced by a fixed label.
        if (song.album.toUpper().contains(QLatin1String("SDCARD")))
            song.album = QStringLiteral("Unknown");
        song.size = element.memberText("size");
        song.dateModified = element.memberText("dateModified");
        song.path = element.memberText("path");
        song.isRingtone = element.member("isRingtone").truthy();
        song.isNotification = element.member("isNotification").truthy();
        song.isAlarm = element.member("isAlarm").truthy();
        // Spelled from the title, although the field is named after displayName.
        song.displayNameToPinyin = spell ? spell(song.title) : song.title;
        song.artistToPinyin = spell ? spell(song.artist) : song.artist;
        // Depends on path, so it has to stay below the line that reads it.
        song.canPlay = isPlayableAudioPath(song.path);
        return song;
    });
}

QMap<QString, STUTAVIDEO> readVideos(const QString &reply)
{
    // The same keying as in readSongs, but no field is derived or replaced.
    return readElementMap<STUTAVIDEO>(reply, "id", [](const JsonValue &element) {
        STUTAVIDEO video;
        video.id = element.memberText("id");
        video.displayName = element.memberText("displayName");
        video.title = element.memberText("title");
        video.duration = element.memberText("duration");
        video.size = element.memberText("size");
        video.dateModified = element.memberText("dateModified");
        video.path = element.memberText("path");
        return video;
    });
}

QList<STUTAMEDIAPATH> readMediaPaths(const QString &reply)
{
    // One entry per folder: the agent's array of N folders gives N entries (an empty array none).
    QList<STUTAMEDIAPATH> paths;
    JsonDocument document;
    document.parseAgentReply(reply);
    // No element is skipped for an empty path or name, unlike the blank package names in
    // readAppList.
    document.root().forEachChild([&](const JsonValue &element) {
        STUTAMEDIAPATH entry;
        entry.path = element.memberText("path");
        entry.name = element.memberText("name");
        entry.size = element.memberText("size");
        paths.append(entry);
    });
    return paths;
}

QString picturesJson(const QList<STUTAIMAGE> &pictures)
{
    QString out = QStringLiteral("[");
    bool first = true;
    for (const STUTAIMAGE &picture : pictures) {
        if (!first)
            out += QLatin1Char(',');
        first = false;
        // An id of "5" goes in as 5, while an empty size becomes an empty string, since a bare gap
        // would break the JSON. Paths and titles are quoted even when they look like numbers.
        out += QLatin1String("{\"path\":") + jsonQuoted(picture.path) + QLatin1String(",\"id\":")
               + jsonNumberOrString(picture.id) + QLatin1String(",\"dateModified\":")
               + jsonNumberOrString(picture.dateModified) + QLatin1String(",\"title\":") + jsonQuoted(picture.title)
               + QLatin1String(",\"thumbnailPath\":") + jsonQuoted(picture.thumbnailPath)
               + QLatin1String(",\"displayName\":") + jsonQuoted(picture.displayName) + QLatin1String(",\"size\":")
               + jsonNumberOrString(picture.size)
               + QLatin1String(",\"localpath\":\"\",\"localthumbnailPath\":\"\",\"isSelect\":\"0\"}");
    }
    out += QLatin1Char(']');
    return out;
}

QString picNailRequestText(const QStringList &paths)
{
    // Each path is quoted on its own before joining, so a comma or quotation mark inside a path
    // cannot split the array. An empty list still gives a complete request, with an empty paths
    // array.
    QStringList quoted;
    quoted.reserve(paths.size());
    for (const QString &path : paths)
        quoted.append(jsonQuoted(path));
    return QLatin1String("{\"cmd\":\"getThumbnail\",\"paths\":[") + quoted.join(QLatin1Char(','))
           + QLatin1String("]}$");
}
