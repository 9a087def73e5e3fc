// The installer tool's readers and tables: badging values, Android versions, size texts, the
// command line, install options, icon entries, the permission list and the elided name label.
#include "apktool/elidedlabel.h"
#include "apktool/getapkinfothread.h"
#include "apktool/installthread.h"
#include "apktool/labpermission.h"
#include "apktool/widget.h"
#include "testsupport.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// Compares what static helpers of Widget, InstallThread and GetApkInfoThread return with literal
// values, then checks two widgets directly. A slot ending in _data fills the table for the slot
// named without that ending, which QtTest runs once per row; column names and types must match the
// QFETCH lines there. The widget checks read child labels, rendered pixels and recorded signals.
// No slot needs another to have run first, and files are made in temporary folders that go when
// the slot ends. The elision checks load their font from the fixtures, so text widths do not
// depend on the fonts installed.
class ApkToolTextsTest : public QObject
{
    Q_OBJECT
private slots:
    void quotedValueAfter_data();
    void quotedValueAfter();
    void quotedValuesAfter_data();
    void quotedValuesAfter();
    void androidVersionName_data();
    void androidVersionName();
    void fileSizeText_data();
    void fileSizeText();
    void pathArgument_data();
    void pathArgument();
    void installOptionArguments_data();
    void installOptionArguments();
    void iconEntries_data();
    void iconEntries();
    void removeDirectoryKeepsLinkTargets();
    void permissionDescription_data();
    void permissionDescription();
    void permissionRows();
    void elidedLabel_data();
    void elidedLabel();
    void elidedLabelTellsChanges();

private:
    QFont testFont(int points);
};

QFont ApkToolTextsTest::testFont(int points)
{
    // The static local registers the font file on the first call only; later calls reuse the id.
    static const int id =
        QFontDatabase::addApplicationFont(testsupport::fixturePath(QStringLiteral("apktool/fonts/DejaVuSansMono.ttf")));
    // If the file did not load, the family list is empty and value(0) gives an empty name instead
    // of running out of range. Qt then picks some other font, which the width checks in
    // elidedLabel are there to notice.
    QFont font(QFontDatabase::applicationFontFamilies(id).value(0), points);
    return font;
}

void ApkToolTextsTest::quotedValueAfter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    const QString packageLine = QStringLiteral("package: name='com.a' versionCode='3' versionName='2.0'\n");
    QTest::newRow("package name") << packageLine << "package: name=" << "com.a";
    // The key stands without its "=" here, so whatever lies between the key and the quote must be
    // skipped.
    QTest::newRow("version name") << packageLine << "versionName" << "2.0";
    QTest::newRow("missing key") << packageLine << "sdkVersion" << "";
    QTest::newRow("case-sensitive") << packageLine << "VersionName" << "";
    // The key is also the start of application-label-de, so both lines match; the earlier one
    // decides.
    QTest::newRow("first occurrence") << "application-label:'A'\napplication-label-de:'B'\n" << "application-label" << "A";
    // There is a single quote mark in this text, after the 8. A reader that looks for an opening
    // and a closing quote would miss the value.
    QTest::newRow("line feed before the quote") << "sdkVersion\n8'\n" << "sdkVersion" << "8";
    // Without a closing quote the value runs to the end of the text.
    QTest::newRow("text ends in the value") << "versionName='2.0" << "versionName" << "2.0";
    QTest::newRow("UTF-8 label") << QStringLiteral("application-label:'测试应用 Ünïcode'\n") << "application-label"
                                 << QStringLiteral("测试应用 Ünïcode");
}

void ApkToolTextsTest::quotedValueAfter()
{
    QFETCH(QString, text);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QCOMPARE(Widget::quotedValueAfter(text, key), value);
}

void ApkToolTextsTest::quotedValuesAfter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("values");
    QTest::newRow("none") << "package: name='a'\n" << QStringList();
    // Values keep the order of the text, and a repeated permission stays in the list twice.
    QTest::newRow("three with a repeat")
        << "uses-permission: name='android.permission.INTERNET'\nuses-permission: name='android.permission.CAMERA'\n"
           "uses-permission: name='android.permission.INTERNET'\n"
        << QStringList{"android.permission.INTERNET", "android.permission.CAMERA", "android.permission.INTERNET"};
    // The slot searches for "uses-permission" alone, so longer tags that begin with it match as
    // well.
    QTest::newRow("sdk-23 form counts too")
        << "uses-permission-sdk-23: name='X'\n" << QStringList{"X"};
}

void ApkToolTextsTest::quotedValuesAfter()
{
    QFETCH(QString, text);
    QFETCH(QStringList, values);
    QCOMPARE(Widget::quotedValuesAfter(text, QStringLiteral("uses-permission")), values);
}

void ApkToolTextsTest::androidVersionName_data()
{
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("name");
    QTest::newRow("3") << "3" << "1.5";
    QTest::newRow("8") << "8" << "2.2";
    QTest::newRow("10") << "10" << "2.3.3";
    QTest::newRow("15") << "15" << "4.0.3";
    QTest::newRow("16") << "16" << "4.1";
    QTest::newRow("19") << "19" << "4.4";
    QTest::newRow("21") << "21" << "5.0";
    QTest::newRow("23") << "23" << "6.0";
    QTest::newRow("28") << "28" << "9";
    QTest::newRow("29") << "29" << "10";
    QTest::newRow("33") << "33" << "13";
    QTest::newRow("34") << "34" << "14";
    // 2.1.1 is the fallback: a level newer than the known ones, one below them, an empty text and
    // a text that is no number end there alike. Teaching the function level 35 means changing this
    // row.
    QTest::newRow("unknown 35") << "35" << "2.1.1";
    QTest::newRow("2") << "2" << "2.1.1";
    QTest::newRow("missing") << "" << "2.1.1";
    QTest::newRow("not a number") << "Q" << "2.1.1";
}

void ApkToolTextsTest::androidVersionName()
{
    QFETCH(QString, level);
    QFETCH(QString, name);
    QCOMPARE(Widget::androidVersionName(level), name);
}

void ApkToolTextsTest::fileSizeText_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    // The switch to M comes only above 1 MiB: 1048576 / 1024 is 1024.00 and stays in K, while
    // 1049600 / 1048576 is 1.00098 and gives 1.00M.
    QTest::newRow("1 MiB") << qint64(1048576) << "1024.00K";
    QTest::newRow("1 MiB and 1 KiB") << qint64(1049600) << "1.00M";
    QTest::newRow("512 bytes") << qint64(512) << "0.50K";
    QTest::newRow("empty") << qint64(0) << "0.00K";
    // A negative size tells the slot to create no file, so the function gets a path that does not
    // exist and must answer as for an empty file.
    QTest::newRow("missing file") << qint64(-1) << "0.00K";
}

void ApkToolTextsTest::fileSizeText()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/x.apk");
    // The file is local to this block, so it is closed before its size is read. resize() sets the
    // length without the test having to write a megabyte.
    if (bytes >= 0) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(bytes));
    }
    QCOMPARE(Widget::fileSizeText(path), text);
}

void ApkToolTextsTest::pathArgument_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("path");
    // The list has the form of QCoreApplication::arguments(), with the program name first. A path
    // with a blank is one element and must come through whole.
    QTest::newRow("path with a blank") << QStringList{"vlApkTool", "-path=/home/u/a b/x.apk"} << "/home/u/a b/x.apk";
    QTest::newRow("without -path=") << QStringList{"vlApkTool", "/tmp/x.apk"} << "/tmp/x.apk";
    // The marker is removed wherever it stands, not just at the front: both go, and /t/ and x.apk
    // join up.
    QTest::newRow("every -path= goes") << QStringList{"vlApkTool", "-path=/t/-path=x.apk"} << "/t/x.apk";
    // The marker in capitals is not recognised, so the argument is taken as a path just as it
    // stands.
    QTest::newRow("case-sensitive") << QStringList{"vlApkTool", "-PATH=/t/x.apk"} << "-PATH=/t/x.apk";
    QTest::newRow("no argument") << QStringList{"vlApkTool"} << "";
    // With two arguments no path is chosen, not even the first.
    QTest::newRow("two arguments") << QStringList{"vlApkTool", "-path=/a.apk", "-path=/b.apk"} << "";
}

void ApkToolTextsTest::pathArgument()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, path);
    QCOMPARE(Widget::apkPathFromArguments(arguments), path);
}

void ApkToolTextsTest::installOptionArguments_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("smart") << "-r" << QStringList{"-r"};
    // The combined option is split, so that each flag becomes an argument of its own.
    QTest::newRow("phone memory") << "-rf" << QStringList{"-r", "-f"};
    QTest::newRow("SD card") << "-rs" << QStringList{"-r", "-s"};
}

void ApkToolTextsTest::installOptionArguments()
{
    QFETCH(QString, option);
    QFETCH(QStringList, arguments);
    QCOMPARE(InstallThread::installOptionArguments(option), arguments);
}

void ApkToolTextsTest::iconEntries_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("safe");
    QTest::newRow("plain") << "res/drawable/icon.png" << true;
    // Dashes inside a folder name are fine; only the leading dash in the "-o" row is refused.
    QTest::newRow("mipmap with qualifiers") << "res/mipmap-hdpi-v4/ic_launcher.png" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("parent") << "../../x.png" << false;
    // Looking at the start of the entry is not enough: this one goes down one folder, then up two,
    // and ends above the folder it began in.
    QTest::newRow("inner parent") << "res/../../x.png" << false;
    QTest::newRow("absolute") << "/etc/passwd" << false;
    // unzip would read a leading dash as an option instead of a file name.
    QTest::newRow("option") << "-o" << false;
    QTest::newRow("backslash") << "res\\x.png" << false;
    // unzip treats * and [ ] in a member name as a pattern, so such an entry could select other
    // files than the one named.
    QTest::newRow("wildcard") << "res/*" << false;
    QTest::newRow("bracket") << "res/[a].png" << false;
    QTest::newRow("control") << "res/x\n.png" << false;
}

void ApkToolTextsTest::iconEntries()
{
    QFETCH(QString, entry);
    QFETCH(bool, safe);
    QCOMPARE(GetApkInfoThread::isSafeIconEntry(entry), safe);
}

void ApkToolTextsTest::removeDirectoryKeepsLinkTargets()
{
    QTemporaryDir dir;
    const QString outside = dir.path() + QStringLiteral("/outside");
    QDir().mkpath(outside);
    // This file lies outside the folder to be removed and can be reached from it only through the
    // link made below.
    QFile keep(outside + QStringLiteral("/keep.txt"));
    QVERIFY(keep.open(QIODevice::WriteOnly));
    keep.close();
    const QString folder = dir.path() + QStringLiteral("/apktmp");
    // QDir listings leave out dot names unless asked for them. A hidden folder that is overlooked
    // would keep its parent from being removed.
    QDir().mkpath(folder + QStringLiteral("/res/.hidden"));
    QFile readOnly(folder + QStringLiteral("/res/icon.png"));
    QVERIFY(readOnly.open(QIODevice::WriteOnly));
    readOnly.close();
    QFile::setPermissions(readOnly.fileName(), QFile::ReadOwner);
    // Removal must delete the link itself. Walking through it would empty the outside folder and
    // take keep.txt along.
    QVERIFY(QFile::link(outside, folder + QStringLiteral("/link")));

    GetApkInfoThread::removeDirectory(folder);
    QVERIFY(!QFileInfo::exists(folder));
    QVERIFY(QFile::exists(outside + QStringLiteral("/keep.txt")));
    GetApkInfoThread::removeDirectory(folder);   // a missing folder is left alone
}

void ApkToolTextsTest::permissionDescription_data()
{
    QTest::addColumn<QString>("permission");
    QTest::addColumn<QString>("description");
    QTest::newRow("full name") << "android.permission.INTERNET" << QStringLiteral("允许程序打开网络套接字。");
    // Blanks around the name are trimmed, and the android.permission. prefix may be absent.
    QTest::newRow("bare name with blanks") << "  INTERNET " << QStringLiteral("允许程序打开网络套接字。");
    // The blank at the front belongs to the stored description, so the result must not be trimmed.
    QTest::newRow("leading blank kept") << "android.permission.WRITE_CONTACTS"
                                        << QStringLiteral(" 允许程序写入但不读取用户联系人数据");
    // Both quote marks are the same closing curly quote; a matching pair typed here would make the
    // comparison fail.
    QTest::newRow("quotes") << "ACCESS_CHECKIN_PROPERTIES" << QStringLiteral("允许在 checkin数据库中读写访问”properties”表。");
    QTest::newRow("last key") << "android.permission.WRITE_EXTERNAL_STORAGE" << QStringLiteral("允许在SD卡上写入数据。");
    // A permission without a description gives an empty text, and permissionRows expects such
    // entries to get no row.
    QTest::newRow("not in the table") << "android.permission.READ_PHONE_STATE" << "";
    QTest::newRow("the app's own") << "com.example.permission.C2D_MESSAGE" << "";
    QTest::newRow("case-sensitive") << "android.permission.internet" << "";
}

void ApkToolTextsTest::permissionDescription()
{
    QFETCH(QString, permission);
    QFETCH(QString, description);
    labPermission list;
    QCOMPARE(list.permissionDescription(permission), description);
}

// Of the five permissions passed in, two have no description, so the return value counts three
// rows, not five entries.
void ApkToolTextsTest::permissionRows()
{
    labPermission list;
    QCOMPARE(list.setPermissions({}), 0);
    QCOMPARE(list.setPermissions({"android.permission.INTERNET", "com.example.permission.C2D_MESSAGE",
                                  "android.permission.READ_PHONE_STATE", "android.permission.READ_CONTACTS",
                                  "android.permission.CAMERA"}),
             3);
    auto rows = list.findChildren<QLabel *>(QStringLiteral("permissionRow"));
    QCOMPARE(rows.size(), 3);
    // findChildren() promises nothing about the order on screen, so the rows are sorted by height
    // first. Row i then starts at 25 + 25 * i, which gives 25, 50 and 75.
    std::sort(rows.begin(), rows.end(), [](QLabel *a, QLabel *b) { return a->y() < b->y(); });
    QCOMPARE(rows.at(0)->geometry(), QRect(55, 25, 400, 25));
    QCOMPARE(rows.at(1)->y(), 50);
    QCOMPARE(rows.at(2)->y(), 75);
    QCOMPARE(rows.at(0)->text(), QStringLiteral("允许程序打开网络套接字。"));
    QCOMPARE(rows.at(1)->text(), QStringLiteral("允许程序读取用户联系人数据。"));
    QCOMPARE(rows.at(2)->text(), QStringLiteral("请求访问使用照相设备"));
    // Every row has its picture at x 30, three pixels below the row's top.
    int pictures = 0;
    for (QLabel *label : list.findChildren<QLabel *>()) {
        // Pictures are told apart from text rows by having no object name. Any further unnamed
        // label in the list would be measured as a picture and counted.
        if (label->objectName().isEmpty()) {
            QCOMPARE(label->geometry().size(), QSize(15, 15));
            QCOMPARE(label->x(), 30);
            QVERIFY(!label->pixmap(Qt::ReturnByValue).isNull());
            ++pictures;
        }
    }
    QCOMPARE(pictures, 3);

    // A second package replaces the rows and starts again at the top.
    QCOMPARE(list.setPermissions({"android.permission.SEND_SMS"}), 1);
    // The rows are looked up again because the earlier pointers belong to labels that were
    // replaced.
    rows = list.findChildren<QLabel *>(QStringLiteral("permissionRow"));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.at(0)->y(), 25);
    // One text and one picture. Old labels merely marked with deleteLater() would still be found
    // here, since no event loop has run in between.
    QCOMPARE(list.findChildren<QLabel *>().size(), 2);
}

void ApkToolTextsTest::elidedLabel_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("elided");
    // DejaVu Sans Mono at 11 points: about 9 pixels a character, 17 pixels a line.
    QTest::newRow("one line, fits") << "Short name" << QSize(200, 30) << false;
    // 40 characters of about 9 pixels make 360, well over the 200 available.
    QTest::newRow("one line, too wide") << QString(40, QLatin1Char('W')) << QSize(200, 30) << true;
    QTest::newRow("words over one line") << "A rather long application name here" << QSize(200, 30) << true;
    // Thirty characters take about 270 pixels, so they wrap into "A rather long" and "application
    // name"; 60 pixels have room for three lines.
    QTest::newRow("two lines hold it") << "A rather long application name" << QSize(200, 60) << false;
    // About 22 characters fit on a line, so 80 need four lines, while 40 pixels hold two.
    QTest::newRow("two lines too few") << QString(80, QLatin1Char('W')) << QSize(200, 40) << true;
}

void ApkToolTextsTest::elidedLabel()
{
    QFETCH(QString, text);
    QFETCH(QSize, size);
    QFETCH(bool, elided);
    ElidedLabel label(text);
    label.setFont(testFont(11));
    label.resize(size);
    const QFontMetrics metrics(label.font());
    // The rows assume a certain character width. These two checks stop the run if the font in use
    // breaks that assumption, before a wrong elision result misleads.
    QVERIFY(metrics.horizontalAdvance(QStringLiteral("Short name")) < 200);
    QVERIFY(metrics.horizontalAdvance(QString(40, QLatin1Char('W'))) > 200);
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    // DrawChildren without DrawWindowBackground leaves the white fill alone, which the pixel scan
    // below relies on. The label is questioned only after this call, so a state worked out while
    // painting is up to date.
    label.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    QCOMPARE(label.isElided(), elided);
    QCOMPARE(label.property("isElided").toBool(), elided);
    // The property keeps the full text even when the drawn text is cut.
    QCOMPARE(label.property("text").toString(), text);

    // Nothing is drawn below the lines that fit whole (one line at 30 pixels high).
    const int drawnLines = size.height() >= 2 * metrics.lineSpacing() ? size.height() / metrics.lineSpacing() : 1;
    // With 17 pixels a line, a height of 30 is scanned from y 18, 40 from 35 and 60 from 52. The
    // extra 1 leaves one row of slack under the last line.
    for (int y = drawnLines * metrics.lineSpacing() + 1; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            QCOMPARE(image.pixelColor(x, y), QColor(Qt::white));
    }
}

void ApkToolTextsTest::elidedLabelTellsChanges()
{
    ElidedLabel label(QStringLiteral("Short"));
    label.setFont(testFont(11));
    label.resize(200, 30);
    // The spy is in place before the first render. A label starts as not elided, so a text that
    // fits must not emit anything.
    QSignalSpy changes(&label, &ElidedLabel::elisionChanged);
    QImage image(label.size(), QImage::Format_ARGB32);
    label.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    QCOMPARE(changes.count(), 0);

    // Fifty characters need about 450 pixels, so the state flips; the signal carries the new
    // state.
    label.setText(QString(50, QLatin1Char('x')));
    label.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    QCOMPARE(changes.count(), 1);
    QCOMPARE(changes.at(0).at(0).toBool(), true);
    label.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    QCOMPARE(changes.count(), 1);   // no change, no signal

    // Eleven characters take about 99 pixels and fit again, so the way back is reported too, this
    // time with false.
    label.setText(QStringLiteral("Short again"));
    label.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    QCOMPARE(changes.count(), 2);
    QCOMPARE(changes.at(1).at(0).toBool(), false);
}

// QTEST_MAIN creates the QApplication that fonts and widgets need. The moc file is included after
// it because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(ApkToolTextsTest)
#include "tst_apktooltexts.moc"
