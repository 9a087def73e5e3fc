/*
 * Routes each web request to the object that carries it out and brings the reply back.
 * HManager::send filters by record type, then HTarnManager::send looks the code up, first among
 * objects made once and reused, then among factories that make a new worker per request. Replies
 * of both kinds meet in slotRecieveMsg and travel on by signal, so a listener needs only the
 * facade's signalRecieveMsg.
 */
#include "market/hmanager.h"

#include "core/commandcode.h"
#include "market/tarnworkers.h"
#include "market/wallpaperrecommend.h"

using namespace CommandCode;

namespace {
template <typename Worker>
HTarnManager::WorkerFactory make()
{
    // No worker exists while the table is being filled; each call of the factory makes a fresh
    // one.
    return [] { return new Worker(); };
}
} // namespace

HTarnManager::HTarnManager()
{
    m_perRequest = {
        {TRADE_TARN_MARKET_DRIVERS, make<TarnDrivers>()},
        {TRADE_TARN_MARKET_DETAIL, make<TarnSoftDetail>()},
        {TRADE_TARN_MARKET_SINGLE_UPDATE, make<TarnSingleUpdate>()},
        {TRADE_TARN_MARKET_MULTI_UPDATE, make<TarnMultiUpdate>()},
        {TRADE_TARN_MARKET_GUESS_FAV, make<TarnGuessFav>()},
        {TRADE_TARN_MARKET_RECOMMEND, make<TarnRecomment>()},
        {TRADE_BACKEND_PHONE_TYPE_SEARCH, make<VellumarBackendPhoneTypeSearchApi>()},
        {TRADE_BACKEND_UNKNOWN_DEVICE_COMMIT, make<VellumarBackendUnknownPhoneDeviceCommitApi>()},
        {TRADE_BACKEND_PHONE_PICTURE_SEARCH, make<VellumarBackendPhonePictureSearchApi>()},
        {TRADE_BACKEND_DRIVER_SEARCH, make<VellumarBackendDriverSearch>()},
        {TRADE_BACKEND_DEVICE_INFO_COLLECT, make<VellumarBackendDeviceInfoCollectApi>()},
        {TRADE_BACKEND_CP_MARKET, make<VellumarBackendCPMarketApi>()},
        {TRADE_LOVEBIZHI_MARKET_RECOMMEND, make<LoveBizhiRecomment>()},
    };
    m_longLived = {
        {TRADE_TARN_MARKET_CONNECT, new TarnConnect()},
        {TRADE_TARN_MARKET_COMMENT, new TarnComment()},
        {TRADE_TARN_MARKET_COMMENT_REPLY, new TarnCommentReply()},
        {TRADE_TARN_MARKET_MOB_DEVICE_INFO, new TarnMobDeviceInfo()},
        {TRADE_TARN_MARKET_COMMIT_COMMENT, new TarnCommitComment()},
        {TRADE_TARN_MARKET_SEARCH_SOFT, new TarnSearchSoft()},
        {TRADE_TARN_MARKET_COMMIT_COMMENT_REPLY, new TarnCommitCommentReply()},
    };
    // Connected once, since these objects serve many requests; connecting in send() would deliver
    // a reply once for every request sent so far.
    for (LongLivedWebRequest *object : qAsConst(m_longLived))
        connect(object, &LongLivedWebRequest::signalRecieveMsg, this, &HTarnManager::slotRecieveMsg);
}

HTarnManager::~HTarnManager()
{
    qDeleteAll(m_longLived);
}

void HTarnManager::setWorker(int code, WorkerFactory factory)
{
    // insert() replaces an entry with the same code, so a later factory wins over the
    // constructor's. A code also held in m_longLived still goes there, as send() looks there
    // first.
    m_perRequest.insert(code, std::move(factory));
}

void HTarnManager::send(const STUHTTPREQ &request)
{
    if (LongLivedWebRequest *object = m_longLived.value(request.code)) {
        object->send(request);
        return;
    }
    const WorkerFactory factory = m_perRequest.value(request.code);
    // An unknown code yields an empty std::function, and calling that would throw.
    if (!factory)
        return;
    PerRequestWebWorker *worker = factory();
    // Connected before start() so that even an immediate reply is heard.
    connect(worker, &PerRequestWebWorker::signalRecieveMsg, this, &HTarnManager::slotRecieveMsg);
    worker->setRequest(request);
    worker->start();
}

void HTarnManager::slotRecieveMsg(bool error, STUHTTPRES reply)
{
    emit signalRecieveMsg(error, reply);
}

HManager::HManager()
{
    connect(&m_dispatcher, &HTarnManager::signalRecieveMsg, this, &HManager::signalRecieveMsg);
}

HManager::~HManager() = default;

HManager *HManager::instance()
{
    static HManager *facade = new HManager();
    return facade;
}

void HManager::send(const STUHTTPREQ &request)
{
    if (request.type == 2000 || request.type == 2003)
        m_dispatcher.send(request);
}
