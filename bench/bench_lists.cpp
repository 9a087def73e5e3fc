// The call-log and message lists of a large phone: 5,000 contacts with 10,000 numbers, 50,000
// messages in 4,000 conversations and 10,000 calls. Times the three refills of the program-wide
// lists from the mirror (all calls, all conversations, all messages, each bound to its contacts;
// goal: together at most 500 ms) and the parse of a 10,000-call "calllogs_query" reply against
// the 5,000 contacts (goal: at most 100 ms). Prints the best of three rounds.
//   bench_lists [path of the createdb script]
#include "agent/reply/calllogreplies.h"
#include "agent/reply/resultstores.h"
#include "core/commandcode.h"
#include "processors/storedatabasehooks.h"
#include "store/abstractdbmanager.h"
#include "store/bulkwriters.h"
#include "store/cdbquerythread.h"
#include "store/contactdb.h"
#include "store/contactviews.h"
#include "store/messagelists.h"
#include "store/phonedatabase.h"
#include "store/sqlfile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

// Builds a synthetic phone database in a temporary folder, points the store at it, then times
// reads, refills and a reply parse. The rows are computed from their indexes, so each run works on
// the same data. One timing helper repeats a piece of work and leaves the CPU time of its best
// round in a shared variable, which main has to copy before the next measurement overwrites it.
// The parse needs no database: its contacts and call text come from the same number formula, so
// both halves describe the same phone.
constexpr int phoneContacts = 5000;
constexpr int phoneMessages = 50000;
constexpr int phoneThreads = 4000;
constexpr int phoneCalls = 10000;
constexpr int rounds = 3;

// Contact c has the numbers 2c and 2c+1; numbers are written in the phone's several forms.
QString number(int n, int form)
{
    // The index is padded to eight digits, so n = 2 gives 13800000002. Form 0 then writes "+86
    // 138-0000-0002", form 1 "8613800000002" and form 2 the digits alone.
    const QString digits = QStringLiteral("138%1").arg(n, 8, 10, QLatin1Char('0'));
    switch (form % 3) {
    case 0: return QStringLiteral("+86 ") + digits.left(3) + '-' + digits.mid(3, 4) + '-' + digits.mid(7);
    case 1: return QStringLiteral("86") + digits;
    default: return digits;
    }
}

// Builds the rows in memory, then hands each list to its bulk writer. Ids come from counting, and
// rows refer to each other through them: a message names its thread, a thread its address row, a
// data row its contact. False means that a writer reported a failure.
bool fillPhone(const QString &path)
{
    QList<STUTACONSTTYPE> constants;
    const char *kinds[] = {"vnd.android.cursor.item/name", "vnd.android.cursor.item/group_membership",
                           "vnd.android.cursor.item/email_v2", "vnd.android.cursor.item/phone_v2",
                           "vnd.android.cursor.item/organization", "vnd.android.cursor.item/im",
                           "vnd.android.cursor.item/postal-address_v2", "vnd.android.cursor.item/note"};
    const QStringList columns{"data1", "data2", "data3", "data1", "data5", "data6", "data1", "data1", "data2",
                              "data3", "data2", "data3", "data1", "data2", "data3", "data1", "data1", "data1"};
    for (int i = 0; i < columns.size(); ++i)
        constants.append({QString::number(i + 1), columns.at(i)});
    // The 18 columns above took the ids 1 to 18, so the kinds take 19 to 26. The offset is fixed:
    // a column added above would share its id with the first kind unless 19 moves too.
    for (int i = 0; i < 8; ++i)
        constants.append({QString::number(19 + i), QString::fromLatin1(kinds[i])});
    QList<STUTARAWCONTACT> rawContacts;
    QList<STUTADATA> data;
    int dataId = 1;
    for (int c = 1; c <= phoneContacts; ++c) {
        rawContacts.append({QString::number(c), QString::number(c % 7 == 0), "", "", ""});
        STUTADATA name;
        name.id = QString::number(dataId++);
        name.mimetype = QString::fromLatin1(kinds[0]);
        name.rawContactId = QString::number(c);
        name.data1 = QStringLiteral("Contact %1").arg(c);
        data.append(name);
        for (int k = 0; k < 2; ++k) {
            // The copy keeps rawContactId, which ties the number to its contact; id, kind and
            // data1 must then be replaced.
            STUTADATA phone = name;
            phone.id = QString::number(dataId++);
            phone.mimetype = QString::fromLatin1(kinds[3]);
            // Contact 1 gets number 2 in form 1 and number 3 in form 2. Over all contacts the
            // indexes run from 2 to 10001.
            phone.data1 = number(2 * c + k, c + k);
            phone.data2 = "2";
            data.append(phone);
        }
    }
    QList<STUTATHREADROW> threads;
    QList<STUTACANONICALADDRESS> addresses;
    for (int t = 1; t <= phoneThreads; ++t) {
        // Integer division makes the stored message count 12 (50000 / 4000). The recipient id t
        // points at the address row appended just below.
        threads.append({QString::number(t), QString::number(phoneMessages / phoneThreads), "1700000000000",
                        QString::number(t), QStringLiteral("snippet %1").arg(t), "1"});
        addresses.append({QString::number(t), number(t * 3, t + 1)});
    }
    QList<STUTASMSROW> sms;
    for (int s = 1; s <= phoneMessages; ++s) {
        STUTASMSROW row;
        row.id = QString::number(s);
        row.thread_id = QString::number(1 + s % phoneThreads);
        // The index is three times the thread id, as in the thread's address row, but the form
        // follows the message, so one conversation holds several spellings of one number. Thread 1
        // uses number 3, which belongs to contact 1; threads from 3334 on use 10002 and above,
        // which no contact has.
        row.address = number((1 + s % phoneThreads) * 3, s);
        // The cast makes the product 64 bits wide: 50000 * 61000 is over three billion, too much
        // for a 32-bit int.
        row.date = QString::number(1700000000000LL + qint64(s) * 61000);
        row.read = QString::number(s % 3 != 0);
        row.status = "-1";
        row.type = QString::number(1 + s % 3);
        row.body = QStringLiteral("Message %1: see you at 5").arg(s);
        row.sim = QString::number(s % 2);
        sms.append(row);
    }
    QList<STUTACALL> calls;
    for (int c = 1; c <= phoneCalls; ++c) {
        STUTACALL row;
        row.id = QString::number(c);
        // 7 and 12000 share no factor, so the 10,000 calls have different numbers. Call 1 gets
        // number 7, the second number of contact 3; indexes 0, 1 and those above 10001 belong to
        // no contact.
        row.number = number(c * 7 % 12000, c);
        row.type = QString::number(1 + c % 3);
        row.date = QString::number(1700000000000LL + qint64(c) * 3600000);
        row.duration = QString::number(c % 600);
        row.numberType = "2";
        row.newFlag = "0";
        row.sim = "1";
        calls.append(row);
    }
    // The chain stops at the first writer that does not return 0. The views are made either way
    // and do not affect the result.
    const bool ok = g_insertConstTypes(path, constants) == 0 && g_insertCalls(path, calls) == 0
        && g_insertData(path, data) == 0 && g_insertContactStar(path, rawContacts) == 0
        && g_insertThreads(path, threads) == 0 && g_insertSms(path, sms) == 0
        && g_insertCanonicalAddresses(path, addresses) == 0;
    createAllContactViews(path);
    return ok;
}

// Writes the same calls as fillPhone as one JSON array followed by "$". The generated values hold
// no percent sign, so the chained arg() calls cannot mistake one for a placeholder.
QByteArray callLogReply()
{
    QByteArray reply = "[";
    for (int c = 1; c <= phoneCalls; ++c) {
        if (c > 1)
            reply += ',';
        reply += QStringLiteral("{\"id\":\"%1\",\"type\":\"%2\",\"new\":\"0\",\"duration\":\"%3\",\"number\":\"%4\","
                                "\"date\":\"%5\",\"sim\":\"1\"}")
                     .arg(c).arg(1 + c % 3).arg(c % 600).arg(number(c * 7 % 12000, c))
                     .arg(1700000000000LL + qint64(c) * 3600000)
                     .toUtf8();
    }
    return reply + "]$";
}

// Counts only the calling thread: work done on another thread would not show up in this figure.
double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// The CPU time the benchmark's thread spent in the best round: on a busy machine the wall time
// also counts the waits for a core.
double lastCpuMs = 0;

// The huge start value lets the first round win. The CPU figure belongs to the round with the
// shortest wall time, which need not be the one with the least CPU time.
double bestMs(const std::function<void()> &run)
{
    double best = 1e18;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        const double cpu = threadCpuMs();
        timer.start();
        run();
        const double ms = timer.nsecsElapsed() / 1e6;
        if (ms < best) {
            best = ms;
            lastCpuMs = threadCpuMs() - cpu;
        }
    }
    return best;
}

// Each round makes and destroys its own query object, so that cost is part of the measured time.
double refillMs(int code)
{
    return bestMs([code] {
        std::unique_ptr<AbstractDbManager> query(createLocalQuery(code));
        query->execute(code, {});
    });
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString script = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                    : app.applicationDirPath() + QStringLiteral("/../app/Resources/sqlfile/createdb");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("PHONE"));
    if (g_execSqlFile(path, script) != 0 || !fillPhone(path)) {
        std::fprintf(stderr, "cannot make the phone's database from %s\n", qPrintable(script));
        return 1;
    }
    // The refills are given only a command code, so the database has to be named and the hooks
    // installed before the first of them.
    setPhoneDatabasePath(path);
    installStoreDatabaseHooks();

    // These three direct reads show how much of a refill is reading. Each round fills a fresh
    // container, so no round starts with the rows of the one before.
    const double contactRead = bestMs([&] {
        QList<STUTACONTACTDATA> contacts;
        g_getAllContacts(path, &contacts);
    });
    const double smsRead = bestMs([&] {
        SmsList messages;
        g_getAllSms(path, -1, &messages);
    });
    const double threadRead = bestMs([&] {
        QList<STUTATHREAD> threads;
        g_getAllThreads(path, &threads);
    });
    const double calls = refillMs(CommandCode::QUERY_GET_ALL_CALLS_DATA);
    const double callsCpu = lastCpuMs;
    const double threads = refillMs(CommandCode::QUERY_GET_ALL_THREADS_DATA);
    const double threadsCpu = lastCpuMs;
    const double sms = refillMs(CommandCode::QUERY_GET_ALL_SMS_DATA);
    const double smsCpu = lastCpuMs;
    // A refill that read too little would look fast, so the timings count only if the lists hold
    // the generated numbers of rows.
    if (allCallLogs.snapshot().size() != phoneCalls || allSms.snapshot().size() != phoneMessages
        || allThreads.snapshot().size() != phoneThreads) {
        std::fprintf(stderr, "the refills did not read the whole phone\n");
        return 1;
    }
    int bound = 0;
    for (const STUSMSQUERY &m : allSms.snapshot())
        bound += m.contactId.isEmpty() ? 0 : 1;

    QMap<QString, STUTACONTACTDATA> contacts;
    for (int c = 1; c <= phoneContacts; ++c) {
        STUTACONTACTDATA contact;
        contact.id = QString::number(c);
        contact.name = QStringLiteral("Contact %1").arg(c);
        // The same indexes and forms as in fillPhone, so these contacts carry the very spellings
        // stored in the database.
        contact.addresses = QStringList{number(2 * c, c), number(2 * c + 1, c + 1)};
        contacts.insert(contact.id, contact);
    }
    // Built once, outside the timed part, so that only the parsing is measured.
    const QString reply = QString::fromUtf8(callLogReply());
    int parsed = 0;
    const double parse = bestMs([&] {
        QMap<QString, QPair<QString, int>> counters;
        RESTACallLogsQuery parser;
        parsed = parser.parse(reply, contacts, {}, &counters).size();
    });
    const double parseCpu = lastCpuMs;

    std::printf("phone: %d contacts with %d numbers, %d sms in %d threads (%d bound to a contact), %d calls\n",
                phoneContacts, 2 * phoneContacts, phoneMessages, phoneThreads, bound, phoneCalls);
    std::printf("110016 all calls:          %8.1f ms  (CPU %.1f ms)\n", calls, callsCpu);
    std::printf("110017 all conversations:  %8.1f ms  (CPU %.1f ms)\n", threads, threadsCpu);
    std::printf("110018 all messages:       %8.1f ms  (CPU %.1f ms)\n", sms, smsCpu);
    std::printf("  of which the contact list, read by each: %8.1f ms (g_getAllSms %.1f, g_getAllThreads %.1f)\n",
                contactRead, smsRead, threadRead);
    // A sum of three separate best rounds. The contact read printed above is already inside the
    // refills and is not added again.
    std::printf("refills together:         %8.1f ms  (CPU %.1f ms; goal <= 500 ms)\n", calls + threads + sms,
                callsCpu + threadsCpu + smsCpu);
    std::printf("calllogs_query parse:      %8.1f ms  (CPU %.1f ms; %d calls against %d contacts; goal <= 100 ms)\n",
                parse, parseCpu, parsed, phoneContacts);
    return 0;
}
