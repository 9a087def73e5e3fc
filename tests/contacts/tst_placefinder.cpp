// The number rules and the reader of place.dat: small written files and the generated one.
#include "contacts/placefinder.h"

#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

using namespace PlaceHelper;

namespace {

// One number range before packing. It covers the keys start to start + span, both ends included,
// so a span of 0 still covers one key. The fields card and place are indices into the name lists
// written at the end of the file.
struct Range
{
    quint32 start;
    quint32 span;
    quint32 areaCode;
    quint32 card;
    quint32 place;
};

// Fixes the byte order to little-endian whatever the host is, so the expected bytes in
// layoutExample hold on any machine.
QByteArray word32(quint32 value)
{
    QByteArray out(4, '\0');
    qToLittleEndian(value, reinterpret_cast<uchar *>(out.data()));
    return out;
}

QByteArray word16(quint16 value)
{
    QByteArray out(2, '\0');
    qToLittleEndian(value, reinterpret_cast<uchar *>(out.data()));
    return out;
}

// Writes a fixed 32-byte name: 16 UTF-16 units of two bytes each. Shorter names are padded with
// zero units and longer ones are cut after the sixteenth. A name of exactly 16 units therefore has
// no terminating zero, which the long fixture name puts to the test.
QByteArray name32(const QString &name)
{
    QByteArray out;
    for (int i = 0; i < 16; ++i)
        out += word16(i < name.size() ? name.at(i).unicode() : 0);
    return out;
}

QByteArray rangeBytes(const Range &r)
{
    // The first word holds span in bits 0-4, areaCode in bits 5-15 and card from bit 16; the
    // second holds start in bits 0-19 and place from bit 20. Nothing is masked, so a value too
    // large for its field would spill into the next: span may be at most 31, areaCode 2047 and
    // start 1048575.
    return word32(r.span | (r.areaCode << 5) | (r.card << 16)) + word32(r.start | (r.place << 20));
}

// Places: 0 广东省深圳市, 1 北京市, 2 江苏省, 3 a name of exactly 16 units; card types: 0 中国联通,
// 1 中国移动, 2 中国电信. Ranges: 391230-391239 Jiangsu mobile, 391250 Guangdong unicom,
// 801000-801031 Beijing telecom. Fixed lines: 10 Beijing, 755 Shenzhen, 999 the long name.
QByteArray fixtureFile()
{
    // The ranges are in ascending order of start and leave gaps, so lookups can fall below,
    // between and above them. The spans 0 and 31 are the smallest and largest that five bits can
    // hold.
    const QList<Range> ranges = {{391230, 9, 0, 1, 2}, {391250, 0, 755, 0, 0}, {801000, 31, 10, 2, 1}};
    const QStringList places = {QStringLiteral("广东省深圳市"), QStringLiteral("北京市"), QStringLiteral("江苏省"),
                                QStringLiteral("一二三四五六七八九十一二三四五六")};
    const QStringList cards = {QStringLiteral("中国联通"), QStringLiteral("中国移动"), QStringLiteral("中国电信")};
    // The header is four 16-bit counts: ranges, fixed lines, places and card types. The sections
    // follow in that same order, so the whole file takes 8 + 3*8 + 3*4 + 4*32 + 3*32 = 268 bytes.
    // The count of 3 fixed lines is written by hand and must change together with the entries
    // below.
    QByteArray out = word16(quint16(ranges.size())) + word16(3) + word16(quint16(places.size()))
                   + word16(quint16(cards.size()));
    for (const Range &r : ranges)
        out += rangeBytes(r);
    // A fixed-line entry keeps the area code, without its leading zero, in the low 16 bits and the
    // place index in the high 16.
    out += word32(10 | (1u << 16)) + word32(755 | (0u << 16)) + word32(999 | (3u << 16));
    for (const QString &p : places)
        out += name32(p);
    for (const QString &c : cards)
        out += name32(c);
    return out;
}

// Returns the path, or an empty string when the file can't be opened or is written short. Opening
// with WriteOnly truncates an existing file, so the rows of brokenFile can reuse one name. The
// file is closed when f goes out of scope, before a caller opens it for reading.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return QString();
    return path;
}

} // namespace

class TestPlaceFinder : public QObject
{
    Q_OBJECT

private:
    // Holds every file the tests write and removes them when the test object is destroyed.
    QTemporaryDir m_dir;
    // Path of the intact fixture. It is set once in initTestCase and shared, so a test that
    // damages a file has to write its own copy.
    QString m_fixture;

private slots:
    // Runs once before the other tests; a failure here keeps them from running against a fixture
    // that doesn't exist.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_fixture = writeFile(m_dir, QStringLiteral("place.dat"), fixtureFile());
        QVERIFY(!m_fixture.isEmpty());
    }

    // The worked example: the bytes of one range and one fixed-line entry.
    void layoutExample()
    {
        // Traced: 9 | 755 << 5 | 2 << 16 is 0x00025e69, and 391234 | 5 << 20 is 0x0055f842. Each
        // word is then stored with its lowest byte first.
        QCOMPARE(rangeBytes({391234, 9, 755, 2, 5}).toHex(' '), QByteArray("69 5e 02 00 42 f8 55 00"));
        QCOMPARE(word32(755 | (7u << 16)).toHex(' '), QByteArray("f3 02 07 00"));
    }

    // The kinds are 0 for fixed line, 1 for mobile, 2 for service and -1 when no rule matches. A
    // mobile key is the six digits after the first one, so 13912345678 gives 391234. A fixed-line
    // key is the area code with its leading zero.
    void classify_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("key");
        QTest::newRow("service") << "10086" << 2 << "10086";
        QTest::newRow("service 138") << "13800138000" << 2 << "13800138000";
        QTest::newRow("mobile") << "13912345678" << 1 << "391234";
        QTest::newRow("+86 mobile") << "+8613912345678" << 1 << "391234";
        QTest::newRow("86 mobile") << "8613912345678" << 1 << "391234";
        QTest::newRow("ip mobile") << "1795113912345678" << 1 << "391234";
        QTest::newRow("ip fixed 4") << "17951075512345678" << 0 << "0755";
        // After 17951 the rest, 01012345678, has eleven digits and so counts as a mobile number:
        // its first digit is dropped and the next six are the key. The row below has one digit
        // more and is read as a fixed line.
        QTest::newRow("ip 010 taken as mobile") << "1795101012345678" << 1 << "101234";
        QTest::newRow("ip fixed 3") << "17951010123456789" << 0 << "010";
        // With no zero after the prefix, the first four digits are taken as they stand, so the key
        // is 7551 and not 755.
        QTest::newRow("ip no zero") << "179517551234567" << 0 << "7551";
        QTest::newRow("fixed 4") << "075512345678" << 0 << "0755";
        QTest::newRow("fixed 3") << "01012345678" << 0 << "010";
        QTest::newRow("+860 fixed") << "+8607551234567" << 0 << "0755";
        // Behind +86 the key is four digits even for 010, unlike the plain number two rows up,
        // which gives 010.
        QTest::newRow("+860 010 keeps four") << "+86010123456" << 0 << "0101";
        QTest::newRow("860 fixed") << "86075512345" << 0 << "0755";
        QTest::newRow("12 digits") << "139123456789" << -1 << "";
        QTest::newRow("+86 10 no rule") << "+861012345678" << -1 << "";
        QTest::newRow("short fixed") << "075" << -1 << "";
        QTest::newRow("empty") << "" << -1 << "";
    }
    void classify()
    {
        QFETCH(QString, number);
        QFETCH(int, kind);
        QFETCH(QString, key);
        const FilterResult r = RuleChain().classify(number);
        QCOMPARE(r.kind, kind);
        QCOMPARE(r.key, key);
    }

    // Keys and area codes become integers here. A leading zero is lost, which is how the key 0755
    // meets the file's entry 755. Anything but plain digits gives -1, a sign included, and so do
    // empty text and a number too long to be a key.
    void digits_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::newRow("area") << "0755" << 755;
        QTest::newRow("key") << "391234" << 391234;
        QTest::newRow("letter") << "39a234" << -1;
        QTest::newRow("plus") << "+755" << -1;
        QTest::newRow("empty") << "" << -1;
        QTest::newRow("past a key") << "99999999999" << -1;
    }
    void digits()
    {
        QFETCH(QString, text);
        QFETCH(int, value);
        QCOMPARE(digitsToInt(text), value);
    }

    // The column found says that a rule matched and the file could be read, not that an entry
    // covers the number. A mobile key outside the ranges is still found, with empty answers, while
    // a number without a rule is not.
    void lookup_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("operatorName");
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("card");
        QTest::newRow("range start") << "13912301234" << true << "中国移动" << "江苏省" << "中国移动";
        // The key is 391239 = 391230 + 9, the last one of its range; 391240 in the row "between
        // ranges" is the first one outside.
        QTest::newRow("range end") << "13912391234" << true << "中国移动" << "江苏省" << "中国移动";
        QTest::newRow("+86 same key") << "+8613912351234" << true << "中国移动" << "江苏省" << "中国移动";
        QTest::newRow("one-key range") << "13912501234" << true << "中国联通" << "广东省深圳市" << "中国联通";
        // The key 801031 is 801000 + 31, the end of the widest range the span field can express.
        QTest::newRow("full span") << "18010311234" << true << "中国电信" << "北京市" << "中国电信";
        QTest::newRow("between ranges") << "13912401234" << true << "" << "" << "";
        QTest::newRow("below every range") << "13000001234" << true << "" << "" << "";
        QTest::newRow("above every range") << "19999991234" << true << "" << "" << "";
        // Eleven characters are enough for the mobile rule, but the key 391a30 isn't a number, so
        // no range can match it.
        QTest::newRow("non-digit key") << "1391a301234" << true << "" << "" << "";
        // The place of a service number is a fixed text and not one of the fixture's place names.
        QTest::newRow("service") << "10086" << true << "中国移动" << "客服热线" << "中国移动";
        QTest::newRow("service unicom") << "10010" << true << "中国联通" << "客服热线" << "中国联通";
        QTest::newRow("service telecom") << "10000" << true << "中国电信" << "客服热线" << "中国电信";
        QTest::newRow("fixed 4") << "075512345678" << true << "固话" << "广东省深圳市" << "";
        QTest::newRow("fixed 3") << "01012345678" << true << "固话" << "北京市" << "";
        QTest::newRow("fixed 16 units") << "099912345678" << true << "固话" << "一二三四五六七八九十一二三四五六" << "";
        // Area code 571 has no entry. The number is still known to be a fixed line, so the
        // operator column is filled while the place stays empty.
        QTest::newRow("fixed unknown") << "057112345678" << true << "固话" << "" << "";
        QTest::newRow("ip fixed") << "17951075512345678" << true << "固话" << "广东省深圳市" << "";
        QTest::newRow("no rule") << "139123456789" << false << "" << "" << "";
    }
    void lookup()
    {
        QFETCH(QString, number);
        QFETCH(bool, found);
        QFETCH(QString, operatorName);
        QFETCH(QString, place);
        QFETCH(QString, card);
        PlaceFinder finder(m_fixture);
        QCOMPARE(finder.lookup(number), found);
        QCOMPARE(finder.operatorName(number), operatorName);
        QCOMPARE(finder.placeName(number), place);
        QCOMPARE(finder.cardType(number), card);
        // The area code text is empty for every row, even for the one-key range, whose record
        // carries 755.
        QCOMPARE(finder.areaCodeText(number), QString());
    }

    // A failed lookup does not leave the last number's answers behind.
    void failedLookupForgets()
    {
        PlaceFinder finder(m_fixture);
        // placeName is called without a lookup before it: the accessors look the number up
        // themselves.
        QCOMPARE(finder.placeName(QStringLiteral("075512345678")), QStringLiteral("广东省深圳市"));
        QVERIFY(!finder.lookup(QStringLiteral("+861012345678")));
        QCOMPARE(finder.placeName(QStringLiteral("+861012345678")), QString());
        QCOMPARE(finder.operatorName(QStringLiteral("+861012345678")), QString());
    }

    // The answers of one number come from one look at the file: once it is looked up, the file
    // may go away under it and the same number still answers, while another one cannot.
    void repeatedNumberReadsOnce()
    {
        const QString path = writeFile(m_dir, QStringLiteral("cached.dat"), fixtureFile());
        PlaceFinder finder(path);
        QVERIFY(finder.lookup(QStringLiteral("13912301234")));
        // Emptying the file makes any later read fail, so the format call below can answer only
        // from what the finder kept.
        QVERIFY(QFile::resize(path, 0));
        QCOMPARE(finder.format(QStringLiteral("13912301234"), QStringLiteral("$PL ($TT) $CT")),
                 QStringLiteral("江苏省 (中国移动) 中国移动"));
        // 391250 is covered by the fixture, so this failure comes from the emptied file and not
        // from the number.
        QVERIFY(!finder.lookup(QStringLiteral("13912501234")));
        QCOMPARE(finder.placeName(QStringLiteral("13912501234")), QString());
    }

    void brokenFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray good = fixtureFile();
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("half a header") << good.left(5);
        // The eight header bytes are whole, but their counts promise 260 bytes more.
        QTest::newRow("header only") << good.left(8);
        // The missing byte is only padding of the last card type, which none of the tested numbers
        // uses. The file must be refused as a whole all the same.
        QTest::newRow("last name cut") << good.left(good.size() - 1);
    }
    void brokenFile()
    {
        QFETCH(QByteArray, bytes);
        const QString path = writeFile(m_dir, QStringLiteral("broken.dat"), bytes);
        QVERIFY(!path.isEmpty());
        PlaceFinder finder(path);
        // One number of each kind, since a service number needs a readable file just as the other
        // two do.
        for (const QString &number : {QStringLiteral("13912301234"), QStringLiteral("10086"),
                                      QStringLiteral("075512345678")}) {
            QVERIFY(!finder.lookup(number));
            QCOMPARE(finder.operatorName(number), QString());
            QCOMPARE(finder.placeName(number), QString());
            QCOMPARE(finder.cardType(number), QString());
            QCOMPARE(finder.format(number, QStringLiteral("$PL$TT")), QString());
        }
    }

    // A path that was never written has to behave like a broken file: construction works and the
    // lookup fails.
    void missingFile()
    {
        PlaceFinder finder(m_dir.filePath(QStringLiteral("nothere.dat")));
        QVERIFY(!finder.lookup(QStringLiteral("10086")));
        QCOMPARE(finder.placeName(QStringLiteral("10086")), QString());
    }

    // A name index beyond the names of the header fails the lookup instead of reading the card types.
    void indexPastTheNames()
    {
        QByteArray bytes = fixtureFile();
        // Overwrites the first range, right after the 8-byte header, with one of equal length, so
        // all later offsets stay valid. Its place index is 9, while the four names allow only 0 to
        // 3.
        bytes.replace(8 + 8 * 0, 8, rangeBytes({391230, 9, 0, 1, 9}));
        const QString path = writeFile(m_dir, QStringLiteral("badindex.dat"), bytes);
        PlaceFinder finder(path);
        QVERIFY(!finder.lookup(QStringLiteral("13912301234")));
        // The second range is untouched and still answers: a bad index fails its own lookup and
        // not the whole file.
        QVERIFY(finder.lookup(QStringLiteral("13912501234")));
    }

    // $PL stands for the place, $TT for the operator and $CT for the card type, while $DS gives
    // nothing. A dollar sign that starts no complete tag is copied as it is, at the end of the
    // pattern too.
    void format_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("expected");
        QTest::newRow("place and operator") << "13912501234" << "$PL ($TT)" << "广东省深圳市 (中国联通)";
        QTest::newRow("two characters") << "13912501234" << "$P" << "$P";
        QTest::newRow("area code vanishes") << "075512345678" << "[$DS]" << "[]";
        QTest::newRow("tag at the end") << "075512345678" << "at $PL" << "at 广东省深圳市";
        QTest::newRow("tag one before the end") << "075512345678" << "$TT!" << "固话!";
        QTest::newRow("lone dollar") << "10086" << "$ $CT$" << "$ 中国移动$";
        QTest::newRow("no tags") << "10086" << "plain" << "plain";
        QTest::newRow("three tags") << "10086" << "$CT$PL$TT" << "中国移动客服热线中国移动";
    }
    void format()
    {
        QFETCH(QString, number);
        QFETCH(QString, pattern);
        QFETCH(QString, expected);
        PlaceFinder finder(m_fixture);
        QCOMPARE(finder.format(number, pattern), expected);
    }

    // The place.dat that the build writes from the phone-number data.
    void generatedFile_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("operatorName");
        QTest::addColumn<QString>("place");
        QTest::newRow("10086") << "10086" << "中国移动" << "客服热线";
        QTest::newRow("Shenzhen") << "075512345678" << "固话" << "广东省深圳市";
        QTest::newRow("Beijing") << "01012345678" << "固话" << "北京市";
        QTest::newRow("Jiangsu mobile") << "13912345678" << "中国移动" << "江苏省";
        QTest::newRow("Beijing mobile") << "+8613911112222" << "中国移动" << "北京市";
        // An empty place means that the exact name isn't fixed here; the test then asks only for
        // some non-empty place.
        QTest::newRow("unicom") << "13012345678" << "中国联通" << "";
    }
    void generatedFile()
    {
        QFETCH(QString, number);
        QFETCH(QString, operatorName);
        QFETCH(QString, place);
        // MARLO_APP_DIR has to be a string literal, as it is joined with the path at compile time.
        // The build must have written place.dat before this test runs.
        PlaceFinder finder(QStringLiteral(MARLO_APP_DIR "/tools/place.dat"));
        QVERIFY(finder.lookup(number));
        QCOMPARE(finder.operatorName(number), operatorName);
        if (!place.isEmpty())
            QCOMPARE(finder.placeName(number), place);
        else
            QVERIFY(!finder.placeName(number).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestPlaceFinder)
#include "tst_placefinder.moc"
