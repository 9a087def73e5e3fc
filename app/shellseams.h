// The places where subsystems built apart plug into the main window's set-up, its views, its
// close path and main's start-up. Each subsystem sets its entries once, in installShellSeams()
// (app/appstartup.cpp), before MARLO::instance() runs. An entry left empty means the subsystem is
// not part of this build: the window goes on as the comment of the entry says.
#pragma once

#include <QString>
#include <QVariant>

#include <functional>

class MARLO;

struct ShellSeams
{
    // --- web services -----------------------------------------------------------------------
    // Uploads the user information (start stamp, end stamp, bitness); calls finished() once the
    // upload has reported. Empty: there is nothing to upload, the upload counts as finished.
    std::function<void(const QString &start, const QString &end, const QString &bits,
                       std::function<void()> finished)> sendUserInfo;
    // Uploads the download counters of downlog/downlog.xml (start stamp); calls finished() once done.
    // Empty: counts as finished.
    std::function<void(const QString &start, std::function<void()> finished)> uploadDownCountLog;
    // Sends the text of the feedback window. Empty: the text is dropped.
    std::function<void(const QString &text)> sendFeedback;
    // Creates the self-update object and starts its check (runs on from the event loop).
    std::function<void()> startSelfUpdate;

    // --- settings, association, start with the system -----------------------------------------
    // Saves what the settings window collected; restores the default settings.
    std::function<void(const QVariant &info)> saveSettings;
    std::function<void()> restoreDefaultSettings;
    // True when the .apk association already names this program. Empty: no prompt is shown.
    std::function<bool()> apkAssociationInPlace;
    // Applies the start-with-the-system setting.
    std::function<void()> applyStartWithSystem;
    // Shows the confirmation box centred on the desktop with a title, a question and the
    // operation code its answer carries.
    std::function<void(const QString &title, const QString &text, int code)> showConfirmationBox;

    // --- phone discovery --------------------------------------------------------------------
    // Made once the window exists: the device notifications' hook and the device manager, with
    // their connections (the hook's device changes, the window's signalNotifyFromUi).
    std::function<void(MARLO *window)> connectDeviceManager;
    // Every native event of the main window (the device notifications' hook).
    std::function<void(const QByteArray &eventType, void *message)> nativeEvent;
    // Registers the window for USB device-interface notifications.
    std::function<void(quintptr windowId)> registerDeviceNotifications;
    // The initial device check of start-up: sends the device list or walks the device tree.
    std::function<void()> initialDeviceCheck;

    // --- phone data ---------------------------------------------------------------------------
    // Queues a code the dispatcher does not handle for the local-query thread (only while a phone
    // is selected). Empty: the request is dropped.
    std::function<void(int code, const QStringList &args)> queueLocalQuery;
    // Closes every SMS window (the pop-ups are hidden on a phone change).
    std::function<void()> closeSmsWindows;

    // --- the phone session ---------------------------------------------------------------------
    // The start-up load monitor: forget the current phone's loads (and empty the bulk queues);
    // register and request the start-up loads; take the screens' picture ids (60029, 60030).
    // Empty: no bulk channel in this build; the session goes on without the start-up loads.
    std::function<void()> resetLoadMonitor;
    std::function<void()> startLoads;
    std::function<void(int code, const QStringList &ids)> setPictureIds;
    // Queues one request on the bulk channel (page refreshes, apps added to the phone).
    std::function<void(int code, const QStringList &args)> requestPhoneData;
    // The web facade the web senders hand their requests to. Empty: web requests are dropped.
    std::function<class WebRequestSink *()> webRequests;
    // A new phone's screenshots: configured folders, the saver made ready, a first capture.
    std::function<void()> startScreenshots;
    // Clears the music player's play list on a phone change.
    std::function<void()> clearPlayList;
    // The driver installer: downloads and installs the driver a driver search found.
    std::function<void(const QString &url, const QString &exec)> downloadDriver;
    // Stops the WLAN link check when it runs.
    std::function<void()> stopLinkCheck;
};

ShellSeams &shellSeams();
