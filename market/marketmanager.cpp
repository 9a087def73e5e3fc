/*
 * Builds the manager and hands its parent to QObject, which then owns it.
 */
#include "market/marketmanager.h"

MarketManager::MarketManager(QObject *parent)
    : QObject(parent)
{
}
