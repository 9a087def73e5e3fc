/*
 * Picks the wanted values out of reply bodies and of the report's text and returns them as plain
 * lists. Both driver parsers ask for a JSON object and then for its success mark, so an empty list
 * can mean a bad body as well as a refusal. The device list and the acceptance check work on the
 * raw text without the JSON reader.
 */
#include "app/webreplies.h"

#include "agent/reply/jsonreader.h"

QStringList parseMarketDriverReply(const QByteArray &body)
{
    JsonDocument document;
    if (!document.parse(body) || !document.root().isObject())
        return {};
    const JsonValue root = document.root();
    if (root.memberText("issucc") != QLatin1String("1"))
        return {};
    QString url;
    QString exec;
    root.member("data").member("driver").forEachMember([&](const JsonMember &m) {
        if (m.nameIs("url"))
            url = m.valueOf().text();
        else if (m.nameIs("exec"))
            exec = m.valueOf().text();
    });
    // Always two places: a missing url or exec leaves its own one empty.
    return {url, exec};
}

QStringList parseBackendDriverReply(const QByteArray &body)
{
    JsonDocument document;
    if (!document.parse(body) || !document.root().isObject())
        return {};
    const JsonValue root = document.root();
    const QString result = root.memberText("result");
    const JsonValue data = root.member("data");
    QStringList out;
    if (result == QLatin1String("1")) {
        // The members in the order the reply lists them.
        data.forEachMember([&](const JsonMember &m) { out << m.valueOf().memberText("download_url"); });
    } else if (result == QLatin1String("0")) {
        const QString text = data.text();
        if (!text.isEmpty())
            out << text;
    }
    return out;
}

QList<ReportedDevice> reportedDevices(const QString &extra)
{
    QList<ReportedDevice> devices;
    for (const QString &part : extra.split(QLatin1Char('$'))) {
        const QStringList fields = part.split(QLatin1Char('#'));
        // Empty fields count: "1#2##4" is kept with an empty model, while "1#2#3" is dropped.
        if (fields.size() == 4)
            devices << ReportedDevice{fields.at(0), fields.at(1), fields.at(2), fields.at(3)};
    }
    return devices;
}

bool backendAccepted(const QByteArray &body)
{
    // Matches this exact spelling only, so a space after the colon would not be accepted.
    return body.contains("\"result\":\"1\"");
}
