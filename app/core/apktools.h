// Reads an Android package on the PC with aapt's badging and extracts its icon with unzip.
#pragma once

#include "app/core/sessionrecords.h"

#include <QByteArray>
#include <QString>

// The text after the key's first occurrence, between the next two single quotes (to the end when
// the second is missing); empty when the key or the quote is missing. Keys are case-sensitive.
QString badgingValue(const QString &badging, const QString &key);

// aapt's "d badging" output of the package; empty when the tool cannot be run.
QByteArray apkBadging(const QString &apkPath);

// Package name and version code; both left unchanged when apkPath is empty.
void readApkBadging(const QString &apkPath, QString *packageName, QString *versionCode);

// iconurl (the extracted icon), appname (the Chinese label, else the default one), isize, packagename
// and version (the version code); a default record when no file exists at apkPath.
STUDOWNLOAD readApkInfo(const QString &apkPath);

// Extracts the icon entry into TMPDIR and renames it <package>_<yyyyMMddHHmmss>.png beside it;
// returns that name even when nothing was extracted. An entry or package name that would lead
// outside TMPDIR extracts nothing.
QString extractApkIcon(const QString &apkPath, const QString &iconEntry, const QString &packageName);
