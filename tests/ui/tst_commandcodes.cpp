// Cmd.js (as packed into the resources) and the native CommandCode must agree member by member;
// CmFunction.js formats times, durations and sizes for the screens.
#include "core/commandcode.h"

#include <QFile>
#include <QJSEngine>
#include <QJSValueIterator>
#include <QMap>
#include <QtTest>

#include <ctime>

namespace {

// The screens' scripts start with ".pragma library", a QML directive that plain JavaScript
// does not know.
QJSValue loadScript(QJSEngine &engine, const QString &resource)
{
    // Reads the script from the resources, drops the directive and evaluates the rest at global
    // level. Its top-level names become properties of the engine's global object, where the tests
    // look them up.
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly))
        return QJSValue();
    QString source = QString::fromUtf8(file.readAll());
    // Only the directive's text goes and its line break stays, so line numbers in script errors
    // still fit the resource.
    source.replace(QStringLiteral(".pragma library"), QString());
    return engine.evaluate(source, resource);
}

} // namespace

class CommandCodesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyScriptCodeHasTheNativeValue();
    void nativeTableCoversEveryScriptCode();
    void commandCodesAreUnique();
    void codesFollowTheirFamily_data();
    void codesFollowTheirFamily();
    void cmFunctions_data();
    void cmFunctions();
    void dateFunctionsUseLocalTimeThroughout_data();
    void dateFunctionsUseLocalTimeThroughout();
    void setModelAppendsOnlyObjects();

private:
    QMap<QString, int> scriptCodes() const;

    // One engine for each script, so a global of one cannot replace a global of the other.
    QJSEngine m_cmd;
    QJSEngine m_functions;
};

void CommandCodesTest::initTestCase()
{
    // A zone eight hours east of UTC, so a date near midnight UTC falls on the next local day.
    qputenv("TZ", "Asia/Shanghai");
    // Makes the C library read the changed TZ. It has to happen before any date is formatted.
    tzset();
    QVERIFY(!loadScript(m_cmd, QStringLiteral(":/UI/res/Cmd.js")).isError());
    QVERIFY(!loadScript(m_functions, QStringLiteral(":/UI/res/CmFunction.js")).isError());
}

// Takes the names from the script's text and the values from the evaluated engine, so a value
// written as an expression is worked out by JavaScript and not parsed here.
QMap<QString, int> CommandCodesTest::scriptCodes() const
{
    // The command codes are the numeric members before the plain constants of the file.
    QFile file(QStringLiteral(":/UI/res/Cmd.js"));
    file.open(QIODevice::ReadOnly);
    const QString text = QString::fromUtf8(file.readAll());
    // If the marker line is gone, indexOf() gives -1 and left(-1) returns the whole text. The
    // plain constants would then count as codes too.
    const QString codesPart = text.left(text.indexOf(QStringLiteral("// ---- constants that are not command codes")));
    QMap<QString, int> codes;
    // With the multiline option ^ matches at the start of each line, so a declaration that is
    // indented, as in a function body, is not taken.
    const QRegularExpression declaration(QStringLiteral("^var ([A-Za-z_0-9]+) = "),
                                         QRegularExpression::MultilineOption);
    auto it = declaration.globalMatch(codesPart);
    while (it.hasNext()) {
        const QString name = it.next().captured(1);
        // BASE is left out of the map. The comparison with the native table is exact, and an extra
        // key would fail it.
        if (name != QLatin1String("BASE"))
            codes.insert(name, m_cmd.globalObject().property(name).toInt());
    }
    return codes;
}

void CommandCodesTest::everyScriptCodeHasTheNativeValue()
{
    QJSValue global = m_cmd.globalObject();
    for (const CommandCode::Entry &entry : CommandCode::scriptCodes) {
        const QJSValue value = global.property(QString::fromLatin1(entry.name));
        // Checked before the value, because toInt() turns an undefined member into 0.
        QVERIFY2(value.isNumber(), entry.name);
        QCOMPARE(value.toInt(), entry.value);
    }
    // A few members checked against the enum itself, not only against the generated table.
    QCOMPARE(global.property("TRADE_PHONE_ANDROID_CONTACT_STARRED").toInt(),
             int(CommandCode::TRADE_PHONE_ANDROID_CONTACT_STARRED));
    // The plain number catches a change that moves the script and the enum together, which
    // comparing the two cannot see.
    QCOMPARE(int(CommandCode::TRADE_PHONE_ANDROID_CONTACT_STARRED), 30008);
    QCOMPARE(global.property("WIDGET_MAX").toInt(), int(CommandCode::WIDGET_MAX));
    QCOMPARE(global.property("APP_NEW_VERSION_SHOW").toInt(), int(CommandCode::APP_NEW_VERSION_SHOW));
    QCOMPARE(global.property("MENTIONS_WLAN_DISCONNECTED").toInt(), int(CommandCode::MENTIONS_WLAN_DISCONNECTED));
}

// The opposite direction of everyScriptCodeHasTheNativeValue(): a member that stands in the script
// but not in the native table fails here.
void CommandCodesTest::nativeTableCoversEveryScriptCode()
{
    QMap<QString, int> native;
    for (const CommandCode::Entry &entry : CommandCode::scriptCodes)
        native.insert(QString::fromLatin1(entry.name), entry.value);
    const QMap<QString, int> script = scriptCodes();
    // Guards the search itself: if the pattern or the marker stopped fitting the script, the map
    // would come out nearly empty.
    QVERIFY(script.size() > 400);
    QCOMPARE(native, script);
}

void CommandCodesTest::commandCodesAreUnique()
{
    QMap<int, QString> byValue;
    for (const CommandCode::Entry &entry : CommandCode::scriptCodes) {
        // Looked up before the insert, which would overwrite the first name; the message can then
        // give both names and the value they share.
        QVERIFY2(!byValue.contains(entry.value),
                 qPrintable(QStringLiteral("%1 and %2 share %3").arg(byValue.value(entry.value), entry.name)
                                .arg(entry.value)));
        byValue.insert(entry.value, QString::fromLatin1(entry.name));
    }
    // These two enum members must not have the value of any entry in the script table.
    QVERIFY(!byValue.contains(CommandCode::SETTING_MENTIONS_SAVE));
    QVERIFY(!byValue.contains(CommandCode::LOCAL_APP_LIST_REQUEST));
}

// Samples from 5 up to 170000, written as plain numbers, so renumbering a range shows up even if
// both sides move alike.
void CommandCodesTest::codesFollowTheirFamily_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("value");
    QTest::newRow("window button") << "WIDGET_MOVE" << 5;
    QTest::newRow("market kind") << "AIBIZHI_MARKET" << 2003;
    QTest::newRow("agent operation") << "TRADE_PHONE_ANDROID_CONTACT_STARRED" << 30008;
    QTest::newRow("window opening") << "HOWTOGETWLANAPK_MOVE" << 40040;
    QTest::newRow("separate window") << "TRADE_VL_OPERATEPOPUPTIPS_CLOSE" << 60062;
    QTest::newRow("new version") << "APP_NEW_VERSION_SHOW" << 100000;
    QTest::newRow("connection kind") << "OPEN_WIFI_CONNECTTION" << 151005;
    QTest::newRow("stop the agent") << "TRADE_PHONE_ANDROID_CLOSESERVER" << 170000;
}

void CommandCodesTest::codesFollowTheirFamily()
{
    QFETCH(QString, name);
    QFETCH(int, value);
    QCOMPARE(m_cmd.globalObject().property(name).toInt(), value);
}

// Each row is a script expression and the text its result must turn into.
void CommandCodesTest::cmFunctions_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("expected");
    // 3725000 ms are 3725 s: 1 × 3600 + 2 × 60 + 5.
    QTest::newRow("formatSeconds h:m:s") << "formatSeconds(3725000)" << "01:02:05";
    QTest::newRow("formatSeconds one minute") << "formatSeconds(60000)" << "00:01:00";
    // 59.999 s is cut to 59; rounding would give "00:01:00".
    QTest::newRow("formatSeconds drops the fraction") << "formatSeconds(59999)" << "00:00:59";
    // 360000 s are exactly 100 hours: the hours grow a third digit and do not wrap.
    QTest::newRow("formatSeconds past 99 hours") << "formatSeconds(360000000)" << "100:00:00";
    QTest::newRow("changeSecondToTime with hours") << "changeSecondToTime(3725)" << "01:02:05";
    QTest::newRow("changeSecondToTime below an hour") << "changeSecondToTime(59)" << "00:59";
    QTest::newRow("changeSecondToTime exactly an hour") << "changeSecondToTime(3600)" << "01:00:00";
    // There is no hours field here, so 3725 s become 62 × 60 + 5.
    QTest::newRow("formatSecondsSimple counts all minutes") << "formatSecondsSimple(3725000)" << "62:05";
    QTest::newRow("formatSecondsSimple short") << "formatSecondsSimple(5000)" << "00:05";
    QTest::newRow("getappSizeByMB one MB") << "getappSizeByMB(1048576)" << "1.00MB";
    QTest::newRow("getappSizeByMB below a MB") << "getappSizeByMB(1536)" << "1.50KB";
    // The unit follows the exact byte count, which is still below 1048576. Only then is 1048575 /
    // 1024 = 1023.999 rounded to two decimals, which gives 1024.00.
    QTest::newRow("getappSizeByMB just below") << "getappSizeByMB(1048575)" << "1024.00KB";
    // The argument is already in KB, and below 1024 it is shown without decimals.
    QTest::newRow("getappSizeByKB small") << "getappSizeByKB(512)" << "512KB";
    QTest::newRow("getappSizeByKB one MB") << "getappSizeByKB(1024)" << "1.00MB";
    QTest::newRow("getappSizeByKB fraction") << "getappSizeByKB(1536)" << "1.50MB";
    QTest::newRow("strToJson parses") << "strToJson('{\"a\":[1,2]}').a[1]" << "2";
    // The script catches the exception itself and returns a word, because cmFunctions() fails on a
    // result that is an error.
    QTest::newRow("strToJson never runs code") << "(function(){ try { strToJson('(function(){return 1})()'); "
                                                  "return 'ran'; } catch (e) { return 'refused'; } })()"
                                               << "refused";
}

void CommandCodesTest::cmFunctions()
{
    QFETCH(QString, call);
    QFETCH(QString, expected);
    const QJSValue result = m_functions.evaluate(call);
    QVERIFY2(!result.isError(), qPrintable(result.toString()));
    // Compared as text, so a number such as the 2 from strToJson fits the same column as the
    // formatted strings.
    QCOMPARE(result.toString(), expected);
}

void CommandCodesTest::dateFunctionsUseLocalTimeThroughout_data()
{
    QTest::addColumn<qint64>("msecs");
    QTest::addColumn<QString>("fullTime");
    QTest::addColumn<QString>("day");
    // 2012-12-31 20:30 UTC is 2013-01-01 04:30 in the zone of the test: every field is local,
    // the year included (the old mix of a UTC year with local fields gave "2012-01-01").
    QTest::newRow("new year, local") << qint64(1356985800000) << "2013-01-01 04:30" << "2013-01-01";
    // 09:30 UTC plus eight hours stays on the same day, so here UTC and local dates agree.
    QTest::newRow("plain day") << qint64(1339493400000) << "2012-06-12 17:30" << "2012-06-12";
    // Zero is a real time and not a missing one: midnight UTC is 08:00 in the zone of the test.
    QTest::newRow("epoch") << qint64(0) << "1970-01-01 08:00" << "1970-01-01";
}

void CommandCodesTest::dateFunctionsUseLocalTimeThroughout()
{
    QFETCH(qint64, msecs);
    QFETCH(QString, fullTime);
    QFETCH(QString, day);
    QCOMPARE(m_functions.evaluate(QStringLiteral("changeMSecondToFullTime(%1)").arg(msecs)).toString(), fullTime);
    // This function gets the milliseconds as quoted text, the one above as a number.
    QCOMPARE(m_functions.evaluate(QStringLiteral("changeMSecondToDay('%1')").arg(msecs)).toString(), day);
}

void CommandCodesTest::setModelAppendsOnlyObjects()
{
    const QJSValue result = m_functions.evaluate(QStringLiteral(
        "(function(){ var rows = []; var model = { append: function(o) { rows.push(o.id); } };"
        " setModel([{id: 1}, 'text', 7, null, {id: 2}], model); return rows.join(','); })()"));
    QCOMPARE(result.toString(), QStringLiteral("1,2"));
}

// A core application is enough for QJSEngine, so this test needs no display.
QTEST_GUILESS_MAIN(CommandCodesTest)
#include "tst_commandcodes.moc"
