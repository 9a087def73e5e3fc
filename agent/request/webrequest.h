// The web request record and the seam through which the request senders reach the web facade and
// the web request builders, which live with the market and backend code.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// One web request, from its builder to the web facade.
struct STUHTTPREQ
{
    qint64 sequence = 0;   // from httpRequestSeq
    int type = 0;          // 2000 market and backend API, 2003 wallpaper recommendations
    int code = 0;          // the request's CommandCode (20000..20022), carried back in STUHTTPRES
    QString url;           // where the request is posted
    QString body;          // the JSON text posted: {"request":"<name>","params":{...}}
    QString extra;         // one further value of the caller for the worker
};

// What the web facade offers the senders: one request in, reply later on its own road.
class WebRequestSink
{
public:
    virtual ~WebRequestSink();
    virtual void send(const STUHTTPREQ &request) = 0;
};

// The builder of one web request code, from the caller's argument list.
using WebRequestBuilder = std::function<STUHTTPREQ(const QStringList &arguments)>;

// The web code registers its builders here at start-up; a code without one builds nothing.
void registerWebRequestBuilder(int code, WebRequestBuilder builder);
WebRequestBuilder webRequestBuilder(int code);
