/*
 * Builds the home screen's month figures as a list of four strings, from two database reads over
 * the same time span, and hands them to the UI as one response. The caller's list is assigned only
 * after both reads succeed, so a failed read leaves it as it was and nothing is sent.
 */
#include "store/monthstatistics.h"

#include "core/commandcode.h"
#include "core/uinotifier.h"
#include "store/contactdb.h"
#include "store/messagedb.h"
#include "store/phonedatabase.h"

bool monthStatistics(const QString &path, const QDateTime &now, QStringList *figures)
{
    // Midnight on the first of the month in the time spec of now: for 17 May 14:30 local time it
    // is 1 May 00:00 local time.
    const QDateTime monthStart(QDate(now.date().year(), now.date().month(), 1), QTime(0, 0), now.timeSpec());
    const uint from = monthStart.toTime_t();
    const uint to = now.toTime_t();
    // The places of the mobile and WLAN traffic figures, which the home screen does not show.
    QStringList list{QString(), QString()};
    int seconds = 0;
    if (g_getOutgoingCallDuration(path, from, to, &seconds) != 0)
        return false;
    list << QString::number(seconds);
    int messages = 0;
    if (g_getSmsCountByDate(path, from, to, &messages) != 0)
        return false;
    // With 320 seconds of calls and 12 messages the list becomes "", "", "320", "12条"; the UI
    // finds each figure by its position.
    list << QString::number(messages) + QStringLiteral("条");
    *figures = list;
    return true;
}

void sendMonthStatistics()
{
    QStringList figures;
    if (monthStatistics(phoneDatabasePath(), QDateTime::currentDateTime(), &figures))
        UiNotifier::instance()->respond(false, CommandCode::TRADE_PHONE_ANDROID_FLOW_CALL_SMS, figures);
}
