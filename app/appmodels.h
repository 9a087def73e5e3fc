// The main window's two app list models (installed apps, apps with an update) and the feed that
// lets the app queries fill them.
#pragma once

#include "app/core/sessionrecords.h"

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

// Where the app moves of the list pages go (the task manager, which queues them and marks the rows);
// while none is set the moves are not queued.
using AppMoveQueue = std::function<void(const QList<STUAPPMOVE> &moves)>;
AppMoveQueue &appMoveQueue();

// 161002, 161003 from a list page ("softTotal" the installed apps, "softUpdate" the updatable
// ones; another page does nothing): the checked rows' moves go to the queue, or, when no checked
// row can move that way, the tip 160012 is shown.
void requestAppMoves(const AppModels &models, const QString &page, int code,
                     const std::function<void(int code, const QStringList &args)> &showMention);
