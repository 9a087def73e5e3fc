// A sealed program folder for phone tests: marlo.cfg loaded with ADBDIR (holding the fake adb),
// CLIENTDIR, DRIVERDIR and TMPDIR inside it, and a fake USB source in place of udev.
#pragma once

#include "fakes/fakeadb.h"
#include "fakes/fakeusbsource.h"
#include "testsupport.h"

#include <memory>

namespace testsupport {

class PhoneTestEnv
{
public:
    explicit PhoneTestEnv(const QString &clientVersion = QStringLiteral("27"));
    ~PhoneTestEnv();

    QString home() const { return m_folder.path(); }
    QString adbDir() const { return home() + QStringLiteral("/tools"); }
    QString clientDir() const { return home() + QStringLiteral("/client"); }
    QString driverDir() const { return home() + QStringLiteral("/driver"); }
    QString tmpDir() const { return home() + QStringLiteral("/tmp"); }
    QString cachePath() const { return driverDir() + QStringLiteral("/vellumar.xml"); }

    // Puts a file standing for the agent's (and the partner market's) package into CLIENTDIR.
    void shipPackages(bool agent = true, bool partner = true);

    FakeAdb &adb() { return *m_adb; }
    FakeUsbSource &usb() { return m_usb; }

private:
    AppFolder m_folder;
    std::unique_ptr<FakeAdb> m_adb;
    FakeUsbSource m_usb;
};

} // namespace testsupport
