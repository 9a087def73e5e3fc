// The widget SMS windows: their manager and the calls they make into the main window.
#include "app/marlo.h"

#include "contacts/messagemanager.h"
#include "contacts/smswindowhost.h"

#include <QPointer>

// Two paths join the SMS windows to the main window: signals run through the message manager and
// the host, and direct calls go through the two functions set on the host.
void MARLO::createSmsWindows()
{
    m_messageManager = new MessageManager(this);
    connect(this, &MARLO::signalResponseDataReady, m_messageManager, &MessageManager::signalResponseDataReady);
    connect(m_messageManager, &MessageManager::signalNotifyMessageUI, this, &MARLO::signalNotifyUI);

    SmsWindowHost *host = SmsWindowHost::instance();
    // The host comes from a static instance and keeps these functions, so they hold a QPointer: it
    // turns null when the main window is destroyed, and a later call does nothing.
    QPointer<MARLO> window(this);
    host->requestData = [window](int code, const QStringList &args) {
        if (window)
            window->requestData(code, args);
    };
    host->responseNotifyUI = [window](bool error, int code, const QStringList &args) {
        if (window)
            window->responseNotifyUI(error, code, args);
    };
    connect(this, &MARLO::signalNotifyUI, host, &SmsWindowHost::signalNotifyUI);
}
