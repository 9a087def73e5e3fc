#include "core/uinotifier.h"

UiNotifier *UiNotifier::instance()
{
    // Never destroyed: worker threads may still report while the program shuts down.
    static UiNotifier *notifier = new UiNotifier;
    return notifier;
}

void UiNotifier::notify(bool error, int code, const QStringList &data)
{
    emit signalNotifyUI(error, code, data);
}

void UiNotifier::respond(bool error, int code, const QStringList &data)
{
    emit signalResponseDataReady(error, code, data);
}
