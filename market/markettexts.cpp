// The texts the market pages and the task list read about a task: strict JSON, so the screens
// parse them as data, whatever a web page put into a task's names.
#include "market/marketkinds.h"
#include "market/marketmanager.h"

#include "core/commandcode.h"
#include "core/jsontext.h"

#include <QRegularExpression>

using namespace CommandCode;

namespace {

// A JSON text as the content of a single-quoted script string: the JSON escapes stay intact and
// the line separators that end a script line are escaped too.
QString scriptSingleQuoted(const QString &json)
{
    QString out;
    out.reserve(json.size() + 8);
    for (const QChar c : json) {
        switch (c.unicode()) {
        case '\\': out += QLatin1String("\\\\"); break;
        case '\'': out += QLatin1String("\\'"); break;
        case 0x2028: out += QLatin1String("\\u2028"); break;
        case 0x2029: out += QLatin1String("\\u2029"); break;
        default: out += c; break;
        }
    }
    return out;
}

// A status that reads as a decimal number is written as that number, anything else as a string.
QString statusValue(const QString &status)
{
    bool ok = false;
    const qint64 value = status.toLongLong(&ok, 10);
    if (ok && QString::number(value) == status)
        return status;
    return jsonQuoted(status);
}

} // namespace

QStringList MarketManager::statusCallbacks(const STUDOWNLOAD &task)
{
    if (!isAppMarketKind(task.imarkettype))
        return {};
    const bool installedState = task.status == QLatin1String("1") || task.status == QLatin1String("2");
    const QString json = QLatin1Char('{') + jsonQuoted(task.onlyId) + QLatin1String(":{\"status\":")
        + jsonQuoted(task.status) + QLatin1String("}}");
    return {QLatin1String("vl_callback(") + QLatin1Char(installedState ? '1' : '2') + QLatin1String(",'")
            + scriptSingleQuoted(json) + QLatin1String("')")};
}

QStringList MarketManager::downloadTaskToJson(const STUDOWNLOAD &task)
{
    QString text;
    text.reserve(256);
    text += QLatin1String("{\"softid\":") + jsonQuoted(task.softid);
    text += QLatin1String(",\"iconurl\":") + jsonQuoted(task.iconurl);
    text += QLatin1String(",\"appurl\":") + jsonQuoted(task.appurl);
    text += QLatin1String(",\"appname\":") + jsonQuoted(task.appname);
    text += QLatin1String(",\"isize\":") + QString::number(task.isize);
    text += QLatin1String(",\"packagename\":") + jsonQuoted(task.packagename);
    text += QLatin1String(",\"version\":") + jsonQuoted(task.version);
    text += QLatin1String(",\"status\":") + statusValue(task.status);
    text += QLatin1String(",\"process\":0,\"currentsize\":0,\"totailsize\":0");
    text += QLatin1String(",\"imarkettype\":") + QString::number(task.imarkettype);
    text += QLatin1String(",\"idownloadtype\":") + QString::number(task.idownloadtype);
    text += QLatin1String(",\"isbig\":") + QLatin1Char(task.isbig ? '1' : '0');
    text += QLatin1String(",\"onlyId\":") + jsonQuoted(task.onlyId) + QLatin1Char('}');
    return {text};
}

QStringList MarketManager::downloadTaskToJsonByUrl(const STUDOWNLOAD &task)
{
    static const QRegularExpression digits(QStringLiteral("([0-9]+)"));
    STUDOWNLOAD byUrl = task;
    byUrl.softid = digits.match(task.appurl).captured(1);
    return downloadTaskToJson(byUrl);
}

QStringList MarketManager::progressToJson(const QString &taskKey, int percent, const QString &currentSize,
                                          const QString &totalSize)
{
    return {QLatin1String("{\"softid\":") + jsonQuoted(taskKey) + QLatin1String(",\"process\":")
            + QString::number(percent) + QLatin1String(",\"currentsize\":") + jsonQuoted(currentSize)
            + QLatin1String(",\"totailsize\":") + jsonQuoted(totalSize) + QLatin1Char('}')};
}
