// The JSON reader and the reading forms: values read the way the agent's original client read them,
// members walked in document order, and every form's handling of odd and broken replies.
#include "agent/reply/jsonreader.h"
#include "agent/reply/replyforms.h"
#include "core/agenttext.h"
#include "core/filehelpers.h"

#include <QJSEngine>
#include <QtTest>

#include <cmath>

namespace {

// The smallest element the list and map forms can build, enough to tell which elements were kept
// and in which order.
struct Row
{
    QString id;
    QString value;
};

// Passed to the forms as the function that turns one element into a Row. Reading members as text
// makes a numeric id 5 and a text id "5" the same.
Row rowOf(const JsonValue &element)
{
    return Row{element.memberText("id"), element.memberText("v")};
}

// The text of the value of {"x": literal}.
QString textOf(const QByteArray &literal)
{
    // A literal that doesn't parse comes back as a marker text, so the row fails with a readable
    // message instead of looking like an empty value.
    JsonDocument document;
    if (!document.parse("{\"x\":" + literal + "}"))
        return QStringLiteral("<parse error>");
    return document.root().memberText("x");
}

// What a script engine makes of the literal through the given expression of `v`; a null value
// when the literal is not standard JSON (NaN, Infinity), which the engine's JSON.parse refuses.
QJSValue scriptOracle(const QByteArray &literal, const char *expression)
{
    // One engine serves all calls. It is built at the first call, which comes from a running test,
    // when the application object a QJSEngine needs exists.
    static QJSEngine engine;
    // Handed over as a variable and not pasted into the script, so the literal's own quotes and
    // backslashes need no second escaping.
    engine.globalObject().setProperty(QStringLiteral("lit"), QString::fromUtf8(literal));
    // A null result can only mean that JSON.parse threw: String(v), !!v and v | 0 yield a text, a
    // boolean and a number even for the literal null.
    const QJSValue result = engine.evaluate(
        QStringLiteral("(function(){ try { var v = JSON.parse(lit); } catch (e) { return null; } return %1; })()")
            .arg(QLatin1String(expression)));
    return result;
}

} // namespace

// Values are expected to convert as in JavaScript. The three conversion tests compare each literal
// with a written expectation and, where JSON.parse accepts it, with what a script engine answers.
class JsonReaderTest : public QObject
{
    Q_OBJECT

private slots:
    // The expectations follow JavaScript's String(): the shortest digits that read back as the
    // same double, with an exponent from 1e21 upward and below 1e-6.
    void valueText_data()
    {
        QTest::addColumn<QByteArray>("literal");
        QTest::addColumn<QString>("expected");
        QTest::newRow("string") << QByteArray("\"abc\"") << "abc";
        QTest::newRow("escaped string") << QByteArray("\"a\\\"b\\u00e9\"") << QString::fromUtf8("a\"b\xc3\xa9");
        QTest::newRow("integer") << QByteArray("5") << "5";
        QTest::newRow("fraction") << QByteArray("1.5") << "1.5";
        QTest::newRow("negative fraction") << QByteArray("-1.5") << "-1.5";
        QTest::newRow("1e21 has an exponent") << QByteArray("1e21") << "1e+21";
        QTest::newRow("1e20 has none") << QByteArray("1e20") << "100000000000000000000";
        // Both spellings of minus zero print without the sign, as does the underflow row further
        // down, where -1e-400 is too small for a double and becomes minus zero.
        QTest::newRow("minus zero") << QByteArray("-0") << "0";
        QTest::newRow("minus zero float") << QByteArray("-0.0") << "0";
        QTest::newRow("large integer") << QByteArray("123456789012") << "123456789012";
        QTest::newRow("integer with .0") << QByteArray("7.0") << "7";
        // A double has 53 bits of precision, about 17 digits. The 17 digits 12345678901234567
        // already identify this one, and the remaining places are filled with zeros.
        QTest::newRow("beyond 2^64") << QByteArray("12345678901234567890") << "12345678901234567000";
        QTest::newRow("shortest round trip") << QByteArray("0.30000000000000004") << "0.30000000000000004";
        // The last power of ten written out in full; 1e-7 in the next row already takes an
        // exponent.
        QTest::newRow("small") << QByteArray("0.000001") << "0.000001";
        QTest::newRow("smaller") << QByteArray("1e-7") << "1e-7";
        QTest::newRow("tiny with digits") << QByteArray("2.5e-10") << "2.5e-10";
        QTest::newRow("largest double") << QByteArray("1.7976931348623157e308") << "1.7976931348623157e+308";
        QTest::newRow("denormal") << QByteArray("5e-324") << "5e-324";
        QTest::newRow("zero with a large exponent") << QByteArray("0e51") << "0";
        QTest::newRow("underflow") << QByteArray("-1e-400") << "0";
        // These are the exact digits of the double nearest to 0.1, so the shortest form is 0.1
        // again.
        QTest::newRow("many digits") << QByteArray("0.1000000000000000055511151231257827021181583404541015625") << "0.1";
        // Not standard JSON, yet the reader accepts it. The script engine refuses it, so this row
        // and the next rest on the expected column alone.
        QTest::newRow("NaN") << QByteArray("NaN") << "NaN";
        QTest::newRow("Infinity") << QByteArray("-Infinity") << "-Infinity";
        QTest::newRow("true") << QByteArray("true") << "true";
        QTest::newRow("false") << QByteArray("false") << "false";
        QTest::newRow("null") << QByteArray("null") << "null";
        QTest::newRow("array of strings") << QByteArray("[\"a\",\"b\"]") << "a,b";
        // Arrays are joined with commas at every depth, and a null inside one prints as nothing,
        // hence the two commas; a null by itself prints as "null".
        QTest::newRow("nested arrays") << QByteArray("[1,[2,[3,null]],true]") << "1,2,3,,true";
        QTest::newRow("empty array") << QByteArray("[]") << "";
        QTest::newRow("object") << QByteArray("{\"a\":1}") << "[object Object]";
        QTest::newRow("array of object") << QByteArray("[{\"a\":1}]") << "[object Object]";
    }
    void valueText()
    {
        QFETCH(QByteArray, literal);
        QFETCH(QString, expected);
        QCOMPARE(textOf(literal), expected);
        const QJSValue script = scriptOracle(literal, "String(v)");
        // Skipped for literals the engine refused; otherwise the written expectation itself is
        // checked against the engine.
        if (!script.isNull())
            QCOMPARE(script.toString(), expected);
    }

    // False are false, null, the empty text, zero with either sign and NaN. A text is judged by
    // its length, so "0" and "false" are true, and arrays and objects are true even when empty.
    void truthiness_data()
    {
        QTest::addColumn<QByteArray>("literal");
        QTest::addColumn<bool>("expected");
        QTest::newRow("true") << QByteArray("true") << true;
        QTest::newRow("false") << QByteArray("false") << false;
        QTest::newRow("empty string") << QByteArray("\"\"") << false;
        QTest::newRow("string 0") << QByteArray("\"0\"") << true;
        QTest::newRow("string false") << QByteArray("\"false\"") << true;
        QTest::newRow("zero") << QByteArray("0") << false;
        QTest::newRow("minus zero") << QByteArray("-0") << false;
        QTest::newRow("NaN") << QByteArray("NaN") << false;
        QTest::newRow("one") << QByteArray("1") << true;
        QTest::newRow("fraction") << QByteArray("0.5") << true;
        QTest::newRow("null") << QByteArray("null") << false;
        QTest::newRow("empty array") << QByteArray("[]") << true;
        QTest::newRow("empty object") << QByteArray("{}") << true;
    }
    void truthiness()
    {
        QFETCH(QByteArray, literal);
        QFETCH(bool, expected);
        JsonDocument document;
        // The parse is checked first, because a failed one would leave a missing value, which is
        // false as well and would satisfy half of the rows.
        QVERIFY(document.parse("{\"x\":" + literal + "}"));
        QCOMPARE(document.root().member("x").truthy(), expected);
        const QJSValue script = scriptOracle(literal, "!!v");
        if (!script.isNull())
            QCOMPARE(script.toBool(), expected);
        // A member that isn't there reads as false, so callers can test a flag without asking
        // first whether it was sent.
        QVERIFY(!document.root().member("absent").truthy());
    }

    // The value is made a number, cut toward zero and wrapped modulo 2^32 into the signed range,
    // as v | 0 does in a script. What is no finite number gives 0.
    void int32_data()
    {
        QTest::addColumn<QByteArray>("literal");
        QTest::addColumn<int>("expected");
        QTest::newRow("integer") << QByteArray("5") << 5;
        QTest::newRow("minus one") << QByteArray("-1") << -1;
        QTest::newRow("truncates") << QByteArray("1.9") << 1;
        QTest::newRow("truncates toward zero") << QByteArray("-1.9") << -1;
        QTest::newRow("wraps 2^32") << QByteArray("4294967296") << 0;
        // Wraps to the smallest int. It is written as a subtraction because 2147483648 does not
        // fit an int and the minus sign would be applied only afterwards.
        QTest::newRow("wraps 2^31") << QByteArray("2147483648") << int(-2147483647 - 1);
        // 28 times 2^32 is 120259084288, which leaves 3197704724. That is above the signed
        // maximum, so another 2^32 comes off, giving -1097262572.
        QTest::newRow("large integer") << QByteArray("123456789012") << -1097262572;
        QTest::newRow("1e21") << QByteArray("1e21") << -559939584;
        QTest::newRow("numeric string") << QByteArray("\"40\"") << 40;
        QTest::newRow("string with blanks") << QByteArray("\" 12 \"") << 12;
        QTest::newRow("empty string") << QByteArray("\"\"") << 0;
        QTest::newRow("hex string") << QByteArray("\"0x10\"") << 16;
        QTest::newRow("exponent string") << QByteArray("\"1e3\"") << 1000;
        QTest::newRow("signed string") << QByteArray("\"+7\"") << 7;
        // Read as 0.5 and then cut to 0, unlike the next row, where the whole text must be a
        // number: "12abc" gives 0 and not 12.
        QTest::newRow("fraction string") << QByteArray("\".5\"") << 0;
        QTest::newRow("no number") << QByteArray("\"12abc\"") << 0;
        QTest::newRow("true") << QByteArray("true") << 1;
        QTest::newRow("null") << QByteArray("null") << 0;
        QTest::newRow("NaN") << QByteArray("NaN") << 0;
        QTest::newRow("Infinity") << QByteArray("Infinity") << 0;
        // An array goes through its text first: [7] becomes "7" and then 7, while the two-element
        // array becomes "1,2", which is no number.
        QTest::newRow("one-element array") << QByteArray("[7]") << 7;
        QTest::newRow("two-element array") << QByteArray("[\"1\",\"2\"]") << 0;
        QTest::newRow("object") << QByteArray("{\"a\":1}") << 0;
    }
    void int32()
    {
        QFETCH(QByteArray, literal);
        QFETCH(int, expected);
        JsonDocument document;
        QVERIFY(document.parse("{\"x\":" + literal + "}"));
        // The cast gives both sides the type int, as QCOMPARE wants equal types.
        QCOMPARE(int(document.root().member("x").toInt32()), expected);
        const QJSValue script = scriptOracle(literal, "v | 0");
        if (!script.isNull())
            QCOMPARE(script.toInt(), expected);
    }

    void missingValueIsEmptyFalseAndZero()
    {
        // The conversion tests skip the script comparison when the oracle returns null. If the
        // engine returned null for everything they would pass unnoticed, so this and the next line
        // show that it answers standard JSON and refuses NaN.
        QCOMPARE(scriptOracle("[1e21]", "String(v)").toString(), QStringLiteral("1e+21")); // the oracle answers
        QVERIFY(scriptOracle("NaN", "String(v)").isNull());
        const JsonValue missing;
        QCOMPARE(missing.text(), QString());
        QVERIFY(!missing.truthy());
        QCOMPARE(int(missing.toInt32()), 0);
        // As a number a missing value is NaN, though toInt32 gives 0. NaN is not equal to itself,
        // so it takes isnan and not a comparison.
        QVERIFY(std::isnan(missing.toNumber()));
        JsonDocument document;
        QVERIFY(document.parse(QByteArray("{\"x\":1}")));
        QCOMPARE(document.root().memberText("y"), QString());
        // Asking a missing value for a member is allowed and gives empty text, so nested reads
        // need no check at every step.
        QCOMPARE(JsonValue().memberText("x"), QString());
    }

    void orderedWalkKeepsDocumentOrder()
    {
        JsonDocument document;
        QVERIFY(document.parse(QByteArray("{\"b\":1,\"a\":2,\"c\":{\"z\":0},\"b\":3}")));
        QStringList names;
        QStringList values;
        // The walk reports every member, the repeated "b" included, while the lookup by name below
        // settles on one of them.
        document.root().forEachMember([&](const JsonMember &member) {
            names << member.nameText();
            values << member.valueOf().text();
        });
        QCOMPARE(names, (QStringList{"b", "a", "c", "b"}));
        QCOMPARE(values, (QStringList{"1", "2", "[object Object]", "3"}));
        // A repeated name reads as its last value, as in an object literal.
        QCOMPARE(document.root().memberText("b"), QStringLiteral("3"));

        // Parsing again with the same object replaces its content; root() then gives the new
        // array.
        QVERIFY(document.parse(QByteArray("[\"x\",2,null,{\"id\":\"1\"}]")));
        QStringList children;
        document.root().forEachChild([&](const JsonValue &value) { children << value.text(); });
        // Walked one at a time, the null prints as "null", not as the nothing it becomes in the
        // text of a whole array.
        QCOMPARE(children, (QStringList{"x", "2", "null", "[object Object]"}));
    }

    // The reader is more lenient than the JSON standard with trailing commas and NaN, but not with
    // single quotes, or with a second value after the first.
    void lenientAndBrokenDocuments_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("trailing comma in array") << QByteArray("[1,2,]") << true;
        QTest::newRow("trailing comma in object") << QByteArray("{\"a\":1,}") << true;
        QTest::newRow("NaN") << QByteArray("{\"a\":NaN}") << true;
        QTest::newRow("surrounding blanks") << QByteArray("  {}\n") << true;
        QTest::newRow("empty") << QByteArray("") << false;
        QTest::newRow("plain text") << QByteArray("hello") << false;
        QTest::newRow("two values") << QByteArray("{}{}") << false;
        QTest::newRow("unterminated") << QByteArray("[{\"id\":\"1\"") << false;
        QTest::newRow("single quotes") << QByteArray("{'a':1}") << false;
        // An unclosed run of 100000 brackets has to be refused without a crash; the next row shows
        // that depth as such is allowed, with 20000 levels properly closed.
        QTest::newRow("deep nesting") << QByteArray(100000, '[') << false;
        QTest::newRow("deep but closed") << QByteArray(20000, '[') + QByteArray(20000, ']') << true;
    }
    void lenientAndBrokenDocuments()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, valid);
        JsonDocument document;
        QCOMPARE(document.parse(text), valid);
        // After a failed parse the root is a missing value, so reading from it yields empty
        // results and not those of an earlier document.
        QCOMPARE(document.root().isMissing(), !valid);
        document.root().text(); // printing a deep document must not exhaust the stack
    }

    // Ids and values are listed in the map's key order, which may differ from their order in the
    // reply.
    void elementMap_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QStringList>("values");
        QTest::newRow("empty array") << "[]$" << QStringList() << QStringList();
        // Four elements, two entries: no id and an empty id are both dropped, and the numeric id 5
        // is kept under the key "5".
        QTest::newRow("missing and empty ids skipped")
            << "[{\"id\":\"1\",\"v\":\"a\"},{\"v\":\"b\"},{\"id\":\"\",\"v\":\"c\"},{\"id\":5,\"v\":\"d\"}]$"
            << QStringList{"1", "5"} << QStringList{"a", "d"};
        QTest::newRow("later duplicate wins")
            << "[{\"id\":\"7\",\"v\":\"first\"},{\"id\":\"7\",\"v\":\"second\"}]$" << QStringList{"7"}
            << QStringList{"second"};
        // Keys are texts and sort character by character, so "10" comes before "9" although it
        // follows it in the reply.
        QTest::newRow("keys in text order") << "[{\"id\":\"9\",\"v\":\"x\"},{\"id\":\"10\",\"v\":\"y\"}]$"
                                            << QStringList{"10", "9"} << QStringList{"y", "x"};
        QTest::newRow("non-objects skipped") << "[1,\"id\",null,[],{\"id\":\"2\",\"v\":\"z\"}]$"
                                             << QStringList{"2"} << QStringList{"z"};
        QTest::newRow("not JSON") << "Exception: java.lang.NullPointerException$" << QStringList()
                                  << QStringList();
        // The reply has to be a list of objects; a lone object whose members are plain texts holds
        // no such element, even though it has an id itself.
        QTest::newRow("object of texts") << "{\"id\":\"1\",\"v\":\"a\"}$" << QStringList() << QStringList();
        // The done marker can come glued to the front of the data. It has to be removed before
        // parsing, or the text would hold two values and be refused as a whole.
        QTest::newRow("done marker in front") << "{\"state\":\"done\"}$[{\"id\":\"3\",\"v\":\"w\"}]$"
                                              << QStringList{"3"} << QStringList{"w"};
        // The agent's escapes are undone before the JSON is read: "#@" gives "$" and "#&" gives
        // "#".
        QTest::newRow("escaped dollar and hash") << "[{\"id\":\"4\",\"v\":\"a#@b#&c\"}]$" << QStringList{"4"}
                                                 << QStringList{"a$b#c"};
        QTest::newRow("trailing comma") << "[{\"id\":\"1\",\"v\":\"a\"},]$" << QStringList{"1"}
                                        << QStringList{"a"};
        QTest::newRow("empty reply") << "" << QStringList() << QStringList();
    }
    void elementMap()
    {
        QFETCH(QString, reply);
        QFETCH(QStringList, ids);
        QFETCH(QStringList, values);
        const QMap<QString, Row> map = readElementMap<Row>(reply, "id", rowOf);
        QCOMPARE(map.keys(), ids);
        QStringList got;
        // Iterating a QMap follows its key order, so the values line up with the ids column.
        for (const Row &row : map)
            got << row.value;
        QCOMPARE(got, values);
    }

    void elementListKeepsEveryRowInOrder()
    {
        // Unlike the map, the list keeps both elements with id 7 and the order of the reply. An
        // element without an id is dropped here too, so four elements give three rows.
        const QList<Row> rows = readElementList<Row>(
            "[{\"id\":\"7\",\"v\":\"a\"},{\"v\":\"skipped\"},{\"id\":\"7\",\"v\":\"b\"},{\"id\":\"1\",\"v\":\"c\"}]$", "id",
            rowOf);
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.at(0).value, QStringLiteral("a"));
        QCOMPARE(rows.at(1).value, QStringLiteral("b"));
        QCOMPARE(rows.at(2).id, QStringLiteral("1"));
    }

    // The value is looked for at the top level of an object and returned as text. An empty text
    // stands for an absent name, for a reply of another shape and for one that is no JSON.
    void namedValue_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("expected");
        QTest::newRow("number") << "{\"current\":5}$" << "5";
        QTest::newRow("end report") << "{\"current\":-1}$" << "-1";
        QTest::newRow("text") << "{\"current\":\"12\"}$" << "12";
        QTest::newRow("absent") << "{\"total\":5}$" << "";
        // Of two members with the same name the later one counts, in line with how the reader
        // looks up a member.
        QTest::newRow("later wins") << "{\"current\":1,\"current\":2}$" << "2";
        QTest::newRow("nested is not top level") << "{\"a\":{\"current\":3}}$" << "";
        QTest::newRow("array reply") << "[{\"current\":3}]$" << "";
        QTest::newRow("not JSON") << "current$" << "";
    }
    void namedValue()
    {
        QFETCH(QString, reply);
        QFETCH(QString, expected);
        QCOMPARE(readNamedValue(reply, "current"), expected);
    }

    // The reply is not parsed here: the ending "$", the done marker and the escapes are dealt
    // with, and the rest is handed on even if it is no JSON, like "garbage".
    void passThrough_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("expected");
        QTest::newRow("object") << "{\"root\":\"1\"}$" << "{\"root\":\"1\"}";
        QTest::newRow("done marker after") << "{\"root\":\"0\"}${\"state\":\"done\"}$" << "{\"root\":\"0\"}";
        QTest::newRow("escaped dollar") << "{\"a\":\"x#@y\"}$" << "{\"a\":\"x$y\"}";
        QTest::newRow("not JSON") << "garbage$" << "garbage";
        QTest::newRow("empty") << "" << "";
    }
    void passThrough()
    {
        QFETCH(QString, reply);
        QFETCH(QString, expected);
        // The answer is a list of exactly one text. An empty reply gives one empty text and not an
        // empty list.
        QCOMPARE(readPassThrough(reply), QStringList{expected});
    }

    // There is no expected column: the two-step way, unescaping the text and then converting it to
    // UTF-8, is the reference that agentReplyBytes has to match byte for byte.
    void replyBytesMatchUnescaping_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::newRow("plain") << "{\"a\":1}$";
        // Pairs in a row, with "#&@" and "#&&" among them: the "#" won from the first pair stands
        // before a character that would form a new pair, and a second pass would decode it again.
        QTest::newRow("pairs") << "#@#&##@#&@#&&#$";
        // The done marker sits inside an array, so both ways have to treat it alike in the middle
        // of a text too.
        QTest::newRow("marker inside") << "[1,{\"state\":\"done\"}$2]$";
        // A "#" right before the closing "$" has no second half, which is where a reader working
        // byte by byte could run past the end.
        QTest::newRow("trailing hash") << "abc#$";
        // The character is three bytes long in UTF-8 and stands right before an escape, so a slip
        // in counting bytes and characters would show here.
        QTest::newRow("non-ASCII") << QString::fromUtf8("{\"b\":\"\xe4\xbd\xa0#@\"}$");
        QTest::newRow("empty") << "";
    }
    void replyBytesMatchUnescaping()
    {
        QFETCH(QString, reply);
        QCOMPARE(agentReplyBytes(reply), unescapeAgentText(reply).toUtf8());
    }

    // A list field arrives as an array or as one separated text; both cut into the same entries.
    void listValueAsArrayOrText()
    {
        JsonDocument document;
        QVERIFY(document.parse(QByteArray("{\"a\":[\"123\",\"456\"],\"b\":\"123;456\",\"c\":\"\"}")));
        // The array's text is "123,456", as arrays print with commas, so splitList has to cut at
        // commas as well as at the semicolons of the next line.
        QCOMPARE(splitList(document.root().memberText("a")), (QStringList{"123", "456"}));
        QCOMPARE(splitList(document.root().memberText("b")), (QStringList{"123", "456"}));
        // For an empty text splitList gives one empty entry and splitListEx none at all, so
        // swapping one for the other changes the count of an empty field from 1 to 0.
        QCOMPARE(splitList(document.root().memberText("c")), QStringList{QString()});
        QCOMPARE(splitListEx(document.root().memberText("c")), QStringList());
    }
};

// Makes a QCoreApplication without a display, which is enough for the script engine, and runs the
// slots.
QTEST_GUILESS_MAIN(JsonReaderTest)
#include "tst_jsonreader.moc"
