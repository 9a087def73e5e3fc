// Text from the phone or the network must never be read as markup: every Text element of the
// screens sets its textFormat (PlainText unless a screen deliberately shows its own markup).
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

// Scans QML sources as plain text, without loading them, for Text blocks that set no textFormat at
// their own level. The finder takes a string, so the check over the ui/qml folder and the table of
// small snippets run the same code. The folder check gathers file and line of each hit before it
// fails, so one run lists them all.
class QmlPlainTextTest : public QObject
{
    Q_OBJECT
private slots:
    void everyTextSetsItsFormat();
    void finderSeesUnsetFormats_data();
    void finderSeesUnsetFormats();

public:
    // Line numbers of the Text elements in `source` whose own block sets no textFormat.
    static QList<int> textsWithoutFormat(const QString &source);
};

// Matching resumes just after a block's opening brace, not after its end, so a Text nested in
// another is judged on its own.
QList<int> QmlPlainTextTest::textsWithoutFormat(const QString &source)
{
    // The lookbehind rejects longer names such as IText and dotted ones; TextInput fails because
    // only whitespace may stand before the brace.
    static const QRegularExpression textElement(QStringLiteral("(?<![\\w.])Text\\s*\\{"));
    QList<int> lines;
    auto it = textElement.globalMatch(source);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        int depth = 1;
        int i = match.capturedEnd();
        int ownStart = i;
        bool found = false;
        QString own;   // the block's text at its own level, nested blocks left out
        for (; i < source.size() && depth > 0; ++i) {
            const QChar c = source.at(i);
            if (c == QLatin1Char('{')) {
                if (depth == 1)
                    own += source.mid(ownStart, i - ownStart);
                ++depth;
            } else if (c == QLatin1Char('}')) {
                // Depth drops first: 1 now means a direct child has closed and own text resumes
                // after its brace, 0 that the block itself has ended.
                --depth;
                if (depth == 1)
                    ownStart = i + 1;
                else if (depth == 0)
                    own += source.mid(ownStart, i - ownStart);
            }
        }
        found = own.contains(QRegularExpression(QStringLiteral("\\btextFormat\\s*:")));
        if (!found)
            lines << source.left(match.capturedStart()).count(QLatin1Char('\n')) + 1;
    }
    return lines;
}

void QmlPlainTextTest::everyTextSetsItsFormat()
{
    QStringList missing;
    int texts = 0;
    QDirIterator files(QStringLiteral(MARLO_SOURCE_DIR "/ui/qml"), {QStringLiteral("*.qml")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString source = QString::fromUtf8(file.readAll());
        texts += source.count(QRegularExpression(QStringLiteral("(?<![\\w.])Text\\s*\\{")));
        for (int line : textsWithoutFormat(source))
            missing << QStringLiteral("%1:%2").arg(file.fileName()).arg(line);
    }
    // If the folder were missing, the list of hits would be empty too and the test would pass
    // having checked nothing.
    QVERIFY(texts > 0);
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("Text without textFormat: ") + missing.join(QStringLiteral(", "))));
}

void QmlPlainTextTest::finderSeesUnsetFormats_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QList<int>>("lines");
    QTest::newRow("set") << QStringLiteral("Item {\n Text { textFormat: Text.PlainText; text: name }\n}") << QList<int>{};
    QTest::newRow("unset") << QStringLiteral("Item {\n Text { text: name }\n}") << QList<int>{2};
    QTest::newRow("only in a child") << QStringLiteral("Text {\n text: name\n Item { property int textFormat: 1 }\n}")
                                     << QList<int>{1};
    QTest::newRow("after a child") << QStringLiteral("Text {\n font { pixelSize: 3 }\n textFormat: Text.PlainText\n}")
                                   << QList<int>{};
    QTest::newRow("other elements") << QStringLiteral("TextInput { text: a }\nIText { text: b }") << QList<int>{};
    QTest::newRow("nested texts") << QStringLiteral("Text {\n textFormat: Text.PlainText\n Text { text: x }\n}")
                                  << QList<int>{3};
}

void QmlPlainTextTest::finderSeesUnsetFormats()
{
    QFETCH(QString, source);
    QFETCH(QList<int>, lines);
    QCOMPARE(textsWithoutFormat(source), lines);
}

QTEST_GUILESS_MAIN(QmlPlainTextTest)
#include "tst_qmlplaintext.moc"
