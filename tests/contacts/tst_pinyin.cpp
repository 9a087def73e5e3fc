// The pinyin matcher and converter over the tables made at build time.
#include "contacts/changetopinyin.h"
#include "contacts/pinyinmatcher.h"
#include "contacts/pinyintables.h"

#include <QElapsedTimer>
#include <QSet>
#include <QTextCodec>
#include <QtTest>

// The helpers stand outside the private slots section so that QtTest does not run them as tests.
// The find() helper and the find() test are overloads told apart by their arguments.
class TestPinyin : public QObject
{
    Q_OBJECT

private:
    // Readings are written as zero-terminated records 8 bytes apart, so record i starts at i * 8.
    // Six letters and the terminator fit in a record, and seven records take 56 of the 64 bytes; a
    // longer table entry would need a larger buffer.
    static QStringList readingsOf(QChar ch)
    {
        char buffer[64];
        const int n = PinyinMatcher::readings(buffer, ch.unicode());
        QStringList out;
        for (int i = 0; i < n; ++i)
            out << QString::fromLatin1(buffer + i * 8);
        return out;
    }
    static int find(const QString &text, const QString &key)
    {
        PinyinMatcher m;
        return m.find(text.constData(), text.size(), key.constData(), key.size(), true);
    }

private slots:
    void readings_data()
    {
        QTest::addColumn<QString>("character");
        QTest::addColumn<QStringList>("expected");
        // Seven readings, the most tableShape() allows.
        QTest::newRow("mou") << QStringLiteral("缪") << QStringList{"jiu", "liao", "lu", "miao", "miu", "mou", "mu"};
        // The table holds just xing for this character; the last row of find_data() relies on
        // that, expecting no match for "hang".
        QTest::newRow("xing") << QStringLiteral("行") << QStringList{"xing"};
        QTest::newRow("zhai") << QStringLiteral("翟") << QStringList{"di", "zhai"};
        QTest::newRow("zhang") << QStringLiteral("张") << QStringList{"zhang"};
        QTest::newRow("yi") << QStringLiteral("一") << QStringList{"yi"};
        // The vowel ü is written as v after l here.
        QTest::newRow("lv") << QStringLiteral("驴") << QStringList{"lv"};
    }
    void readings()
    {
        QFETCH(QString, character);
        QFETCH(QStringList, expected);
        QCOMPARE(readingsOf(character.at(0)), expected);
    }

    // Every entry keeps its shape: tags ascending, a character's readings alphabetical without
    // repeats, at most 7 of 1 to 6 lower-case letters.
    void tableShape()
    {
        int multi = 0;
        // This is the range of the basic CJK ideographs. A character without readings gives an
        // empty list and passes.
        for (int c = 0x4E00; c <= 0x9FA5; ++c) {
            const QStringList r = readingsOf(QChar(c));
            QVERIFY2(r.size() <= 7, qPrintable(QString::number(c, 16)));
            // Sorting and removing repeats must change nothing, which proves both the order and
            // the uniqueness in one comparison.
            QStringList sorted = r;
            sorted.sort();
            sorted.removeDuplicates();
            QCOMPARE(sorted, r);
            for (const QString &s : r)
                QVERIFY(QRegularExpression(QStringLiteral("^[a-z]{1,6}$")).match(s).hasMatch());
            multi += r.size() > 1;
        }
        // Guards against a table that is well formed but has lost its alternative readings.
        QVERIFY(multi > 2000);
    }

    // Start and length count characters of the text, not letters of the key. For rows with start
    // -1 the length is not compared.
    void find_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("start");  // -1: no match
        QTest::addColumn<int>("length");
        QTest::newRow("initials") << "张三" << "zs" << 0 << 2;
        QTest::newRow("syllable then prefix") << "张三丰" << "zhangs" << 0 << 2;
        QTest::newRow("initials then syllable") << "张三丰" << "zsfeng" << 0 << 3;
        // After a spelled-out syllable a lone initial matched as the end of the key in "zhangs"
        // above, but it cannot be followed by another initial.
        QTest::newRow("initial after syllable") << "张三丰" << "zhangsf" << -1 << 0;
        QTest::newRow("star") << "张三" << "zh*s" << 0 << 2;
        // Digits stand for the letters on a phone keypad: 9 covers z and 4 covers h. In the next
        // row 9426 spells z, h, a, n, the start of zhang, so one character is enough.
        QTest::newRow("keypad initials") << "张海" << "94" << 0 << 2;
        QTest::newRow("keypad syllable") << "张三" << "9426" << 0 << 1;
        QTest::newRow("first reading") << "翟" << "d" << 0 << 1;
        QTest::newRow("second reading") << "翟" << "zhai" << 0 << 1;
        // The blank between two matched characters counts towards the length, giving 3 rather than
        // 2.
        QTest::newRow("blank covered") << "张 三" << "zs" << 0 << 3;
        // Initials select whole words, so the length is 4 + 1 + 5 = 10. The next key has a third
        // letter but no third word to match it.
        QTest::newRow("whole words") << "john smith" << "js" << 0 << 10;
        QTest::newRow("words exhausted") << "john smith" << "jsm" << -1 << 0;
        QTest::newRow("any start") << "张三" << "san" << 1 << 1;
        QTest::newRow("chinese key") << "张三" << "三" << 1 << 1;
        QTest::newRow("fallback trimmed") << "ab cd" << "b c" << 1 << 3;
        // An empty key matches with length 0 at the first character that is not blank.
        QTest::newRow("empty key") << " ab" << "" << 1 << 0;
        QTest::newRow("empty text") << "" << "" << 0 << 0;
        QTest::newRow("number") << "13812345678" << "138" << 0 << 3;
        QTest::newRow("xing only") << "行" << "hang" << -1 << 0;
    }
    void find()
    {
        QFETCH(QString, text);
        QFETCH(QString, key);
        QFETCH(int, start);
        QFETCH(int, length);
        const int found = TestPinyin::find(text, key);
        // The miss has to be handled before unpacking, because -1 & 0x7FFF would read as start
        // 32767.
        if (start < 0) {
            QCOMPARE(found, -1);
            return;
        }
        QVERIFY(found >= 0);
        // The result packs the start into the low 15 bits and the length above them: start 1 and
        // length 3 make 3 * 32768 + 1 = 98305.
        QCOMPARE(found & 0x7FFF, start);
        QCOMPARE(found >> 15, length);
    }

    // Twelve characters of seven readings each and a key that fails at its last letter: without
    // memory of failed states this is 7^12 steps.
    void manyReadingsAnsweredAtOnce()
    {
        // This is the seven-reading character from readings_data(). Four of its readings, miao,
        // miu, mou and mu, begin with m, so many paths reach the same position in text and key,
        // and no reading contains the final x.
        const QString text = QString(12, QChar(0x7F2A));
        const QString key = QStringLiteral("mmmmmmmmmmmmx");
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(find(text, key), -1);
        // Without that memory the search would run for hours; with it, it takes well under a
        // millisecond: a bound far from both holds on a busy machine too.
        QVERIFY2(timer.elapsed() < 20000, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(find(text, QStringLiteral("mmmmmmmmmmmm")), (12 << 15) | 0);
        // The same character may be read differently at each place: miao, liao and mu use up three
        // of the twelve.
        QCOMPARE(find(text, QStringLiteral("miaoliaomu")), (3 << 15) | 0);
    }

    void convert_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("pinyin");
        QTest::newRow("name") << "张三" << "zhangsan";
        QTest::newRow("fixed zeng") << "曾" << "zeng";
        QTest::newRow("latin kept") << "Tom 李" << "Tom li";
        // A character outside the converter's table is left out of the result, while Latin
        // letters, blanks and digits are copied unchanged.
        QTest::newRow("traditional dropped") << "張三" << "san";
        QTest::newRow("digits") << "13800" << "13800";
        QTest::newRow("empty") << "" << "";
        // The emoji takes two UTF-16 units, and both must be copied for the text to come out
        // whole.
        QTest::newRow("beyond bmp") << QString::fromUtf8("a\xF0\x9F\x98\x80") << QString::fromUtf8("a\xF0\x9F\x98\x80");
        QTest::newRow("lue") << "略" << "lue";
        // Characters with several readings get one fixed reading whatever stands beside them:
        // xing, chang, zhong, le, dan, pu, jie, liao.
        QTest::newRow("fixed") << "行长重乐单朴解了" << "xingchangzhongledanpujieliao";
    }
    void convert()
    {
        QFETCH(QString, text);
        QFETCH(QString, pinyin);
        ChangeToPinYin converter;
        QCOMPARE(converter.toPinYin(text), pinyin);
        // The member and the static function must agree, so callers can use either.
        QCOMPARE(ChangeToPinYin::spell(text), pinyin);
    }

    // The map runs from a syllable to a string of its characters. Whole strings are compared, so
    // the order within a row counts as well as its contents.
    void writtenRows_data()
    {
        QTest::addColumn<QString>("syllable");
        QTest::addColumn<QString>("characters");
        QTest::newRow("a") << "a" << "啊阿锕";
        QTest::newRow("bia") << "bia" << "髟";
        QTest::newRow("dia") << "dia" << "嗲";
        QTest::newRow("me") << "me" << "么";
        QTest::newRow("lv") << "lv" << "驴吕铝侣旅履屡缕虑氯律率滤绿捋闾榈膂稆褛";
        QTest::newRow("zhong") << "zhong" << "中盅忠钟衷终种肿重仲众冢锺螽舂舯踵";
    }
    void writtenRows()
    {
        QFETCH(QString, syllable);
        QFETCH(QString, characters);
        ChangeToPinYin converter;
        QCOMPARE(converter.pinyinMap.value(syllable), characters);
    }

    // Every character of GB 2312 levels 1 and 2 stands in exactly one value, and nothing else does.
    void everyGb2312CharacterOnce()
    {
        ChangeToPinYin converter;
        QTextCodec *gb = QTextCodec::codecForName("GB18030");
        QVERIFY(gb);
        QSet<QChar> gb2312;
        // These bounds give 72 * 94 = 6768 byte pairs. Five of them are not ideographs of the
        // range tested below, which leaves the 6763 expected.
        for (int hi = 0xB0; hi <= 0xF7; ++hi) {
            for (int lo = 0xA1; lo <= 0xFE; ++lo) {
                const char bytes[2] = {char(hi), char(lo)};
                const QString s = gb->toUnicode(bytes, 2);
                if (s.size() == 1 && s.at(0).unicode() >= 0x4E00 && s.at(0).unicode() <= 0x9FA5)
                    gb2312.insert(s.at(0));
            }
        }
        QCOMPARE(gb2312.size(), 6763);
        // Counts occurrences over all values. Equal sizes, a count of 1 for each character and
        // membership in gb2312 together prove that the two sets are the same.
        QHash<QChar, int> seen;
        for (auto it = converter.pinyinMap.cbegin(); it != converter.pinyinMap.cend(); ++it) {
            for (const QChar ch : it.value())
                ++seen[ch];
        }
        QCOMPARE(seen.size(), 6763);
        for (auto it = seen.cbegin(); it != seen.cend(); ++it) {
            QCOMPARE(it.value(), 1);
            QVERIFY(gb2312.contains(it.key()));
        }
        QCOMPARE(converter.pinyinMap.value(QStringLiteral("ji")).size(), 104);
        QVERIFY(converter.pinyinMap.value(QStringLiteral("ji")).startsWith(QStringLiteral("击圾基机畸稽积箕肌饥")));
        // The lookup in the other direction; a character that stands in no value gives an empty
        // string.
        QCOMPARE(converter.charToPinYin(QStringLiteral("张")), QStringLiteral("zhang"));
        QCOMPARE(converter.charToPinYin(QStringLiteral("張")), QString());
    }
};

// The matcher and converter are called directly and need no event loop, so no application object
// is created.
QTEST_APPLESS_MAIN(TestPinyin)
#include "tst_pinyin.moc"
