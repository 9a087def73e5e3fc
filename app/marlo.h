// The main window MARLO: hosts the QML screens and carries notifications to them.
#pragma once

#include <QStringList>
#include <QWidget>

class MARLO : public QWidget
{
    Q_OBJECT
public:
    // Entry points through which every subsystem notifies the screens, from any thread:
    // an unsolicited notification, and the answer to a request.
    static void sendNotifyUI(bool error, int code, const QStringList &data);
    static void sendResponseDataReady(bool error, int code, const QStringList &data);

signals:
    void signalNotifyUI(bool error, int code, QStringList data);
    void signalResponseDataReady(bool error, int code, QStringList data);
};
