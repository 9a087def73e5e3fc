// A one-shot worker that answers a market page's status query: it waits in its own event loop
// for the phone's app list, sends the page its answer and ends. It deletes itself when done.
#pragma once

#include "core/workerregistry.h"
#include "store/replyrecords.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QThread>

class MarketCallBack : public QThread
{
    Q_OBJECT
public:
    explicit MarketCallBack(QObject *parent = nullptr);

    // Remembers the kind; for the partner and search markets also the page's entries.
    QStringList requestInstalledStatus(int kind, const QString &text);
    void sendInstalledStatus();

signals:
    void signalSendToHtml(bool error, int code, QStringList texts);

public slots:
    // The phone's apps (code 30042 without error) are compared; in every case the loop then ends.
    void slotRecieveAppInfo(bool error, int code, QList<STUAPPDETAILSINFO> apps);

protected:
    void run() override;

private:
    QString m_statusQuery;
    QStringList m_statusEntries;
    int m_statusMarketKind = 0;
    QStringList m_installedEntries;
    // Told at quit: its event loop ends without an answer.
    TrackedWorker m_tracked{this, QStringLiteral("market status answer (MarketCallBack)")};
};
