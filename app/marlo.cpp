#include "app/marlo.h"

#include "app/uinotifier.h"

void MARLO::sendNotifyUI(bool error, int code, const QStringList &data)
{
    UiNotifier::instance()->notify(error, code, data);
}

void MARLO::sendResponseDataReady(bool error, int code, const QStringList &data)
{
    UiNotifier::instance()->respond(error, code, data);
}
