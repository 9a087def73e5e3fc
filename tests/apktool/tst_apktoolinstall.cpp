// The installer window installs through the fake adb: device lists, adb's answers on standard
// output and standard error, the signature question, a copy that cannot be made, a second press,
// and closing the window while adb runs.
#include "apktool/widget.h"
#include "apktooltestsupport.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

using testsupport::FakeAdb;

namespace {
// The line adb prints before the outcome is known; it must not be taken for success or failure.
const QString performing = QStringLiteral("Performing Streamed Install\n");
// Builds the line adb writes for a refused package, with the code in brackets after "Failure", as
// in "Failure [INSTALL_FAILED_OLDER_SDK: reason]". The tests hand it over as standard error.
QString failedLine(const QString &code)
{
    return QStringLiteral("adb: failed to install /tmp/x.apk: Failure [%1: reason]\n").arg(code);
}
} // namespace

// Each test gives the fake adb a list of rules, opens a Widget on the shared folder layout, loads
// a package and presses install. The window makes its own copy of the package, asks adb for
// devices and installs the copy on the one it picks, without blocking the caller. The tests then
// compare the status text with the calls adb recorded, since a right text alone would not show
// what was run. Rules and recorded calls belong to the shared layout, so init() clears both before
// every row.
class ApkToolInstallTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void deviceLists_data();
    void deviceLists();
    void results_data();
    void results();
    void locations_data();
    void locations();
    void otherSignatureAnswered_data();
    void otherSignatureAnswered();
    void copyThatFails();
    void secondReleaseStartsNothing();
    void closingDuringAnInstall();

private:
    // Presses install and waits for the result; returns the status text.
    QString install(Widget &window);
    QList<QStringList> adbCalls(const QString &first) const;
    // Gives null if the window has no label of that name; the callers use the result directly.
    static QLabel *label(Widget &window, const char *name) { return window.findChild<QLabel *>(QLatin1String(name)); }

    testsupport::ApkToolLayout m_layout;
    QString m_package;
};

void ApkToolInstallTest::initTestCase()
{
    // The package is built once and shared, so no test may change or delete it.
    m_package = m_layout.buildTestPackage();
    QVERIFY(!m_package.isEmpty());
}

void ApkToolInstallTest::init()
{
    m_layout.adb->setRules({});
    m_layout.adb->clearCalls();
}

QString ApkToolInstallTest::install(Widget &window)
{
    window.slotBtnOkReleased();
    // A press that starts nothing gives an empty text, which matches none of the expected results.
    if (!window.isInstalling())
        return QString();
    // On a timeout the macro executes a plain return, which does not compile in a function
    // returning QString. The lambda returns nothing and so gives it a place to do that.
    [&] { QTRY_VERIFY_WITH_TIMEOUT(!window.isInstalling(), 20000); }();
    return label(window, "statusText")->text();
}

// Gives the recorded calls that have this word anywhere among their arguments, in the order they
// were made.
QList<QStringList> ApkToolInstallTest::adbCalls(const QString &first) const
{
    QList<QStringList> calls;
    for (const QStringList &call : m_layout.adb->calls()) {
        // Whole arguments are compared, so "install" does not pick up the "uninstall" calls.
        if (call.contains(first))
            calls << call;
    }
    return calls;
}

void ApkToolInstallTest::deviceLists_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("serial");   // the phone installed on; empty: none
    QTest::addColumn<QString>("result");
    const QString success = QStringLiteral("安装成功！");
    const QString offline = QStringLiteral("设备离线，请先重新连接设备！");
    const QString none = QStringLiteral("未检测到设备，请先将设备连接！");
    QTest::newRow("CR LF") << "List of devices attached\r\nSER1\tdevice\r\n\r\n" << "SER1" << success;
    QTest::newRow("LF only") << "List of devices attached\nSER1\tdevice\n\n" << "SER1" << success;
    // The lines adb prints while starting its server come before the header and must not be read
    // as devices.
    QTest::newRow("server start lines") << "* daemon not running; starting now at tcp:5037\n* daemon started successfully\n"
                                           "List of devices attached\nSER1\tdevice\n\n"
                                        << "SER1" << success;
    QTest::newRow("offline") << "List of devices attached\r\nSER1\toffline\r\n\r\n" << "" << offline;
    QTest::newRow("header only") << "List of devices attached\n\n" << "" << none;
    QTest::newRow("nothing") << "" << "" << none;
    // A phone that has not allowed debugging counts as no device at all; only "offline" has a text
    // of its own.
    QTest::newRow("unauthorized") << "List of devices attached\nSER1\tunauthorized\n\n" << "" << none;
    // With several phones the last line decides, so BBB gets the package and AAA is left alone.
    QTest::newRow("two phones, the last is named") << "List of devices attached\nAAA\tdevice\nBBB\tdevice\n\n"
                                                   << "BBB" << success;
    // The last line decides here too: BBB is offline, so nothing is installed although AAA is
    // ready.
    QTest::newRow("two phones, the last offline") << "List of devices attached\nAAA\tdevice\nBBB\toffline\n\n"
                                                  << "" << offline;
}

void ApkToolInstallTest::deviceLists()
{
    QFETCH(QString, list);
    QFETCH(QString, serial);
    QFETCH(QString, result);
    // The install rule takes any serial, so a wrong choice of phone is answered with success and
    // is caught by the argument check below.
    m_layout.adb->setRules({FakeAdb::rule({"devices"}, list),
                            FakeAdb::rule({"-s", "*", "install", "**"}, performing + QStringLiteral("Success\n"))});
    Widget window(m_layout.path());
    window.loadApk(m_package);
    QCOMPARE(install(window), result);
    const QList<QStringList> installs = adbCalls(QStringLiteral("install"));
    // The status text alone would not show that adb was left alone, so the rows without a usable
    // phone also require that no install was tried.
    if (serial.isEmpty()) {
        QVERIFY(installs.isEmpty());
    } else {
        QCOMPARE(installs.size(), 1);
        // The serial has to come before the command, where adb reads -s as the choice of device.
        QCOMPARE(installs.at(0).mid(0, 4), QStringList({"-s", serial, "install", "-r"}));
        QVERIFY(installs.at(0).last().endsWith(QLatin1String(".apk")));
    }
}

void ApkToolInstallTest::results_data()
{
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("result");
    QTest::addColumn<bool>("success");
    QTest::newRow("success") << performing + "Success\n" << "" << 0 << QStringLiteral("安装成功！") << true;
    // Here and in the rows below the reason stands only in standard error while standard output
    // looks harmless, so the window has to read both.
    QTest::newRow("already exists") << performing << failedLine("INSTALL_FAILED_ALREADY_EXISTS") << 1
                                    << QStringLiteral("软件已存在！") << false;
    QTest::newRow("storage") << performing << failedLine("INSTALL_FAILED_INSUFFICIENT_STORAGE") << 1
                             << QStringLiteral("系统空间不足！") << false;
    QTest::newRow("media") << performing << failedLine("INSTALL_FAILED_MEDIA_UNAVAILABLE") << 1
                           << QStringLiteral("安装失败 建议安装到SD卡") << false;
    QTest::newRow("older sdk") << performing << failedLine("INSTALL_FAILED_OLDER_SDK") << 1
                               << QStringLiteral("您的Android SDK太旧，建议升级系统后再安装") << false;
    // A failure code without a text of its own gets the general one.
    QTest::newRow("other failure") << performing << failedLine("INSTALL_FAILED_INVALID_APK") << 1
                                   << QStringLiteral("安装失败！") << false;
    // Neither "Success" nor "Failure" appears, so adb never gave a verdict on the package; this
    // case has its own text too.
    QTest::newRow("neither") << "" << "adb: error: connect failed: closed\n" << 1
                             << QStringLiteral("apk包可能损坏，建议重新下载") << false;
    // "Success" outweighs a failure code in the other stream.
    QTest::newRow("success with a failure code") << performing + "Success\n" << failedLine("INSTALL_FAILED_ALREADY_EXISTS")
                                                 << 0 << QStringLiteral("安装成功！") << true;
}

void ApkToolInstallTest::results()
{
    QFETCH(QString, out);
    QFETCH(QString, err);
    QFETCH(int, exitCode);
    QFETCH(QString, result);
    QFETCH(bool, success);
    m_layout.adb->setRules({FakeAdb::rule({"devices"}, FakeAdb::devicesOutput({{"SER1", "device"}})),
                            FakeAdb::rule({"-s", "SER1", "install", "**"}, out, exitCode, err)});
    Widget window(m_layout.path());
    window.loadApk(m_package);
    QCOMPARE(install(window), result);
    // The picture of the result, and the copy is gone.
    const QImage shown = label(window, "statusIcon")->pixmap(Qt::ReturnByValue).toImage();
    // The pictures are compared pixel by pixel, so the expected one must go through the same
    // smooth scaling to 15 by 15 as the one in the window.
    const QImage expected = QPixmap(success ? QStringLiteral(":/Image/task_oprationmentions_s.png")
                                            : QStringLiteral(":/Image/task_oprationmentions_f.png"))
                                .scaled(15, 15, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                .toImage();
    QCOMPARE(shown, expected);
    // The path stays readable after the file is gone. It is checked first because an empty path
    // would pass the next line without proving anything.
    QVERIFY(!window.currentCopyPath().isEmpty());
    QVERIFY(!QFile::exists(window.currentCopyPath()));
    // The copy has a name of 14 characters plus ".apk", 18 in all, whatever the original is
    // called.
    QCOMPARE(QFileInfo(window.currentCopyPath()).fileName().size(), 14 + 4);
    // None of these results may lead to an uninstall; only differing signatures do, and only after
    // a yes.
    QVERIFY(adbCalls(QStringLiteral("uninstall")).isEmpty());
}

void ApkToolInstallTest::locations_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("options");
    QTest::newRow("smart") << 0 << QStringList{"-r"};
    QTest::newRow("phone memory") << 1 << QStringList{"-r", "-f"};
    // After "install" the -s means the SD card, not a serial, so the full call is "-s SER1 install
    // -r -s" and the path.
    QTest::newRow("SD card") << 2 << QStringList{"-r", "-s"};
}

void ApkToolInstallTest::locations()
{
    QFETCH(int, index);
    QFETCH(QStringList, options);
    m_layout.adb->setRules({FakeAdb::rule({"devices"}, FakeAdb::devicesOutput({{"SER1", "device"}})),
                            FakeAdb::rule({"-s", "SER1", "install", "**"}, QStringLiteral("Success\n"))});
    Widget window(m_layout.path());
    window.loadApk(m_package);
    window.findChild<QComboBox *>(QStringLiteral("locationBox"))->setCurrentIndex(index);
    QCOMPARE(install(window), QStringLiteral("安装成功！"));
    const QList<QStringList> installs = adbCalls(QStringLiteral("install"));
    QCOMPARE(installs.size(), 1);
    // The whole argument list is compared, so an extra option or a wrong order fails, as does
    // installing the original in place of the copy.
    QCOMPARE(installs.at(0), QStringList({"-s", "SER1", "install"}) + options + QStringList{window.currentCopyPath()});
}

void ApkToolInstallTest::otherSignatureAnswered_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("yes") << true;
    QTest::newRow("no") << false;
}

void ApkToolInstallTest::otherSignatureAnswered()
{
    QFETCH(bool, yes);
    // Two rules match the install call. The last argument of the first one limits it to a single
    // use, so the first install is refused and a second one reaches the success rule at the end.
    m_layout.adb->setRules({FakeAdb::rule({"devices"}, FakeAdb::devicesOutput({{"SER1", "device"}})),
                            FakeAdb::rule({"-s", "SER1", "install", "**"}, performing,
                                          1, failedLine("INSTALL_PARSE_FAILED_INCONSISTENT_CERTIFICATES"), 1),
                            FakeAdb::rule({"-s", "SER1", "uninstall", "*"}, QStringLiteral("Success\n")),
                            FakeAdb::rule({"-s", "SER1", "install", "**"}, performing + QStringLiteral("Success\n"))});
    Widget window(m_layout.path());
    window.loadApk(m_package);
    // install() cannot be used here: it waits for the end, which does not come until the question
    // is answered.
    window.slotBtnOkReleased();

    QMessageBox *question = nullptr;
    // The box appears only after adb has answered, so the search is repeated until it is found.
    // The assignment inside the macro keeps the pointer for the steps below.
    QTRY_VERIFY((question = window.findChild<QMessageBox *>(QStringLiteral("reinstallQuestion"))));
    QTRY_VERIFY(question->isVisible());
    // The question has to mention the data, since uninstalling an app takes its data along.
    QVERIFY(question->informativeText().contains(QStringLiteral("数据")));
    // Nothing is uninstalled while the question waits.
    QCOMPARE(label(window, "statusText")->text(), QStringLiteral("签名不一致，卸载后重新安装"));
    // Waiting for the answer still counts as installing.
    QVERIFY(window.isInstalling());
    QVERIFY(adbCalls(QStringLiteral("uninstall")).isEmpty());

    question->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
    QTRY_VERIFY_WITH_TIMEOUT(!window.isInstalling(), 20000);
    const QList<QStringList> uninstalls = adbCalls(QStringLiteral("uninstall"));
    if (yes) {
        QCOMPARE(uninstalls.size(), 1);
        // The uninstall names the package, not the file, so the name must have been read from the
        // package itself.
        QCOMPARE(uninstalls.at(0), QStringList({"-s", "SER1", "uninstall", "com.example.marlotest"}));
        QCOMPARE(adbCalls(QStringLiteral("install")).size(), 2);
        QCOMPARE(label(window, "statusText")->text(), QStringLiteral("安装成功！"));
    } else {
        QVERIFY(uninstalls.isEmpty());
        // A no ends with the first refused install and the general failure text.
        QCOMPARE(adbCalls(QStringLiteral("install")).size(), 1);
        QCOMPARE(label(window, "statusText")->text(), QStringLiteral("安装失败！"));
    }
    // The copy is needed for the second install, so it goes only at the very end, whichever answer
    // was given.
    QVERIFY(!QFile::exists(window.currentCopyPath()));
}

void ApkToolInstallTest::copyThatFails()
{
    const QString doomed = m_layout.path() + QStringLiteral("/doomed.apk");
    // This test deletes its package, so it works on a copy of its own and leaves the shared one
    // for the others.
    QVERIFY(QFile::copy(m_package, doomed));
    m_layout.adb->setRules({FakeAdb::rule({"devices"}, FakeAdb::devicesOutput({{"SER1", "device"}}))});
    Widget window(m_layout.path());
    window.loadApk(doomed);
    // The file goes after loading and before the press, so loading succeeds and the copying is
    // what fails.
    QVERIFY(QFile::remove(doomed));
    window.slotBtnOkReleased();
    // The copy is made during the press itself, so the failure is known at once, without waiting.
    QVERIFY(!window.isInstalling());
    QCOMPARE(label(window, "statusText")->text(), QStringLiteral("安装失败！"));
    // An adb started by mistake would need a moment to appear in the record.
    QTest::qWait(100);
    QVERIFY(m_layout.adb->calls().isEmpty());
}

void ApkToolInstallTest::secondReleaseStartsNothing()
{
    QJsonObject slowList = FakeAdb::rule({"devices"}, FakeAdb::devicesOutput({{"SER1", "device"}}));
    // The slow device list holds the first install open for half a second, so the second press
    // falls in the middle of it.
    slowList.insert(QStringLiteral("sleepMs"), 500);
    m_layout.adb->setRules({slowList, FakeAdb::rule({"-s", "SER1", "install", "**"}, QStringLiteral("Success\n"))});
    Widget window(m_layout.path());
    window.loadApk(m_package);
    window.slotBtnOkReleased();
    QVERIFY(window.isInstalling());
    const QString firstCopy = window.currentCopyPath();
    window.slotBtnOkReleased();
    // A second run would have made a new copy; the unchanged path shows that the press was ignored
    // before that step.
    QCOMPARE(window.currentCopyPath(), firstCopy);
    QTRY_VERIFY_WITH_TIMEOUT(!window.isInstalling(), 20000);
    QCOMPARE(adbCalls(QStringLiteral("devices")).size(), 1);
    QCOMPARE(adbCalls(QStringLiteral("install")).size(), 1);
}

void ApkToolInstallTest::closingDuringAnInstall()
{
    QJsonObject slowInstall = FakeAdb::rule({"-s", "SER1", "install", "**"}, QStringLiteral("Success\n"));
    // The fake adb sleeps for 60 seconds, twice the 30 allowed for closing below. Merely waiting
    // for adb to finish would therefore fail the test.
    slowInstall.insert(QStringLiteral("sleepMs"), 60000);
    m_layout.adb->setRules({FakeAdb::rule({"devices"}, FakeAdb::devicesOutput({{"SER1", "device"}})), slowInstall});
    // Created with new so that the test decides when the window goes and can time it.
    auto *window = new Widget(m_layout.path());
    window->loadApk(m_package);
    window->slotBtnOkReleased();
    // The install call must be on record first, or the window might be closed while adb is still
    // listing devices.
    QTRY_COMPARE(adbCalls(QStringLiteral("install")).size(), 1);
    // Both paths are read now because the window cannot be asked after it is deleted.
    const QString copy = window->currentCopyPath();
    const QString folder = window->workingFolder();
    QVERIFY(QFile::exists(copy));

    // The window ends adb and waits for its worker instead of tearing a running thread down.
    QElapsedTimer timer;
    timer.start();
    delete window;
    QVERIFY(timer.elapsed() < 30000);
    // Closing in the middle of an install must also clean up, first the copy and then the working
    // folder.
    QVERIFY(!QFile::exists(copy));
    QVERIFY(!QFileInfo::exists(folder));
}

// The tests create real widgets, so they need a QApplication, which QTEST_MAIN provides when
// QtWidgets is used.
QTEST_MAIN(ApkToolInstallTest)
#include "tst_apktoolinstall.moc"
