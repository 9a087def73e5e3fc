// What the SMS windows need of the main window, installed by it at set-up: the command dispatcher,
// the UI-side requests and the notifications it sends to every screen. The windows live below the
// shell and reach it only through this object.
#pragma once

#include <QObject>
#include <QStringList>

#include <functional>

class SmsWindowHost : public QObject
{
    Q_OBJECT
public:
    // Created on first use, in the GUI thread, and kept until exit.
    static SmsWindowHost *instance();

    // The main window's requestData and responseNotifyUI; empty until the shell installs them
    // (the calls are then dropped).
    std::function<void(int code, const QStringList &args)> requestData;
    std::function<void(bool error, int code, const QStringList &args)> responseNotifyUI;

    void request(int code, const QStringList &args) const;
    void respondUi(bool error, int code, const QStringList &args) const;

signals:
    // Every notification the main window sends to the screens (the shell relays its own signal here).
    void signalNotifyUI(bool error, int code, QStringList data);

private:
    SmsWindowHost() = default;
};
