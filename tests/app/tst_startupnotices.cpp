// Start-up with a damaged marlo.cfg and a TMPDIR that names the user's documents: the window comes
// up, says in its notice box which file and line are wrong and what it does instead, deletes none
// of the user's files, and a later settings save leaves the user's file as it is.
#include "app/appstartup.h"
#include "app/desktopintegration.h"
#include "app/marlo.h"
#include "app/operationtipbox.h"
#include "app/shellseams.h"
#include "core/appenv.h"
#include "core/filehelpers.h"
#include "core/syscfg.h"
#include "testsupport.h"
#include "widgets/ibutton.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class StartupNoticesTest : public QObject
{
    Q_OBJECT

private slots:
    void damagedConfigurationIsShownAndKept();
};

void StartupNoticesTest::damagedConfigurationIsShownAndKept()
{
    // The user's documents, named by TMPDIR by mistake.
    QTemporaryDir documentsDir(QDir::homePath() + QStringLiteral("/Documents-XXXXXX"));
    const QString documents = documentsDir.path();
    QVERIFY(QDir().mkpath(documents + QStringLiteral("/taxes")));
    QFile letter(documents + QStringLiteral("/letter.odt"));
    QVERIFY(letter.open(QIODevice::WriteOnly));
    letter.write("dear");
    letter.close();
    QFile receipt(documents + QStringLiteral("/taxes/2025.pdf"));
    QVERIFY(receipt.open(QIODevice::WriteOnly));
    receipt.close();

    // The shipped file with a garbage line in the middle and that TMPDIR.
    testsupport::AppFolder folder;
    QFile shipped(folder.configPath());
    QVERIFY(shipped.open(QIODevice::ReadOnly));
    QByteArrayList lines = shipped.readAll().split('\n');
    shipped.close();
    int garbageLine = 0;
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].startsWith("TMPDIR ="))
            lines[i] = "TMPDIR = " + QFile::encodeName(documents);
        if (lines[i].startsWith("SCREENSHOTDIR =")) {
            lines.insert(i, "this line is not a setting");
            garbageLine = i + 1;
            break;
        }
    }
    QVERIFY(garbageLine > 0);
    const QByteArray userFile = lines.join('\n');
    {
        QFile out(folder.configPath());
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(out.write(userFile), qint64(userFile.size()));
    }

    installDesktopSeams();
    shellSeams().apkAssociationInPlace = [] { return false; };   // the question waits for a clean start
    shellSeams().applyStartWithSystem = [] {};
    MARLO::setApplicationFolder(folder.path());
    MARLO *window = startMarlo();
    QVERIFY(QTest::qWaitForWindowExposed(window));

    OperationTipBox *box = window->operationTipBox();
    QTRY_VERIFY_WITH_TIMEOUT(box->isVisible(), 10000);
    QCOMPARE(box->currentCode(), startupNoticeTipCode);
    QCOMPARE(box->titleText(), QStringLiteral("配置有误"));
    const QString said = box->messageText();
    QVERIFY2(said.contains(folder.configPath() + QStringLiteral(" 第 %1 行 “this line is not a setting” 无法识别：已跳过这一行。")
                                                       .arg(garbageLine)),
             qPrintable(said));
    QVERIFY2(said.contains(QStringLiteral("文件夹 %1 不是 marlo 自己建的：启动时不清空它").arg(documents)), qPrintable(said));
    QVERIFY2(said.contains(QStringLiteral("不会写回该文件")), qPrintable(said));
    QVERIFY(!box->cancelButton()->isVisible());

    // What the file says after the bad line was read all the same; the user's documents are all there.
    QCOMPARE(sysInfoPaths().screenshotDir, QDir::homePath() + QStringLiteral("/.local/share/marlo/screenshots"));
    QVERIFY(QFile::exists(documents + QStringLiteral("/letter.odt")));
    QVERIFY(QFile::exists(documents + QStringLiteral("/taxes/2025.pdf")));
    QVERIFY(!QFile::exists(documents + QLatin1Char('/') + QLatin1String(ownFolderMarker)));

    // The user reads it and clicks OK.
    QVERIFY(QTest::qWaitForWindowExposed(box));
    QTest::mouseClick(box->okButton(), Qt::LeftButton, {}, QPoint(10, 10));
    QTRY_VERIFY(!box->isVisible());

    // A setting changed later is kept for this run; the user's file keeps every line.
    QCOMPARE(changeSetting("SYSCLOSE", &SettingValues::sysClose, QStringLiteral("1")), int(SysCfgNotReadWhole));
    QCOMPARE(settingValues().sysClose, QStringLiteral("1"));
    QFile after(folder.configPath());
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), userFile);

    shutDownMarlo();
}

QTEST_MAIN(StartupNoticesTest)
#include "tst_startupnotices.moc"
