// The task manager's test layout: an application folder with download folders, tools/ holding the
// fake adb as vellumar_helper beside Debian's aapt and unzip, and packages built at test time: a
// small .apk with aapt and .tpk data packages zipped by Python's zipfile (hostile ones too).
#pragma once

#include "core/appenv.h"
#include "core/phonestate.h"
#include "core/sessionrecords.h"
#include "core/syscfg.h"
#include "fakes/fakeadb.h"
#include "fakes/fakewebservice.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>

#include <memory>

namespace testsupport {

class TaskTestEnv
{
public:
    TaskTestEnv()
        : m_folder(QByteArrayLiteral("[SYSTEM]\n<SYSINFO>\nCLIENTVERSION = 27\nPORTCLIENT = 51670\n"
                                     "DBDIR = ${MARLO_HOME}/db\nADBDIR = ${MARLO_HOME}/tools\n"
                                     "CLIENTDIR = ${MARLO_HOME}/client\nTMPDIR = ${MARLO_HOME}/tmp\n"
                                     "DOWNLOADDIR = ${MARLO_HOME}/download\n"
                                     "DLAPPDIR = ${MARLO_HOME}/download/apps\n"
                                     "DLPICDIR = ${MARLO_HOME}/download/pictures\n"
                                     "MARKETHOST = 127.0.0.1:9\nWALLPAPERHOST = 127.0.0.1:9\n"
                                     "MAKERSITE = http://127.0.0.1:9/\nLOGHOST = 127.0.0.1:9\n"
                                     "<TRACE>\nLEVEL = 0\nPATH = ${MARLO_HOME}/trace\n"
                                     "<SETTING>\nDLAPPDIR = -1\nDLPICDIR = -1\nINSTALLCHOOSE = 0\n"))
    {
        registerSessionMetaTypes();
        for (const QString &dir : {adbDir(), tmpDir(), appDir(), home() + QStringLiteral("/download/pictures")})
            QDir().mkpath(dir);
        setupAppEnvironment(home());
        AppSysInit("marlo");
        loadSysCfgValues();
        for (const QString &tool : {QStringLiteral("aapt"), QStringLiteral("unzip")})
            QFile::link(QStandardPaths::findExecutable(tool), adbDir() + QLatin1Char('/') + tool);
        adb = std::make_unique<FakeAdb>(adbDir());
    }

    QString home() const { return m_folder.path(); }
    QString adbDir() const { return home() + QStringLiteral("/tools"); }
    QString tmpDir() const { return home() + QStringLiteral("/tmp"); }
    QString appDir() const { return home() + QStringLiteral("/download/apps"); }
    QString downList() const { return home() + QStringLiteral("/download/downlist.txt"); }

    static bool haveAapt()
    {
        return QFile::exists(QStringLiteral("/usr/bin/aapt"))
            && QFile::exists(QStringLiteral("/usr/share/android-framework-res/framework-res.apk"));
    }

    // A small package of that name and version code, built with aapt; empty when aapt failed.
    QString buildApk(const QString &path, const QString &package, const QString &versionCode = QStringLiteral("27")) const
    {
        return buildApkIn(home(), path, package, versionCode);
    }

    // The same with its sources in the work folder.
    static QString buildApkIn(const QString &work, const QString &path, const QString &package,
                              const QString &versionCode = QStringLiteral("27"))
    {
        const QString source = work + QStringLiteral("/src-") + package;
        QDir().mkpath(source + QStringLiteral("/res/values"));
        QDir().mkpath(source + QStringLiteral("/res/drawable"));
        write(source + QStringLiteral("/AndroidManifest.xml"),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
              "<manifest xmlns:android=\"http://schemas.android.com/apk/res/android\" package=\""
                  + package.toUtf8() + "\" android:versionCode=\"" + versionCode.toUtf8()
                  + "\" android:versionName=\"1.0\">\n  <uses-sdk android:minSdkVersion=\"8\" />\n"
                    "  <application android:label=\"@string/app_name\" android:icon=\"@drawable/icon\" />\n"
                    "</manifest>\n");
        write(source + QStringLiteral("/res/values/strings.xml"),
              "<resources><string name=\"app_name\">Small Game</string></resources>\n");
        QImage icon(16, 16, QImage::Format_ARGB32);
        icon.fill(Qt::darkGreen);
        icon.save(source + QStringLiteral("/res/drawable/icon.png"));
        QDir().mkpath(QFileInfo(path).absolutePath());
        const int rc = QProcess::execute(QStringLiteral("/usr/bin/aapt"),
                                         {QStringLiteral("package"), QStringLiteral("-f"), QStringLiteral("-M"),
                                          source + QStringLiteral("/AndroidManifest.xml"), QStringLiteral("-S"),
                                          source + QStringLiteral("/res"), QStringLiteral("-I"),
                                          QStringLiteral("/usr/share/android-framework-res/framework-res.apk"),
                                          QStringLiteral("-F"), path});
        return rc == 0 && QFile::exists(path) ? path : QString();
    }

    // A zip archive of the entries, in order: {name, text} pairs; a name may repeat, start with
    // "/" or hold "..". Entries listed in links become symbolic links to their text.
    static bool zip(const QString &path, const QList<QPair<QString, QByteArray>> &entries,
                    const QStringList &links = {})
    {
        QJsonArray list;
        for (const auto &entry : entries)
            list.append(QJsonArray{entry.first, QString::fromLatin1(entry.second.toBase64()),
                                   links.contains(entry.first)});
        const QString script = QStringLiteral(
            "import base64, json, sys, warnings, zipfile\n"
            "warnings.simplefilter('ignore')\n"
            "entries = json.loads(sys.stdin.read())\n"
            "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
            "    for name, data, link in entries:\n"
            "        info = zipfile.ZipInfo(name)\n"
            "        info.external_attr = ((0o120777 if link else 0o100644) << 16)\n"
            "        info.create_system = 3\n"
            "        z.writestr(info, base64.b64decode(data))\n");
        return runPython(script, path, list);
    }

    // An entry of deflatedZip: its text followed by that many zero bytes; a claimed size (>= 0)
    // is written into the entry's headers in place of its true size.
    struct SizedEntry
    {
        QString name;
        QByteArray text;
        qint64 zeros = 0;
        qint64 claimed = -1;
    };
    // A deflated zip archive of the entries, in order: zeros pack small, so a large entry makes a
    // small package.
    static bool deflatedZip(const QString &path, const QList<SizedEntry> &entries)
    {
        QJsonArray list;
        for (const SizedEntry &entry : entries)
            list.append(QJsonArray{entry.name, QString::fromLatin1(entry.text.toBase64()), double(entry.zeros),
                                   double(entry.claimed)});
        const QString script = QStringLiteral(
            "import base64, json, struct, sys, zipfile\n"
            "entries = json.loads(sys.stdin.read())\n"
            "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
            "    for name, text, zeros, claimed in entries:\n"
            "        info = zipfile.ZipInfo(name)\n"
            "        info.compress_type = zipfile.ZIP_DEFLATED\n"
            "        info.external_attr = 0o100644 << 16\n"
            "        info.create_system = 3\n"
            "        z.writestr(info, base64.b64decode(text) + bytes(int(zeros)))\n"
            "        if claimed >= 0:\n"
            "            info.file_size = int(claimed)\n"
            "            end = z.fp.tell()\n"
            "            z.fp.seek(info.header_offset + 22)\n"
            "            z.fp.write(struct.pack('<I', int(claimed)))\n"
            "            z.fp.seek(end)\n");
        return runPython(script, path, list);
    }

    // Runs a Python script with the path as its argument and the entries as JSON on its input.
    static bool runPython(const QString &script, const QString &path, const QJsonArray &entries)
    {
        QProcess python;
        python.start(QStringLiteral("python3"), {QStringLiteral("-c"), script, path});
        python.write(QJsonDocument(entries).toJson(QJsonDocument::Compact));
        python.closeWriteChannel();
        return python.waitForFinished(30000) && python.exitCode() == 0;
    }

    static QByteArray manifest(const QString &apkName, const QList<QPair<QString, QString>> &items)
    {
        QByteArray text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<tpk>\n  <apkName>" + apkName.toUtf8() + "</apkName>\n";
        for (const auto &item : items)
            text += "  <data name=\"" + item.first.toUtf8() + "\"><destination>" + item.second.toUtf8()
                + "</destination></data>\n";
        return text + "</tpk>\n";
    }

    static QByteArray readAll(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static void write(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(bytes);
    }

    std::unique_ptr<FakeAdb> adb;

private:
    AppFolder m_folder;
};

// Bytes of that size in a pattern that only repeats far apart, so that a lost, doubled or
// misplaced block of a download shows.
inline QByteArray patternBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 4096) & 0xff);
    return bytes;
}

// A route of the fake web service that answers a GET of path with body.
inline FakeWebRoute getRoute(const QByteArray &path, const QByteArray &body)
{
    FakeWebRoute route;
    route.method = "GET";
    route.path = path;
    route.body = body;
    return route;
}

// A market task of the partner market.
inline STUDOWNLOAD marketTask(const QString &softid, const QString &package, const QString &url, bool isbig = false)
{
    STUDOWNLOAD task;
    task.softid = softid;
    task.packagename = package;
    task.appname = QStringLiteral("App ") + softid;
    task.appurl = url;
    task.status = QStringLiteral("21");
    task.note = QStringLiteral("0");
    task.imarkettype = 2000;
    task.idownloadtype = 2;
    task.isbig = isbig;
    task.onlyId = softid + QStringLiteral("_a");
    return task;
}

// An uninstall task of the package, 41 while queued, 42 once failed.
inline STUDOWNLOAD uninstallTask(const QString &package, const QString &status = QStringLiteral("41"))
{
    STUDOWNLOAD task;
    task.softid = QStringLiteral("-1");
    task.packagename = package;
    task.appname = QStringLiteral("Notes");
    task.status = status;
    task.imarkettype = -1;
    task.idownloadtype = UNINSTALLAPP;
    return task;
}

// A wallpaper task of the market kind (2003 the partner market's wallpapers).
inline STUDOWNLOAD pictureTask(const QString &softid, const QString &url = QString(), qint64 kind = 2003)
{
    STUDOWNLOAD task;
    task.softid = softid;
    task.appname = QStringLiteral("海边 ") + softid;
    task.iconurl = QStringLiteral("http://127.0.0.1:9/icon.jpg");
    task.appurl = url;
    task.status = QStringLiteral("21");
    task.note = QStringLiteral("0");
    task.imarkettype = kind;
    task.idownloadtype = DOWNLOADPIC;
    task.onlyId = softid;
    return task;
}

// Selects the phone of that adb serial or WLAN address; an empty one selects none.
inline void selectPhone(const QString &device)
{
    CurrentDevice phone;
    phone.selected = !device.isEmpty();
    phone.info.device = device;
    setCurrentDevice(phone);
}

} // namespace testsupport
