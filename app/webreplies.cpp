#include "app/webreplies.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QString asText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        const double number = value.toDouble();
        if (number == qint64(number))
            return QString::number(qint64(number));
        return QString::number(number);
    }
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    default:
        return QString();
    }
}

bool readObject(const QByteArray &body, QJsonObject *object)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    *object = document.object();
    return true;
}

// Member names in the order they appear in the text (QJsonObject sorts its keys).
QStringList memberOrder(const QByteArray &body, const QJsonObject &object, const QString &parent)
{
    QStringList keys = object.keys();
    const QByteArray anchor = '"' + parent.toUtf8() + '"';
    const int start = body.indexOf(anchor);
    std::sort(keys.begin(), keys.end(), [&](const QString &a, const QString &b) {
        const int ia = body.indexOf('"' + a.toUtf8() + '"', start);
        const int ib = body.indexOf('"' + b.toUtf8() + '"', start);
        return ia < ib;
    });
    return keys;
}

} // namespace

QStringList parseMarketDriverReply(const QByteArray &body)
{
    QJsonObject root;
    if (!readObject(body, &root) || asText(root.value(QStringLiteral("issucc"))) != QLatin1String("1"))
        return {};
    const QJsonObject driver = root.value(QStringLiteral("data")).toObject().value(QStringLiteral("driver")).toObject();
    QString url;
    QString exec;
    for (auto it = driver.constBegin(); it != driver.constEnd(); ++it) {
        if (it.key() == QLatin1String("url"))
            url = asText(it.value());
        else if (it.key() == QLatin1String("exec"))
            exec = asText(it.value());
    }
    return {url, exec};
}

QStringList parseBackendDriverReply(const QByteArray &body)
{
    QJsonObject root;
    if (!readObject(body, &root))
        return {};
    const QString result = asText(root.value(QStringLiteral("result")));
    const QJsonValue data = root.value(QStringLiteral("data"));
    QStringList out;
    if (result == QLatin1String("1")) {
        const QJsonObject items = data.toObject();
        for (const QString &key : memberOrder(body, items, QStringLiteral("data")))
            out << asText(items.value(key).toObject().value(QStringLiteral("download_url")));
    } else if (result == QLatin1String("0")) {
        const QString text = asText(data);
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
        if (fields.size() == 4)
            devices << ReportedDevice{fields.at(0), fields.at(1), fields.at(2), fields.at(3)};
    }
    return devices;
}

bool backendAccepted(const QByteArray &body)
{
    return body.contains("\"result\":\"1\"");
}
