// What the start-up page processors ask of the task manager, the web services, the bulk channel,
// the local-query thread and adb. Those subsystems install their parts; until then the task
// manager reports no pending app move and the web requests are not made, while agent requests go
// to the bulk channel, local queries to the local-query thread and adb runs to the configured adb
// client.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

struct StartupSessionHooks
{
    // True while app moves wait or run in the task manager.
    std::function<bool()> appMovesPending;
    // Starts the partner market's cookie request.
    std::function<void()> startMarketCookie;
    // Uploads the phone's description to the maker's log service.
    std::function<void(const QString &description)> sendPhoneInfo;
    // Queues an agent request on the bulk data channel (PhoneDataRequester::requestPhoneData).
    std::function<void(int code, const QStringList &args)> requestPhoneData;
    // Queues a local query (CDBQueryThread::addQuery on the program's query thread).
    std::function<void(int code, const QStringList &args)> queueLocalQuery;
    // Runs the adb client with the arguments and waits at most timeoutMs; true when it ran and
    // exited with status 0.
    std::function<bool(const QStringList &args, int timeoutMs)> runAdb;
};

void setStartupSessionHooks(const StartupSessionHooks &hooks);
StartupSessionHooks startupSessionHooks();

// The adb runner used until another is installed: the configured adb client with the arguments
// as a list, its output read and dropped.
bool runConfiguredAdb(const QStringList &args, int timeoutMs);
