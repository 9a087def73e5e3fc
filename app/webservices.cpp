#include "app/webservices.h"

#include "app/marlo.h"
#include "app/shellseams.h"
#include "core/commandcode.h"
#include "core/constants.h"
#include "market/downloadlog.h"
#include "market/loguploads.h"
#include "market/selfupdate.h"
#include "market/userfeedback.h"
#include "platform/desktopopen.h"
#include "processors/startupseams.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>

#include <memory>

namespace {

// Made on the first send and kept for the run: one uploader serves every feedback.
UserFeedBack *feedbackUploader()
{
    static QPointer<UserFeedBack> uploader;
    if (!uploader) {
        uploader = new UserFeedBack;
        uploader->setParent(QCoreApplication::instance());
        // Every DataPool hears the outcome: the letter closes, the status strip says how it went.
        QObject::connect(uploader, &UserFeedBack::signalFailedFeedBack, uploader, &MARLO::sendNotifyUI);
    }
    return uploader;
}

} // namespace

void announceUpdateReady(QSystemTrayIcon *tray, const QString &version, const QString &folder)
{
    if (!tray)
        return;
    const QString shown = QDir::toNativeSeparators(folder);
    tray->showMessage(mainWindowTitle,
                      QStringLiteral("新版本 %1 已下载到 %2").arg(version, shown), QSystemTrayIcon::Information, 10000);
    // Only this message's click opens the folder.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(tray, &QSystemTrayIcon::messageClicked, tray, [connection, folder] {
        QObject::disconnect(*connection);
        openLocalPath(folder);
    });
}

void installWebServiceSeams()
{
    ShellSeams &seams = shellSeams();
    if (!seams.sendUserInfo)
        seams.sendUserInfo = [](const QString &start, const QString &end, const QString &bits,
                                std::function<void()> finished) {
            // It deletes itself once the post ends; the application takes it along when the
            // program ends first.
            auto *info = new UserInfo(start, end, bits);
            info->setParent(QCoreApplication::instance());
            QObject::connect(info, &UserInfo::signalFinished, info, [info, finished] {
                if (finished)
                    finished();
                info->deleteLater();
            });
            // Sent from the event loop: at start-up the system's facts are read after the window.
            QTimer::singleShot(0, info, [info] { info->sendUserInfo(); });
        };
    if (!seams.uploadDownCountLog)
        seams.uploadDownCountLog = [](const QString &start, std::function<void()> finished) {
            auto *upload = new LogCollection;   // deletes itself at the end, as the post above
            upload->setParent(QCoreApplication::instance());
            upload->setStartTime(start);
            QObject::connect(upload, &LogCollection::finished, upload, [finished] {
                if (finished)
                    finished();
            });
            upload->start();
        };
    if (!seams.sendFeedback)
        seams.sendFeedback = [](const QString &text) { feedbackUploader()->postServer(text); };
    if (!seams.startSelfUpdate)
        seams.startSelfUpdate = [] {
            auto *update = new VellumarOS;   // lives as long as the program
            update->setParent(QCoreApplication::instance());
            QObject::connect(update, &VellumarOS::signalUpdateReady, update,
                             [](const QString &version, const QString &folder) {
                                 MARLO *window = MARLO::existingInstance();
                                 announceUpdateReady(window ? window->trayIcon() : nullptr, version, folder);
                             });
            update->checkUpdate();
        };

    // The common-information processor reports the phone's facts from its own thread; the upload
    // is made in the GUI thread.
    StartupSessionHooks hooks = startupSessionHooks();
    hooks.sendPhoneInfo = [](const QString &facts) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [facts] {
                // It deletes itself once the upload ends; the application takes it along when the
                // program ends first.
                auto *upload = new UserPhoneInfoCollet;
                upload->setParent(QCoreApplication::instance());
                upload->sendPhoneInfo(facts);
            },
            Qt::QueuedConnection);
    };
    setStartupSessionHooks(hooks);
}
