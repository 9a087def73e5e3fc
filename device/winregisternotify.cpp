#include "device/winregisternotify.h"

#include "platform/usbdevices.h"

WinRegisterNotify::WinRegisterNotify(QObject *parent) : QObject(parent) {}

void WinRegisterNotify::setWindow(WId window)
{
    m_window = window;
}

bool WinRegisterNotify::registerNotify()
{
    // udev reports to the process, not to a window; the monitor lives as long as the program.
    return usbDeviceSource()->startMonitoring();
}
