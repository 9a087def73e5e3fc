// Feeds arbitrary bytes to the adb device-list reader and the USB name readers.
#include "device/adbdevicelist.h"
#include "device/usbids.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    const AdbDeviceList list = parseAdbDeviceList(bytes);
    for (const AdbDeviceEntry &entry : list.devices) {
        // Every listed serial is found again, and no line yields an empty serial or a line break.
        if (entry.serial.isEmpty() || entry.serial.contains(QLatin1Char('\n')) || !list.find(entry.serial))
            std::abort();
    }
    if (const AdbDeviceEntry *ready = list.firstReady()) {
        if (!ready->isReady())
            std::abort();
    }
    const QString text = QString::fromUtf8(bytes);
    usbFromInterfacePath(text);
    const ST_USB usb = usbFromInstanceId(text);
    if (!text.contains(QLatin1Char('\\')) && !usb.instanceId.isEmpty())
        std::abort();
    hasSerialInstanceId(text);
    return 0;
}
