// One HTTP POST with a transfer limit on the network access of the thread it is made in. Every web
// request of the market and the backend travels this way in the GUI thread, and the backend's
// device-type lookup in its caller's thread.
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QTimer>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

using WebHeaders = QList<QPair<QByteArray, QByteArray>>;

// The network access of the calling thread, which every exchange made in that thread shares.
QNetworkAccessManager *webNetwork();
// Ends the calling thread's network access, with its pending replies and the thread Qt runs its
// connections in (a later exchange makes a new one). At quit, so that thread ends with the program.
void releaseWebNetwork();

// WEBTIMEOUT of group SYSINFO: the most milliseconds an exchange may take; 30000 when the setting
// is missing or out of range.
int webTransferLimitMs();

// The address an exchange connects to: "http://" + host (which may carry ":port") and the path and
// query of the given URL or path, so the request line always names the path in origin form.
QUrl webTarget(const QString &host, const QString &urlOrPath);

class WebExchange : public QObject
{
    Q_OBJECT
public:
    explicit WebExchange(QObject *parent = nullptr);
    ~WebExchange() override;

    // Posts the body. An exchange still pending is dropped without a report: the new one
    // supersedes it. The limit is webTransferLimitMs() unless given.
    void post(const QUrl &target, const WebHeaders &headers, const QByteArray &body, int limitMs = -1);
    // Drops the pending exchange without a report.
    void cancel();
    bool isPending() const;

signals:
    // Once per exchange. error: the transfer failed, took longer than the limit, or the status was
    // not 2xx; the body received so far travels either way.
    void finished(bool error, QByteArray body);

private:
    void replyFinished();
    void limitReached();

    QPointer<QNetworkReply> m_reply;   // owned by the network access, which may go first at quit
    QTimer m_limit;
};
