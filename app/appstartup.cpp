#include "app/appstartup.h"

#include "agent/reply/replyrecords.h"
#include "app/appenv.h"
#include "app/bulkworkers.h"
#include "app/constants.h"
#include "app/longlivedworkers.h"
#include "app/marlo.h"
#include "app/qmltypes.h"
#include "app/sessionrecords.h"
#include "app/shellseams.h"
#include "platform/winsysteminfo.h"
#include "store/startuphandlers.h"
#include "store/storedatabasehooks.h"

#include <QApplication>
#include <QFont>
#include <QGuiApplication>
#include <QScreen>
#include <QTextCodec>

void installShellSeams()
{
    // Each subsystem sets its entries of shellSeams() here as it lands (see app/shellseams.h):
    //   web services: sendUserInfo, uploadDownCountLog, sendFeedback, startSelfUpdate;
    //   settings and association: saveSettings, restoreDefaultSettings, apkAssociationInPlace,
    //     applyStartWithSystem, showConfirmationBox;
    //   phone discovery: connectDeviceManager, nativeEvent, registerDeviceNotifications,
    //     initialDeviceCheck;
    //   phone data: queueLocalQuery, closeSmsWindows.

    // The reply side writes sent and pushed messages through the store's database functions.
    installStoreDatabaseHooks();
}

void installLongLivedWorkers()
{
    // Each subsystem installs the hooks of its long-lived thread here as it lands:
    //   LongLivedWorkers::DbAdmin           the database gate (a new sqliteAdmin kept in dbAdmin)
    //   LongLivedWorkers::DbQueryThread     the local-query thread
    installBulkChannelWorkers();
}

MARLO *startMarlo()
{
    // The locale's codec for 8-bit text; Qt 5 has no separate codecs for tr() and C strings, and
    // reads them as UTF-8.
    if (QTextCodec *system = QTextCodec::codecForName("System"))
        QTextCodec::setCodecForLocale(system);
    // The UI names its Chinese font by its Windows family: map it to the CJK font Debian ships.
    QFont::insertSubstitution(uiFontFamily, QStringLiteral("Noto Sans CJK SC"));
    registerSessionMetaTypes();
    registerReplyMetaTypes();
    registerMarloResources();
    registerMarloQmlTypes();

    MARLO *window = MARLO::instance();

    {
        // Read once, after the window's set-up, which still sees the initial "6.1" and "32".
        WinSystemInfo systemInfo;
        setOsVersion(systemInfo.version(), systemInfo.bits());
    }
    if (shellSeams().connectDeviceManager)
        shellSeams().connectDeviceManager(window);

    window->slotUiShow();
    window->show();
    const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
    window->move((desktop.width() - window->width()) / 2, (desktop.height() - window->height()) / 2);

    LongLivedWorkers::startAll();
    if (shellSeams().startSelfUpdate)
        shellSeams().startSelfUpdate();
    if (shellSeams().initialDeviceCheck)
        shellSeams().initialDeviceCheck();
    return window;
}

QStringList shutDownMarlo(int waitMsecs)
{
    if (MARLO *window = MARLO::existingInstance())
        window->deleteLater();
    const QStringList stillRunning = LongLivedWorkers::stopAll(waitMsecs);
    for (const QString &name : stillRunning)
        qWarning("marlo: %s did not stop in time", qPrintable(name));
    return stillRunning;
}

int runMarlo(QApplication &app)
{
    installShellSeams();
    installLongLivedWorkers();
    installStartupPageHandlers();
    startMarlo();
    const int result = app.exec();
    shutDownMarlo();
    return result;
}
