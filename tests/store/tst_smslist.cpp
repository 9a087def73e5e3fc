// The compact message list: every record comes back as it went in (numbers kept as numbers only
// when their text is exactly a number's), lookups compare texts, and edits, filters and copies keep
// each message's fields together.
#include "store/smslist.h"

#include <QtTest>

namespace {

// Without a name the message has no contact: contactId, pinyin and photoFile stay empty and
// contactName falls back to the address. With address "10086" and name "Li", they become "c10086",
// "li", "/photos/10086" and "Li".
STUSMSQUERY sms(const QString &id, const QString &date, const QString &address, const QString &body,
                const QString &name = QString(), const QString &threadId = QStringLiteral("1"))
{
    STUSMSQUERY s;
    s.sim = QStringLiteral("-1");
    s.id = id;
    s.address = address;
    s.date = date;
    s.read = QStringLiteral("1");
    s.status = QStringLiteral("-1");
    s.type = QStringLiteral("1");
    s.body = body;
    s.threadId = threadId;
    s.contactId = name.isEmpty() ? QString() : QStringLiteral("c") + address;
    s.contactName = name.isEmpty() ? address : name;
    s.pinyin = name.toLower();
    s.photoFile = name.isEmpty() ? QString() : QStringLiteral("/photos/") + address;
    return s;
}

// Turns a record into a list so that one comparison covers its thirteen fields and a failure
// points to the position that differs. A field missing here would go unnoticed by the tests that
// compare whole records. QString treats null and empty as equal, so this comparison does too.
QStringList fields(const STUSMSQUERY &s)
{
    return {s.sim, s.id, s.address, s.date, s.read, s.status, s.type, s.body, s.threadId,
            s.contactId, s.contactName, s.pinyin, s.photoFile};
}

QStringList ids(const SmsList &list)
{
    QStringList out;
    for (int i = 0; i < list.size(); ++i)
        out << list.id(i);
    return out;
}

} // namespace


class SmsListTest : public QObject
{
    Q_OBJECT
private slots:
    void recordsComeBackAsTheyWent_data();
    void recordsComeBackAsTheyWent();
    void lookupsCompareTexts();
    void editsKeepFieldsTogether();
    void copiesStayAsTheyWere();
    void datesOrder();
};

void SmsListTest::recordsComeBackAsTheyWent_data()
{
    QTest::addColumn<STUSMSQUERY>("record");
    QTest::newRow("plain numbers") << sms("41", "1696000000000", "10086", "hello", "Li Lei");
    QTest::newRow("no contact") << sms("1", "1", "+8613800000000", "你好 \\o/ 😀");
    // Stored as the number 7, this id would come back as "7"; the zeros survive only if it is kept
    // as text.
    QTest::newRow("leading zero id") << sms("007", "0", "1", "x");
    // Parses as a number, but would be printed again as "0".
    QTest::newRow("minus zero") << sms("-0", "-0", "1", "x");
    QTest::newRow("negative") << sms("-12", "-1696000000000", "1", "x");
    // Both values are above 9223372036854775807, the largest signed 64-bit number, so they can't
    // be held in one and must be kept as text.
    QTest::newRow("too long for a number") << sms("12345678901234567890", "9999999999999999999", "1", "x");
    // A parser that accepts the sign yields 5, which would come back without the plus.
    QTest::newRow("plus sign") << sms("+5", "+5", "1", "x");
    QTest::newRow("texts") << sms("1x", "soon", "a\nb", "say \"hi\"\nnow");
    QTest::newRow("empty") << sms(QString(), QString(), QString(), QString());
    // Id and date stay plain numbers while sim, read and threadId do not, so falling back to text
    // has to work for each field separately.
    STUSMSQUERY odd = sms("5", "5", "1", "x");
    odd.sim = QString();
    odd.read = QStringLiteral("yes");
    odd.threadId = QStringLiteral("t9");
    QTest::newRow("small texts that are no numbers") << odd;
}

// Each record between two others, so a wrong offset into the texts shows.
void SmsListTest::recordsComeBackAsTheyWent()
{
    QFETCH(STUSMSQUERY, record);
    const STUSMSQUERY before = sms("1", "100", "10010", "before", "Han Meimei");
    const STUSMSQUERY after = sms("2", "200", "10010", "after", "Han Meimei");
    // The neighbours share an address and a contact, and the record under test sits between them.
    // This mixes shared and separate contact texts in one list.
    const SmsList list{before, record, after};
    QCOMPARE(list.size(), 3);
    QCOMPARE(fields(list.at(0)), fields(before));
    QCOMPARE(fields(list.at(1)), fields(record));
    QCOMPARE(fields(list.at(2)), fields(after));
    // The single-field getters are checked besides at(), as callers can read one field without
    // asking for the whole record.
    QCOMPARE(list.bodyView(1).toString(), record.body);
    QCOMPARE(list.id(1), record.id);
    QCOMPARE(list.date(1), record.date);
    QCOMPARE(list.contactName(1), record.contactName);
    QVERIFY(list.hasId(1, record.id));
    QVERIFY(list.hasDate(1, record.date));
    QStringList all;
    for (const STUSMSQUERY &s : list)
        all << s.id;
    QCOMPARE(all, (QStringList{"1", record.id, "2"}));
}

void SmsListTest::lookupsCompareTexts()
{
    // The first two ids are equal as numbers but not as texts, and so are the dates "100" and
    // "0100". A lookup by value would return the wrong message.
    const SmsList list{sms("007", "100", "1", "a"), sms("7", "0100", "2", "b"), sms("x", "100", "3", "c")};
    QCOMPARE(list.indexOfId(QStringLiteral("7")), 1);
    QCOMPARE(list.indexOfId(QStringLiteral("007")), 0);
    // Has the value of both "007" and "7" but the text of neither, so nothing is found.
    QCOMPARE(list.indexOfId(QStringLiteral("07")), -1);
    QCOMPARE(list.indexOfId(QStringLiteral("x")), 2);
    QCOMPARE(list.indexOfId(QString()), -1);
    QVERIFY(list.hasDate(0, QStringLiteral("100")));
    QVERIFY(!list.hasDate(1, QStringLiteral("100")));
    QVERIFY(list.hasDate(1, QStringLiteral("0100")));
    // Two messages of one number and contact share its texts.
    const SmsList shared{sms("1", "1", "10086", "a", "Li"), sms("2", "2", "10086", "b", "Li")};
    QCOMPARE(shared.partyIndex(0), shared.partyIndex(1));
    // Compares the data pointers, not the characters: the two strings must be the same stored
    // text, not equal copies.
    QCOMPARE(shared.contactName(0).constData(), shared.contactName(1).constData());
    QCOMPARE(shared.threadId(0).constData(), shared.threadId(1).constData());
}

void SmsListTest::editsKeepFieldsTogether()
{
    SmsList list{sms("1", "10", "a", "one", "", "t1"), sms("2", "20", "b", "two", "Bo", "t2"),
                 sms("3", "30", "a", "three", "", "t1"), sms("4", "40", "c", "four", "", "t3")};
    // The predicate gets the list and an index, and filtered() keeps the messages for which it is
    // true. removeWhere() below drops those instead, so the opposite condition leaves the same "2"
    // and "4".
    const SmsList kept = list.filtered([](const SmsList &l, int i) { return l.threadId(i) != QLatin1String("t1"); });
    QCOMPARE(ids(kept), (QStringList{"2", "4"}));
    QCOMPARE(kept.body(0), QStringLiteral("two"));
    QCOMPARE(kept.body(1), QStringLiteral("four"));
    QCOMPARE(kept.contactName(0), QStringLiteral("Bo"));

    list.removeWhere([](const SmsList &l, int i) { return l.threadId(i) == QLatin1String("t1"); });
    QCOMPARE(ids(list), (QStringList{"2", "4"}));
    QCOMPARE(fields(list.at(1)), fields(sms("4", "40", "c", "four", "", "t3")));
    // Removing "2" moves "4" to index 0. The message appended next has an id and a date that are
    // no numbers, so its texts are added after earlier ones have gone.
    list.removeAt(0);
    list.append(sms("x9", "later", "d", "appended", "Di", "t4"));
    QCOMPARE(ids(list), (QStringList{"4", "x9"}));
    QCOMPARE(fields(list.at(0)), fields(sms("4", "40", "c", "four", "", "t3")));
    QCOMPARE(fields(list.at(1)), fields(sms("x9", "later", "d", "appended", "Di", "t4")));
}

// A reader's copy is a snapshot: edits of the list afterwards do not reach it.
void SmsListTest::copiesStayAsTheyWere()
{
    SmsList list{sms("1", "10", "a", "one"), sms("2", "20", "b", "two")};
    const SmsList copy = list;
    // Copying alone shares the storage; the first edit below has to separate the two lists.
    QVERIFY(copy.isSharedWith(list));
    list.removeAt(0);
    list.append(sms("3", "30", "c", "three"));
    QVERIFY(!copy.isSharedWith(list));
    QCOMPARE(ids(copy), (QStringList{"1", "2"}));
    QCOMPARE(copy.body(1), QStringLiteral("two"));
    QCOMPARE(ids(list), (QStringList{"2", "3"}));
}

void SmsListTest::datesOrder()
{
    const SmsList list{sms("1", "1000", "a", ""), sms("2", "999", "a", ""), sms("3", "b", "a", ""),
                       sms("4", "a", "a", ""), sms("5", "-5", "a", "")};
    // Sorts indices and leaves the list itself in place, so the result names the original
    // positions.
    QVector<int> order{0, 1, 2, 3, 4};
    // By value, -5, 999 and 1000 come first, at positions 4, 1 and 0. Compared as text, "1000"
    // would come before "999". Then "a" and "b" follow, at positions 3 and 2.
    std::sort(order.begin(), order.end(), [&list](int a, int b) { return list.dateLess(a, b); });
    // Numbers by their value, then the dates that are no numbers, by their text.
    QCOMPARE(order, (QVector<int>{4, 1, 0, 3, 2}));
    // An item must not be less than itself, since std::sort requires a strict ordering and its
    // behaviour is undefined without one.
    QVERIFY(!list.dateLess(0, 0));
}

QTEST_GUILESS_MAIN(SmsListTest)
#include "tst_smslist.moc"
