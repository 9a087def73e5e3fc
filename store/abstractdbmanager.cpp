#include "store/abstractdbmanager.h"

#include "core/uinotifier.h"

AbstractDbManager::AbstractDbManager(QObject *parent)
    : QObject(parent)
{
    // Handed on in the emitting thread: the channel itself queues the calls to the screens, in
    // emission order, with the lists copied before this object is deleted.
    connect(this, &AbstractDbManager::signalResponseDataReady,
            [](bool error, int code, const QStringList &data) { UiNotifier::instance()->respond(error, code, data); });
    connect(this, &AbstractDbManager::signalNotifyUI,
            [](bool error, int code, const QStringList &data) { UiNotifier::instance()->notify(error, code, data); });
}

AbstractDbManager::~AbstractDbManager() = default;
