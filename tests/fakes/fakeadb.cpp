/*
 * Gives a test a folder holding a scripted adb client and reads back what that client was asked.
 * Test and client share only files there: save() writes the rules, and the client reads them at
 * each start, keeps its own use counts and appends its calls to a log that calls() parses. The
 * static helpers merely build rules, which take effect once setRules() or addRule() stores them.
 * The first matching rule answers, so narrow or limited rules belong ahead of broad ones.
 */
#include "fakes/fakeadb.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QThread>

namespace testsupport {

// m_temp is declared before m_folder in the class, so its path exists when m_folder is initialised
// from it.
FakeAdb::FakeAdb(const QString &folder) : m_folder(folder.isEmpty() ? m_temp.path() : folder)
{
    // QFile::link() does not replace an existing file, so a client left in a reused folder has to
    // go first.
    QFile::remove(clientPath());
    QFile::link(QStringLiteral(MARLO_FAKEADB_PROGRAM), clientPath());
    save();
}

QJsonObject FakeAdb::rule(const QStringList &args, const QString &stdoutText, int exitCode,
                          const QString &stderrText, int times)
{
    QJsonObject rule;
    rule.insert(QStringLiteral("args"), QJsonArray::fromStringList(args));
    rule.insert(QStringLiteral("stdout"), stdoutText);
    rule.insert(QStringLiteral("stderr"), stderrText);
    rule.insert(QStringLiteral("exit"), exitCode);
    // A negative count leaves the key out and the rule answers without limit; 0 is stored and
    // makes a rule that is never picked.
    if (times >= 0)
        rule.insert(QStringLiteral("times"), times);
    return rule;
}

void FakeAdb::setRules(const QJsonArray &rules)
{
    m_rules = rules;
    // Counts are keyed by a rule's position, so a spent rule 0 would otherwise use up the
    // allowance of the new rule 0.
    QFile::remove(m_folder + QStringLiteral("/fakeadb.counts"));
    save();
}

void FakeAdb::addRule(const QJsonObject &rule)
{
    m_rules.append(rule);
    save();
}

void FakeAdb::save() const
{
    QFile file(m_folder + QStringLiteral("/fakeadb.json"));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        QJsonObject root;
        root.insert(QStringLiteral("rules"), m_rules);
        file.write(QJsonDocument(root).toJson());
    }
}

QList<QStringList> FakeAdb::calls() const
{
    QList<QStringList> calls;
    QFile log(m_folder + QStringLiteral("/fakeadb.log"));
    if (!log.open(QIODevice::ReadOnly))
        return calls;
    const QList<QByteArray> lines = log.readAll().split('\n');
    for (const QByteArray &line : lines) {
        // Each logged line ends in a newline, so the split leaves an empty last piece. A call
        // without arguments is logged as [] and still gives an entry.
        if (line.isEmpty())
            continue;
        QStringList args;
        for (const QJsonValue &value : QJsonDocument::fromJson(line).array())
            args << value.toString();
        calls << args;
    }
    return calls;
}

bool FakeAdb::waitForCallsHoldingEvents(int count, int timeoutMs) const
{
    QElapsedTimer clock;
    clock.start();
    while (calls().size() < count) {
        if (clock.elapsed() > timeoutMs)
            return false;
        // The client logs before it sleeps or answers, so a hanging call is counted too.
        QThread::msleep(10);
    }
    return true;
}

void FakeAdb::clearCalls()
{
    // The use counts stay, so a rule whose times are spent remains spent.
    QFile::remove(m_folder + QStringLiteral("/fakeadb.log"));
}

QString FakeAdb::devicesOutput(const QList<QPair<QString, QString>> &serialsAndStates)
{
    QString text = QStringLiteral("List of devices attached\n");
    for (const auto &entry : serialsAndStates)
        text += entry.first + QLatin1Char('\t') + entry.second + QLatin1Char('\n');
    return text + QLatin1Char('\n');
}

QJsonObject FakeAdb::devicesAfter(const QList<QPair<QString, QString>> &serialsAndStates, int sleepMs)
{
    QJsonObject answer = rule({QStringLiteral("devices")}, devicesOutput(serialsAndStates));
    answer.insert(QStringLiteral("sleepMs"), sleepMs);
    return answer;
}

QJsonObject FakeAdb::installSucceeds(int times, int sleepMs)
{
    QJsonObject rule = FakeAdb::rule({QStringLiteral("-s"), QStringLiteral("*"), QStringLiteral("install"),
                                      QStringLiteral("**")},
                                     QStringLiteral("Performing Streamed Install\nSuccess\n"), 0, QString(), times);
    if (sleepMs > 0)
        rule.insert(QStringLiteral("sleepMs"), sleepMs);
    return rule;
}

QJsonObject FakeAdb::installFails(const QString &failure, int times)
{
    // The client fills in {arg:last}: for -s SER1 install -r /tmp/a.apk the message names
    // /tmp/a.apk.
    return rule({QStringLiteral("-s"), QStringLiteral("*"), QStringLiteral("install"), QStringLiteral("**")},
                QStringLiteral("Performing Streamed Install\n"), 1,
                QStringLiteral("adb: failed to install {arg:last}: Failure [") + failure + QStringLiteral("]\n"), times);
}

QJsonObject FakeAdb::pushSucceeds(int times)
{
    // Arguments count from 0 at -s, so {arg:3} is the local path. The pattern takes exactly five
    // arguments; a push with an extra option does not match.
    return rule({QStringLiteral("-s"), QStringLiteral("*"), QStringLiteral("push"), QStringLiteral("*"), QStringLiteral("*")},
                QStringLiteral("{arg:3}: 1 file pushed, 0 skipped. 3.2 MB/s (1024 bytes in 0.001s)\n"), 0, QString(),
                times);
}

QJsonObject FakeAdb::pushFails(int times)
{
    return rule({QStringLiteral("-s"), QStringLiteral("*"), QStringLiteral("push"), QStringLiteral("*"), QStringLiteral("*")},
                QString(), 1,
                QStringLiteral("adb: error: failed to copy '{arg:3}' to '{arg:4}': remote couldn't create file: "
                               "Permission denied\n"),
                times);
}

QJsonObject FakeAdb::uninstallSucceeds(int times)
{
    return rule({QStringLiteral("-s"), QStringLiteral("*"), QStringLiteral("uninstall"), QStringLiteral("*")},
                QStringLiteral("Success\n"), 0, QString(), times);
}

QJsonObject FakeAdb::uninstallFails(int times)
{
    return rule({QStringLiteral("-s"), QStringLiteral("*"), QStringLiteral("uninstall"), QStringLiteral("*")},
                QStringLiteral("Failure [DELETE_FAILED_INTERNAL_ERROR]\n"), 1, QString(), times);
}

QJsonObject FakeAdb::deviceNotFound(const QStringList &command, int times)
{
    // {arg:1} is the serial. Placed first with {"**"} and times 1, this rule fails one call and
    // leaves the next to later rules.
    return rule(QStringList{QStringLiteral("-s"), QStringLiteral("*")} + command, QString(), 1,
                QStringLiteral("adb: device '{arg:1}' not found\n"), times);
}

QJsonObject FakeAdb::hangs(const QStringList &args, int times)
{
    // The call is logged and counted before the sleep, so a killed client still uses up one of
    // times.
    QJsonObject answer = rule(args, QString(), 0, QString(), times);
    answer.insert(QStringLiteral("sleepMs"), 60000);
    return answer;
}

QJsonObject FakeAdb::copyWithPhone(const QString &verb, const QString &phoneRoot, int times)
{
    QJsonObject copy = rule({QStringLiteral("-s"), QStringLiteral("*"), verb, QStringLiteral("*"), QStringLiteral("*")},
                            QString(), 0, QString(), times);
    // This key makes the client do a real copy and take its exit code from that. The root goes
    // directly before the phone path: /tmp/phone and /sdcard/a.jpg give /tmp/phone/sdcard/a.jpg.
    copy.insert(QStringLiteral("phoneRoot"), phoneRoot);
    return copy;
}

QJsonObject FakeAdb::pushToPhone(const QString &phoneRoot, int times)
{
    return copyWithPhone(QStringLiteral("push"), phoneRoot, times);
}

QJsonObject FakeAdb::pullFromPhone(const QString &phoneRoot, int times)
{
    return copyWithPhone(QStringLiteral("pull"), phoneRoot, times);
}

QJsonObject FakeAdb::pmInstallSucceeds(int times)
{
    // The third argument is shell here but install in installSucceeds(), so both rules fit in one
    // scenario without catching each other's calls.
    return rule({QStringLiteral("-s"), QStringLiteral("*"), QStringLiteral("shell"), QStringLiteral("pm"),
                 QStringLiteral("install"), QStringLiteral("**")},
                QStringLiteral("Success\n"), 0, QString(), times);
}

QJsonObject FakeAdb::pmInstallFails(const QString &failure, int times)
{
    return rule({QStringLiteral("-s"), QStringLiteral("*"), QStringLiteral("shell"), QStringLiteral("pm"),
                 QStringLiteral("install"), QStringLiteral("**")},
                QStringLiteral("Failure [") + failure + QStringLiteral("]\n"), 1, QString(), times);
}

} // namespace testsupport
