// Reading the web replies the main window handles itself: the two driver searches and the
// unknown-device report. Replies are read as JSON data, never evaluated.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The partner market's driver search: [url, exec] when "issucc" reads "1"; empty otherwise.
QStringList parseMarketDriverReply(const QByteArray &body);
// The backend's driver search: "result" "1" gives every "download_url" of the members of "data" in
// order; "0" gives the text of "data" when it is not empty; anything else nothing.
QStringList parseBackendDriverReply(const QByteArray &body);

// One device of an unknown-device report: product id, vendor id, model, instance id.
struct ReportedDevice
{
    QString productId;
    QString vendorId;
    QString model;
    QString instanceId;
};
// The devices of the report's extra text: parts split on "$", each with exactly four "#" fields.
QList<ReportedDevice> reportedDevices(const QString &extra);
// True when the backend accepted a report: the body holds "result":"1".
bool backendAccepted(const QByteArray &body);
