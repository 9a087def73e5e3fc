// The task manager's limits as the settings set them: keys in range override, keys missing or out
// of range keep what was set before, and the shipped configuration holds the defaults.
#include "core/syscfg.h"
#include "market/taskworkers.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TaskLimitsTest : public QObject
{
    Q_OBJECT

private slots:
    void configuredLimits_data();
    void configuredLimits();
    void shippedConfigurationHoldsTheDefaults();
};

void TaskLimitsTest::configuredLimits_data()
{
    QTest::addColumn<QByteArray>("items");
    QTest::addColumn<int>("stallMs");
    QTest::addColumn<int>("adbMs");
    QTest::addColumn<qint64>("unpackMax");

    // What was set before loading: 1 ms, 2 ms and 3 bytes.
    QTest::newRow("no keys keep what was set") << QByteArray() << 1 << 2 << qint64(3);
    QTest::newRow("every key") << QByteArray("DLSTALLSECS = 30\nADBJOBSECS = 900\nTPKMAXMB = 100\n") << 30000
                               << 900000 << (qint64(100) << 20);
    QTest::newRow("out of range or no number") << QByteArray("DLSTALLSECS = 0\nADBJOBSECS = x\nTPKMAXMB = -1\n")
                                               << 1 << 2 << qint64(3);
}

void TaskLimitsTest::configuredLimits()
{
    QFETCH(QByteArray, items);
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("marlo.cfg")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[SYSTEM]\n<SYSINFO>\nPORTCLIENT = 51670\n<SETTING>\nINSTALLCHOOSE = 0\n" + items);
    file.close();
    QCOMPARE(ReadSysCfg(file.fileName()), 0);

    taskTimeouts().downloadStallMs = 1;
    taskTimeouts().installMs = 2;
    taskTimeouts().pushMs = 2;
    unpackLimits().maxBytes = 3;
    loadTaskLimits();
    QTEST(taskTimeouts().downloadStallMs, "stallMs");
    QTEST(taskTimeouts().installMs, "adbMs");
    QTEST(taskTimeouts().pushMs, "adbMs");
    QTEST(unpackLimits().maxBytes, "unpackMax");
}

void TaskLimitsTest::shippedConfigurationHoldsTheDefaults()
{
    QCOMPARE(ReadSysCfg(QStringLiteral(MARLO_SOURCE_DIR "/Resources/etc/marlo.cfg")), 0);
    taskTimeouts() = TaskTimeouts();
    unpackLimits() = UnpackLimits();
    loadTaskLimits();
    QCOMPARE(taskTimeouts().downloadStallMs, TaskTimeouts().downloadStallMs);
    QCOMPARE(taskTimeouts().installMs, TaskTimeouts().installMs);
    QCOMPARE(taskTimeouts().pushMs, TaskTimeouts().pushMs);
    QCOMPARE(unpackLimits().maxBytes, UnpackLimits().maxBytes);
    // Every key is there: a changed default in the code alone would go unnoticed otherwise.
    for (const char *key : {"DLSTALLSECS", "ADBJOBSECS", "TPKMAXMB"}) {
        int value = 0;
        QCOMPARE(GetSysCfgInt("SYSTEM", "SETTING", key, value), int(SysCfgOk));
    }
}

QTEST_GUILESS_MAIN(TaskLimitsTest)
#include "tst_tasklimits.moc"
