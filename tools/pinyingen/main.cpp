// Writes the two pinyin tables of the contacts layer at build time from the Unicode Han database:
//   - the matcher's table: every reading of each character of U+4E00..U+9FA5, 8,192 entries indexed
//     by the low 13 bits of the code, each item a tag digit ('0' + code >> 13) and a syllable;
//   - the converter's table: one reading for each of the 6,763 characters of GB 2312 levels 1 and 2,
//     as (syllable, characters) rows in ascending syllable order.
// Readings lose their tones and write u-umlaut as v (the converter writes the pair "ve" after l and n
// as "ue"). A syllable that is not 1 to 6 lower-case letters, or a table that comes out of shape,
// stops the build.
// "row" lines of the fixed readings give every character of a syllable; "convert" lines fix
// single characters.
// Usage: marlo_pinyingen <Unihan_Readings.txt[.bz2]> <fixed readings> <output .cpp>
#include <QCoreApplication>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QSaveFile>
#include <QSet>
#include <QTextCodec>
#include <QTextStream>
#include <QVector>

#include <cstdio>

namespace {

constexpr int firstHan = 0x4E00;
constexpr int lastHan = 0x9FA5;
constexpr int maxReadings = 7;
constexpr int maxLetters = 6;

[[noreturn]] void fail(const QString &why)
{
    std::fprintf(stderr, "marlo_pinyingen: %s\n", qPrintable(why));
    std::exit(1);
}

// The toneless form of one Hanyu Pinyin syllable, u-umlaut as v; empty when it is out of shape.
QString toneless(const QString &syllable)
{
    const QString decomposed = syllable.normalized(QString::NormalizationForm_D).toLower();
    QString out;
    for (int i = 0; i < decomposed.size(); ++i) {
        const QChar ch = decomposed.at(i);
        if (ch.unicode() >= 0x0300 && ch.unicode() <= 0x036F) {
            if (ch.unicode() == 0x0308 && !out.isEmpty() && out.endsWith(QLatin1Char('u')))
                out[out.size() - 1] = QLatin1Char('v');
            continue;
        }
        if (ch < QLatin1Char('a') || ch > QLatin1Char('z'))
            return QString();
        out.append(ch);
    }
    if (out.isEmpty() || out.size() > maxLetters)
        return QString();
    return out;
}

QByteArray readUnihan(const QString &path)
{
    if (path.endsWith(QLatin1String(".bz2"))) {
        QProcess bzip;
        bzip.start(QStringLiteral("bzip2"), {QStringLiteral("-dc"), path});
        if (!bzip.waitForFinished(-1) || bzip.exitStatus() != QProcess::NormalExit || bzip.exitCode() != 0)
            fail(QStringLiteral("cannot decompress %1").arg(path));
        return bzip.readAllStandardOutput();
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read %1").arg(path));
    return file.readAll();
}

struct Readings
{
    QStringList mandarin; // kMandarin, in its order
    QStringList hanyu;    // kHanyuPinyin, in its order
};

void addUnique(QStringList *list, const QString &reading)
{
    if (!list->contains(reading))
        list->append(reading);
}

QString cString(const QByteArray &utf8)
{
    QString out = QStringLiteral("\"");
    for (const char c : utf8) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x80 && u != '"' && u != '\\' && u >= 0x20)
            out.append(QLatin1Char(c));
        else
            out.append(QStringLiteral("\\%1").arg(u, 3, 8, QLatin1Char('0')));
    }
    out.append(QLatin1Char('"'));
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        fail(QStringLiteral("usage: marlo_pinyingen <Unihan_Readings> <fixed readings> <output.cpp>"));

    // 1. The Unihan readings of the range.
    QMap<int, Readings> unihan;
    const QList<QByteArray> lines = readUnihan(args.at(1)).split('\n');
    int used = 0;
    for (const QByteArray &raw : lines) {
        if (!raw.startsWith("U+"))
            continue;
        const QList<QByteArray> fields = raw.trimmed().split('\t');
        if (fields.size() < 3)
            fail(QStringLiteral("broken line: %1").arg(QString::fromUtf8(raw)));
        bool ok = false;
        const int code = fields.at(0).mid(2).toInt(&ok, 16);
        if (!ok)
            fail(QStringLiteral("broken code point: %1").arg(QString::fromUtf8(raw)));
        if (code < firstHan || code > lastHan)
            continue;
        const QString value = QString::fromUtf8(fields.at(2));
        Readings &r = unihan[code];
        if (fields.at(1) == "kMandarin") {
            for (const QString &s : value.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                const QString t = toneless(s);
                if (t.isEmpty())
                    fail(QStringLiteral("U+%1: kMandarin %2 is out of shape").arg(code, 4, 16).arg(s));
                addUnique(&r.mandarin, t);
            }
            ++used;
        } else if (fields.at(1) == "kHanyuPinyin") {
            for (const QString &group : value.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                const int colon = group.indexOf(QLatin1Char(':'));
                if (colon < 0)
                    fail(QStringLiteral("U+%1: kHanyuPinyin %2 is out of shape").arg(code, 4, 16).arg(group));
                for (const QString &s : group.mid(colon + 1).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                    const QString t = toneless(s);
                    if (t.isEmpty())
                        fail(QStringLiteral("U+%1: kHanyuPinyin %2 is out of shape").arg(code, 4, 16).arg(s));
                    addUnique(&r.hanyu, t);
                }
            }
            ++used;
        }
    }
    if (used < 20000)
        fail(QStringLiteral("only %1 readings in the range: not the Unihan readings file").arg(used));

    // 2. The readings written down by hand.
    QMap<int, QStringList> matcherFixed;
    QMap<int, QString> convertFixed;
    QSet<QString> completeRows; // syllables whose characters are all written down
    QFile fixedFile(args.at(2));
    if (!fixedFile.open(QIODevice::ReadOnly | QIODevice::Text))
        fail(QStringLiteral("cannot read %1").arg(args.at(2)));
    for (const QByteArray &raw : fixedFile.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList parts = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (parts.size() >= 3 && parts.at(0) == QLatin1String("matcher") && parts.at(1).size() == 1) {
            matcherFixed.insert(parts.at(1).at(0).unicode(), parts.mid(2));
        } else if (parts.size() == 3 && (parts.at(0) == QLatin1String("convert") || parts.at(0) == QLatin1String("row"))) {
            if (parts.at(0) == QLatin1String("row"))
                completeRows.insert(parts.at(1));
            for (const QChar ch : parts.at(2))
                convertFixed.insert(ch.unicode(), parts.at(1));
        } else {
            fail(QStringLiteral("broken fixed reading: %1").arg(line));
        }
    }

    // 3. The matcher's readings: all of them, kMandarin's kept first when there are too many,
    //    then alphabetical.
    QMap<int, QStringList> matcher;
    for (auto it = unihan.cbegin(); it != unihan.cend(); ++it) {
        QStringList all = it->mandarin;
        for (const QString &s : it->hanyu)
            addUnique(&all, s);
        all = all.mid(0, maxReadings);
        all.sort();
        if (!all.isEmpty())
            matcher.insert(it.key(), all);
    }
    for (auto it = matcherFixed.cbegin(); it != matcherFixed.cend(); ++it)
        matcher.insert(it.key(), it.value());

    QVector<QString> entries(8192);
    for (auto it = matcher.cbegin(); it != matcher.cend(); ++it) {
        if (it->size() > maxReadings)
            fail(QStringLiteral("U+%1 has more than %2 readings").arg(it.key(), 4, 16).arg(maxReadings));
        QStringList sorted = *it;
        sorted.sort();
        sorted.removeDuplicates();
        if (sorted != *it)
            fail(QStringLiteral("U+%1: readings not alphabetical or repeated").arg(it.key(), 4, 16));
        for (const QString &s : *it) {
            if (toneless(s) != s)
                fail(QStringLiteral("U+%1: reading %2 is out of shape").arg(it.key(), 4, 16).arg(s));
            entries[it.key() & 0x1FFF] += QChar(QLatin1Char(char('0' + (it.key() >> 13)))) + s;
        }
    }

    // 4. The converter: GB 2312 levels 1 and 2 through the GB 18030 codec.
    QTextCodec *gb = QTextCodec::codecForName("GB18030");
    if (!gb)
        fail(QStringLiteral("no GB18030 codec"));
    QMap<QString, QString> rows;
    QSet<int> seen;
    for (int hi = 0xB0; hi <= 0xF7; ++hi) {
        for (int lo = 0xA1; lo <= 0xFE; ++lo) {
            const char bytes[2] = {char(hi), char(lo)};
            const QString s = gb->toUnicode(bytes, 2);
            if (s.size() != 1 || s.at(0).unicode() < firstHan || s.at(0).unicode() > lastHan)
                continue;
            const int code = s.at(0).unicode();
            if (seen.contains(code))
                continue;
            seen.insert(code);
            QString reading = convertFixed.value(code);
            if (reading.isEmpty()) {
                const Readings r = unihan.value(code);
                QStringList candidates = r.mandarin;
                for (const QString &h : r.hanyu)
                    addUnique(&candidates, h);
                for (const QString &c : candidates) {
                    if (!completeRows.contains(c)) {
                        reading = c;
                        break;
                    }
                }
                if (reading.isEmpty())
                    fail(QStringLiteral("GB 2312 character U+%1 has no reading").arg(code, 4, 16));
                if (reading == QLatin1String("lve") || reading == QLatin1String("nve"))
                    reading = reading.left(1) + QStringLiteral("ue");
            }
            rows[reading] += s;
        }
    }
    if (seen.size() != 6763)
        fail(QStringLiteral("GB 2312 gave %1 characters, not 6763").arg(seen.size()));
    for (auto it = convertFixed.cbegin(); it != convertFixed.cend(); ++it) {
        if (!seen.contains(it.key()))
            fail(QStringLiteral("fixed reading for U+%1, which is not in GB 2312").arg(it.key(), 4, 16));
    }

    // 5. The source.
    QString out;
    QTextStream ts(&out);
    ts << "// Generated by marlo_pinyingen from the Unicode Han database. Do not edit.\n"
          "#include \"contacts/pinyintables.h\"\n\n"
          "const char *const pinyinTable[8192] = {\n";
    for (const QString &entry : entries)
        ts << "    " << cString(entry.toLatin1()) << ",\n";
    ts << "};\n\nconst PinyinRow pinyinRows[] = {\n";
    for (auto it = rows.cbegin(); it != rows.cend(); ++it)
        ts << "    {" << cString(it.key().toLatin1()) << ", " << cString(it.value().toUtf8()) << "},\n";
    ts << "};\n\nconst int pinyinRowCount = " << rows.size() << ";\n";
    ts.flush();

    QSaveFile file(args.at(3));
    if (!file.open(QIODevice::WriteOnly) || file.write(out.toUtf8()) < 0 || !file.commit())
        fail(QStringLiteral("cannot write %1").arg(args.at(3)));
    return 0;
}
