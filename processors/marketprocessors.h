// Processors of the partner market's replies about the installed apps.
#pragma once

#include "processors/abstractdatamanager.h"

#include <QStringList>

// 20004: the market's update information is stored; then, unless app moves are queued, the app
// lists are reloaded (signalGetAllApps, signalGetAllUpdateApps). A failed exchange does nothing.
class ProcessAndroidUpdateInfo : public AbstractDataManager
{
    Q_OBJECT
public:
    using AbstractDataManager::AbstractDataManager;

protected:
    void process() override;
};

// 20002: one app's details for the details pane: [label without blanks, version name, stars,
// description, icon, size, package, permissions JSON, package that asked], or [""] when the market
// has none; with the exchange's error flag.
class ProcessAndroidAppDetailsInfo : public AbstractDataManager
{
    Q_OBJECT
public:
    using AbstractDataManager::AbstractDataManager;

protected:
    void process() override;
};

// The answer of the details processor for a reply body and the asking package.
QStringList appDetailsAnswer(const QByteArray &body, const QString &askingPackage);
