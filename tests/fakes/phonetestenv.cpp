/*
 * Builds a private program folder for a phone test and points the program at it, with a fake adb
 * and a fake USB source. The constructor's order matters: the folders come first, then the
 * configuration is loaded, and the fakes go in last. The object must outlive whatever uses the USB
 * source, which is a pointer to its own member.
 */
#include "fakes/phonetestenv.h"

#include "core/appenv.h"
#include "core/filehelpers.h"
#include "core/sessionrecords.h"

#include <QDir>
#include <QFile>

namespace testsupport {

namespace {

// The tools, client, driver and tmp folders named here must match adbDir(), clientDir(),
// driverDir() and tmpDir() in the class, or the program and the test would look in different
// places.
QByteArray configText(const QString &clientVersion)
{
    return QByteArrayLiteral("[SYSTEM]\n<SYSINFO>\nCLIENTVERSION = ") + clientVersion.toUtf8()
           + QByteArrayLiteral("\nPORTCLIENT = 51670\n"
                               "DBDIR = ${MARLO_HOME}/db\n"
                               "ADBDIR = ${MARLO_HOME}/tools\n"
                               "CLIENTDIR = ${MARLO_HOME}/client\n"
                               "DRIVERDIR = ${MARLO_HOME}/driver\n"
                               "TMPDIR = ${MARLO_HOME}/tmp\n"
                               // As the shipped configuration: contact photos are kept only in a folder named here.
                               "CONTACTICONSDIR = ${MARLO_HOME}/contacticons\n"
                               "SCREENSHOTDIR = ${MARLO_HOME}/screenshots\n"
                               "DOWNLOADDIR = ${MARLO_HOME}/download\n"
                               "DLAPPDIR = ${MARLO_HOME}/download/apps\n"
                               "DLPICDIR = ${MARLO_HOME}/download/pictures\n"
                               "AGENTPROBEMS = 10000\n"
                               // Web services stay on loopback, where nothing listens on the discard port.
                               "MARKETHOST = 127.0.0.1:9\n"
                               "WALLPAPERHOST = 127.0.0.1:9\n"
                               "MAKERSITE = http://127.0.0.1:9/\n"
                               "LOGHOST = 127.0.0.1:9\n"
                               "LOGTIMEOUT = 10000\n"
                               "<TRACE>\nLEVEL = 0\nPATH = ${MARLO_HOME}/trace\n<SETTING>\nSYSCLOSE = 0\n");
}

} // namespace

PhoneTestEnv::PhoneTestEnv(const QString &clientVersion) : m_folder(configText(clientVersion))
{
    registerSessionMetaTypes();
    // Just these four are created; the other folders in the configuration are only named.
    for (const QString &dir : {adbDir(), clientDir(), driverDir(), tmpDir()})
        QDir().mkpath(dir);
    // As an earlier start of the program left it: its own scratch folder, which it empties.
    markOwnFolder(tmpDir());
    setupAppEnvironment(home());
    AppSysInit("marlo");
    loadSysCfgValues();
    // Made here and not in the initialiser list, because its folder exists only after the loop
    // above.
    m_adb = std::make_unique<FakeAdb>(adbDir());
    setUsbDeviceSource(&m_usb);
}

PhoneTestEnv::~PhoneTestEnv()
{
    // Runs before the members are destroyed, so the program isn't left with a pointer to a dead
    // m_usb.
    setUsbDeviceSource(nullptr);
}

void PhoneTestEnv::shipPackages(bool agent, bool partner)
{
    const auto write = [](const QString &path) {
        QFile file(path);
        // Starts with the ZIP signature that an APK has too, but holds no real package, so it
        // can't be installed.
        if (file.open(QIODevice::WriteOnly))
            file.write("PK\x03\x04 package");
    };
    if (agent)
        write(clientDir() + QStringLiteral("/vellumar.apk"));
    if (partner)
        write(clientDir() + QStringLiteral("/com.tarna.tmarket.apk"));
}

} // namespace testsupport
