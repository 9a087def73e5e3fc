// The partner market's cookie. The market hands it out in its reply to "connect"; every market
// request but "drivers" and "connect" sends it in the header "cookie". It is a secret: it is never
// traced nor shown.
//
// TarnChangeHttpCookie lives in the GUI thread. Started after the phone's common information, it
// sends "connect" at once and then every period (1440 s); each "connect" describes the phone
// selected when it leaves. slotChangeCookie restarts the period.
#pragma once

#include "core/sessionrecords.h"

#include <QMutex>
#include <QObject>
#include <QString>
#include <QTimer>

class TarnConnect;

extern QString marketCookie;
extern QMutex marketCookieMutex;

// A copy of marketCookie, taken under its mutex.
QString currentMarketCookie();

class TarnChangeHttpCookie : public QObject
{
    Q_OBJECT
public:
    static constexpr int cookieRefreshSeconds = 1440;

    // The one object; the first call must come from the GUI thread.
    static TarnChangeHttpCookie *instance();
    ~TarnChangeHttpCookie() override;

    // The first call sends "connect" and starts the period; later calls do nothing. Safe from any
    // thread: the work is done in the object's thread.
    void start();
    bool isStarted() const { return m_started; }
    // The time between two "connect" requests.
    void setRefreshIntervalMs(int ms);

signals:
    void signalGetCookie(bool error);
    // A reply stored a cookie (the multi-update waits for it).
    void signalCookieStored();

public slots:
    void slotRecieveMsg(bool error, STUHTTPRES reply);
    void slotChangeCookie();

private:
    TarnChangeHttpCookie();
    void startInOwnThread();
    void sendConnect();

    TarnConnect *m_connect = nullptr;
    QTimer m_period;
    bool m_started = false;
};
