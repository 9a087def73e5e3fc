/*
 * Passes each call straight to the function installed for it, in the caller's thread, and returns
 * when that function does.
 */
#include "contacts/smswindowhost.h"

SmsWindowHost *SmsWindowHost::instance()
{
    static SmsWindowHost *host = new SmsWindowHost;
    return host;
}

void SmsWindowHost::request(int code, const QStringList &args) const
{
    if (requestData)
        requestData(code, args);
}

void SmsWindowHost::respondUi(bool error, int code, const QStringList &args) const
{
    if (responseNotifyUI)
        responseNotifyUI(error, code, args);
}
