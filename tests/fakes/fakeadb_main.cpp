// A stand-in for the adb client. It lies in a test's ADBDIR as vellumar_helper and answers from the
// scenario file beside it (fakeadb.json):
//
//   {"rules":[
//     {"args":["devices"], "stdout":"List of devices attached\nSER1\tdevice\n\n"},
//     {"args":["-s","*","shell","pm","list","packages"], "stdout":"package:a\n", "times":1},
//     {"args":["-s","*","install","**"], "stdout":"Success\n", "stderr":"", "exit":0, "sleepMs":0},
//     {"args":["-s","*","exec-out","screencap"], "stdoutFile":"/path/of/bytes"},
//     {"args":["-s","*","pull","*","*"], "writeArg":4, "writeFile":"/path/of/bytes"}
//   ]}
// "stdoutFile" answers with a file's bytes; "writeArg"/"writeFile" (or "writeText") creates the file
// named by that argument, as "pull" does.
//
// "phoneRoot" stands a PC folder in for the phone's storage: a matching "push" or "pull" (its last
// two arguments being source and target) copies the real file, into a folder target under the
// source's own name, and answers as adb 29 does: "<source>: 1 file pushed|pulled, 0 skipped. ..." on
// stdout and exit 0, or "adb: error: ..." on stderr and exit 1 when the source is missing or the
// target cannot be written.
//
// In "stdout" and "stderr", "{arg:N}" stands for the call's argument N and "{arg:last}" for its
// last one, so an answer can name the file it was given as adb does.
//
// The first rule whose pattern matches the arguments answers: "*" matches one argument, "**" the
// rest (also nothing), anything else one argument exactly. A rule with "times" answers that many
// calls and then no longer matches. No matching rule: empty output, exit code 0.
// Every call is appended to fakeadb.log as one JSON array of its arguments per line.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

bool matches(const QJsonArray &pattern, const QStringList &args)
{
    int i = 0;
    for (const QJsonValue &value : pattern) {
        const QString want = value.toString();
        if (want == QLatin1String("**"))
            return true;
        if (i >= args.size())
            return false;
        if (want != QLatin1String("*") && want != args.at(i))
            return false;
        ++i;
    }
    return i == args.size();
}

// The file the copy writes: the target itself, or the source's name inside a folder target.
QString copyTarget(const QString &target, const QString &source)
{
    if (target.endsWith(QLatin1Char('/')) || QFileInfo(target).isDir()) {
        const QString folder = target.endsWith(QLatin1Char('/')) ? target : target + QLatin1Char('/');
        return folder + QFileInfo(source).fileName();
    }
    return target;
}

// Copies a file between the PC and the phone folder as push ("pushed") or pull ("pulled") does.
int copyAsAdb(const QString &phoneRoot, const QStringList &args, QByteArray *out, QByteArray *err)
{
    const bool push = args.contains(QStringLiteral("push"));
    const QString source = args.value(args.size() - 2);
    const QString target = args.value(args.size() - 1);
    const QString from = push ? source : phoneRoot + source;
    const QString to = push ? phoneRoot + copyTarget(target, source) : copyTarget(target, from);
    QFile in(from);
    if (!QFileInfo(from).isFile() || !in.open(QIODevice::ReadOnly)) {
        *err = push ? "adb: error: cannot stat '" + source.toUtf8() + "': No such file or directory\n"
                    : "adb: error: failed to stat remote object '" + source.toUtf8() + "': No such file or directory\n";
        return 1;
    }
    const QByteArray bytes = in.readAll();
    if (push)
        QDir().mkpath(QFileInfo(to).absolutePath());
    QFile outFile(to);
    if (!outFile.open(QIODevice::WriteOnly | QIODevice::Truncate) || outFile.write(bytes) != bytes.size()) {
        *err = "adb: error: failed to copy '" + source.toUtf8() + "' to '" + target.toUtf8() + "': "
               + (push ? "remote couldn't create file: Permission denied\n" : "cannot create file: Permission denied\n");
        return 1;
    }
    *out = source.toUtf8() + ": 1 file " + (push ? "pushed" : "pulled") + ", 0 skipped. 1.5 MB/s ("
           + QByteArray::number(bytes.size()) + " bytes in 0.001s)\n";
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const QString dir = QFileInfo(QFile::decodeName(argv[0])).absolutePath();
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);

    // One call at a time: the use counts of the rules live in a file.
    const QByteArray lockPath = QFile::encodeName(dir + QStringLiteral("/fakeadb.lock"));
    const int lock = ::open(lockPath.constData(), O_CREAT | O_RDWR, 0600);
    if (lock >= 0)
        ::flock(lock, LOCK_EX);

    QJsonArray logLine;
    for (const QString &arg : args)
        logLine.append(arg);
    QFile log(dir + QStringLiteral("/fakeadb.log"));
    if (log.open(QIODevice::Append))
        log.write(QJsonDocument(logLine).toJson(QJsonDocument::Compact) + '\n');
    log.close();

    QFile scenarioFile(dir + QStringLiteral("/fakeadb.json"));
    QJsonArray rules;
    if (scenarioFile.open(QIODevice::ReadOnly))
        rules = QJsonDocument::fromJson(scenarioFile.readAll()).object().value(QStringLiteral("rules")).toArray();

    QFile countsFile(dir + QStringLiteral("/fakeadb.counts"));
    QJsonObject counts;
    if (countsFile.open(QIODevice::ReadOnly))
        counts = QJsonDocument::fromJson(countsFile.readAll()).object();
    countsFile.close();

    QJsonObject answer;
    for (int i = 0; i < rules.size(); ++i) {
        const QJsonObject rule = rules.at(i).toObject();
        if (!matches(rule.value(QStringLiteral("args")).toArray(), args))
            continue;
        const QString key = QString::number(i);
        const int used = counts.value(key).toInt();
        if (rule.contains(QStringLiteral("times")) && used >= rule.value(QStringLiteral("times")).toInt())
            continue;
        counts.insert(key, used + 1);
        answer = rule;
        break;
    }
    if (countsFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
        countsFile.write(QJsonDocument(counts).toJson(QJsonDocument::Compact));
    countsFile.close();
    if (lock >= 0) {
        ::flock(lock, LOCK_UN);
        ::close(lock);
    }

    if (const int sleepMs = answer.value(QStringLiteral("sleepMs")).toInt())
        QThread::msleep(sleepMs);
    QByteArray out = answer.value(QStringLiteral("stdout")).toString().toUtf8();
    if (answer.contains(QStringLiteral("stdoutFile"))) {
        QFile file(answer.value(QStringLiteral("stdoutFile")).toString());
        if (file.open(QIODevice::ReadOnly))
            out = file.readAll();
    }
    if (answer.contains(QStringLiteral("writeArg"))) {
        const int index = answer.value(QStringLiteral("writeArg")).toInt();
        QByteArray content = answer.value(QStringLiteral("writeText")).toString().toUtf8();
        if (answer.contains(QStringLiteral("writeFile"))) {
            QFile source(answer.value(QStringLiteral("writeFile")).toString());
            if (source.open(QIODevice::ReadOnly))
                content = source.readAll();
        }
        if (index >= 0 && index < args.size()) {
            QFile target(args.at(index));
            if (target.open(QIODevice::WriteOnly | QIODevice::Truncate))
                target.write(content);
        }
    }
    QByteArray err = answer.value(QStringLiteral("stderr")).toString().toUtf8();
    int exitCode = answer.value(QStringLiteral("exit")).toInt();
    if (answer.contains(QStringLiteral("phoneRoot")))
        exitCode = copyAsAdb(answer.value(QStringLiteral("phoneRoot")).toString(), args, &out, &err);
    auto fillIn = [&args](QByteArray text) {
        if (!args.isEmpty())
            text.replace("{arg:last}", args.last().toLocal8Bit());
        for (int i = 0; i < args.size(); ++i)
            text.replace("{arg:" + QByteArray::number(i) + '}', args.at(i).toLocal8Bit());
        return text;
    };
    out = fillIn(out);
    err = fillIn(err);
    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    std::fwrite(err.constData(), 1, size_t(err.size()), stderr);
    std::fflush(stdout);
    std::fflush(stderr);
    return exitCode;
}
