// The app tables of the phone's local database: apps (one row per installed package), apps_icons
// (the icon file of each package) and apps_updateinfo (what the market offers). Every function
// opens its own connection through the gate, binds every value from the phone as a parameter and
// returns 0 or -1.
#pragma once

#include "core/sessionrecords.h"
#include "store/replyrecords.h"

#include <QMap>
#include <QString>
#include <QStringList>

// Deletes the package's apps and apps_updateinfo rows and inserts its apps row, in one transaction.
int g_replaceApps(QString path, STUAPPDETAILSINFO app);
// Deletes the package's apps_icons row and inserts (package, icon file), in one transaction.
int g_replaceAppIcons(QString path, QString packageName, QString iconPath);
// For each package in order deletes its apps, apps_icons and apps_updateinfo rows, in one
// transaction. -1 for an empty list.
int g_deleteApps(QString path, QStringList packages);
// Sets sdcard (the move's target) and movestatus (its state) on the apps row of each move's
// package, in one transaction; a package without a row changes nothing.
int g_updateAppMoveStatus(QString path, QList<STUAPPMOVE> moves);
// The number of installed apps, and of those the market offers an update for.
int g_getAppCount(QString path, int *count);
int g_getUpdatableAppCount(QString path, int *count);
// Appends every app with its rating, market id and icon file (the updatable flag stays false).
// A read that fails part-way returns -1 and leaves the list as it was.
int g_getAllApps(QString path, QList<STUAPPDETAILSINFO> *apps);

// A pulled app list: each app's apps row replaces any earlier row of its package, in one
// transaction, so pulling the list again does not duplicate the apps.
int g_replaceAppList(QString path, QList<STUAPPDETAILSINFO> apps);
// The icon files of a finished icon load: each package's apps_icons row is replaced, in one
// transaction.
int g_replaceAppIconList(QString path, QMap<QString, QString> icons);

