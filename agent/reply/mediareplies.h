// Reply parsers of the phone's pictures, songs and media folders.
#pragma once

#include "store/replyrecords.h"

#include <QMap>
#include <QObject>
#include <QString>

// "image_data": the pictures, in reply order; elements without an id are skipped.
//   [{"id":"5","displayName":"a.jpg","title":"a","size":"1024","dateModified":"1700000000",
//     "thumbnailPath":"/sdcard/.thumbnails/5.jpg","path":"/sdcard/DCIM/Camera/a.jpg"}]$
class RESTAImageData : public QObject
{
    Q_OBJECT
public:
    explicit RESTAImageData(QObject *parent = nullptr);
    QList<STUTAIMAGE> parse(const QString &reply);
};

// "audio_data": the songs by id.
//   [{"id":"7","displayName":"a.mp3","title":"A","duration":"200000","artist":"B","album":"C",
//     "size":"4000000","dateModified":"1700000000","path":"/sdcard/Music/a.mp3",
//     "isRingtone":false,"isNotification":false,"isAlarm":false}]$
class RESTAAudioData : public QObject
{
    Q_OBJECT
public:
    explicit RESTAAudioData(QObject *parent = nullptr);
    QMap<QString, STUTASONGITEM> parse(const QString &reply);
};

// "media_paths": the folders of one media kind, for a backup.
//   [{"path":"/sdcard/Music","name":"Music","size":"3"}]$
class RESTAMediaPaths : public QObject
{
    Q_OBJECT
public:
    struct Result
    {
        QList<STUTAMEDIAPATH> paths;
        QString count;   // the number of entries, as decimal text
    };

    explicit RESTAMediaPaths(QObject *parent = nullptr);
    Result parse(const QString &reply);
};

// "video_data": the videos by id (a later element with the same id replaces the earlier one).
//   [{"id":"3","displayName":"v.mp4","title":"v","duration":"60000","size":"9000000",
//     "dateModified":"1700000000","path":"/sdcard/Movies/v.mp4"}]$
class RESTAVideoData : public QObject
{
    Q_OBJECT
public:
    explicit RESTAVideoData(QObject *parent = nullptr);
    QMap<QString, STUTAVIDEO> parse(const QString &reply);
};
