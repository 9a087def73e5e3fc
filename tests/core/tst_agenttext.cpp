// The agent's text escaping and the selected-phone helpers.
#include "core/agenttext.h"
#include "core/appenv.h"
#include "core/phonestate.h"

#include <QThread>
#include <QtTest>

// Compares the results of the escape, date, query and phone-fact functions with exact strings,
// mostly through _data slots whose rows are fetched by the slot of the same name. A message ends
// in one "$", so escaping has to hide each earlier "$", and unescaping has to undo that and drop
// the terminator. The other slots use state shared by the whole process: the two SD card flags,
// the version text, the current device and the agent host. A slot that depends on such a value
// sets it first.
class AgentTextTest : public QObject
{
    Q_OBJECT

private slots:
    void escape_data();
    void escape();
    void unescape_data();
    void unescape();
    void roundTrip_data();
    void roundTrip();
    void removeDollarsFromIcons();
    void sdCardFacts_data();
    void sdCardFacts();
    void msDates_data();
    void msDates();
    void phoneInfoTexts();
    void phoneInfoQueryEncodesValues_data();
    void phoneInfoQueryEncodesValues();
    void currentDeviceAcrossThreads();
};

// The last character is passed through whatever it is, which is why "x#" comes back unchanged.
// Before it, "#" becomes "#&" and "$" becomes "#@". So "#$$" gives "#&", then "#@", then the bare
// terminator: "#&#@$".
void AgentTextTest::escape_data()
{
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("escaped");
    QTest::newRow("empty") << "" << "";
    QTest::newRow("terminator only") << "$" << "$";
    QTest::newRow("hash and dollar") << "a#b$c$" << "a#&b#@c$";
    QTest::newRow("two hashes") << "##$" << "#&#&$";
    QTest::newRow("last hash kept") << "x#" << "x#";
    QTest::newRow("hash then dollar") << "#$$" << "#&#@$";
    QTest::newRow("dollar then hash") << "$#$" << "#@#&$";
    // Text that already looks escaped is escaped again: both "#" gain an "&", while "@" and "&"
    // pass as they are. Without this, unescaping would turn a typed "#@" into "$".
    QTest::newRow("looks escaped") << "#@#&$" << "#&@#&&$";
    QTest::newRow("command") << "{\"cmd\":\"sms_send\",\"body\":\"5$ #1\"}$"
                             << "{\"cmd\":\"sms_send\",\"body\":\"5#@ #&1\"}$";
    QTest::newRow("non-ascii") << "联系人#$" << "联系人#&$";
}

void AgentTextTest::escape()
{
    QFETCH(QString, plain);
    QFETCH(QString, escaped);
    QCOMPARE(escapeAgentText(plain), escaped);
}

// The expected texts follow from three steps: take out every done marker with its "$", drop the
// last character, then decode the pairs. With the marker at the end, {"x":1}$ remains after the
// first step and {"x":1} after the second.
void AgentTextTest::unescape_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("plain");
    QTest::newRow("empty") << "" << "";
    QTest::newRow("pairs") << "{\"k\":\"a#@b#&c\"}$" << "{\"k\":\"a$b#c\"}";
    QTest::newRow("done marker at end") << "{\"x\":1}${\"state\":\"done\"}$" << "{\"x\":1}";
    QTest::newRow("done marker only") << "{\"state\":\"done\"}$" << "";
    QTest::newRow("done markers inside") << "[{\"a\":1}{\"state\":\"done\"}$,{\"b\":2}]$" << "[{\"a\":1},{\"b\":2}]";
    QTest::newRow("missing terminator loses a character") << "{\"x\":1}" << "{\"x\":1";
    // This row fixes the decoding order. After the terminator is dropped, "#&@" must give "#@".
    // Decoding "#&" first would leave "#@", which a later pass would wrongly turn into "$".
    QTest::newRow("escaped hash before at") << "#&@$" << "#@";
    QTest::newRow("escaped hash before dollar") << "#&#@$" << "#$";
    QTest::newRow("lone hash") << "a#b$" << "a#b";
}

void AgentTextTest::unescape()
{
    QFETCH(QString, reply);
    QFETCH(QString, plain);
    QCOMPARE(unescapeAgentText(reply), plain);
}

void AgentTextTest::roundTrip_data()
{
    QTest::addColumn<QString>("body");
    // Every combination of "#", "$", "@", "&" up to four characters.
    const QString alphabet = QStringLiteral("#$@&");
    QStringList bodies = {QString()};
    // Each pass extends the bodies of the previous length by each of the four characters. That
    // makes 1 + 4 + 16 + 64 + 256 = 341 rows, counting the empty body.
    for (int length = 1; length <= 4; ++length) {
        // New bodies are gathered in a separate list because bodies is being iterated and must not
        // grow under the loop.
        QStringList longer;
        for (const QString &b : qAsConst(bodies)) {
            if (b.size() == length - 1)
                for (const QChar c : alphabet)
                    longer.append(b + c);
        }
        bodies += longer;
    }
    for (const QString &b : qAsConst(bodies))
        QTest::newRow(qPrintable(QStringLiteral("[") + b + QStringLiteral("]"))) << b;
}

// Escaping must keep "$" out of the body, or a receiver that splits on "$" would cut the message
// short. Unescaping returns the body without the terminator added here.
void AgentTextTest::roundTrip()
{
    QFETCH(QString, body);
    const QString message = body + QStringLiteral("$");
    const QString escaped = escapeAgentText(message);
    QCOMPARE(escaped.count(QLatin1Char('$')), 1);   // only the terminator stays a "$"
    QVERIFY(escaped.endsWith(QLatin1Char('$')));
    QCOMPARE(unescapeAgentText(escaped), body);
}

void AgentTextTest::removeDollarsFromIcons()
{
    // The explicit lengths keep the zero byte inside the arrays; a plain C string would stop
    // there. Nine bytes with three "$" leave six, and the zero byte survives.
    QCOMPARE(removeDollars(QByteArray("\x89PNG$$\x00$x", 9)), QByteArray("\x89PNG\x00x", 6));
    QCOMPARE(removeDollars(QByteArray()), QByteArray());
}

// Both facts are true unless the reply holds the exact text that denies them. An empty reply
// therefore counts as two cards, and a blank before -1 is enough to miss the "no card" text.
void AgentTextTest::sdCardFacts_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<bool>("hasSd");
    QTest::addColumn<bool>("hasTwo");
    QTest::newRow("no sd") << "{\"sd_total\":-1,\"double_sdcard\":false}" << false << false;
    QTest::newRow("sd, one card") << "{\"sd_total\":1024,\"double_sdcard\":false}" << true << false;
    QTest::newRow("two cards") << "{\"sd_total\":1024,\"double_sdcard\":true}" << true << true;
    QTest::newRow("empty") << "" << true << true;
    QTest::newRow("blank changes the text") << "{\"sd_total\": -1}" << true << true;
}

void AgentTextTest::sdCardFacts()
{
    QFETCH(QString, reply);
    QFETCH(bool, hasSd);
    QFETCH(bool, hasTwo);
    // The result is checked twice, as the return value and as the shared flag, because the update
    // has to store what it returns.
    QCOMPARE(updatePhoneHasSdCard(reply), hasSd);
    QCOMPARE(phoneHasSdCard.load(), hasSd);
    QCOMPARE(updatePhoneHasTwoSdCards(reply), hasTwo);
    QCOMPARE(phoneHasTwoSdCards.load(), hasTwo);
}

// Milliseconds are cut to whole seconds and text that is no valid number gives the epoch date.
// 1299974399999 is the last millisecond of 12 March 2011 in UTC, so rounding up instead of cutting
// would show 13 March.
void AgentTextTest::msDates_data()
{
    QTest::addColumn<QString>("ms");
    QTest::addColumn<QString>("date");
    QTest::newRow("below a second dropped") << "1300000000999" << "2011-03-13";
    QTest::newRow("not a number") << "abc" << "1970-01-01";
    QTest::newRow("empty") << "" << "1970-01-01";
    QTest::newRow("negative is not unsigned") << "-5" << "1970-01-01";
    QTest::newRow("end of a day") << "1299974399999" << "2011-03-12";
}

void AgentTextTest::msDates()
{
    QFETCH(QString, ms);
    QFETCH(QString, date);
    QCOMPARE(formatMsDate(ms), date);   // the test runs with TZ=UTC
}

void AgentTextTest::phoneInfoTexts()
{
    PhoneCommonInfo info;
    info.platform = QStringLiteral("Android");
    info.model = QStringLiteral("Nexus 5");
    info.manufacturer = QStringLiteral("LGE");
    info.sdkInt = QStringLiteral("4.4");
    info.screenLayout = QStringLiteral("large");
    info.screenWidth = QStringLiteral("1080");
    info.screenHeight = QStringLiteral("1920");
    info.imei = QStringLiteral("3530");
    info.deviceType = QStringLiteral("phone");
    info.density = QStringLiteral("480");
    info.networkType = QStringLiteral("WIFI");
    // Fields left unset, here brand and the API level, still appear with an empty value, so the
    // set of names and their order stay fixed. The blank in "Nexus 5" becomes %20, not "+".
    QCOMPARE(phoneInfoQuery(info),
             QStringLiteral("platform=Android&brand=&model=Nexus%205&screen_width=1080&screen_height=1920"
                            "&android_apilevel=&android_screenlayout=large"));
    // The version is the last field of the facts line but is not part of PhoneCommonInfo, so it
    // has to be set before phoneFactsLine() is called.
    setProgramVersionText(QStringLiteral("v1.2"));
    QCOMPARE(phoneFactsLine(info), QStringLiteral("3530\tLGE\tNexus 5\tphone\tandroid 4.4\tWIFI\t480\tv1.2"));
}

void AgentTextTest::phoneInfoQueryEncodesValues_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("encoded");
    QTest::newRow("parameter in the model") << "A&b=c" << "A%26b%3Dc";
    QTest::newRow("fragment and blanks") << "X #1" << "X%20%231";
    // Values are encoded byte by byte from UTF-8: this one character is the three bytes E4 B8 AD.
    QTest::newRow("chinese") << QStringLiteral("中") << "%E4%B8%AD";
    QTest::newRow("percent and plus") << "100%+" << "100%25%2B";
    QTest::newRow("unreserved kept") << "Mi-4.c_~" << "Mi-4.c_~";
}

void AgentTextTest::phoneInfoQueryEncodesValues()
{
    QFETCH(QString, model);
    QFETCH(QString, encoded);
    PhoneCommonInfo info;
    info.model = model;
    // The same text goes into two neighbouring fields, so one search covers the encoding of both
    // and the names around them.
    info.brand = model;
    const QString query = phoneInfoQuery(info);
    QVERIFY2(query.contains(QStringLiteral("&brand=") + encoded + QStringLiteral("&model=") + encoded
                            + QStringLiteral("&screen_width=")),
             qPrintable(query));
    // Each value stays one parameter: the query still splits into its seven names.
    const QStringList pairs = query.split(QLatin1Char('&'));
    // Unencoded, "A&b=c" in brand and model would add two more pairs and give nine instead of
    // seven.
    QCOMPARE(pairs.size(), 7);
    for (const QString &pair : pairs)
        QCOMPARE(pair.count(QLatin1Char('=')), 1);
}

void AgentTextTest::currentDeviceAcrossThreads()
{
    // The current device outlives a single test, so it is emptied first; a default-constructed
    // device counts as none selected.
    setCurrentDevice(CurrentDevice());
    QVERIFY(!hasCurrentDevice());

    // Two writers each change one field many times; neither may undo the other's change.
    auto writer = [](bool model) {
        for (int i = 0; i < 2000; ++i) {
            // The change is passed as a function so that reading, editing and storing happen as
            // one step. If each thread fetched a copy, edited it and stored it back, one could
            // write an old model over the other's new one.
            updateCurrentDevice([&](CurrentDevice &d) {
                if (model)
                    d.info.model = QStringLiteral("model %1").arg(i);
                else
                    d.info.device = QStringLiteral("serial %1").arg(i);
            });
        }
    };
    QThread *a = QThread::create(writer, true);
    QThread *b = QThread::create(writer, false);
    a->start();
    b->start();
    // The time limit turns a deadlock into a failure instead of a hang. A thread must also have
    // finished before its QThread is deleted.
    QVERIFY(a->wait(10000));
    QVERIFY(b->wait(10000));
    delete a;
    delete b;
    const CurrentDevice d = currentDeviceInfo();
    // Each writer ends with i = 1999, so both last values must be present together.
    QCOMPARE(d.info.model, QStringLiteral("model 1999"));
    QCOMPARE(d.info.device, QStringLiteral("serial 1999"));

    setAgentHost(QStringLiteral("192.168.1.20"));
    QCOMPARE(agentHost(), QStringLiteral("192.168.1.20"));
    // Puts the shared host back to loopback, so that code run later in this process does not
    // address the other machine.
    setAgentHost(QStringLiteral("127.0.0.1"));
}

QTEST_GUILESS_MAIN(AgentTextTest)
#include "tst_agenttext.moc"
