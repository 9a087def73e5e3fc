// What the adb media workers share: the selected phone's serial, the adb client's argument lists and
// how to read its answers, file names of phone paths, the package name of an .apk, and the size of a
// picture's thumbnail.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The adb serial (or WLAN address) of the selected phone; empty while none is selected.
QString selectedPhoneSerial();

// The text after the last "/" of the path; the whole text when it holds none.
QString fileNameOfPath(const QString &path);

// The last four characters of the text (".jpg" of "a.jpg").
QString lastFourChars(const QString &text);

// The package name aapt reads from the .apk ("package: name='...'"); empty for an empty path or an
// unreadable package.
QString apkPackageName(const QString &apkPath);

// A phone path as the adb client must receive it: its UTF-8 bytes, whatever the PC's locale.
QString phonePathArgument(const QString &phonePath);

// A phone path the adb client may be given: absolute, so never read as one of its options.
bool isPhonePath(const QString &phonePath);

// A file name taken from the phone that stays inside the folder it is joined to.
bool isPlainFileName(const QString &name);

// "-s <serial> <words...>": the adb client's arguments for one command on the phone.
QStringList adbArguments(const QString &serial, const QStringList &words);

// Whether a push or pull worked: the adb client ended with status 0 and reported the copy
// ("<file>: 1 file pushed, 0 skipped. ... MB/s (N bytes in Ts)"); a failure ends with status 1 and
// "adb: error: ..." on standard error. `verb` is "pushed" or "pulled".
bool adbCopySucceeded(int exitCode, const QByteArray &out, const QByteArray &err, const QString &verb);

// Whether "install" worked: status 0 and a line "Success" on standard output (a failure puts
// "Failure [...]" on standard error).
bool adbInstallSucceeded(int exitCode, const QByteArray &out);
