// The wallpaper recommendations of the maker's web service (20013): a page of recommended
// wallpapers, asked for with a page size and an offset and posted to "/api/index" on the wallpaper
// host. The reply body goes to the UI as it came.
#pragma once

#include "agent/request/webrequest.h"
#include "market/tarnworkers.h"

#include <QStringList>

class ReqhLovebizhiRecommend
{
public:
    // {"request":"recommend","params":{"limit":"<args[0]>","offset":"<args[1]>"}}, type 2003, the
    // next sequence number; a missing argument reads as empty.
    STUHTTPREQ makeWallpaperRecommendRequest(const QStringList &args);
};

// One recommendation request. It carries the market's cookie only when the wallpaper host is the
// market's own host; anywhere else the header goes out empty.
class LoveBizhiRecomment : public PerRequestWebWorker
{
    Q_OBJECT
public:
    explicit LoveBizhiRecomment(QObject *parent = nullptr);
};

// Registers the builder of 20013 with registerWebRequestBuilder.
void registerWallpaperRequestBuilder();
