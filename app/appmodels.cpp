/*
 * Creates the two app list models, hands them to the app queries' feed and to the app moves, and
 * turns checked rows into move requests. The owner holds the models, while the one feed lives
 * here, so releaseAppModels belongs before the owner's end.
 */
#include "app/appmodels.h"

#include "core/commandcode.h"
#include "market/appmoves.h"
#include "market/marketdatamodel.h"
#include "store/appmodelfeed.h"

#include <memory>

namespace {
std::unique_ptr<MarketModelFeed> installedFeed;   // GUI thread only
}

AppModels createAppModels(QObject *owner)
{
    AppModels models;
    models.installed = new MarketDataModel(owner);
    models.updatable = new MarketDataModel(owner);
    installedFeed = std::make_unique<MarketModelFeed>(models.installed, models.updatable);
    setAppModelFeed(installedFeed.get());
    // The app moves mark the rows of both.
    setAppMoveModels(models.installed, models.updatable);
    return models;
}

void releaseAppModels()
{
    // The shared pointers are cleared before the feed is destroyed, so that neither is left
    // pointing to a dead object.
    setAppMoveModels(nullptr, nullptr);
    setAppModelFeed(nullptr);
    installedFeed.reset();
}

void clearAppModels(const AppModels &models)
{
    if (models.installed)
        models.installed->clear();
    if (models.updatable)
        models.updatable->clear();
}

QList<STUAPPMOVE> requestedAppMoves(const AppModels &models, const QString &page, int code,
                                    const std::function<void(int code, const QStringList &args)> &showMention)
{
    MarketDataModel *model = page == QLatin1String("softTotal")    ? models.installed
                             : page == QLatin1String("softUpdate") ? models.updatable
                                                                   : nullptr;
    // An unknown page returns here without the tip, which is kept for a known list with nothing to
    // move.
    if (!model)
        return {};
    const QList<STUAPPMOVE> moves = model->checkedAppMoves(code);
    if (moves.isEmpty() && showMention)
        showMention(CommandCode::MENTIONS_NO_CAN_MOVE_APP, {});
    return moves;
}
