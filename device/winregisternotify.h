// Asks the system to report USB device arrivals and removals for the main window.
#pragma once

#include <QObject>
#include <QWidget>

class WinRegisterNotify : public QObject
{
    Q_OBJECT
public:
    explicit WinRegisterNotify(QObject *parent = nullptr);
    void setWindow(WId window);
    // Starts the USB monitor (udev); false when the system cannot report device changes.
    bool registerNotify();

private:
    WId m_window = 0;
};
