// The one-line logs posted to the maker's log service ("/log.php"): the run's user information,
// the connected phone's facts, and the poster that the feedback and the download counters share.
//
// Every upload is one form POST to LOGHOST (group SYSINFO, host[:port]):
//   source=android&type=user_info&log=20261217120000%0920261217120000%091366%20768%09...
// The log text after "log=" is percent-encoded, so a "&", "+" or "%" in a phone's model or in
// the user's words reaches the service as written.
#pragma once

#include "core/webexchange.h"

#include <QByteArray>
#include <QObject>
#include <QString>

// LOGHOST of group SYSINFO, read when an upload starts.
QString logHost();
// LOGTIMEOUT of group SYSINFO: the most milliseconds one upload may take (10000 when missing or out
// of range). Quitting waits for the uploads, so a silent service must not hold it for ever.
int logUploadLimitMs();

// "source=android&type=" + kind + "&log=" + the percent-encoded UTF-8 of the text. The usage and
// download logs pass their text through the locale's code page first (throughLocale), as the
// service has always received them; the feedback goes as UTF-8 directly.
QByteArray logFormBody(const QString &kind, const QString &text, bool throughLocale);

// One upload in the thread it is made in (the GUI thread). finished() comes exactly once, after
// the reply, a transfer failure or the limit; error is true for anything but a 2xx reply.
class LogPoster : public QObject
{
    Q_OBJECT
public:
    explicit LogPoster(QObject *parent = nullptr);

    void post(const QString &kind, const QString &text, bool throughLocale = true);
    bool isPending() const { return m_exchange.isPending(); }

signals:
    void finished(bool error, QByteArray body);

private:
    WebExchange m_exchange;
    QString m_kind;
};

// The run's user information, in the order of the log's fields.
struct STUUSERINFO
{
    QString firstStamp;     // the program's start time
    QString secondStamp;    // the start time again at start-up, the end time at quit
    QString screenWidth;
    QString screenHeight;
    QString macAddress;
    QString osVersion;
    QString osBits;
};

// Reports one run: its start, its end (or its start again), the primary screen's size, the
// hardware address and the system's version and bitness.
class UserInfo : public QObject
{
    Q_OBJECT
public:
    UserInfo(const QString &first, const QString &second, const QString &bits);

    // Fills in the PC's facts and posts the log; signalFinished() follows whatever the outcome.
    void sendUserInfo();
    const STUUSERINFO &record() const { return m_info; }

    // start \t end \t width height \t mac \t os \t bits
    static QString logText(const STUUSERINFO &info);

signals:
    void signalFinished();

public slots:
    void readUserInfo(bool error);

private:
    LogPoster m_poster;
    STUUSERINFO m_info;
    QString m_bits;   // kept as given; the record's bitness is read when the log is sent
};

// Reports the connected phone's facts line; deletes itself once the upload has ended.
class UserPhoneInfoCollet : public QObject
{
    Q_OBJECT
public:
    UserPhoneInfoCollet();
    void sendPhoneInfo(const QString &text);

public slots:
    void slotReadArr(bool error);

private:
    LogPoster m_poster;
    QString m_text;
};
