// The installer window with Debian's aapt and unzip: a package built by the test is shown whole
// (name, version, size, system, icon, permission rows); damaged files offer nothing to install;
// icon entries that lead elsewhere are not unpacked; the drag zone, drops, locations and the
// permission toggle.
#include "apktool/elidedlabel.h"
#include "apktool/getapkinfothread.h"
#include "apktool/widget.h"
#include "apktooltestsupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QScrollArea>
#include <QSignalSpy>
#include <QtTest>

// Loads packages into real windows and reads the result from child widgets found by object name.
// initTestCase builds one package in a layout that all slots share; they load it with loadApk or
// hand made-up badging text to parseBadging. Names and texts are checked right after the call, but
// the icon arrives later, so it is polled or awaited through a signal. Each check makes its own
// window, while files written to the layout stay for later slots. Object names, texts and pixel
// positions are compared literally, so a change to the window's layout has to be repeated here.
class ApkToolWindowTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void showsTheTestPackage();
    void damagedFiles_data();
    void damagedFiles();
    void iconEntryOutsideIsNotUnpacked_data();
    void iconEntryOutsideIsNotUnpacked();
    void linkedIconIsRefused();
    void aLaterPackageKeepsItsOwnIcon();
    void dragZone_data();
    void dragZone();
    void drops_data();
    void drops();
    void locations_data();
    void locations();
    void permissionToggle();
    void noPackageNoInstall();
    void workingFilesGoWithTheWindow();

private:
    // findChild() gives null for an unknown name and the callers use the result at once, so a name
    // passed here must match an object name in the window.
    static QLabel *label(Widget &window, const char *name) { return window.findChild<QLabel *>(QLatin1String(name)); }
    static QColor iconCentre(Widget &window);

    // Lives as long as the test object, so the package built once stays in place for all slots.
    testsupport::ApkToolLayout m_layout;
    QString m_package;
};

QColor ApkToolWindowTest::iconCentre(Widget &window)
{
    const QImage image = label(window, "packageIcon")->pixmap(Qt::ReturnByValue).toImage();
    // An icon not set yet gives an invalid colour instead of a read outside the image, so polling
    // can simply go on. (27, 27) is the middle of 55 x 55 pixels, which run from 0 to 54.
    return image.isNull() ? QColor() : image.pixelColor(27, 27);
}

void ApkToolWindowTest::initTestCase()
{
    m_package = m_layout.buildTestPackage();
    // A failure in initTestCase makes QtTest skip the test slots, so none of them runs without a
    // package.
    QVERIFY2(!m_package.isEmpty(), "aapt builds the test package");
    // The layout's path must hold a blank, so that a path split at blanks on its way to a tool
    // shows up as a failure.
    QVERIFY(m_layout.path().contains(QLatin1Char(' ')));
}

void ApkToolWindowTest::showsTheTestPackage()
{
    Widget window(m_layout.path());
    window.loadApk(m_package);
    QVERIFY(!window.isDamaged());
    QCOMPARE(window.currentPackageName(), QStringLiteral("com.example.marlotest"));
    QCOMPARE(window.currentAppLabel(), QStringLiteral("测试应用 Ünïcode"));
    auto *name = window.findChild<ElidedLabel *>(QStringLiteral("nameLabel"));
    QCOMPARE(name->text(), QStringLiteral("测试应用 Ünïcode"));
    QCOMPARE(name->geometry(), QRect(129, 65, 200, 30));
    QCOMPARE(label(window, "versionLabel")->text(), QStringLiteral("版本：2.0"));
    // The expected text comes from the same function the window can use, so this checks the label
    // and its prefix, not the rounding.
    QCOMPARE(label(window, "sizeLabel")->text(), QStringLiteral("大小：") + Widget::fileSizeText(m_package));
    QVERIFY(window.currentSizeText().endsWith(QLatin1Char('K')));
    // 2.2 is the name androidVersionName gives for level 8.
    QCOMPARE(label(window, "systemLabel")->text(), QStringLiteral("系统：2.2及以上版本"));
    // All four permissions are kept here, though only two of them get a row below:
    // READ_PHONE_STATE and the app's own permission have no description.
    QCOMPARE(window.currentPermissions(),
             QStringList({"android.permission.INTERNET", "android.permission.READ_CONTACTS",
                          "android.permission.READ_PHONE_STATE", "com.example.marlotest.permission.C2D_MESSAGE"}));

    // One row per known permission, 25 pixels apart; the list is sized for them.
    QWidget *list = window.findChild<QWidget *>(QStringLiteral("permissionList"));
    auto rows = list->findChildren<QLabel *>(QStringLiteral("permissionRow"));
    QCOMPARE(rows.size(), 2);
    std::sort(rows.begin(), rows.end(), [](QLabel *a, QLabel *b) { return a->y() < b->y(); });
    QCOMPARE(rows.at(0)->y(), 25);
    QCOMPARE(rows.at(1)->y(), 50);
    QCOMPARE(rows.at(0)->text(), QStringLiteral("允许程序打开网络套接字。"));
    // Two rows of 25 and a fixed 60 make a height of 110.
    QCOMPARE(list->size(), QSize(415, 2 * 25 + 60));

    // The icon comes out of the package: 55 × 55, red in the middle (the default icon is not).
    QTRY_COMPARE(iconCentre(window), QColor(220, 40, 40));
    QCOMPARE(label(window, "packageIcon")->pixmap(Qt::ReturnByValue).size(), QSize(55, 55));

    // A name wider than the label is cut.
    name->setText(QString(60, QChar(0x6D4B)));
    QImage image(name->size(), QImage::Format_ARGB32);
    // The elision state is asked for only after the label has painted the new text.
    name->render(&image);
    QVERIFY(name->isElided());
}

void ApkToolWindowTest::damagedFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("keep");   // bytes of the test package kept; -1 a text file
    QTest::newRow("not a package") << "notes.apk" << -1;
    // A zip file has its directory at the end, so a copy cut after 1200 bytes has lost it. The
    // test package must stay larger than that, or left() would return it whole and the row would
    // load a sound file.
    QTest::newRow("truncated package") << "half.apk" << 1200;
}

void ApkToolWindowTest::damagedFiles()
{
    QFETCH(QString, name);
    QFETCH(int, keep);
    QFile package(m_package);
    QVERIFY(package.open(QIODevice::ReadOnly));
    const QByteArray bytes = keep < 0 ? QByteArray("just some text, no zip\n") : package.readAll().left(keep);
    const QString path = m_layout.writeFile(name, bytes);
    QVERIFY(!path.isEmpty());

    // The fake adb is shared by the slots, so calls recorded earlier are dropped before the check
    // for an empty list below.
    m_layout.adb->clearCalls();
    Widget window(m_layout.path());
    window.loadApk(path);
    QVERIFY(window.isDamaged());
    // No application name can be read from such a file, so the label falls back to the file name.
    QCOMPARE(window.findChild<ElidedLabel *>(QStringLiteral("nameLabel"))->text(), name);
    QCOMPARE(label(window, "statusText")->text(), QStringLiteral("apk包可能损坏，建议重新下载"));
    QVERIFY(!label(window, "statusIcon")->isHidden());
    QVERIFY(!label(window, "statusIcon")->pixmap(Qt::ReturnByValue).isNull());

    // The install button does nothing for it.
    window.slotBtnOkReleased();
    QVERIFY(!window.isInstalling());
    QCOMPARE(label(window, "statusText")->text(), QStringLiteral("apk包可能损坏，建议重新下载"));
    // An install started by mistake would call adb from another thread; the pause gives it time to
    // leave a trace before the list is read.
    QTest::qWait(100);
    QVERIFY(m_layout.adb->calls().isEmpty());

    // A sound package afterwards can be installed again.
    window.loadApk(m_package);
    // Loading must reset the damaged flag, or one bad file would block the window until it is
    // closed.
    QVERIFY(!window.isDamaged());
}

void ApkToolWindowTest::iconEntryOutsideIsNotUnpacked_data()
{
    QTest::addColumn<QString>("entry");
    QTest::newRow("parent folders") << "../../../victim.png";
    QTest::newRow("an option of unzip") << "-o";
    QTest::newRow("a wildcard") << "res/*";
    // This entry is well formed and is in the package, but its content does not load as an image.
    QTest::newRow("not a picture") << "AndroidManifest.xml";
    QTest::newRow("not in the package") << "res/mipmap/none.png";
}

void ApkToolWindowTest::iconEntryOutsideIsNotUnpacked()
{
    QFETCH(QString, entry);
    Widget window(m_layout.path());
    window.loadApk(m_package);
    // Waiting for the red icon first lets the first extraction finish and makes the later change
    // to the default icon a real change.
    QTRY_COMPARE(iconCentre(window), QColor(220, 40, 40));
    // This listing is compared with one taken after the second extraction, so any stray file in
    // the layout shows.
    const QStringList before = QDir(m_layout.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    // The text goes straight to the parser without aapt, while the loaded package stays the one
    // icons are unpacked from.
    window.parseBadging(QStringLiteral("package: name='com.example.marlotest' versionName='2.0'\n"
                                       "application: label='x' icon='%1'\n").arg(entry));
    // The default icon comes back, nothing lands beside the layout.
    QTRY_VERIFY(iconCentre(window) != QColor(220, 40, 40));
    // Scaled with the same size and modes as the icon on the label, because the two images are
    // compared pixel by pixel.
    const QImage defaultIcon = QPixmap(QStringLiteral(":/Image/pop/img_apk_def_b.png"))
                                   .scaled(55, 55, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                   .toImage();
    QCOMPARE(label(window, "packageIcon")->pixmap(Qt::ReturnByValue).toImage(), defaultIcon);
    QCOMPARE(QDir(m_layout.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    // The working folder lies outside the layout, so the listing above would not notice a file
    // that climbed out of it; the temporary folder is checked as well.
    QVERIFY(!QFile::exists(QDir::tempPath() + QStringLiteral("/victim.png")));
}

void ApkToolWindowTest::linkedIconIsRefused()
{
    // A package whose icon entry is a symbolic link to a picture elsewhere: unzip restores the
    // link, the window does not follow it.
    QTemporaryDir work;
    // The link leads to the picture with the red middle, so following it would show up as that
    // colour.
    const QString target = testsupport::fixturePath(QStringLiteral("apktool/package/res/drawable/icon.png"));
    QDir().mkpath(work.path() + QStringLiteral("/res/drawable"));
    QVERIFY(QFile::link(target, work.path() + QStringLiteral("/res/drawable/icon.png")));
    const QString zipPath = m_layout.path() + QStringLiteral("/linked.apk");
    QProcess zip;
    zip.setWorkingDirectory(work.path());
    // Without --symlinks, zip would store the picture itself and there would be no link to refuse.
    zip.start(QStringLiteral("zip"), {QStringLiteral("-q"), QStringLiteral("--symlinks"), zipPath,
                                      QStringLiteral("res/drawable/icon.png")});
    QVERIFY(zip.waitForFinished() && zip.exitCode() == 0);

    Widget window(m_layout.path());
    window.loadApk(zipPath);
    auto *extractor = window.findChild<GetApkInfoThread *>();
    // The spy is connected before the badging text starts the extraction, so the signal cannot be
    // missed.
    QSignalSpy finished(extractor, &GetApkInfoThread::signalZipFinished);
    window.parseBadging(QStringLiteral("package: name='a'\napplication: label='x' icon='res/drawable/icon.png'\n"));
    QVERIFY(finished.wait(20000));
    // Lets queued deliveries of the signal reach the window before its icon is read.
    QCoreApplication::processEvents();
    QVERIFY(extractor->extractedIconPath().isEmpty());
    // An invalid colour would also differ from red. This line makes sure that a picture is still
    // shown.
    QVERIFY(iconCentre(window).isValid());
    QVERIFY(iconCentre(window) != QColor(220, 40, 40));
}

void ApkToolWindowTest::aLaterPackageKeepsItsOwnIcon()
{
    // Two loads in a row: the second's icon is shown even when the first extraction ends later.
    Widget window(m_layout.path());
    const QString badging = QStringLiteral("package: name='a'\napplication: label='x' icon='%1'\n");
    window.loadApk(m_package);
    window.parseBadging(badging.arg(QStringLiteral("res/drawable/icon.png")));
    // Follows the first call without the event loop running in between, so the window cannot yet
    // have handled a queued result of the first extraction. This entry gives no picture, so the
    // default icon has to win.
    window.parseBadging(badging.arg(QStringLiteral("AndroidManifest.xml")));
    // Gives a late result of the first extraction time to arrive; if the window accepted it, the
    // icon would turn red and stay so.
    QTest::qWait(300);
    QTRY_VERIFY(iconCentre(window) != QColor(220, 40, 40));
    // A good entry after the bad one must work again, so dropping outdated results may not block
    // new ones.
    window.parseBadging(badging.arg(QStringLiteral("res/drawable/icon.png")));
    QTRY_COMPARE(iconCentre(window), QColor(220, 40, 40));
}

void ApkToolWindowTest::dragZone_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<bool>("drags");
    // By its coordinates this point looks like part of the zone, yet it must not drag: the zone
    // has a gap here.
    QTest::newRow("inside the box's rectangle at the origin") << QPoint(70, 10) << false;
    QTest::newRow("title bar") << QPoint(100, 10) << true;
    // The lower edge is inclusive: y 40 still drags, and 41 in the last row does not.
    QTest::newRow("lowest row of the zone") << QPoint(100, 40) << true;
    QTest::newRow("left of the zone") << QPoint(59, 30) << false;
    QTest::newRow("below the zone") << QPoint(100, 41) << false;
}

void ApkToolWindowTest::dragZone()
{
    QFETCH(QPoint, at);
    QFETCH(bool, drags);
    Widget window(m_layout.path());
    window.move(300, 300);
    QMouseEvent press(QEvent::MouseButtonPress, at, window.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &press);
    QCOMPARE(window.isDragging(), drags);
    // Taken before the move event is sent, because mapToGlobal() would give another point once the
    // window has moved.
    const QPoint to = window.mapToGlobal(at) + QPoint(30, 20);
    // A move event names no button that caused it; the held left button is passed in the set of
    // pressed buttons.
    QMouseEvent move(QEvent::MouseMove, at + QPoint(30, 20), to, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &move);
    // The window follows the pointer by the same (30, 20), from (300, 300) to (330, 320).
    QCOMPARE(window.pos(), drags ? QPoint(330, 320) : QPoint(300, 300));
}

void ApkToolWindowTest::drops_data()
{
    QTest::addColumn<QString>("name");   // empty: no URL
    QTest::addColumn<bool>("exists");
    QTest::addColumn<bool>("loads");
    QTest::newRow("package") << "drop.apk" << true << true;
    // The name only has to contain .apk; it need not end with it.
    QTest::newRow(".apk inside the name") << "drop.apk.txt" << true << true;
    // The file is a sound copy of the package, so the refusal comes from the capitals in its name
    // alone.
    QTest::newRow("upper-case extension") << "DROP.APK" << true << false;
    QTest::newRow("missing file") << "gone.apk" << false << false;
    QTest::newRow("no URL") << "" << false << false;
}

void ApkToolWindowTest::drops()
{
    QFETCH(QString, name);
    QFETCH(bool, exists);
    QFETCH(bool, loads);
    QString path = m_layout.path() + QLatin1Char('/') + name;
    if (exists) {
        // QFile::copy() does not overwrite, so a file left by an earlier row or run must go first.
        QFile::remove(path);
        QVERIFY(QFile::copy(m_package, path));
    }
    Widget window(m_layout.path());
    QLabel *icon = label(window, "packageIcon");
    QLabel *status = label(window, "statusText");
    status->setText(QStringLiteral("old"));
    QMimeData mime;
    if (!name.isEmpty())
        mime.setUrls({QUrl::fromLocalFile(path)});

    // The events go to the icon label, not the window, because the label is the drop target.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QVERIFY(QApplication::sendEvent(icon, &enter));
    // Entering is accepted for every row, even without a URL. Whether a file is loaded is decided
    // at the drop.
    QVERIFY(enter.isAccepted());
    QCOMPARE(status->text(), QStringLiteral("试试拖动apk到青梧图标上面"));
    QVERIFY(label(window, "statusIcon")->isHidden());

    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QVERIFY(QApplication::sendEvent(icon, &drop));
    // A refused drop leaves the path and the package name empty, as in a new window.
    QCOMPARE(window.currentApkPath(), loads ? path : QString());
    QCOMPARE(window.currentPackageName(), loads ? QStringLiteral("com.example.marlotest") : QString());
}

void ApkToolWindowTest::locations_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("installing");
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("status");
    QTest::newRow("phone memory") << 1 << false << "-rf" << "";
    QTest::newRow("SD card") << 2 << false << "-rs" << QStringLiteral("2.2固件以下将会被安装到手机内存!");
    QTest::newRow("back to smart") << 0 << false << "-r" << "";
    // The new option is taken over, but the status keeps its progress text instead of the SD card
    // hint.
    QTest::newRow("SD card while installing") << 2 << true << "-rs" << QStringLiteral("安装中...");
}

void ApkToolWindowTest::locations()
{
    QFETCH(int, index);
    QFETCH(bool, installing);
    QFETCH(QString, option);
    QFETCH(QString, status);
    Widget window(m_layout.path());
    auto *box = window.findChild<QComboBox *>(QStringLiteral("locationBox"));
    QCOMPARE(box->count(), 3);
    QCOMPARE(box->itemText(2), QStringLiteral("SD卡"));
    QCOMPARE(window.currentInstallOption(), QStringLiteral("-r"));
    if (installing) {
        // An install that waits for adb's device list the whole time of the check.
        QJsonObject slow = testsupport::FakeAdb::rule({"devices"}, QString());
        // Delays the answer to "devices" by two seconds, so the install is still running when the
        // location changes.
        slow.insert(QStringLiteral("sleepMs"), 2000);
        m_layout.adb->setRules({slow});
        window.loadApk(m_package);
        window.slotBtnOkReleased();
        QVERIFY(window.isInstalling());
    }
    // The box starts at 0, and setting the current index again emits no change signal. Going to
    // the SD card first makes the return a real change and leaves a hint that it has to clear.
    if (index == 0)
        box->setCurrentIndex(2);
    box->setCurrentIndex(index);
    QCOMPARE(window.currentInstallOption(), option);
    QCOMPARE(label(window, "statusText")->text(), status);
    if (!installing)
        QVERIFY(label(window, "statusIcon")->isHidden());
}

void ApkToolWindowTest::permissionToggle()
{
    Widget window(m_layout.path());
    window.loadApk(m_package);
    auto *toggle = window.findChild<QLabel *>(QStringLiteral("permissionToggle"));
    auto *area = window.findChild<QScrollArea *>(QStringLiteral("permissionArea"));
    QCOMPARE(window.size(), QSize(489, 259));
    QCOMPARE(toggle->text(), QStringLiteral("显示权限"));
    // isHidden() is used because the window itself is never shown; isVisible() would be false for
    // its children either way.
    QVERIFY(area->isHidden());

    // The signal is emitted by name, so the label can be handled as a plain QLabel without its own
    // class.
    QMetaObject::invokeMethod(toggle, "ireleased");
    QCOMPARE(window.size(), QSize(489, 359));
    QCOMPARE(toggle->text(), QStringLiteral("隐藏权限"));
    QVERIFY(!area->isHidden());
    QVERIFY(!label(window, "shadow")->isHidden());
    // The window grows by 100, and the widgets at the bottom move down with it: the button from
    // 195 to 295, the status icon from 204 to 304.
    QCOMPARE(window.findChild<QWidget *>(QStringLiteral("installButton"))->geometry(), QRect(360, 295, 85, 35));
    QCOMPARE(label(window, "statusText")->geometry(), QRect(50, 295, 200, 35));
    QCOMPARE(label(window, "statusIcon")->geometry(), QRect(27, 304, 15, 15));
    QCOMPARE(label(window, "edgeBottom")->geometry(), QRect(19, 340, 451, 19));
    // The backdrop ends at 19 + 321 = 340, where the bottom edge begins; that edge ends at 359,
    // the window's height. These numbers have to change together.
    QCOMPARE(label(window, "backdrop")->geometry(), QRect(19, 19, 451, 321));

    // The arrow drives the same toggle as the text. After closing, the text differs from the one a
    // new window shows.
    QMetaObject::invokeMethod(window.findChild<QLabel *>(QStringLiteral("permissionArrow")), "ireleased");
    QCOMPARE(window.size(), QSize(489, 259));
    QCOMPARE(toggle->text(), QStringLiteral("展开权限"));
    QVERIFY(area->isHidden());
    QCOMPARE(window.findChild<QWidget *>(QStringLiteral("installButton"))->geometry(), QRect(360, 195, 85, 35));
    QCOMPARE(label(window, "statusIcon")->geometry(), QRect(27, 204, 15, 15));
}

void ApkToolWindowTest::noPackageNoInstall()
{
    Widget window(m_layout.path());
    auto *button = window.findChild<QLabel *>(QStringLiteral("installButton"));
    // A press may change the button's style. Without a package it must stay exactly as it was.
    const QString style = button->styleSheet();
    QMetaObject::invokeMethod(button, "iclicked");
    QCOMPARE(button->styleSheet(), style);
    QMetaObject::invokeMethod(button, "ireleased");
    QVERIFY(!window.isInstalling());
    QCOMPARE(label(window, "statusText")->text(), QStringLiteral("试试拖动apk到青梧图标上面"));
}

void ApkToolWindowTest::workingFilesGoWithTheWindow()
{
    QString folder;
    {
        // The inner block destroys the window before the checks on the removed folder, so its name
        // is copied out first.
        Widget window(m_layout.path());
        window.loadApk(m_package);
        folder = window.workingFolder();
        QVERIFY(!folder.startsWith(m_layout.path()));
        // The mask covers reading by group and others and writing by others; none of these bits
        // may be set.
        QCOMPARE(QFileInfo(folder).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther), 0);
        // Once the icon is shown, something has been unpacked, so the removal is tested on a
        // folder that was in use.
        QTRY_COMPARE(iconCentre(window), QColor(220, 40, 40));
    }
    QVERIFY(!QFileInfo::exists(folder));
    QVERIFY(!QFileInfo::exists(m_layout.path() + QStringLiteral("/apktmp")));
}

// The QApplication is created before the test object and outlives it, including the m_layout
// member.
QTEST_MAIN(ApkToolWindowTest)
#include "tst_apktoolwindow.moc"
