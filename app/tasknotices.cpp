/*
 * Builds, from a task record, the pairs of code and text list that the screens are told, leaving
 * the texts to MarketManager and the sending to the caller, with marketStatusCode deciding whether
 * a page notice goes in front of the task list's own.
 */
#include "app/tasknotices.h"

#include "core/commandcode.h"
#include "market/marketmanager.h"

using namespace CommandCode;

int marketStatusCode(qint64 marketKind)
{
    // The 0 for "no page" is what taskStatusNotices tests, so a market without a case here gets no
    // page notice.
    switch (marketKind) {
    case TARN_MARKET: return APP_UI_TARNMARKET_STATUS;
    case WOWSEARCH_MARKET: return APP_UI_WOWSEARCHMARKET_STATUS;
    case FPWAP_MARKET: return APP_UI_FPWAPMARKET_STATUS;
    case AIBIZHI_MARKET: return APP_UI_AIBIZHIMARKET_STATUS;
    case BORPO_MARKET: return APP_UI_BORPO_MARKET_STATUS;
    case APKOL_MARKET: return APP_UI_APKOL_MARKET_STATUS;
    case SEVENXZ_MARKET: return APP_UI_SEVENXZ_MARKET_STATUS;
    case MUMAYI_MARKET: return APP_UI_MUMAYI_MARKET_STATUS;
    default: return 0;
    }
}

QList<QPair<int, QStringList>> taskStatusNotices(const STUDOWNLOAD &task)
{
    QList<QPair<int, QStringList>> notices;
    // The wallpaper page of kind 2003 gets its code with an empty list: it has no callbacks.
    if (const int code = marketStatusCode(task.imarkettype))
        notices.append({code, MarketManager::statusCallbacks(task)});
    // Added for every task, so the list holds one or two entries and is never empty.
    notices.append({APP_UI_TASK_MANAGER_STATUS, MarketManager::downloadTaskToJson(task)});
    return notices;
}

QPair<int, QStringList> taskProgressNotice(const QString &key, int percent, const QString &currentSize,
                                           const QString &totalSize)
{
    return {APP_UI_TASK_MANAGER_PROCESS, MarketManager::progressToJson(key, percent, currentSize, totalSize)};
}
