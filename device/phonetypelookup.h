// The maker's backend lookup that says whether USB ids belong to an Android phone.
//
// Request body (POST /pc/api/pcClient), one object per key "pid#vid#instance":
//   {"request":"devicetype","params":[{"pid":"4EE7","vid":"18D1"}]}
// Reply the recognition relies on:
//   {"result":true,"data":[{"isandroid":true,"model":"Nexus 5"}]}
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>

class PhoneTypeLookup
{
public:
    virtual ~PhoneTypeLookup();
    // The reply text for the keys; empty when the request failed or took too long.
    virtual QString post(const QStringList &keys) = 0;
};

// The request body for the keys; empty when the first key holds no "#".
QByteArray phoneTypeLookupBody(const QStringList &keys);

// Posts to the backend with the web requests' transfer limit, waiting in a local event loop meanwhile.
class HttpPhoneTypeLookup : public PhoneTypeLookup
{
public:
    // An empty URL means "http://" + the backend host + "/pc/api/pcClient"; a limit of 0 or less
    // means the web requests' transfer limit (WEBTIMEOUT).
    explicit HttpPhoneTypeLookup(const QUrl &url = QUrl(), int timeoutMs = 0);
    QString post(const QStringList &keys) override;

private:
    QUrl m_url;
    int m_timeoutMs;
};

// The lookup recognition uses: the HTTP one unless replaced (the web facade, or a test's fake).
std::shared_ptr<PhoneTypeLookup> phoneTypeLookup();
void setPhoneTypeLookup(std::shared_ptr<PhoneTypeLookup> lookup);
