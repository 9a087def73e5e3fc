// Which of a market page's apps the phone has: the entry readers, the comparison (numbers, whole
// package names), the page's callback text, and the two ways the answer is sent (the bridge
// object listening to the window's app list, the one-shot worker).
#include "core/commandcode.h"
#include "market/marketcallback.h"
#include "market/marketmanager.h"
#include "market/marketstatus.h"
#include "store/replyrecords.h"

#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

using namespace CommandCode;

namespace {

// Sets just the two fields the comparison reads here; the others keep what the default constructor
// gives them. The version code is text, as it is in the "com.a+10" form of the installed list.
STUAPPDETAILSINFO app(const QString &package, const QString &versionCode)
{
    STUAPPDETAILSINFO info;
    info.packageName = package;
    info.versionCode = versionCode;
    return info;
}

// A page's status query as the partner market writes it: one object per app, keyed by its id.
const QString kQuery = QStringLiteral(
    R"({"11":{"packageName":"com.a","version":"10"},"22":{"packageName":"com.b","version":"3"},)"
    R"("33":{"packageName":"com.c","version":"1"}})");

// Stands in for the window: it answers the app query with the phone's apps.
class FakeWindow : public QObject
{
    Q_OBJECT
signals:
    // The tests vary these arguments in turn: the error flag, the command code that tells which
    // query is answered, and the apps.
    void signalResponseAppQueryData(bool error, int code, QList<STUAPPDETAILSINFO> apps);
};

} // namespace

class MarketStatusTest : public QObject
{
    Q_OBJECT
private slots:
    // QtTest runs this once before the first test function, so the registration is in place before
    // app lists travel through signals.
    void initTestCase() { registerReplyMetaTypes(); }

    // Entries are cut off before their closing braces, so the readers work on text that is not
    // whole JSON. Id and version fail separately, each as an empty string: key "ab" loses the id
    // but keeps version 2, "1.2" loses the version but keeps id 7.
    void entryReaders_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("version");
        QTest::newRow("first entry") << QStringLiteral(R"({"11":{"packageName":"com.a","version":"10")") << "11" << "10";
        QTest::newRow("no numeric key") << QStringLiteral(R"({"ab":{"version":"2")") << "" << "2";
        QTest::newRow("version not digits") << QStringLiteral(R"("7":{"version":"1.2")") << "7" << "";
        QTest::newRow("empty") << QString() << "" << "";
    }
    void entryReaders()
    {
        QFETCH(QString, entry);
        QFETCH(QString, id);
        QFETCH(QString, version);
        QCOMPARE(extractEntryId(entry), id);
        QCOMPARE(extractVersionCode(entry), version);
    }

    // Installed apps are written as package, plus sign, version. Status 1 means installed at the
    // listed version or newer, 2 means an older one. The versions have to compare as numbers: as
    // text "9" sorts after "10", which would swap the answers of the two rows with 9 and 10.
    void pairs_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QString>("expected");
        const QString one = QStringLiteral(R"({"11":{"packageName":"com.a","version":"%1"}})");
        QTest::newRow("same version") << one.arg("10") << QStringList{"com.a+10"}
                                      << R"(vl_callback(1,'{"11":{"status":"1"}}'))";
        QTest::newRow("10 listed, 9 installed: update") << one.arg("10") << QStringList{"com.a+9"}
                                                       << R"(vl_callback(1,'{"11":{"status":"2"}}'))";
        QTest::newRow("9 listed, 10 installed: installed") << one.arg("9") << QStringList{"com.a+10"}
                                                          << R"(vl_callback(1,'{"11":{"status":"1"}}'))";
        // The installed 9 also occurs in the id 19. Searching the entry's text for it would call
        // the versions equal and answer 1.
        QTest::newRow("a 9 elsewhere is no match")
            << QStringLiteral(R"({"19":{"packageName":"com.a","version":"10"}})") << QStringList{"com.a+9"}
            << R"(vl_callback(1,'{"19":{"status":"2"}}'))";
        // One installed name is longer than com.a and one shorter, so a partial match in either
        // direction would show. Without a match the result is empty text, not a callback around an
        // empty object.
        QTest::newRow("prefix package") << one.arg("10") << QStringList{"com.ab+10", "com+10"} << QString();
        // An installed app whose version is unknown counts as installed, not as older than 10.
        QTest::newRow("empty installed version") << one.arg("10") << QStringList{"com.a+"}
                                                 << R"(vl_callback(1,'{"11":{"status":"1"}}'))";
        // A match is still reported when the id cannot be read; its key is then empty.
        QTest::newRow("no numeric key") << QStringLiteral(R"({"x":{"packageName":"com.a","version":"1"}})")
                                        << QStringList{"com.a+1"} << R"(vl_callback(1,'{"":{"status":"1"}}'))";
        // com.b is not installed, so id 22 is left out, while the other two keep the page's order.
        QTest::newRow("three entries, two apps") << kQuery << QStringList{"com.a+9", "com.c+1"}
                                                 << R"(vl_callback(1,'{"11":{"status":"2"},"33":{"status":"1"}}'))";
        QTest::newRow("nothing installed") << kQuery << QStringList() << QString();
    }
    // Runs splitting, comparing and wrapping as one chain, so a change in the format passed
    // between two steps fails here too.
    void pairs()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, installed);
        QFETCH(QString, expected);
        QCOMPARE(installedStatusCallback(installedStatusPairs(splitStatusQuery(query), installed)), expected);
    }

    // An expected entry is the key, a space, the package, a plus sign and the version. Listing "b"
    // before "a" shows that the reply's order is kept, where a QJsonObject would sort the keys.
    // The version may be a number (5) or a string ("7").
    void versionEntries_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("two apps in order")
            << QStringLiteral(R"({"b":{"packageName":"com.b","versionCode":5},"a":{"packageName":"com.a","versionCode":"7"}})")
            << QStringList{"b com.b+5", "a com.a+7"};
        // An object with neither key still gives an entry, with nothing on either side of the plus
        // sign.
        QTest::newRow("missing keys") << QStringLiteral(R"({"k":{}})") << QStringList{"k +"};
        QTest::newRow("not JSON, nothing run") << QStringLiteral("(function(){return 1})()") << QStringList();
    }
    void versionEntries()
    {
        QFETCH(QString, reply);
        QFETCH(QStringList, entries);
        QCOMPARE(parseAppVersionEntries(reply), entries);
    }

    // The bridge listens to the window's app list once asked, and answers under the kind's code.
    void managerAnswersThroughWindow_data()
    {
        QTest::addColumn<int>("kind");
        // 0 marks a kind for which no answer is expected.
        QTest::addColumn<int>("code");
        QTest::newRow("partner") << int(TARN_MARKET) << int(APP_UI_TARNMARKET_STATUS);
        QTest::newRow("search market") << int(WOWSEARCH_MARKET) << int(APP_UI_WOWSEARCHMARKET_STATUS);
        QTest::newRow("other kind") << int(FPWAP_MARKET) << 0;
    }
    void managerAnswersThroughWindow()
    {
        QFETCH(int, kind);
        QFETCH(int, code);
        FakeWindow window;
        auto *manager = new MarketManager(&window);
        QSignalSpy sent(manager, &MarketManager::signalSendToHtml);
        // The call itself returns empty text; the answer comes through signalSendToHtml once the
        // window reports its apps.
        QVERIFY(manager->requestInstalledStatus(kind, kQuery).isEmpty());
        QVERIFY(sent.isEmpty());

        // Neither a failed query nor a list under another code may be answered, and neither may
        // use up the waiting question: the third signal still gets its answer.
        emit window.signalResponseAppQueryData(true, TRADE_PHONE_ANDROID_APP_QUERY, {app("com.b", "3")});
        emit window.signalResponseAppQueryData(false, TRADE_PHONE_ANDROID_APP_QUERY + 1, {app("com.b", "3")});
        QVERIFY(sent.isEmpty());
        emit window.signalResponseAppQueryData(false, TRADE_PHONE_ANDROID_APP_QUERY, {app("com.b", "3")});
        if (code == 0) {
            QVERIFY(sent.isEmpty());
            return;
        }
        // The answer carries error false, the code of the kind, and a list with the callback as
        // its one string.
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.at(0).at(0).toBool(), false);
        QCOMPARE(sent.at(0).at(1).toInt(), code);
        QCOMPARE(sent.at(0).at(2).toStringList(), QStringList{R"(vl_callback(1,'{"22":{"status":"1"}}'))"});
    }

    // Each question is compared with the phone's apps as they are then: an app removed since an
    // earlier question is no longer marked.
    void answerComparesWithTheAppsOfNow()
    {
        MarketManager manager;
        QSignalSpy sent(&manager, &MarketManager::signalSendToHtml);
        // com.a 9 is below the listed 10 and gives 2, com.b 3 equals the listed 3 and gives 1.
        manager.answerInstalledStatus(TARN_MARKET, kQuery, {app("com.a", "9"), app("com.b", "3")});
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.at(0).at(2).toStringList(),
                 QStringList{R"(vl_callback(1,'{"11":{"status":"2"},"22":{"status":"1"}}'))"});
        manager.answerInstalledStatus(TARN_MARKET, kQuery, {app("com.b", "3")});
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.at(1).at(2).toStringList(), QStringList{R"(vl_callback(1,'{"22":{"status":"1"}}'))"});
        // With no apps there is no pair and no callback text, so nothing is sent and the count
        // stays at 2.
        manager.answerInstalledStatus(TARN_MARKET, kQuery, {});
        QCOMPARE(sent.size(), 2);
    }

    // The worker answers once and ends its loop, whether or not the list was the right one.
    void workerAnswersAndEnds_data()
    {
        QTest::addColumn<bool>("error");
        QTest::addColumn<int>("answers");
        QTest::newRow("app list") << false << 1;
        QTest::newRow("failed query") << true << 0;
    }
    void workerAnswersAndEnds()
    {
        QFETCH(bool, error);
        QFETCH(int, answers);
        // The QPointer turns null when the worker is deleted, which the last check waits for.
        QPointer<MarketCallBack> worker = new MarketCallBack;
        QSignalSpy sent(worker.data(), &MarketCallBack::signalSendToHtml);
        QSignalSpy finished(worker.data(), &QThread::finished);
        // The question is set before the thread starts. The app list then comes by a direct call
        // from the test's thread, possibly before the worker's loop is running, and the worker has
        // to end all the same.
        worker->requestInstalledStatus(TARN_MARKET, kQuery);
        worker->start();
        worker->slotRecieveAppInfo(error, TRADE_PHONE_ANDROID_APP_QUERY, {app("com.a", "9")});
        // The thread may have ended, and the spy recorded it, before the wait begins. The wait
        // then times out, and the recorded count decides.
        QVERIFY(finished.wait(5000) || finished.size() == 1);
        QCOMPARE(sent.size(), answers);
        if (answers)
            QCOMPARE(sent.at(0).at(2).toStringList(), QStringList{R"(vl_callback(1,'{"11":{"status":"2"}}'))"});
        // The test does not delete the worker, so it has to go by itself after its end.
        // QTRY_VERIFY keeps handling events meanwhile, which a deferred deletion needs.
        QTRY_VERIFY(worker.isNull());
    }
};

QTEST_GUILESS_MAIN(MarketStatusTest)
#include "tst_marketstatus.moc"
