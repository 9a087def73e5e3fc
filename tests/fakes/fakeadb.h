// A test's ADBDIR with the fake adb client in it as vellumar_helper: set its scenario, read back the
// calls it received.
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace testsupport {

class FakeAdb
{
public:
    // Makes the folder; with a folder given, uses that one (it must exist).
    explicit FakeAdb(const QString &folder = QString());

    QString dir() const { return m_folder; }
    QString clientPath() const { return m_folder + QStringLiteral("/vellumar_helper"); }

    // One rule: the argument pattern ("*" one argument, "**" the rest) and what to answer.
    static QJsonObject rule(const QStringList &args, const QString &stdoutText, int exitCode = 0,
                            const QString &stderrText = QString(), int times = -1);
    // Replaces the scenario (and forgets how often each rule answered).
    void setRules(const QJsonArray &rules);
    void addRule(const QJsonObject &rule);

    // The argument lists of every call so far, oldest first.
    QList<QStringList> calls() const;
    // Waits until count calls are logged (at most timeoutMs) without running the caller's event
    // loop: no time limit of the code under test can fire meanwhile, so a client it kills at its
    // limit has logged its call first, however slow the machine is to start it. False at timeoutMs.
    bool waitForCallsHoldingEvents(int count, int timeoutMs = 120000) const;
    void clearCalls();

    // Typical answers of the Linux adb client.
    static QString devicesOutput(const QList<QPair<QString, QString>> &serialsAndStates);
    // "devices" answered with these phones only after sleepMs (a server busy with a phone that goes).
    static QJsonObject devicesAfter(const QList<QPair<QString, QString>> &serialsAndStates, int sleepMs);

    // Debian's adb 29 on "-s <serial> install ... <file>": success on stdout, exit 0; a failure
    // ("INSTALL_FAILED_INSUFFICIENT_STORAGE", ...) on stderr naming the file, exit 1.
    static QJsonObject installSucceeds(int times = -1, int sleepMs = 0);
    static QJsonObject installFails(const QString &failure, int times = -1);
    // "-s <serial> push <local> <remote>": "<local>: 1 file pushed, 0 skipped. 3.2 MB/s (...)" on
    // stdout, exit 0; or "adb: error: failed to copy '<local>' to '<remote>': ..." on stderr, exit 1.
    static QJsonObject pushSucceeds(int times = -1);
    static QJsonObject pushFails(int times = -1);
    // "-s <serial> uninstall <package>": "Success" on stdout, exit 0; or the package manager's
    // refusal "Failure [DELETE_FAILED_INTERNAL_ERROR]" on stdout, exit 1.
    static QJsonObject uninstallSucceeds(int times = -1);
    static QJsonObject uninstallFails(int times = -1);
    // "-s <serial> <command>" while the phone is gone: "adb: device '<serial>' not found" on
    // stderr, exit 1, nothing on stdout; {"**"} for any command.
    static QJsonObject deviceNotFound(const QStringList &command, int times = -1);
    // A call that hangs for a minute with nothing said (killed by the caller's time limit).
    static QJsonObject hangs(const QStringList &args, int times = -1);
    // "-s <serial> push|pull <source> <target>" copying real files between the PC and phoneRoot, a
    // folder standing for the phone's storage ("/sdcard/DCIM/a.jpg" is phoneRoot + that path).
    static QJsonObject pushToPhone(const QString &phoneRoot, int times = -1);
    static QJsonObject pullFromPhone(const QString &phoneRoot, int times = -1);
    // "-s <serial> shell pm install ...": the phone's package manager answers "Success" on stdout,
    // exit 0; or "Failure [<failure>]" on stdout with exit 1 (adb passes the phone's exit code on).
    static QJsonObject pmInstallSucceeds(int times = -1);
    static QJsonObject pmInstallFails(const QString &failure, int times = -1);

private:
    void save() const;
    static QJsonObject copyWithPhone(const QString &verb, const QString &phoneRoot, int times);

    QTemporaryDir m_temp;
    QString m_folder;
    QJsonArray m_rules;
};

} // namespace testsupport
