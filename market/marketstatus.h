// Which of a market page's apps the phone already has: the page's status query is split into
// entries, each compared with the phone's apps ("<package>+<version code>"), and the result is the
// page's vl_callback(1, ...) call.
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The page's query, one entry per app: split at every "}," (empty parts kept).
QStringList splitStatusQuery(const QString &text);

// The app's id at the head of an entry: the digits of the first quoted number followed by a colon.
QString extractEntryId(const QString &entry);
// The digits of the entry's "version":"<digits>" field, empty when there is none.
QString extractVersionCode(const QString &entry);

// A reply object { "<key>": {"packageName": ..., "versionCode": ...}, ... } as
// "<key> <packageName>+<versionCode>" texts, in the reply's order; a text that is not JSON gives none.
QStringList parseAppVersionEntries(const QString &reply);

// (id, status) for every page entry that names an installed app: "1" installed, "2" the page
// offers a newer version. An entry names an app when it holds the package as a whole quoted value;
// versions compare as numbers.
QList<QPair<QString, QString>> installedStatusPairs(const QStringList &pageEntries,
                                                    const QStringList &installedEntries);
// vl_callback(1,'{"<id>":{"status":"<status>"},...}'); empty for no pairs.
QString installedStatusCallback(const QList<QPair<QString, QString>> &pairs);
// The notification a page of that market kind listens to for the answer, 0 when it gets none.
int installedStatusCode(int kind);
