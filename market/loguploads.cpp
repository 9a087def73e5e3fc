/*
 * Posts log texts as web forms and reports the end of each upload. UserInfo and
 * UserPhoneInfoCollet each own a LogPoster, which reads the host and the time limit afresh for
 * each post and hands the encoded body to its WebExchange. Without a host the poster still emits
 * finished(), as a failure. On that signal UserInfo announces its own end and UserPhoneInfoCollet
 * deletes itself.
 */
#include "market/loguploads.h"

#include "core/appenv.h"
#include "core/filehelpers.h"
#include "core/syscfg.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTextCodec>
#include <QUrl>

namespace {
constexpr int defaultUploadLimitMs = 10000;
const char logPath[] = "/log.php";
} // namespace

QString logHost()
{
    QString host;
    GetSysCfgString("SYSTEM", "SYSINFO", "LOGHOST", host);
    // Trimmed so that a value of blanks alone counts as no host in post().
    return host.trimmed();
}

int logUploadLimitMs()
{
    int limit = 0;
    // A limit of 600000 is still taken; 600001, 0 or a negative number gives 10000.
    if (GetSysCfgInt("SYSTEM", "SYSINFO", "LOGTIMEOUT", limit) != SysCfgOk || limit <= 0 || limit > 600000)
        return defaultUploadLimitMs;
    return limit;
}

QByteArray logFormBody(const QString &kind, const QString &text, bool throughLocale)
{
    QString value = text;
    if (throughLocale) {
        // Characters the locale's code page lacks are lost, as they always were for these logs.
        QTextCodec *codec = QTextCodec::codecForLocale();
        value = codec->toUnicode(codec->fromUnicode(text));
    }
    return "source=android&type=" + QUrl::toPercentEncoding(kind) + "&log=" + QUrl::toPercentEncoding(value);
}

LogPoster::LogPoster(QObject *parent) : QObject(parent)
{
    connect(&m_exchange, &WebExchange::finished, this, [this](bool error, const QByteArray &body) {
        AppTrace(1, __FILE__, __LINE__, 0,
                 QStringLiteral("log upload %1: %2").arg(m_kind, error ? QStringLiteral("failed") : QStringLiteral("sent")));
        emit finished(error, body);
    });
}

void LogPoster::post(const QString &kind, const QString &text, bool throughLocale)
{
    // Kept for the trace line written when the upload ends; a second post() before that would
    // change the name it shows.
    m_kind = kind;
    const QString host = logHost();
    if (host.isEmpty()) {
        // Nowhere to send it: the upload ends at once, as a failure.
        AppTrace(1, __FILE__, __LINE__, 0, QStringLiteral("log upload %1: no LOGHOST").arg(kind));
        // Queued, so finished() is emitted only after post() has returned and no handler runs
        // inside the caller's own call. With this as the context, the call is dropped if the
        // poster is destroyed first.
        QMetaObject::invokeMethod(this, [this] { emit finished(true, QByteArray()); }, Qt::QueuedConnection);
        return;
    }
    const WebHeaders headers{{"Content-Type", "application/x-www-form-urlencoded"}};
    m_exchange.post(webTarget(host, QString::fromLatin1(logPath)), headers, logFormBody(kind, text, throughLocale),
                    logUploadLimitMs());
}

UserInfo::UserInfo(const QString &first, const QString &second, const QString &bits) : m_bits(bits)
{
    m_info.firstStamp = first;
    m_info.secondStamp = second;
    connect(&m_poster, &LogPoster::finished, this, [this](bool error) { readUserInfo(error); });
}

QString UserInfo::logText(const STUUSERINFO &info)
{
    const QChar tab(QLatin1Char('\t'));
    return info.firstStamp + tab + info.secondStamp + tab + info.screenWidth + QLatin1Char(' ') + info.screenHeight
           + tab + info.macAddress + tab + info.osVersion + tab + info.osBits;
}

void UserInfo::sendUserInfo()
{
    QRect screen;
    // Without a GUI application or a screen the rectangle stays null, and the log carries "0 0" as
    // the size.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()) && QGuiApplication::primaryScreen())
        screen = QGuiApplication::primaryScreen()->geometry();
    m_info.screenWidth = QString::number(screen.width());
    m_info.screenHeight = QString::number(screen.height());
    m_info.macAddress = macAddress();
    m_info.osVersion = osVersion();
    m_info.osBits = osBits();
    m_poster.post(QStringLiteral("user_info"), logText(m_info));
}

void UserInfo::readUserInfo(bool error)
{
    Q_UNUSED(error);   // quitting goes on after a failed upload as after a sent one
    emit signalFinished();
}

UserPhoneInfoCollet::UserPhoneInfoCollet()
{
    connect(&m_poster, &LogPoster::finished, this, [this](bool error) { slotReadArr(error); });
}

void UserPhoneInfoCollet::sendPhoneInfo(const QString &text)
{
    m_text = text;
    m_poster.post(QStringLiteral("user_phone_info"), text);
}

void UserPhoneInfoCollet::slotReadArr(bool error)
{
    Q_UNUSED(error);   // the outcome is not kept: the next connection reports again
    // Not a plain delete: this runs inside a signal of m_poster, a member that would be destroyed
    // while still emitting.
    deleteLater();
}
