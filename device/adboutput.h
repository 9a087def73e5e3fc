// How the adb client (Debian's adb 29) reports the outcome of a copy, an install or an uninstall.
#pragma once

#include <QByteArray>
#include <QString>

// Whether a push or pull worked: the client ended with status 0, printed no "adb: error" and
// reported the copy ("<file>: 1 file pushed, 0 skipped. ... MB/s (N bytes in Ts)"); a failure
// ends with status 1 and "adb: error: ..." on standard error. `verb` is "pushed" or "pulled".
bool adbCopySucceeded(int exitCode, const QByteArray &out, const QByteArray &err, const QString &verb);

// Whether an install or uninstall worked: status 0 and a line "Success" of its own on standard
// output (a refusal prints "Failure [...]" and ends with status 1).
bool adbReportedSuccess(int exitCode, const QByteArray &out);
