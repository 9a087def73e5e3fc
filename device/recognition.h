// The small tests the device manager and the device nodes ask about a USB device: is it an Android
// phone, does it have a working driver, is USB debugging on. Each is made as a local for one call.
#pragma once

#include <QObject>
#include <QStringList>

class DeviceNode;

class AbstractAndroidPhone
{
public:
    virtual ~AbstractAndroidPhone();
    virtual bool isAndroidPhone(DeviceNode *node) = 0;
};

// The adb client's device list: enters every phone it lists, with the state it is listed in, into
// the device manager's map and the device cache; answers whether the map holds any phone afterwards.
class AdbDesc : public AbstractAndroidPhone
{
public:
    bool isAndroidPhone(DeviceNode *node = nullptr) override;
    // The rest of the check once the listing is read; for tests and for callers that hold it.
    static bool enterListedPhone(const QByteArray &output);
};

// The maker's backend: its "isandroid" answer for the node's ids.
class PidVid : public AbstractAndroidPhone
{
public:
    bool isAndroidPhone(DeviceNode *node) override;
    // The answer a backend reply gives: "result" true and the first element of "data" with a true
    // "isandroid", truth read the script way (false, null, 0 and "" are false).
    static bool isAndroidReply(const QString &reply);
};

class AbstractDriver : public QObject
{
    Q_OBJECT
public:
    virtual bool check(const QStringList &facts) = 0;
};

// [status, problem]: true when the status lacks the has-problem bit 0x400.
class DriverByNodeStatus : public AbstractDriver
{
    Q_OBJECT
public:
    bool check(const QStringList &facts) override;
};

// [class name]: true when the class name is not blank.
class DriverByClass : public AbstractDriver
{
    Q_OBJECT
public:
    bool check(const QStringList &facts) override;
};

class AbstractDebug : public QObject
{
    Q_OBJECT
public:
    virtual bool check(const QStringList &facts) = 0;
};

// [descriptions, compatible ids]: true when either names an adb interface.
class DebugByDesc : public AbstractDebug
{
    Q_OBJECT
public:
    bool check(const QStringList &facts) override;
};
