// Reply parsers of the phone's installed apps: the app list, one app's details, and the icons,
// which become PNG files in the temporary folder.
#pragma once

#include "store/replyrecords.h"

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QString>

// "app_query": the installed apps, also stored in the local database.
//   [{"packageName":"com.a","appName":"A","versionName":"1.0","versionCode":"3",...}, ...]$
class RESTAAppQuery : public QObject
{
    Q_OBJECT
public:
    explicit RESTAAppQuery(QObject *parent = nullptr);
    // Apps in reply order; elements with a blank package name are skipped.
    QList<STUAPPDETAILSINFO> parse(const QString &reply);
};

// "appinfo_query_bypackagename": one app's details; the app's row is replaced in the database.
//   {"packageName":"com.a","appName":"A",...}$
class RESTAAppInfoQueryByPackageName : public QObject
{
    Q_OBJECT
public:
    explicit RESTAAppInfoQueryByPackageName(QObject *parent = nullptr);
    STUAPPDETAILSINFO parse(const QString &reply);
};

// "app_query_icons": the icon items of one stream, header text -> escaped PNG bytes.
//   header {"packageName":"com.a"}$   bytes  <PNG, "#" as "#&", "$" as "#@">$
class RESTAAppQueryIcons : public QObject
{
    Q_OBJECT
public:
    explicit RESTAAppQueryIcons(QObject *parent = nullptr);
    // Writes one icon file per item (nothing while no phone is selected) and records package ->
    // file in iconFiles. Stops at the first item whose file cannot be written.
    void parse(const QMap<QString, QByteArray> &items, QMap<QString, QString> &iconFiles);
    // The package an item header names.
    QString parseItem(const QString &header);
};

// "app_query_bypackagename": the icon of one package; written to a file and recorded.
class RESTAAppQueryByPackageName : public QObject
{
    Q_OBJECT
public:
    explicit RESTAAppQueryByPackageName(QObject *parent = nullptr);
    void parse(const QString &packageName, const QByteArray &iconBytes);
};

// The icon file of a package of the selected phone:
//   <tmpDir>/<serial>_<model>_<package>_<yyyyMMddHHmmss>.png
// Blanks are removed from the name, and serial, model and package are reduced to safe file-name
// parts, so the file always lies directly in tmpDir; the name is cut to 255 bytes in UTF-8.
QString appIconFilePath(const QString &tmpDir, const QString &serial, const QString &model, const QString &package,
                        const QString &timeText);
// Writes the bytes as the file (an existing one is replaced), creating the folder when missing.
bool writeIconFile(const QString &path, const QByteArray &bytes);
