// The agent file writer: escaped pieces back to bytes, appended; failures never reported as success.
#include "agent/reply/agentfilewriter.h"

#include <QTemporaryDir>
#include <QtTest>

// Writes agent payloads with writeAgentFile and reads the file back to compare bytes. In a payload
// "#&" stands for '#', "#@" for '$', and a bare '$' ends a piece and is dropped. Each writing test
// has its own temporary folder, so appending starts from nothing.
class AgentFileWriterTest : public QObject
{
    Q_OBJECT

private slots:
    void unescapes_data();
    void unescapes();
    void appendsBehindEarlierWrites();
    void failures_data();
    void failures();
};

void AgentFileWriterTest::unescapes_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("pairs and end") << QByteArray("ab#&c#@d$") << QByteArray("ab#c$d");
    QTest::newRow("several pieces") << QByteArray("a#@$b$c$") << QByteArray("a$bc");
    // The lengths are given because the data holds zero bytes, where a plain C string would stop.
    QTest::newRow("raw bytes kept") << QByteArray("\x00\xFF#&\x00$", 6) << QByteArray("\x00\xFF#\x00", 4);
    // Needs one pass from left to right: "#&", "@", "#&", "&" gives "#@#&". Replacing "#&" first
    // and "#@" afterwards would wrongly make a '$'.
    QTest::newRow("escaped pair sequence") << QByteArray("#&@#&&") << QByteArray("#@#&");
    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("only $") << QByteArray("$$") << QByteArray();
}

void AgentFileWriterTest::unescapes()
{
    QFETCH(QByteArray, payload);
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.bin"));
    QVERIFY(writeAgentFile(path, payload));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), bytes);
    // 0x0077 covers the group and other bits, so only the owner may have access.
    QCOMPARE(int(file.permissions() & 0x0077), 0);
}

void AgentFileWriterTest::appendsBehindEarlierWrites()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.bin"));
    QVERIFY(writeAgentFile(path, "one#@$"));
    QVERIFY(writeAgentFile(path, "two#&$"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("one$two#"));
}

void AgentFileWriterTest::failures_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("missing folder") << QStringLiteral("/nonexistent-folder/x.jpg");
    // This device opens normally and fails on writing, so a successful open is not enough.
    QTest::newRow("full disk") << QStringLiteral("/dev/full");
}

void AgentFileWriterTest::failures()
{
    QFETCH(QString, path);
    if (path == QLatin1String("/dev/full") && !QFile::exists(path))
        QSKIP("no /dev/full here");
    QVERIFY(!writeAgentFile(path, QByteArray(70000, 'x') + '$'));
}

QTEST_GUILESS_MAIN(AgentFileWriterTest)
#include "tst_agentfilewriter.moc"
