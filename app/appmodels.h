// The main window's two app list models (installed apps, apps with an update) and the feed that
// lets the app queries fill them.
#pragma once

#include "core/sessionrecords.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class MarketDataModel;
class QObject;

struct AppModels
{
    MarketDataModel *installed = nullptr;   // MyMarketModel
    MarketDataModel *updatable = nullptr;   // MyMarketCanUpModel
};

// Makes both models as children of the owner and installs their feed for the app queries.
AppModels createAppModels(QObject *owner);
// Uninstalls the feed; the models go with their owner.
void releaseAppModels();
// Empties both (a new phone, the apps page loaded again).
void clearAppModels(const AppModels &models);

// 161002, 161003 from a list page ("softTotal" the installed apps, "softUpdate" the updatable
// ones; another page gives none): the checked rows' moves for the task manager's queue, or, when
// no checked row can move that way, none and the tip 160012 is shown.
QList<STUAPPMOVE> requestedAppMoves(const AppModels &models, const QString &page, int code,
                                    const std::function<void(int code, const QStringList &args)> &showMention);
