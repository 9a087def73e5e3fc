// The agent exchanges' limits as the configuration sets them: keys in range override, keys missing
// or out of range keep what was set before, and the shipped configuration holds the defaults.
#include "agent/request/agentstate.h"
#include "agent/request/bulkchannel.h"
#include "agent/request/transferlimits.h"
#include "core/syscfg.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Each test puts known values into the two process-wide limit sets, BulkPacing and
// AgentTimeLimits, then has ReadSysCfg() read a file and loadTransferLimits() apply it. Both sets
// are read back because the reply size and the exchange time exist in each and must stay equal.
class TransferLimitsTest : public QObject
{
    Q_OBJECT

private slots:
    void configuredLimits_data();
    void configuredLimits();
    void shippedConfigurationHoldsTheDefaults();
};

void TransferLimitsTest::configuredLimits_data()
{
    QTest::addColumn<QByteArray>("items");
    QTest::addColumn<qint64>("replyMax");
    QTest::addColumn<qint64>("itemMax");
    QTest::addColumn<qint64>("pushMax");
    QTest::addColumn<int>("exchangeMs");

    // What was set before loading: 1, 2, 3 bytes and 4 ms.
    QTest::newRow("no keys keep what was set") << QByteArray() << qint64(1) << qint64(2) << qint64(3) << 4;
    // Sizes are given in MB and kept in bytes, so 5 becomes 5 << 20 = 5242880; the time is given
    // in seconds and kept in ms, so 60 becomes 60000.
    QTest::newRow("every key") << QByteArray("AGENTREPLYMAXMB = 100\nAGENTITEMMAXMB = 5\nPUSHBUFFERMAXMB = 2\nEXCHANGEMAXSEC = 60\n")
                               << (qint64(100) << 20) << (qint64(5) << 20) << (qint64(2) << 20) << 60000;
    // A refused value is dropped, not moved to the nearest bound: 4096 leaves the preset 1 byte in
    // place.
    QTest::newRow("out of range or no number") << QByteArray("AGENTREPLYMAXMB = 4096\nAGENTITEMMAXMB = 0\nPUSHBUFFERMAXMB = x\nEXCHANGEMAXSEC = -5\n")
                                               << qint64(1) << qint64(2) << qint64(3) << 4;
}

void TransferLimitsTest::configuredLimits()
{
    QFETCH(QByteArray, items);
    QFETCH(qint64, replyMax);
    QFETCH(qint64, itemMax);
    QFETCH(qint64, pushMax);
    QFETCH(int, exchangeMs);

    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("marlo.cfg")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[SYSTEM]\n<SYSINFO>\nPORTCLIENT = 51670\n" + items);
    // Closing flushes the buffered text to disk before ReadSysCfg() opens the file by its name.
    file.close();
    QCOMPARE(ReadSysCfg(file.fileName()), 0);

    // The presets differ from field to field, so a key written to the wrong field shows up in the
    // comparison.
    BulkPacing pacing;
    pacing.replyMaxBytes = 1;
    pacing.itemMaxBytes = 2;
    pacing.exchangeMs = 4;
    setBulkPacing(pacing);
    AgentTimeLimits limits;
    limits.replyMaxBytes = 1;
    limits.pushBufferMaxBytes = 3;
    limits.exchangeMs = 4;
    setAgentTimeLimits(limits);

    loadTransferLimits();
    QCOMPARE(bulkPacing().replyMaxBytes, replyMax);
    QCOMPARE(agentTimeLimits().replyMaxBytes, replyMax);
    QCOMPARE(bulkPacing().itemMaxBytes, itemMax);
    QCOMPARE(agentTimeLimits().pushBufferMaxBytes, pushMax);
    QCOMPARE(bulkPacing().exchangeMs, exchangeMs);
    QCOMPARE(agentTimeLimits().exchangeMs, exchangeMs);
}

void TransferLimitsTest::shippedConfigurationHoldsTheDefaults()
{
    QCOMPARE(ReadSysCfg(QStringLiteral(MARLO_SOURCE_DIR "/Resources/etc/marlo.cfg")), 0);
    // The row tests leave their own values behind, so the defaults go back in first. A mismatch
    // below then means that the file sets something else.
    setBulkPacing(BulkPacing());
    setAgentTimeLimits(AgentTimeLimits());
    loadTransferLimits();
    QCOMPARE(bulkPacing().replyMaxBytes, BulkPacing().replyMaxBytes);
    QCOMPARE(bulkPacing().itemMaxBytes, BulkPacing().itemMaxBytes);
    QCOMPARE(bulkPacing().exchangeMs, BulkPacing().exchangeMs);
    QCOMPARE(agentTimeLimits().replyMaxBytes, AgentTimeLimits().replyMaxBytes);
    QCOMPARE(agentTimeLimits().pushBufferMaxBytes, AgentTimeLimits().pushBufferMaxBytes);
    QCOMPARE(agentTimeLimits().exchangeMs, AgentTimeLimits().exchangeMs);
}

QTEST_GUILESS_MAIN(TransferLimitsTest)
#include "tst_transferlimits.moc"
