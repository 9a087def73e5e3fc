// The workers of the web requests. Each carries one exchange of its request code over the GUI
// thread's network access and reports it once through signalRecieveMsg with the reply body.
//
// Two kinds: a per-request worker serves one request and deletes itself after its reply; a
// long-lived request object serves every request of its code, and a new send supersedes the
// exchange still pending, so overlapping requests give one reply, with the later sequence.
#pragma once

#include "agent/request/webrequest.h"
#include "core/sessionrecords.h"
#include "core/webexchange.h"

#include <QObject>
#include <QTimer>

// How a worker speaks to its service.
struct WebWorkerRules
{
    enum Service { PartnerMarket, MakerBackend, WallpaperService };
    Service service = PartnerMarket;
    // The "cookie" header with the market's cookie, empty before one is known. Outside the
    // market's own host the header goes out empty: the cookie is the market's.
    bool sendsCookie = true;
    bool returnsExtra = false;   // the reply carries the request's extra
    QString fixedPath;           // posted here instead of the record's URL when set
};

class WebRequestWorker : public QObject
{
    Q_OBJECT
public:
    WebRequestWorker(const WebWorkerRules &rules, QObject *parent);

signals:
    void signalRecieveMsg(bool error, STUHTTPRES reply);

protected:
    // Posts the request; an exchange still pending is dropped.
    void post(const STUHTTPREQ &request);
    // Reports the exchange of the last posted request.
    virtual void replied(bool error, const QByteArray &body);

    STUHTTPREQ m_request;

private:
    WebWorkerRules m_rules;
    WebExchange m_exchange;
};

// One request, then gone.
class PerRequestWebWorker : public WebRequestWorker
{
    Q_OBJECT
public:
    PerRequestWebWorker(const WebWorkerRules &rules, QObject *parent);
    void setRequest(const STUHTTPREQ &request);
    // Starts the exchange; the worker deletes itself after its one reply.
    virtual void start();

protected:
    void replied(bool error, const QByteArray &body) override;
};

// Every request of one code, one at a time.
class LongLivedWebRequest : public WebRequestWorker
{
    Q_OBJECT
public:
    LongLivedWebRequest(const WebWorkerRules &rules, QObject *parent);
    void send(const STUHTTPREQ &request);
};

// --- the partner market --------------------------------------------------------------------------

class TarnDrivers : public PerRequestWebWorker { public: explicit TarnDrivers(QObject *parent = nullptr); };
class TarnSoftDetail : public PerRequestWebWorker { public: explicit TarnSoftDetail(QObject *parent = nullptr); };
class TarnSingleUpdate : public PerRequestWebWorker { public: explicit TarnSingleUpdate(QObject *parent = nullptr); };
class TarnGuessFav : public PerRequestWebWorker { public: explicit TarnGuessFav(QObject *parent = nullptr); };
class TarnRecomment : public PerRequestWebWorker { public: explicit TarnRecomment(QObject *parent = nullptr); };

// The update information needs the market's cookie: the request leaves as soon as the cookie is
// known, and replies with an error when none arrives within the transfer limit.
class TarnMultiUpdate : public PerRequestWebWorker
{
    Q_OBJECT
public:
    explicit TarnMultiUpdate(QObject *parent = nullptr);
    void start() override;
    // How long to wait for the cookie; the transfer limit unless set.
    void setCookieWaitMs(int ms) { m_cookieWaitMs = ms; }

private:
    void cookieKnown();
    void cookieWaitOver();

    QTimer m_cookieWait;
    QMetaObject::Connection m_cookieConnection;
    int m_cookieWaitMs = 0;
};

class TarnConnect : public LongLivedWebRequest { public: explicit TarnConnect(QObject *parent = nullptr); };
class TarnComment : public LongLivedWebRequest { public: explicit TarnComment(QObject *parent = nullptr); };
class TarnCommitComment : public LongLivedWebRequest { public: explicit TarnCommitComment(QObject *parent = nullptr); };
class TarnSearchSoft : public LongLivedWebRequest { public: explicit TarnSearchSoft(QObject *parent = nullptr); };
class TarnMobDeviceInfo : public LongLivedWebRequest { public: explicit TarnMobDeviceInfo(QObject *parent = nullptr); };
class TarnCommitCommentReply : public LongLivedWebRequest
{ public: explicit TarnCommitCommentReply(QObject *parent = nullptr); };
class TarnCommentReply : public LongLivedWebRequest { public: explicit TarnCommentReply(QObject *parent = nullptr); };

// --- the maker's backend ---------------------------------------------------------------------------

class VellumarBackendPhoneTypeSearchApi : public PerRequestWebWorker
{ public: explicit VellumarBackendPhoneTypeSearchApi(QObject *parent = nullptr); };
class VellumarBackendUnknownPhoneDeviceCommitApi : public PerRequestWebWorker
{ public: explicit VellumarBackendUnknownPhoneDeviceCommitApi(QObject *parent = nullptr); };
class VellumarBackendPhonePictureSearchApi : public PerRequestWebWorker
{ public: explicit VellumarBackendPhonePictureSearchApi(QObject *parent = nullptr); };
class VellumarBackendDriverSearch : public PerRequestWebWorker
{ public: explicit VellumarBackendDriverSearch(QObject *parent = nullptr); };
class VellumarBackendDeviceInfoCollectApi : public PerRequestWebWorker
{ public: explicit VellumarBackendDeviceInfoCollectApi(QObject *parent = nullptr); };
class VellumarBackendCPMarketApi : public PerRequestWebWorker
{ public: explicit VellumarBackendCPMarketApi(QObject *parent = nullptr); };
