// Reads an Android package on the PC with aapt's badging and extracts its icon with unzip.
#pragma once

#include "core/sessionrecords.h"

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

// The largest icon entry taken from a package.
constexpr qint64 apkIconMaxBytes = 8 * 1024 * 1024;

// Whether an entry name read from a package may be looked up and written below a folder of ours:
// relative, no ".." part, no empty part, no leading "-" (an option to the tools), no backslash and
// no control character.
bool isSafeApkEntryName(const QString &entry);

// The entry name as a pattern unzip matches literally: each of "[", "*" and "?" in brackets.
QString unzipLiteralPattern(const QString &entry);

// Reads the entry of exactly this name into *bytes. False when the name is unsafe, the package has
// no such entry, has it twice, the entry is not a regular file (a symbolic link, a folder), is
// larger than maxBytes, or cannot be read whole.
bool readApkEntry(const QString &apkPath, const QString &entry, QByteArray *bytes,
                  qint64 maxBytes = apkIconMaxBytes);

// Writes the icon entry as <package>_<yyyyMMddHHmmss>.png into TMPDIR, in the entry's own folder
// below it; returns that name even when nothing was written. An entry or package name that would
// lead outside TMPDIR, or an entry that is no regular file, writes nothing.
QString extractApkIcon(const QString &apkPath, const QString &iconEntry, const QString &packageName);
