// The load monitor's table of awaited start-up loads: which arrival completes which page.
#include "app/startuploadtable.h"
#include "core/commandcode.h"

#include <QtTest>

using namespace CommandCode;

// Drives the table directly, with no monitor, thread or agent. Throughout, finish answers with the
// page an arrival completes, or 0 when it completes none.
class StartupLoadTableTest : public QObject
{
    Q_OBJECT

private slots:
    void arrivals_data();
    void arrivals();
    void failuresCompleteTheirPage();
};

void StartupLoadTableTest::arrivals_data()
{
    QTest::addColumn<QList<int>>("codes");      // arriving in this order
    QTest::addColumn<QList<int>>("completed");  // what each arrival returns
    QTest::addColumn<bool>("allDone");
    // The five codes of one page. Only the last one outstanding returns the page, so both orders
    // expect four zeros and then the page.
    const QList<int> home{TRADE_PHONE_ANDROID_GET_COMMON_INFO, TRADE_PHONE_ANDROID_GET_MEMORY_INFO,
                          TRADE_PHONE_ANDROID_WHETHERROOT, TRADE_PHONE_ANDROID_BATTERY_QUERY,
                          TRADE_PHONE_ANDROID_SIM_GEMINI};
    QTest::newRow("home codes in order") << home << QList<int>{0, 0, 0, 0, TRADE_VL_REQUEST_MAINUI} << false;
    QList<int> reversed(home.rbegin(), home.rend());
    QTest::newRow("home codes reversed") << reversed << QList<int>{0, 0, 0, 0, TRADE_VL_REQUEST_MAINUI} << false;
    // After the repeat four codes are still awaited, so neither arrival completes anything.
    QTest::newRow("a home code twice does not complete the page")
        << QList<int>{TRADE_PHONE_ANDROID_GET_COMMON_INFO, TRADE_PHONE_ANDROID_GET_COMMON_INFO} << QList<int>{0, 0}
        << false;
    QTest::newRow("pictures: the list, then a contact photo sends the group again")
        << QList<int>{TRADE_PHONE_ANDROID_TRAVERSE, TRADE_PHONE_ANDROID_CONTACT_PHOTOS}
        << QList<int>{TRADE_VL_REQUEST_PICTURE, TRADE_VL_REQUEST_PICTURE} << false;
    QTest::newRow("a code of no group") << QList<int>{TRADE_PHONE_ANDROID_FTP_INFO} << QList<int>{0} << false;
    QTest::newRow("apps and music") << QList<int>{TRADE_PHONE_ANDROID_APP_QUERY, TRADE_PHONE_ANDROID_AUDIO_DATA}
                                    << QList<int>{TRADE_VL_REQUEST_SOFT, TRADE_VL_REQUEST_MUSIC} << false;
    QList<int> everything;
    QList<int> ends;
    // Built from the table's own registrations, so a newly registered code joins this row by
    // itself. A page with three codes adds 0, 0, page to the expected results; a page with one
    // code adds just the page.
    for (int page : StartupLoadTable::pageOrder()) {
        const QList<int> codes = StartupLoadTable::registeredCodes(page);
        everything += codes;
        for (int i = 0; i < codes.size(); ++i)
            ends << (i == codes.size() - 1 ? page : 0);
    }
    QTest::newRow("every code") << everything << ends << true;
}

void StartupLoadTableTest::arrivals()
{
    QFETCH(QList<int>, codes);
    QFETCH(QList<int>, completed);
    QFETCH(bool, allDone);
    StartupLoadTable table;
    // This early arrival must leave no trace: the home rows need the same code to be awaited again
    // after registerAll.
    QCOMPARE(table.finish(TRADE_PHONE_ANDROID_GET_COMMON_INFO, false), 0);   // an empty table ignores all
    table.registerAll();
    QList<int> got;
    for (int code : codes)
        got << table.finish(code, false);
    QCOMPARE(got, completed);
    QCOMPARE(table.allPagesDone(), allDone);
}

// A failed load counts as arrived, so it can complete its page, but the table remembers the code
// separately.
void StartupLoadTableTest::failuresCompleteTheirPage()
{
    StartupLoadTable table;
    table.registerAll();
    QCOMPARE(table.finish(TRADE_PHONE_ANDROID_APP_QUERY, true), int(TRADE_VL_REQUEST_SOFT));
    QCOMPARE(table.failedCodes(TRADE_VL_REQUEST_SOFT), QList<int>{TRADE_PHONE_ANDROID_APP_QUERY});
    // Its request reporting late, once given up: the page is not completed a second time.
    QCOMPARE(table.finish(TRADE_PHONE_ANDROID_APP_QUERY, true), 0);
    // The second failure was not recorded again: the code is listed once.
    QCOMPARE(table.failedCodes(TRADE_VL_REQUEST_SOFT), QList<int>{TRADE_PHONE_ANDROID_APP_QUERY});
    // Neither arrival completes a page, yet the message page is listed as failed below: one failed
    // code is enough, even while others are awaited.
    QCOMPARE(table.finish(TRADE_PHONE_ANDROID_GET_SMS, true), 0);
    QCOMPARE(table.finish(TRADE_PHONE_ANDROID_GET_THREADS, false), 0);
    // In load order, whatever the order of the failures.
    QCOMPARE(table.failedPages(), (QList<int>{TRADE_VL_REQUEST_MESSAGE, TRADE_VL_REQUEST_SOFT}));
    // Drops what is awaited but keeps the failures, which can still be asked for afterwards; only
    // registerAll forgets them.
    table.clearPending();
    QVERIFY(table.isEmpty());
    QCOMPARE(table.failedCodes(TRADE_VL_REQUEST_SOFT), QList<int>{TRADE_PHONE_ANDROID_APP_QUERY});
    QCOMPARE(table.failedPages(), (QList<int>{TRADE_VL_REQUEST_MESSAGE, TRADE_VL_REQUEST_SOFT}));
    table.registerAll();
    QVERIFY(table.failedCodes(TRADE_VL_REQUEST_SOFT).isEmpty());
    QVERIFY(table.failedPages().isEmpty());
}

// The table needs no window, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(StartupLoadTableTest)
#include "tst_startuploadtable.moc"
