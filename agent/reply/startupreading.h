// Reading of the replies that the start-up pages bring besides the mirrored tables: the phone's
// common facts, a new group's id, the installed apps and their icon items, pictures, songs and
// media folders; and the few texts built from them for the agent and the screens.
// Pure: QtCore and RapidJSON only, so the fuzzer can drive it.
#pragma once

#include "agent/reply/jsonreader.h"
#include "core/sessionrecords.h"
#include "store/replyrecords.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

// How a name becomes its pinyin spelling (sorting and search keys). Given by the caller.
using NameSpeller = std::function<QString(const QString &)>;

// ---- common information ("get_common_infos") ----
//   {"sdk_model":"GT-I9300","manufacturer":"samsung","screen_width":"720","screen_height":"1280",
//    "sdk_int":"16","density":"2.0","imei":"3520...","network_type":"8","device_type":"1",
//    "screenLayout":"2"}$
// Overwrites the fields of info whose keys the reply holds; the others keep their values.
// A model or manufacturer that says "unknown" (any case) becomes "Android Device" or empty.
void readCommonInfo(const QString &reply, PhoneCommonInfo *info);
// The phone's network type code as the home page names it; empty for an unknown code.
QString networkTypeName(const QString &code);
// The model as the program shows it: the model alone when it already names the manufacturer
// (exact case; an empty manufacturer always does), else manufacturer, blank, model.
QString displayModel(const QString &model, const QString &manufacturer);

// ---- "groups_insert" ----
//   {"group_id":12}$  ->  "12"; empty when the reply has none.
QString readGroupId(const QString &reply);

// ---- apps ----
//   [{"packageName":"com.a","appName":"Cam?era?","versionName":"1.0","versionCode":"3",
//     "appSize":"2048","appPath":"/data/app/com.a.apk","time":"1700000000","sdcard":false,
//     "move":"true"}, ...]$
// Fills the fields of the app record from one object by the key table (trimmed names, "?"
// removed from the label, flags true only for the text "true"). Returns how many members the
// object had.
int readAppFields(const JsonValue &object, STUAPPDETAILSINFO *app);
// Every element with a non-blank package name, in reply order, with its spelling, visible and
// not updatable.
QList<STUAPPDETAILSINFO> readAppList(const QString &reply, const NameSpeller &spell);
// One app object; an object without members gives a default record.
STUAPPDETAILSINFO readOneApp(const QString &reply, const NameSpeller &spell);
// The package named by an icon item's header ({"packageName":"com.a"}$), trimmed.
QString readIconHeader(const QString &header);
// The icon bytes as sent, unescaped: every "$" removed, then "#@" -> "$", then "#&" -> "#".
QByteArray unescapeIconBytes(const QByteArray &bytes);
// The market's update check for the apps, in list order:
//   {"request":"multi_update","params":[{"package":"..","version_name":"..","version_code":".."}]}
// Empty when the list is.
QString multiUpdateBody(const QList<STUAPPDETAILSINFO> &apps);

// ---- media ----
//   [{"id":"5","displayName":"a.jpg","title":"a","size":"1024","dateModified":"1700000000",
//     "thumbnailPath":"/sdcard/.thumbnails/5.jpg","path":"/sdcard/DCIM/Camera/a.jpg"}, ...]$
// Every element with a non-empty id, in reply order; folder is the path without the name.
QList<STUTAIMAGE> readImages(const QString &reply);
// Songs by id (a later element with the same id replaces the earlier one).
QMap<QString, STUTASONGITEM> readSongs(const QString &reply, const NameSpeller &spell);
// Whether the player takes the file: extension WAV, MP3, AAC or OGG in any case.
bool isPlayableAudioPath(const QString &path);
// Videos by id, the keys named as the record's fields.
QMap<QString, STUTAVIDEO> readVideos(const QString &reply);
// One entry per folder of the reply ([{"path":"/sdcard/Music","name":"Music","size":"3"}]$).
QList<STUTAMEDIAPATH> readMediaPaths(const QString &reply);

// The pictures as the picture screens read them (JSON.parse): an array of objects with the keys
// path, id, dateModified, title, thumbnailPath, displayName, size, localpath, localthumbnailPath,
// isSelect, in this order. id, dateModified and size go in as numbers when they are plain
// decimal integers, otherwise as strings.
QString picturesJson(const QList<STUTAIMAGE> &pictures);

// The thumbnail request for the phone paths, before the agent escaping:
//   {"cmd":"getThumbnail","paths":["/sdcard/a.jpg","/sdcard/b.jpg"]}$
QString picNailRequestText(const QStringList &paths);
