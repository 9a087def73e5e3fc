// The result stores: replaced whole and read as copies from any thread, emptied on a phone change,
// and the mirror helpers' reloads with their notifications, including failed database reads.
#include "agent/reply/mirrorhelper.h"
#include "agent/reply/replydatabase.h"
#include "agent/reply/resultstores.h"
#include "core/commandcode.h"
#include "core/uinotifier.h"
#include "store/replyrecords.h"

#include <QtConcurrent>
#include <QtTest>

namespace {

// Checks the shared result stores and the MirrorHelper calls that refill them, with FakeDatabase
// standing in for the real reads and deletes. init() puts a fresh fake behind the helpers, clears
// the recorded notices and empties the stores before each test, because the stores are globals
// that outlive a test. A test then fills the fake or a store, calls a helper and compares the
// return value, the store's contents and the notices caught from UiNotifier. One test leaves the
// helpers out and reads a store while a second thread rewrites it.
STUAPPDETAILSINFO app(const QString &package, const QString &name = QString())
{
    STUAPPDETAILSINFO info;
    info.packageName = package;
    info.appName = name;
    return info;
}

// Flattens a list into strings that QCOMPARE can compare and print. The name is added only when
// there is one: package "a" named "second" gives "a:second", and "c" without a name gives "c". The
// suffix tells two entries of the same package apart.
QStringList packagesOf(const QList<STUAPPDETAILSINFO> &apps)
{
    QStringList out;
    for (const STUAPPDETAILSINFO &a : apps)
        out << a.packageName + (a.appName.isEmpty() ? QString() : QLatin1Char(':') + a.appName);
    return out;
}

// The fake database the helpers read: contents and whether each function fails.
struct FakeDatabase
{
    QList<STUAPPDETAILSINFO> apps;
    QList<STUSMSQUERY> sms;
    QList<STUTATHREAD> threads;
    // Read at each call, not when functions() builds the table, so a test can switch it on after
    // init() has installed the fake.
    bool fail = false;
    QStringList deleted;
    QStringList paths;
    // Starts at 0 so that the -1 a test expects can only have come from the helper's call.
    int smsType = 0;

    // The functions capture this and work on the fake's live members, so the fake must stay at its
    // address for as long as the table is installed. Each one that takes a path records it before
    // looking at the fail flag, so failed calls are counted too.
    ReplyDatabase functions()
    {
        ReplyDatabase db;
        db.phoneDbPath = [] { return QStringLiteral("/db/PHONE"); };
        // Appends to the caller's list and does not clear it, so entries already in that list
        // would show up in the result. On failure the list is left untouched.
        db.getAllApps = [this](const QString &path, QList<STUAPPDETAILSINFO> *out) {
            paths << path;
            if (fail)
                return -1;
            *out += apps;
            return 0;
        };
        db.getAllSms = [this](const QString &path, int type, SmsList *out) {
            paths << path;
            smsType = type;
            if (fail)
                return -1;
            *out = sms;
            return 0;
        };
        db.getAllThreads = [this](const QString &path, QList<STUTATHREAD> *out) {
            paths << path;
            if (fail)
                return -1;
            *out += threads;
            return 0;
        };
        // A failing delete returns before anything is recorded, so the deleted list holds only
        // packages whose delete succeeded.
        db.deleteApps = [this](const QString &path, const QStringList &packages) {
            paths << path;
            if (fail)
                return -1;
            deleted += packages;
            return 0;
        };
        return db;
    }
};

} // namespace

class ResultStoresTest : public QObject
{
    Q_OBJECT

    FakeDatabase m_db;
    QList<QPair<int, QStringList>> m_notified;
    QVector<bool> m_errors;   // the error flag of each notice

    // Keeps the order of arrival, so comparing the result checks the sequence and the number of
    // notices as well as their codes.
    QList<int> notifiedCodes() const
    {
        QList<int> codes;
        for (const auto &n : m_notified)
            codes << n.first;
        return codes;
    }

private slots:
    void initTestCase()
    {
        // Connected once for the whole run; connecting in init() would record each notice again
        // for every earlier test. The tests compare the records right after a helper returns,
        // without running an event loop, so they rely on the notices being delivered during the
        // call.
        connect(UiNotifier::instance(), &UiNotifier::signalNotifyUI, this,
                [this](bool error, int code, const QStringList &data) {
                    m_notified.append(qMakePair(code, data));
                    m_errors.append(error);
                });
    }

    void init()
    {
        // Assigning into the member resets the fake but keeps its address, which the captured this
        // pointers depend on.
        m_db = FakeDatabase();
        m_notified.clear();
        m_errors.clear();
        // Installed again for each test because withoutDatabaseEveryHelperFails() leaves an empty
        // table behind.
        setReplyDatabase(m_db.functions());
        clearPhoneResultStores();
    }

    void snapshotIsACopy()
    {
        allApps.replace({app("a")});
        const QList<STUAPPDETAILSINFO> copy = allApps.snapshot();
        allApps.replace({app("b"), app("c")});
        // Edits the stored list in place: "b" becomes "b:changed" and "c" stays as it was, while
        // the copy taken earlier must still hold just "a".
        allApps.edit([](QList<STUAPPDETAILSINFO> &apps) { apps.first().appName = "changed"; });
        QCOMPARE(packagesOf(copy), QStringList{"a"});
        QCOMPARE(packagesOf(allApps.snapshot()), (QStringList{"b:changed", "c"}));
        QCOMPARE(allApps.read([](const QList<STUAPPDETAILSINFO> &apps) { return apps.size(); }), 2);
    }

    void pictureListIsAppendedTo()
    {
        STUTAIMAGE first;
        first.id = "1";
        STUTAIMAGE second;
        second.id = "2";
        pictureList.edit([&](QList<STUTAIMAGE> &list) { list << first; });
        pictureList.edit([&](QList<STUTAIMAGE> &list) { list << second; });
        QCOMPARE(pictureList.snapshot().size(), 2);
        QCOMPARE(pictureList.snapshot().at(1).id, QStringLiteral("2"));
    }

    void phoneChangeEmptiesEveryStoreOfThePhone()
    {
        STUTACONTACTDATA contact;
        contact.id = "1";
        contact.name = "Ann";
        contact.addresses = QStringList{"13800000001"};
        contactsById.replace({{"1", contact}});
        smsById.replace({{"5", STUSMSQUERY()}});
        threadsById.replace({{"7", STUTACONVERSATION()}});
        songsById.replace({{"s", STUTASONGITEM()}});
        pictureList.replace({STUTAIMAGE()});
        allContacts.replace({contact});
        allApps.replace({app("a")});
        updatableApps.replace({app("a")});
        whetherRootResult.replace({"{\"root\":\"1\"}"});
        simGeminiText.replace("{\"sim_gemini\":true}");
        contactSmsJson.replace("[]");
        contactCount = 4;
        unreadSmsCount = 2;
        phoneRooted = true;
        sdCardPresent = true;
        doubleSdCard = true;
        ftpReady = true;
        // Gives key 3 a total to lose, so that the 0 expected after the clear is a real change.
        smsBackupTotals.progress(3, "{\"total\":50}$");

        clearPhoneResultStores();

        QVERIFY(contactsById.snapshot().isEmpty());
        QVERIFY(smsById.snapshot().isEmpty());
        QVERIFY(threadsById.snapshot().isEmpty());
        QVERIFY(songsById.snapshot().isEmpty());
        QVERIFY(pictureList.snapshot().isEmpty());
        QVERIFY(allContacts.snapshot().isEmpty());
        QVERIFY(allApps.snapshot().isEmpty());
        QVERIFY(updatableApps.snapshot().isEmpty());
        QVERIFY(whetherRootResult.snapshot().isEmpty());
        QVERIFY(simGeminiText.snapshot().isEmpty());
        QVERIFY(contactSmsJson.snapshot().isEmpty());
        QCOMPARE(contactCount.load(), 0);
        QCOMPARE(unreadSmsCount.load(), 0);
        QVERIFY(!phoneRooted && !sdCardPresent && !doubleSdCard && !ftpReady);
        QCOMPARE(smsBackupTotals.total(3), 0);
    }

    void reloadApps_data()
    {
        QTest::addColumn<bool>("fail");
        QTest::addColumn<QStringList>("inDatabase");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QList<int>>("codes");
        const QList<int> changed{CommandCode::LOCAL_SOFT_COUNT, CommandCode::MARKET_MODEL_DATA_CHANGED};
        // A failed read keeps the list and tells the screens so.
        QTest::newRow("read fails") << true << QStringList{"x"} << QStringList{"old"} << changed;
        QTest::newRow("empty table") << false << QStringList() << QStringList() << changed;
        QTest::newRow("two apps") << false << QStringList{"p", "q"} << QStringList{"p", "q"} << changed;
    }
    void reloadApps()
    {
        QFETCH(bool, fail);
        QFETCH(QStringList, inDatabase);
        QFETCH(QStringList, expected);
        QFETCH(QList<int>, codes);
        // The old entry tells the outcomes apart: it must survive a failed read, and it must be
        // gone after a successful one, even when the table is empty. A reload that added to the
        // store would give old, p, q in the last row.
        allApps.replace({app("old")});
        m_db.fail = fail;
        for (const QString &p : inDatabase)
            m_db.apps << app(p);
        QCOMPARE(MirrorHelper().reloadAppsFromDb(), fail ? -1 : 0);
        QCOMPARE(packagesOf(allApps.snapshot()), expected);
        QCOMPARE(notifiedCodes(), codes);
        // Each notice carries a list of one empty string, which is not equal to an empty list.
        for (const auto &n : m_notified)
            QCOMPARE(n.second, QStringList{QString()});
        // Both notices of a reload carry the same flag: two times true when the read failed, two
        // times false otherwise.
        QCOMPARE(m_errors, QVector<bool>(codes.size(), fail));
        // One path in the record means the helper read the database exactly once, also when that
        // read failed.
        QCOMPARE(m_db.paths, QStringList{"/db/PHONE"});
    }

    void reloadSmsAndThreads()
    {
        STUSMSQUERY message;
        message.id = "1";
        m_db.sms << message;
        STUTATHREAD thread;
        thread.threadId = "9";
        m_db.threads << thread;
        MirrorHelper helper;
        QCOMPARE(helper.reloadSmsFromDb(), 0);
        QCOMPARE(m_db.smsType, -1);
        QCOMPARE(helper.reloadThreadsFromDb(), 0);
        QCOMPARE(allSms.snapshot().size(), 1);
        QCOMPARE(allThreads.snapshot().first().threadId, QStringLiteral("9"));
        // The codes of both reloads in call order, messages first and threads second.
        // MSG_MODEL_DATA_CHANGED is expected twice.
        QCOMPARE(notifiedCodes(),
                 (QList<int>{CommandCode::MSG_MODEL_DATA_CHANGED, CommandCode::SET_SMS_THREAD_TOTAL_COUNT,
                             CommandCode::MSG_MODEL_DATA_CHANGED, CommandCode::SET_UNREAD_SMS_TOTAL_COUNT,
                             CommandCode::SET_DRAFT_SMS_TOTAL_COUNT}));
    }

    void failedReloadKeepsTheMirrors()
    {
        // One message against two threads: the different sizes would reveal a mirror that was
        // emptied or filled from the wrong list.
        allSms.replace({STUSMSQUERY()});
        allThreads.replace({STUTATHREAD(), STUTATHREAD()});
        m_db.fail = true;
        MirrorHelper helper;
        QCOMPARE(helper.reloadSmsFromDb(), -1);
        QCOMPARE(helper.reloadThreadsFromDb(), -1);
        QCOMPARE(allSms.snapshot().size(), 1);
        QCOMPARE(allThreads.snapshot().size(), 2);
        // The same five codes as after successful reloads; only the error flag tells a listener
        // that the data is not new.
        QCOMPARE(notifiedCodes(),
                 (QList<int>{CommandCode::MSG_MODEL_DATA_CHANGED, CommandCode::SET_SMS_THREAD_TOTAL_COUNT,
                             CommandCode::MSG_MODEL_DATA_CHANGED, CommandCode::SET_UNREAD_SMS_TOTAL_COUNT,
                             CommandCode::SET_DRAFT_SMS_TOTAL_COUNT}));
        QCOMPARE(m_errors, QVector<bool>(5, true));
    }

    void withoutDatabaseEveryHelperFails()
    {
        // A table with no functions assigned. The helpers must return -1 and leave the stores
        // alone.
        setReplyDatabase(ReplyDatabase());
        allApps.replace({app("kept")});
        MirrorHelper helper;
        QCOMPARE(helper.reloadAppsFromDb(), -1);
        QCOMPARE(helper.reloadSmsFromDb(), -1);
        QCOMPARE(helper.reloadThreadsFromDb(), -1);
        QCOMPARE(helper.removeAppFromLists("kept"), -1);
        QCOMPARE(packagesOf(allApps.snapshot()), QStringList{"kept"});
        // Seven is two notices from the apps reload plus five from messages and threads. The
        // failed removal adds none.
        QCOMPARE(m_errors, QVector<bool>(7, true));   // the three reloads' notices, each an error
    }

    void removeAppFromLists_data()
    {
        QTest::addColumn<bool>("fail");
        QTest::addColumn<QString>("package");
        QTest::addColumn<QStringList>("apps");
        QTest::addColumn<QStringList>("updatable");
        // Starting from a:first, b, a:second, removing "a" takes out a:first only, so b and
        // a:second remain. The updatable list goes from a, b to b.
        QTest::newRow("only the first of two") << false << "a" << QStringList{"b", "a:second"} << QStringList{"b"};
        // A package missing from both lists still counts as success: the delete reaches the
        // database and the three notices are sent.
        QTest::newRow("in neither list") << false << "zz" << QStringList{"a:first", "b", "a:second"}
                                         << QStringList{"a", "b"};
        QTest::newRow("case matters") << false << "A" << QStringList{"a:first", "b", "a:second"}
                                      << QStringList{"a", "b"};
        QTest::newRow("database fails") << true << "a" << QStringList{"a:first", "b", "a:second"}
                                        << QStringList{"a", "b"};
    }
    void removeAppFromLists()
    {
        QFETCH(bool, fail);
        QFETCH(QString, package);
        QFETCH(QStringList, apps);
        QFETCH(QStringList, updatable);
        allApps.replace({app("a", "first"), app("b"), app("a", "second")});
        updatableApps.replace({app("a"), app("b")});
        m_db.fail = fail;
        QCOMPARE(MirrorHelper().removeAppFromLists(package), fail ? -1 : 0);
        QCOMPARE(packagesOf(allApps.snapshot()), apps);
        QCOMPARE(packagesOf(updatableApps.snapshot()), updatable);
        if (fail) {
            // Unlike a failed reload, a failed removal sends no notice, and both lists keep their
            // entries.
            QVERIFY(m_notified.isEmpty());
        } else {
            QCOMPARE(m_db.deleted, QStringList{package});
            QCOMPARE(notifiedCodes(), (QList<int>{CommandCode::LOCAL_SOFT_COUNT, CommandCode::UPDATE_SOFT_COUNT,
                                                  CommandCode::MARKET_MODEL_DATA_CHANGED}));
        }
    }

    // A reader on another thread always sees one writer's whole list, never a mix of two.
    void readerNeverSeesAHalfWrittenStore()
    {
        // Each round stores 50 entries that share one package name, then gives them all the same
        // app name in a separate edit. Between the two calls a reader may see 50 entries without a
        // name, which is still a uniform list. Only a snapshot taken inside a replace or an edit
        // could hold differing entries.
        auto writer = QtConcurrent::run([] {
            for (int round = 0; round < 2000; ++round) {
                QList<STUAPPDETAILSINFO> apps;
                for (int i = 0; i < 50; ++i)
                    apps << app(QString::number(round));
                allApps.replace(apps);
                allApps.edit([&](QList<STUAPPDETAILSINFO> &list) {
                    for (STUAPPDETAILSINFO &a : list)
                        a.appName = QString::number(round);
                });
            }
        });
        int mixed = 0;
        while (!writer.isFinished()) {
            // The snapshot can be empty before the first round, and then the loop below does not
            // run, so first() is not called on an empty list.
            const QList<STUAPPDETAILSINFO> seen = allApps.snapshot();
            for (const STUAPPDETAILSINFO &a : seen) {
                if (a.packageName != seen.first().packageName || a.appName != seen.first().appName)
                    ++mixed;
            }
        }
        writer.waitForFinished();
        QCOMPARE(mixed, 0);
    }

    void recordsDefaultAndAssign()
    {
        // Declared without an initializer, so the values checked here have to come from the record
        // type itself.
        const STUAPPDETAILSINFO fresh;
        QCOMPARE(fresh.appStars, 0.0);
        QVERIFY(!fresh.canVisiable && !fresh.canUpdate && !fresh.isSDCard && !fresh.canMove);
        QCOMPARE(fresh.moveStates, 0);

        STUTACONTACTDATA contact;
        contact.id = "1";
        contact.name = "Ann";
        contact.addresses = QStringList{"1", "2"};
        contact.groups = QStringList{"3"};
        const STUTACONTACTDATA before = contact;
        // Self-assignment must leave the record's strings and lists intact, which the comparison
        // with the earlier copy checks.
        contact = *&contact;
        QCOMPARE(contact.addresses, before.addresses);
        QCOMPARE(contact.name, before.name);
        contact = STUTACONTACTDATA();
        QVERIFY(contact.id.isEmpty() && contact.name.isEmpty() && contact.addresses.isEmpty()
                && contact.groups.isEmpty());
    }
};

QTEST_GUILESS_MAIN(ResultStoresTest)
#include "tst_resultstores.moc"
