// One contact edit on a large phone (5,000 contacts, 50,000 messages, 10,000 calls): the time from
// the agent's contact_update reply to the four change notices and the answer (goal 100 ms), and on
// to the last answer of the local queries the screens then run (goal 1 s): the group list, the
// contact and starred counts, and the refills of calls, conversations and messages that this build
// has. Prints both times (the median of several edits) and the queries it ran.
//   bench_contactedit [path of the createdb script]
#include "agent/reply/resultstores.h"
#include "core/commandcode.h"
#include "core/sessionrecords.h"
#include "core/uinotifier.h"
#include "processors/abstractdatamanager.h"
#include "processors/abstractdatamanagerfactory.h"
#include "processors/contactprocessors.h"
#include "store/abstractdbmanager.h"
#include "store/bulkwriters.h"
#include "store/cdbquerythread.h"
#include "store/contactviews.h"
#include "store/phonedatabase.h"
#include "store/sqlfile.h"

#include "benchtiming.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>

using namespace CommandCode;

namespace {

constexpr int phoneContacts = 5000;
constexpr int smsCount = 50000;
constexpr int callCount = 10000;
// Odd, so that the sorted times have one middle value.
constexpr int edits = 7;

// The same i gives the same number, which is how messages and calls come to match contacts: 12
// gives "+86 138-1012-0012". Numbers repeat only after 90,000 values, more than are used here.
QString number(int i)
{
    return QStringLiteral("+86 138-%1-%2").arg(1000 + i % 9000).arg(i % 10000, 4, 10, QLatin1Char('0'));
}

bool fillPhone(const QString &path)
{
    // The order matters: the data rows below take position 0 as the name and 1 as the group, and
    // the constants number the kinds by it.
    const char *kinds[] = {"vnd.android.cursor.item/name", "vnd.android.cursor.item/group_membership",
                           "vnd.android.cursor.item/email_v2", "vnd.android.cursor.item/phone_v2",
                           "vnd.android.cursor.item/organization", "vnd.android.cursor.item/im",
                           "vnd.android.cursor.item/postal-address_v2", "vnd.android.cursor.item/note"};
    QList<STUTACONSTTYPE> constants;
    // The data column of each field, as a common phone reports them.
    const int columns[] = {1, 2, 3, 1, 5, 6, 1, 1, 2, 3, 2, 3, 1, 2, 3, 1, 1, 1};
    // Ids start at 1 and the array at 0: id 5 reads columns[4] and becomes "data5". The array must
    // keep its 18 entries.
    for (int i = 1; i <= 18; ++i)
        constants.append({QString::number(i), QStringLiteral("data%1").arg(columns[i - 1])});
    // The kinds follow on as ids 19 to 26.
    for (int i = 0; i < 8; ++i)
        constants.append({QString::number(19 + i), QString::fromLatin1(kinds[i])});
    QList<STUTAGROUPROW> groups;
    for (int g = 1; g <= 20; ++g)
        groups.append({QString::number(g), "me@example.org", "com.google", QString(), QStringLiteral("Group %1").arg(g)});
    QList<STUTARAWCONTACT> raw;
    QList<STUTADATA> data;
    int dataId = 1;
    for (int c = 1; c <= phoneContacts; ++c) {
        // The comparison gives "1" for each seventh contact and "0" for the others, so 714 of the
        // 5,000 are starred.
        raw.append({QString::number(c), QString::number(c % 7 == 0), "me@example.org", "com.google", ""});
        // One row of each kind per contact makes 40,000 rows. dataId runs on across contacts, so
        // contact 2's name is row 9.
        for (int k = 0; k < 8; ++k) {
            STUTADATA row;
            row.id = QString::number(dataId++);
            row.mimetype = QString::fromLatin1(kinds[k]);
            row.rawContactId = QString::number(c);
            // The group row must hold an id made above: contact 25 goes to 1 + 25 % 20 = 6, and
            // each of the 20 groups gets 250 contacts. The other kinds hold a number of their own;
            // contact 1's phone row has number(13).
            row.data1 = k == 0 ? QStringLiteral("联系人 %1").arg(c) : k == 1 ? QString::number(1 + c % 20) : number(c * 10 + k);
            row.data2 = QString::number(k % 4);
            data.append(row);
        }
    }
    QList<STUTASMSROW> sms;
    for (int s = 1; s <= smsCount; ++s) {
        STUTASMSROW row;
        row.id = QString::number(s);
        // Thread and address come from the same value, so a thread has one number. The 4,000
        // threads get 12 or 13 messages each, and those with ids 13, 23 up to 3993 carry the phone
        // numbers of contacts 1 to 399.
        row.thread_id = QString::number(1 + s % 4000);
        row.address = number(1 + s % 4000);
        // The cast is needed: 50,000 * 61,000 is over three thousand million and would overflow a
        // 32-bit int. The calls' dates below need it for the same reason.
        row.date = QString::number(1700000000000LL + qint64(s) * 61000);
        row.read = "1";
        row.type = "1";
        row.body = QStringLiteral("Message %1").arg(s);
        row.sim = "0";
        sms.append(row);
    }
    QList<STUTACALL> calls;
    for (int c = 1; c <= callCount; ++c) {
        STUTACALL row;
        row.id = QString::number(c);
        row.number = number(c % 3000);
        row.type = QString::number(1 + c % 3);
        row.date = QString::number(1700000000000LL + qint64(c) * 3600000);
        row.duration = QString::number(c % 600);
        row.numberType = "2";
        row.newFlag = "0";
        row.sim = "-1";
        calls.append(row);
    }
    // The chain stops at the first writer that reports a failure, so the views are made only over
    // a completely filled database.
    if (g_insertConstTypes(path, constants) != 0 || g_insertGroups(path, groups) != 0
        || g_insertContactStar(path, raw) != 0 || g_insertData(path, data) != 0 || g_insertSms(path, sms) != 0
        || g_insertCalls(path, calls) != 0)
        return false;
    createAllContactViews(path);
    return true;
}

} // namespace

// The database is built once, outside the timing, and all edits run on it one after the other.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    registerSessionMetaTypes();
    const QString script = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                    : app.applicationDirPath() + QStringLiteral("/../app/Resources/sqlfile/createdb");
    QTemporaryDir dir;
    const QString path = dir.filePath("PHONE");
    // The script runs first, and the rows are written only if it succeeded.
    if (g_execSqlFile(path, script) != 0 || !fillPhone(path)) {
        std::fprintf(stderr, "bench_contactedit: the phone's database could not be made\n");
        return 1;
    }
    setPhoneDatabasePath(path);
    installContactProcessors();

    // The screens' answers to the notices, then the refills the processor's follow-ups ask for.
    const QList<int> refills{GROUPS_DATA_CHANGED, ALL_GROUPS_NUMBER_CHANGED, STARRED_NUMBER_CHANGED,
                             QUERY_GET_ALL_CALLS_DATA, QUERY_GET_ALL_THREADS_DATA, QUERY_GET_ALL_SMS_DATA};
    QStringList ran;
    QStringList missing;
    // The queries are made here just to learn which codes have one, and dropped without being run;
    // a null one puts its code among the missing.
    for (int code : refills) {
        std::unique_ptr<AbstractDbManager> query(createLocalQuery(code));
        (query ? ran : missing) << QString::number(code);
    }

    QList<qint64> toAnswer;
    QList<qint64> toRefilled;
    for (int edit = 0; edit < edits; ++edit) {
        // Steps through distant contacts: 1, 702, 1403 and so on to 4207, so no contact is edited
        // twice.
        const int contact = 1 + (edit * 701) % phoneContacts;
        STUSKTRES reply;
        reply.code = TRADE_PHONE_ANDROID_CONTACT_UPDATE;
        // The agent's answer is made up here, so no phone takes part and its delay is not in the
        // times.
        reply.reply = QStringLiteral("{\"id\":\"%1\"}$").arg(contact).toUtf8();
        // The one arg() fills both places, so each edit has a new name and number: edit 3 gives
        // the name Edited 3 "x" and the value "139 3". The quotes in the name make the JSON
        // escapes part of the work.
        reply.args = QStringList{QStringLiteral(R"({"name":"Edited %1 \"x\"","star":"1",)"
                                                R"("addresses":[{"label":"","type":"2","value":"139 %1"}],)"
                                                R"("groups":[{"group":"3"}],"notes":[{"value":"edited"}]})")
                                     .arg(edit)};
        QElapsedTimer clock;
        int notices = 0;
        qint64 answeredAt = -1;
        // Declared after the values the handlers refer to, so it is destroyed first and takes the
        // connections with it. Without it, the handlers of one round would still be called in the
        // next, on variables that are gone.
        QObject context;
        QObject::connect(UiNotifier::instance(), &UiNotifier::signalNotifyUI, &context,
                         [&](bool, int, const QStringList &) { ++notices; }, Qt::DirectConnection);
        QObject::connect(UiNotifier::instance(), &UiNotifier::signalResponseDataReady, &context,
                         [&](bool, int code, const QStringList &) {
                             // An answer counts only once four notices have been seen; if none
                             // does, the time stays -1.
                             if (code == TRADE_PHONE_ANDROID_CONTACT_UPDATE && notices >= 4)
                                 answeredAt = clock.nsecsElapsed() / 1000;
                         },
                         Qt::DirectConnection);
        // Started after the reply is built, so that only the processor's creation and work are
        // measured.
        clock.start();
        QPointer<AbstractDataManager> processor = AbstractDataManagerFactory::createDataManager(false, reply);
        processor->start();
        // The handlers run directly in the emitting thread, so answeredAt may be read only after
        // this wait.
        processor->wait();
        toAnswer << answeredAt;
        // The clock is not restarted: the second time includes the edit itself and ends when the
        // last refill's execute returns.
        for (int code : refills) {
            std::unique_ptr<AbstractDbManager> query(createLocalQuery(code));
            if (query)
                query->execute(code, QStringList{QString()});
        }
        toRefilled << clock.nsecsElapsed() / 1000;
        // Runs what is still queued after both times are taken, so that it does not fall into the
        // next round.
        QCoreApplication::processEvents();
    }
    std::printf("contact edit on %d contacts, %d messages, %d calls (median of %d)\n", phoneContacts, smsCount,
                callCount, edits);
    // The times were kept in microseconds; the division gives milliseconds.
    std::printf("  reply to four notices and the answer: %.1f ms (goal 100 ms)\n", median(toAnswer) / 1000.0);
    std::printf("  reply to the last refill answer:      %.1f ms (goal 1000 ms)\n", median(toRefilled) / 1000.0);
    std::printf("  refills run: %s; not in this build: %s\n", qPrintable(ran.join(' ')),
                missing.isEmpty() ? "none" : qPrintable(missing.join(' ')));
    return 0;
}
