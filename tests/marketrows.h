// Rows of the app list models for screen tests: made from plain maps (the keys of
// STUAPPDETAILSINFO), or from the fixture phone's apps with an icon file drawn for each.
#pragma once

#include "market/marketdatamodel.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QList>
#include <QPainter>
#include <QVariantList>
#include <QVariantMap>

namespace testsupport {

inline STUAPPDETAILSINFO appFromMap(const QVariantMap &row)
{
    STUAPPDETAILSINFO app;
    app.packageName = row.value("packageName").toString();
    app.appName = row.value("appName").toString();
    app.versionName = row.value("versionName").toString();
    app.versionCode = row.value("versionCode").toString();
    app.appSize = row.value("appSize").toString();
    app.appPath = row.value("appPath", QStringLiteral("/data/app/%1.apk").arg(app.packageName)).toString();
    app.firstLetter = row.value("firstLetter", app.appName.toLower()).toString();
    app.iconUrl = row.value("iconUrl").toString();
    app.appId = row.value("appId").toString();
    app.appStars = row.value("appStars").toDouble();
    app.isSDCard = row.value("isSDCard").toBool();
    app.canMove = row.value("canMove", true).toBool();
    app.moveStates = row.value("moveStates").toInt();
    return app;
}

inline QList<MarketData> marketRows(const QVariantList &rows)
{
    QList<MarketData> list;
    for (const QVariant &row : rows)
        list.append(MarketData(appFromMap(row.toMap())));
    return list;
}

// The apps of the fixture phone (tests/fixtures/market/phone_apps.json); each app's "colour"
// becomes a 72x72 icon file in iconDir, named by the package, as the phone's icon load leaves them.
inline QVariantList fixturePhoneApps(const QString &iconDir)
{
    QFile file(QStringLiteral(MARLO_TEST_FIXTURES "/market/phone_apps.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QVariantList rows = QJsonDocument::fromJson(file.readAll()).array().toVariantList();
    QDir().mkpath(iconDir);
    for (QVariant &value : rows) {
        QVariantMap row = value.toMap();
        const QString colour = row.value("colour").toString();
        if (!colour.isEmpty()) {
            QImage icon(72, 72, QImage::Format_ARGB32);
            icon.fill(Qt::transparent);
            QPainter painter(&icon);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setBrush(QColor(colour));
            painter.setPen(Qt::NoPen);
            painter.drawRoundedRect(QRectF(4, 4, 64, 64), 14, 14);
            painter.setPen(Qt::white);
            QFont font = painter.font();
            font.setPixelSize(34);
            font.setBold(true);
            painter.setFont(font);
            painter.drawText(QRectF(4, 4, 64, 64), Qt::AlignCenter, row.value("appName").toString().left(1).toUpper());
            painter.end();
            const QString path = iconDir + QLatin1Char('/') + row.value("packageName").toString() + QStringLiteral(".png");
            icon.save(path);
            row.insert(QStringLiteral("iconUrl"), path);
        }
        value = row;
    }
    return rows;
}

} // namespace testsupport
