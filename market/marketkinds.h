// The market kinds whose web pages offer apps (the others offer pictures).
#pragma once

#include "core/commandcode.h"

#include <QtGlobal>

inline bool isAppMarketKind(qint64 kind)
{
    using namespace CommandCode;
    switch (kind) {
    case TARN_MARKET:
    case WOWSEARCH_MARKET:
    case FPWAP_MARKET:
    case BORPO_MARKET:
    case APKOL_MARKET:
    case SEVENXZ_MARKET:
    case MUMAYI_MARKET:
        return true;
    default:
        return false;
    }
}
