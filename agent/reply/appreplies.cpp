/*
 * Turns the phone's app replies into records, icon files and database rows. The list and detail
 * parsers read the JSON text through shared readers and store only a result that holds something.
 * Both icon parsers build a path from the selected phone and the current second, undo the escaping
 * and write the PNG; the batch one hands its paths to the caller, while the single one records its
 * path in the database itself.
 */
#include "agent/reply/appreplies.h"

#include "agent/reply/replydatabase.h"
#include "agent/reply/replyseams.h"
#include "agent/reply/startupreading.h"
#include "core/agenttext.h"
#include "core/appenv.h"
#include "core/filehelpers.h"
#include "core/phonestate.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Separators go before safeFileName sees the text; an empty part stays empty and still leaves its
// "_" in the name.
QString namePart(QString text)
{
    text.remove(QLatin1Char(' '));
    text.remove(QLatin1Char('/'));
    text.remove(QLatin1Char('\\'));
    return text.isEmpty() ? text : safeFileName(text);
}

QString iconTimeText()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
}

// The icon file for the package, or empty while no phone is selected.
QString iconFileFor(const QString &package)
{
    const CurrentDevice device = currentDeviceInfo();
    if (!device.selected)
        return QString();
    return appIconFilePath(sysInfoPaths().tmpDir, device.info.device, device.info.model, package, iconTimeText());
}

} // namespace

QString appIconFilePath(const QString &tmpDir, const QString &serial, const QString &model, const QString &package,
                        const QString &timeText)
{
    QString stem = namePart(serial) + QLatin1Char('_') + namePart(model) + QLatin1Char('_') + namePart(package);
    QString suffix = QLatin1Char('_') + timeText + QStringLiteral(".png");
    stem.remove(QLatin1Char(' '));
    suffix.remove(QLatin1Char(' '));
    // Three long parts (a CJK model and package) must still make a name the file system takes.
    const int maxNameBytes = 255;
    // With a 14-digit time the suffix takes 19 bytes, "_" and ".png" included, which leaves 236
    // for the stem. Only the stem is cut, so time and extension survive.
    return tmpDir + QLatin1Char('/') + leftUtf8Bytes(stem, maxNameBytes - suffix.toUtf8().size()) + suffix;
}

bool writeIconFile(const QString &path, const QByteArray &bytes)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir(folder).exists() && !QDir().mkpath(folder))
        return false;
    // The file is opened for appending, so old bytes left in place would stay in front of the new
    // PNG.
    if (QFile::exists(path))
        QFile::remove(path);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const bool written = file.write(bytes) == bytes.size();
    file.close();
    return written;
}

RESTAAppQuery::RESTAAppQuery(QObject *parent) : QObject(parent) {}

QList<STUAPPDETAILSINFO> RESTAAppQuery::parse(const QString &reply)
{
    const QList<STUAPPDETAILSINFO> apps = readAppList(reply, spellName);
    // An empty list is returned without touching the database.
    if (!apps.isEmpty()) {
        const ReplyDatabase database = replyDatabase();
        database.callInsertApps(database.databasePath(), apps);
    }
    return apps;
}

RESTAAppInfoQueryByPackageName::RESTAAppInfoQueryByPackageName(QObject *parent) : QObject(parent) {}

STUAPPDETAILSINFO RESTAAppInfoQueryByPackageName::parse(const QString &reply)
{
    const STUAPPDETAILSINFO app = readOneApp(reply, spellName);
    // Without a package name there is no row to replace.
    if (!app.packageName.isEmpty()) {
        const ReplyDatabase database = replyDatabase();
        database.callReplaceApps(database.databasePath(), app);
    }
    return app;
}

RESTAAppQueryIcons::RESTAAppQueryIcons(QObject *parent) : QObject(parent) {}

QString RESTAAppQueryIcons::parseItem(const QString &header)
{
    return readIconHeader(header);
}

void RESTAAppQueryIcons::parse(const QMap<QString, QByteArray> &items, QMap<QString, QString> &iconFiles)
{
    if (!hasCurrentDevice())
        return;
    for (auto it = items.cbegin(); it != items.cend(); ++it) {
        const QString package = parseItem(it.key());
        const QString path = iconFileFor(package);
        // Empty here means the phone was deselected during the loop; files already recorded stay
        // in iconFiles.
        if (path.isEmpty())
            return;
        // An icon that cannot be saved is left out; the others still are.
        if (!writeIconFile(path, unescapeIconBytes(it.value()))) {
            AppTrace(1, __FILE__, __LINE__, 0, QStringLiteral("app icon not saved: ") + path);
            continue;
        }
        iconFiles.insert(package, path);
    }
}

RESTAAppQueryByPackageName::RESTAAppQueryByPackageName(QObject *parent) : QObject(parent) {}

void RESTAAppQueryByPackageName::parse(const QString &packageName, const QByteArray &iconBytes)
{
    const QString package = packageName.trimmed();
    const QString path = iconFileFor(package);
    // The "$" bytes go before unescaping, since "#@" then yields real "$" bytes that belong to the
    // picture.
    if (path.isEmpty() || !writeIconFile(path, unescapeIconBytes(removeDollars(iconBytes))))
        return;
    QMap<QString, QString> icons;
    icons.insert(package, path);
    const ReplyDatabase database = replyDatabase();
    database.callInsertAppIcons(database.databasePath(), icons);
}
