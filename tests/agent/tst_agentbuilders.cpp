// The agent request builders: exact texts, stored lists, refusals and sequence numbers.
#include "agent/request/ftpcredentials.h"
#include "agent/request/reqtabuilders.h"
#include "agentbuilders_rows.h"
#include "core/commandcode.h"
#include "core/phonestate.h"
#include "core/syscfg.h"
#include "testsupport.h"

#include <QtTest>

#include <functional>
#include <memory>


// Feeds argument lists to the agent request builders and checks the records that come back. The
// two table tests take their rows from shared helpers and reach a builder through buildFor, which
// picks it by command code. The builders draw their numbers from one global counter,
// agentRequestSeq, so a test either sets it first or compares it with a value read just before.
// The settings test depends on ReadSysCfg() running after each new AppFolder.
class AgentBuildersTest : public QObject
{
    Q_OBJECT

private slots:
    void texts_data();
    void texts();
    void refusals_data();
    void refusals();
    void sequenceNumbers();
    void ftpLoginFromSettings();
    void jsonTextForms_data();
    void jsonTextForms();
};

void AgentBuildersTest::texts_data()
{
    addBuilderTextRows();
}

void AgentBuildersTest::texts()
{
    QFETCH(int, code);
    QFETCH(QStringList, args);
    QFETCH(QString, text);
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, extra);

    const STUSKTREQ request = buildFor(code, args);
    QCOMPARE(request.type, qint64(5000));
    QCOMPARE(request.code, qint64(code));
    QCOMPARE(request.text, text);
    QCOMPARE(request.arguments, arguments);
    QCOMPARE(request.extra, extra);
}

void AgentBuildersTest::refusals_data()
{
    addBuilderRefusalRows();
}

// A refused list gives the default record and draws no sequence number.
void AgentBuildersTest::refusals()
{
    QFETCH(int, code);
    QFETCH(QStringList, args);
    // Read just before the build, so the check holds whatever number earlier rows left in the
    // counter.
    const qint64 before = agentRequestSeq.load();
    const STUSKTREQ request = buildFor(code, args);
    QCOMPARE(request.type, qint64(0));
    QCOMPARE(request.code, qint64(0));
    QVERIFY(request.text.isEmpty());
    QVERIFY(request.arguments.isEmpty());
    QCOMPARE(agentRequestSeq.load(), before);
}

void AgentBuildersTest::sequenceNumbers()
{
    // Start from a known value, because the table tests before this one have already drawn
    // numbers. The three different builders then get 0, 1 and 2 from the same counter.
    agentRequestSeq = 0;
    QCOMPARE(REQTAContactDelete().build({"1"}).sequence, qint64(0));
    QCOMPARE(REQTASmsDelete().build({"1"}).sequence, qint64(1));
    QCOMPARE(REQTAInitSdcard().build().sequence, qint64(2));
    // The counter carries from its low 32 bits into the high ones.
    agentRequestSeq = 0xffffffffLL;
    // A build takes the present value and then steps it: 0xffffffff here, 0x100000000 next. A
    // 32-bit counter would wrap to 0 instead.
    QCOMPARE(REQTACall().build({"1", "0"}).sequence, qint64(0xffffffffLL));
    QCOMPARE(REQTACall().build({"1", "0"}).sequence, qint64(0x100000000LL));
}

void AgentBuildersTest::ftpLoginFromSettings()
{
    testsupport::AppFolder folder(
        "[SYSTEM]\n<SETTING>\nFTPUSER = phone$user\nFTPPASSWORD = pa\"ss$wd\n");
    QVERIFY(folder.isValid());
    QCOMPARE(ReadSysCfg(), int(SysCfgOk));
    QCOMPARE(ftpUser(), QStringLiteral("phone$user"));
    // The builder takes user and password from the settings; its argument shows up neither in the
    // text nor in arguments.
    const STUSKTREQ request = REQTAFtpInfo().build({"ignored"});
    QCOMPARE(request.code, qint64(30050));
    // \x23 is '#', so each '$' inside a value goes out as "#@" and the quote as \". Only the last
    // '$' is bare, as it ends the message.
    QCOMPARE(request.text, QStringLiteral("{\"cmd\":\"ftp_info\",\"cmd_port\":2121,\"data_port\":2120,\"dir\":\"/\","
                                          "\"username\":\"phone\x23@user\",\"password\":\"pa\\\"ss\x23@wd\","
                                          "\"start\":true,\"default\":false}$"));
    QVERIFY(request.arguments.isEmpty());

    // Without the settings: the default user and a drawn password of eight lower-case letters.
    testsupport::AppFolder bare("[SYSTEM]\n<SETTING>\nSYSCLOSE = 0\n");
    QCOMPARE(ReadSysCfg(), int(SysCfgOk));
    QCOMPARE(ftpUser(), QStringLiteral("vellumar"));
    QVERIFY(QRegularExpression(QStringLiteral("^[a-z]{8}$")).match(ftpPassword()).hasMatch());
    // The password is drawn once and kept, so repeated calls must agree.
    QCOMPARE(ftpPassword(), ftpPassword());
}

void AgentBuildersTest::jsonTextForms_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("completed");
    QTest::newRow("plain") << "abc" << "abc" << "abc";
    // jsonText puts a backslash before the quote and the backslash; completeJsonText leaves both
    // alone and changes only control characters, as the next row shows.
    QTest::newRow("quote and backslash") << R"(a"b\c)" << R"(a\"b\\c)" << R"(a"b\c)";
    QTest::newRow("controls") << QString("a\tb\r\n\x01") << R"(a\tb\r\n\u0001)" << R"(a\tb\r\n\u0001)";
    QTest::newRow("unicode kept") << QString::fromUtf8("李雷") << QString::fromUtf8("李雷") << QString::fromUtf8("李雷");
}

void AgentBuildersTest::jsonTextForms()
{
    QFETCH(QString, value);
    QFETCH(QString, json);
    QFETCH(QString, completed);
    QCOMPARE(reqta::jsonText(value), json);
    QCOMPARE(reqta::completeJsonText(value), completed);
}

QTEST_GUILESS_MAIN(AgentBuildersTest)
#include "tst_agentbuilders.moc"
