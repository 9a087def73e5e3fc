/*
 * Turns the text of the adb client's device listing into entries and answers lookups on them. Both
 * lookups return pointers into the list's own storage, so a result holds only while that list
 * lives unchanged. Parsing has no failure result: text without a usable line gives an empty list.
 */
#include "device/adbdevicelist.h"

#include <QStringList>

const AdbDeviceEntry *AdbDeviceList::find(const QString &serial) const
{
    for (const AdbDeviceEntry &entry : devices) {
        if (entry.serial.compare(serial, Qt::CaseInsensitive) == 0)
            return &entry;
    }
    return nullptr;
}

const AdbDeviceEntry *AdbDeviceList::firstReady() const
{
    for (const AdbDeviceEntry &entry : devices) {
        if (entry.isReady())
            return &entry;
    }
    return nullptr;
}

AdbDeviceList parseAdbDeviceList(const QByteArray &output)
{
    AdbDeviceList list;
    const QString text = QString::fromLocal8Bit(output);
    if (text.contains(QLatin1String("adb server is out of date.  killing...")))
        list.staleServer = true;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('*'))
            || line.startsWith(QLatin1String("List of devices attached")) || line.startsWith(QLatin1String("adb ")))
            continue;
        AdbDeviceEntry entry;
        // The tab decides the form, since a state may itself hold blanks: after a tab, "no
        // permissions (user in ...)" is kept whole.
        const int tab = line.indexOf(QLatin1Char('\t'));
        if (tab >= 0) {
            entry.serial = line.left(tab);
            entry.state = line.mid(tab + 1).trimmed();
        } else {
            // The long form ("devices -l") pads the serial with blanks and adds key:value fields.
            const QStringList words = line.simplified().split(QLatin1Char(' '));
            entry.serial = words.value(0);
            entry.state = words.value(1);
            // Splitting at blanks leaves only "no" of "no permissions", so the state is restored
            // here without its explanation.
            if (entry.state == QLatin1String("no"))
                entry.state = QStringLiteral("no permissions");
        }
        if (!entry.serial.isEmpty())
            list.devices.append(entry);
    }
    return list;
}
