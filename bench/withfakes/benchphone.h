// What the benchmarks with fakes share: a program folder with the database scripts, the fake phone
// agent as a process of its own, and the fake adb's answers for a phone with the agent installed.
#pragma once

#include "app/core/appenv.h"
#include "app/core/syscfg.h"
#include "fakes/phonetestenv.h"

#include <QDir>
#include <QFile>
#include <QProcess>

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

} // namespace bench
