// The request records of the partner market's API and of the maker's backend. Each builder takes
// the caller's argument list and returns the record; a record it refuses has type 0, which the web
// facade drops, and does not use a sequence number. Every value is written as a JSON string.
#pragma once

#include "agent/request/webrequest.h"
#include "core/sessionrecords.h"

#include <QPair>

using JsonParams = QList<QPair<QString, QString>>;

// {"request":"<name>","params":{"<key>":"<value>",...}}, every key and value a JSON string.
QString webRequestBody(const QString &name, const JsonParams &params);

// The record of a complete request: the next sequence number, type 2000, the code, URL and body.
STUHTTPREQ completeWebRequest(int code, const QString &url, const QString &body, const QString &extra = QString());

// --- the partner market ------------------------------------------------------------------------

// 20000 "drivers": pid, vid, os, bit.
STUHTTPREQ makeDriverSearchRequest(const QStringList &args);

// 20001 "connect": the phone's description (the defaults where the phone told nothing).
STUHTTPREQ makeConnectRequest(const PhoneCommonInfo &phone);

// 20002 "detail": id, type, extra (exactly three).
class ReqhTarnSoftDetail { public: STUHTTPREQ build(const QStringList &args); };
// 20003 "single_update": package, version name, version code (at least the package).
class ReqhTarnSingleUpdate { public: STUHTTPREQ build(const QStringList &args); };
// 20004 "multi_update": the caller's complete body.
class ReqhTarnMultiUpdate { public: STUHTTPREQ build(const QStringList &args); };
// 20005 "guess_fav": id, limit, extra (exactly three).
class ReqhTarnGuessFav { public: STUHTTPREQ build(const QStringList &args); };
// 20006 "comment": id, w, offset.
class ReqhTarnComment { public: STUHTTPREQ build(const QStringList &args); };
// 20007 "commit_comment": id, content, stars.
class ReqhTarnCommitComment { public: STUHTTPREQ build(const QStringList &args); };
// 20008 "search_soft": a fixed body.
class ReqhTarnSearchSoft { public: STUHTTPREQ build(const QStringList &args); };
// 20009 "mob_device_info": manufacturer, model, device type.
class ReqhTarnMobDeviceInfo { public: STUHTTPREQ build(const QStringList &args); };
// 20010 "commit_comment_reply": cid, content.
class ReqhTarnCommitCommentReply { public: STUHTTPREQ build(const QStringList &args); };
// 20011 "comment_reply": cid, limit, offset.
class ReqhTarnCommentReply { public: STUHTTPREQ build(const QStringList &args); };
// 20012 "recommend": cid, limit, offset.
class ReqhTarnRecomment { public: STUHTTPREQ build(const QStringList &args); };

// --- the maker's backend -----------------------------------------------------------------------

// 20016 "devicetype": items "pid#vid#...".
class ReqhBackendPhoneTypeSearch { public: STUHTTPREQ build(const QStringList &items); };
// 20017 "deviceinfo": items "pid#vid#model#..."; the extra is the items joined by "$".
class ReqhBackendUnknownPhoneDeviceCommit { public: STUHTTPREQ build(const QStringList &items); };
// 20018 "picture": pid, vid, model.
class ReqhBackendPhonePictureSearch { public: STUHTTPREQ build(const QStringList &args); };
// 20020 "driver": pid, vid, model.
class ReqhBackendDriverSearch { public: STUHTTPREQ build(const QStringList &args); };
// 20021 "devicefill": pid, vid, model, os, bit (exactly five).
class ReqhBackendDeviceInfoCollect { public: STUHTTPREQ build(const QStringList &args); };
// 20022 "market": no arguments.
class ReqhBackendCPMarket { public: STUHTTPREQ build(const QStringList &args); };

// Registers the builders of 20000-20012 and 20016-20022 with registerWebRequestBuilder.
void registerMarketRequestBuilders();
