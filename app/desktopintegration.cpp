/*
 * Plugs the settings store, the .apk association, the confirmation box and the driver step into
 * the window's seams. The seam functions look up their objects when they run, so
 * installDesktopSeams can be called before there is a window, while connectDriverManager needs
 * one. Settings signals about the association go straight to the ApkFileAssociations object. The
 * driver seam does nothing until connectDriverManager has stored its object.
 */
#include "app/desktopintegration.h"

#include "app/apkfileassociations.h"
#include "app/marlo.h"
#include "app/operationtipbox.h"
#include "app/shellseams.h"
#include "app/usersetting.h"
#include "device/devicemanager.h"
#include "device/drivermanager.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>

namespace {

// The window owns the object. The guarded pointer turns null when the window deletes it, and the
// downloadDriver seam tests for that.
QPointer<DriverManager> theDriverManager;

} // namespace

ApkFileAssociations *apkFileAssociations()
{
    // The application deletes the object at its end. The pointer is then null instead of dangling,
    // and a later call would make a new object.
    static QPointer<ApkFileAssociations> association;
    if (!association)
        association = new ApkFileAssociations(QCoreApplication::instance());
    return association;
}

UserSetting *userSetting()
{
    static QPointer<UserSetting> setting;
    if (!setting) {
        setting = new UserSetting(QCoreApplication::instance());
        // Connected in the block that makes the store, so each store is wired once. Asking for the
        // association here also creates it.
        QObject::connect(setting, &UserSetting::signalapkfileAss, apkFileAssociations(),
                         &ApkFileAssociations::slotFileAssociations);
        QObject::connect(setting, &UserSetting::signalapkfileAssClean, apkFileAssociations(),
                         &ApkFileAssociations::slotCleanFileAssociations);
    }
    return setting;
}

void installDesktopSeams()
{
    ShellSeams &seams = shellSeams();
    if (!seams.saveSettings)
        seams.saveSettings = [](const QVariant &info) { userSetting()->saveSettings(info); };
    if (!seams.restoreDefaultSettings)
        seams.restoreDefaultSettings = [] { userSetting()->restoreDefaults(); };
    if (!seams.apkAssociationInPlace)
        seams.apkAssociationInPlace = [] { return isApkAssociated(QLatin1String(apkProgId)); };
    if (!seams.applyStartWithSystem)
        seams.applyStartWithSystem = [] { applyStartWithWindows(); };
    if (!seams.showConfirmationBox)
        seams.showConfirmationBox = [](const QString &title, const QString &text, int code) {
            MARLO *window = MARLO::existingInstance();
            OperationTipBox *box = window ? window->operationTipBox() : nullptr;
            // Without a window or a box the request is dropped, as it is for codes other than
            // these two.
            if (!box || (code != apkAssociationTipCode && code != startupNoticeTipCode))
                return;
            if (code == startupNoticeTipCode) {
                box->showNotice(title, text);
            } else {
                // This runs each time the tip is asked for. Without UniqueConnection, every
                // showing would add a connection and one answer would run the slot several times.
                QObject::connect(box, &OperationTipBox::signalOperationTipToFileAssociations, apkFileAssociations(),
                                 &ApkFileAssociations::slotFileAssociations, Qt::UniqueConnection);
                box->showAssociationTip();
            }
            // Follows the choice of content because the position is worked out from the box's
            // frame size at this moment.
            box->move(MARLO::centredOnDesktop(box->frameGeometry().size()));
            // Asked while the window is being built: shown once the window is up, above it.
            QTimer::singleShot(0, box, [box] {
                // The box is also the timer's context object, so this call is dropped if the box
                // is destroyed first.
                box->show();
                box->raise();
                box->activateWindow();
            });
        };
    // A driver search's answer leads to the access check, never to a download.
    if (!seams.downloadDriver)
        seams.downloadDriver = [](const QString &url, const QString &exec) {
            if (theDriverManager)
                theDriverManager->downloadDriver(url, exec);
        };
}

void connectDriverManager(MARLO *window)
{
    auto *driver = new DriverManager(window);
    theDriverManager = driver;
    QObject::connect(DeviceManager::instance(), &DeviceManager::signalDriverStep, driver,
                     &DriverManager::slotDriverStep);
    QObject::connect(window, &MARLO::signalChangeDevices, driver, &DriverManager::slotDeviceChange);
    QObject::connect(driver, &DriverManager::signalRequestData, window, &MARLO::requestData);
}
