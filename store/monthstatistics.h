// The month's figures of the home screen: seconds of outgoing calls and number of messages since
// the first day of the current month, read from the local database after each messages pull.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// ["", "", call seconds, message count + "条"] for the month of now (local time); false, with
// figures left out, when a database read fails.
bool monthStatistics(const QString &path, const QDateTime &now, QStringList *figures);
// Sends the figures of the selected phone's database to the UI (TRADE_PHONE_ANDROID_FLOW_CALL_SMS);
// nothing when a read fails.
void sendMonthStatistics();
