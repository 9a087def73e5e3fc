// The one channel through which every subsystem reaches the QML screens. MARLO re-emits its
// signals to every DataPool; tests listen to it directly, without a window.
#pragma once

#include <QObject>
#include <QStringList>

class UiNotifier : public QObject
{
    Q_OBJECT
public:
    // Created on first use (thread-safe) and kept until exit.
    static UiNotifier *instance();

    // Callable from any thread; receivers in the GUI thread get the calls queued, in order.
    void notify(bool error, int code, const QStringList &data);
    void respond(bool error, int code, const QStringList &data);

signals:
    void signalNotifyUI(bool error, int code, QStringList data);
    void signalResponseDataReady(bool error, int code, QStringList data);

private:
    UiNotifier() = default;
};
