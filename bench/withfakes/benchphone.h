// What the benchmarks with fakes share: a program folder with the database scripts, the fake phone
// agent as a process of its own, and the fake adb's answers for a phone with the agent installed.
#pragma once

#include "core/appenv.h"
#include "core/syscfg.h"
#include "fakes/phonetestenv.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>

namespace bench {

// The database scripts the phone's mirror is made from, into the folder's Resources.
inline void copyDatabaseScripts(const testsupport::PhoneTestEnv &env)
{
    const QString scripts = env.home() + QStringLiteral("/Resources/sqlfile");
    QDir().mkpath(scripts);
    for (const char *name : {"createdb", "cleardb"})
        QFile::copy(QStringLiteral(MARLO_SOURCE_DIR "/Resources/sqlfile/") + QLatin1String(name),
                    scripts + QLatin1Char('/') + QLatin1String(name));
}

// Starts the fake agent with these arguments (besides "--port 0") and points PORTCLIENT at the port
// it reports. Returns the port, 0 when it did not come up.
inline quint16 startFakeAgent(QProcess &agent, const QStringList &arguments)
{
    agent.start(QStringLiteral(MARLO_FAKEAGENT_PROGRAM), QStringList{QStringLiteral("--port"), QStringLiteral("0")} + arguments);
    // "fake phone agent on 127.0.0.1:<port> with <n> canned replies"
    if (!agent.waitForStarted(10000) || !agent.waitForReadyRead(30000))
        return 0;
    const QByteArray banner = agent.readLine();
    const int colon = banner.indexOf("127.0.0.1:");
    const quint16 port = colon < 0 ? 0 : quint16(banner.mid(colon + 10).split(' ').value(0).toUInt());
    if (port == 0)
        return 0;
    SetSysCfgString("SYSTEM", "SYSINFO", "PORTCLIENT", QString::number(port));
    WriteSysCfg();
    loadSysCfgValues();
    return port;
}

// The adb answers for a ready phone whose agent (version 27) and partner market are installed.
inline void answerAsConnectedPhone(testsupport::FakeAdb &adb, const QString &serial)
{
    using testsupport::FakeAdb;
    adb.addRule(FakeAdb::rule({"devices"}, FakeAdb::devicesOutput({{serial, "device"}})));
    adb.addRule(FakeAdb::rule({"-s", "*", "shell", "pm", "list", "packages", "**"},
                              "package:com.vellumar.client\npackage:com.tarna.tmarket\n@@marlo-dump@@\n"
                              "Packages:\n  Package [com.vellumar.client]\n    versionCode=27 minSdk=8\n"));
    adb.addRule(FakeAdb::rule({"-s", "*", "shell", "am", "**"},
                              "Error: Not found; no service started.\n@@marlo-rc=0\n"
                              "Starting: Intent { cmp=com.vellumar.client/.activity.WifiConnect }\n@@marlo-rc=0\n"
                              "Broadcast completed: result=0\n@@marlo-rc=0\n"));
}

// The phone at scale 1.
inline constexpr int contactCount = 5000;
inline constexpr int dataPerContact = 10;
inline constexpr int messageCount = 50000;
inline constexpr int threadCount = 4000;
inline constexpr int callCount = 10000;

inline void writeFile(const QString &path, const QByteArray &text)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(text);
}

// The large phone: the canned phone's small replies, with the table pulls made big.
inline void writeLargePhone(const QString &folder, int scale)
{
    QDir().mkpath(folder);
    const QDir canned(QStringLiteral(MARLO_SOURCE_DIR "/tests/fixtures/fakephone"));
    for (const QString &name : canned.entryList({QStringLiteral("*.reply")}, QDir::Files))
        QFile::copy(canned.filePath(name), folder + QLatin1Char('/') + name);
    // The mirror's constants, which make the contact views; that fixture is a reply as the agent sends
    // it, while the fake agent's canned files hold the plain JSON and get their "$" when served.
    QFile constants(QStringLiteral(MARLO_SOURCE_DIR "/tests/fixtures/mirror/new_getConstant.reply"));
    QFile cannedConstants(folder + QStringLiteral("/new_getConstant.reply"));
    if (constants.open(QIODevice::ReadOnly) && cannedConstants.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        QByteArray text = constants.readAll().trimmed();
        if (text.endsWith('$'))
            text.chop(1);
        cannedConstants.write(text);
    }

    const char *kinds[] = {"vnd.android.cursor.item/name", "vnd.android.cursor.item/phone_v2",
                           "vnd.android.cursor.item/email_v2", "vnd.android.cursor.item/organization",
                           "vnd.android.cursor.item/im", "vnd.android.cursor.item/postal-address_v2",
                           "vnd.android.cursor.item/note", "vnd.android.cursor.item/nickname",
                           "vnd.android.cursor.item/group_membership", "vnd.android.cursor.item/phone_v2"};
    const int contacts = contactCount * scale, messages = messageCount * scale, threads = threadCount * scale,
              callRows = callCount * scale;
    // Each table is written row by row, so making the phone leaves no mark on the peak memory the
    // run reports.
    struct TableFile
    {
        QFile file;
        bool first = true;
        explicit TableFile(const QString &path) : file(path)
        {
            file.open(QIODevice::WriteOnly | QIODevice::Truncate);
            file.write("[");
        }
        ~TableFile() { file.write("]"); }
        void row(const QString &text)
        {
            if (!first)
                file.write(",");
            first = false;
            file.write(text.toUtf8());
        }
    };
    TableFile raw(folder + QStringLiteral("/new_getRaw_contacts.reply")), data(folder + QStringLiteral("/new_getData.reply")),
        calls(folder + QStringLiteral("/new_getCalls.reply")), sms(folder + QStringLiteral("/new_getSms.reply")),
        threadRows(folder + QStringLiteral("/new_getThreads.reply")),
        addresses(folder + QStringLiteral("/new_getCanonical_addresses.reply"));
    int dataId = 0;
    for (int i = 1; i <= contacts; ++i) {
        raw.row(QStringLiteral(R"({"contact_id":%1,"starred":%2,"account_name":"","account_type":"","sourceid":""})")
                    .arg(i).arg(i % 10 == 0 ? 1 : 0));
        for (int k = 0; k < dataPerContact; ++k) {
            const QString value = k == 0 ? QStringLiteral("联系人 %1 O'Neil").arg(i)
                                         : QStringLiteral("+86 138%1 #%2").arg(i, 8, 10, QLatin1Char('0')).arg(k);
            data.row(QStringLiteral(R"({"_id":%1,"mimetype":"%2","raw_contact_id":%3,"data1":"%4","data2":"%5","data3":""})")
                         .arg(++dataId).arg(QLatin1String(kinds[k])).arg(i).arg(value).arg(k % 4));
        }
    }
    for (int i = 1; i <= callRows; ++i)
        calls.row(QStringLiteral(R"({"_id":%1,"number":"+86138%2","type":%3,"date":"%4","duration":%5,"name":"","numbertype":2,"new":0,"sim":1})")
                      .arg(i).arg(i % contacts, 8, 10, QLatin1Char('0')).arg(1 + i % 3)
                      .arg(1700000000000LL - qint64(i) * 60000).arg(i % 600));
    for (int i = 1; i <= messages; ++i) {
        const int thread = 1 + i % threads;
        sms.row(QStringLiteral(R"({"_id":%1,"thread_id":%2,"address":"+86138%3","date":"%4","read":1,"status":-1,"type":%5,"body":"Message %1: see you at 5 \\o/ #@ok 你好","sim":0})")
                    .arg(i).arg(thread).arg(thread, 8, 10, QLatin1Char('0'))
                    .arg(1700000000000LL - qint64(i) * 1000).arg(1 + i % 2));
    }
    for (int t = 1; t <= threads; ++t) {
        threadRows.row(QStringLiteral(R"({"_id":%1,"message_count":%2,"date":"1700000000000","recipient_ids":"%1","snippet":"Message","read":1})")
                           .arg(t).arg(messages / threads));
        addresses.row(QStringLiteral(R"({"_id":%1,"address":"+86138%2"})").arg(t).arg(t, 8, 10, QLatin1Char('0')));
    }
    writeFile(folder + QStringLiteral("/new_getGroups.reply"), R"([{"_id":2,"account_name":"","account_type":"","sourceid":"","title":"Friends"}])");
}

} // namespace bench
