// The start-up pages' reply reading: phone facts, groups, apps and icon files, pictures, songs,
// media folders, and the texts built for the agent, the market and the picture screens.
#include "agent/reply/appreplies.h"
#include "agent/reply/devicestatereplies.h"
#include "agent/reply/mediareplies.h"
#include "agent/reply/replydatabase.h"
#include "agent/reply/replyseams.h"
#include "agent/reply/replywrappers.h"
#include "agent/reply/resultstores.h"
#include "agent/reply/startupreading.h"
#include "agent/request/reqtagetpicnail.h"
#include "core/commandcode.h"
#include "core/phonestate.h"
#include "fakes/phonetestenv.h"
#include "testsupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Keeps the list's order and repeats, so a comparison also catches reordered or doubled apps.
QStringList packages(const QList<STUAPPDETAILSINFO> &apps)
{
    QStringList out;
    for (const STUAPPDETAILSINFO &app : apps)
        out << app.packageName;
    return out;
}

// Replaces the whole current device, not just the two fields. The selected flag is essential: the
// icon parsers write nothing without it, and the serial and model given here become part of the
// icon file names.
void selectPhone(const QString &serial, const QString &model)
{
    CurrentDevice device;
    device.selected = true;
    device.info.device = serial;
    device.info.model = model;
    setCurrentDevice(device);
}

} // namespace

// Checks the start-up parsers at two levels. The reading functions and parser classes are called
// directly for their return values, while the parse...Reply wrappers are checked through what they
// leave in the result stores, the current device or the database callbacks. Those are shared by
// the whole program, so init() resets them before each test and each data row.
class StartupRepliesTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        clearPhoneResultStores();
        // Several tests install callbacks that capture their local variables by reference. Putting
        // a default database back before the next test keeps a later parse from calling into
        // variables that no longer exist.
        setReplyDatabase(ReplyDatabase());
        setPhoneCommonInfo(PhoneCommonInfo());
        setCurrentDevice(CurrentDevice());
    }

    void commonInfo_data();
    void commonInfo();
    void commonInfoKeepsFieldsTheReplyLacks();
    void commonInfoRenamesTheSelectedPhone();
    void passThroughReplies_data();
    void passThroughReplies();
    void groupsInsert_data();
    void groupsInsert();

    void appList_data();
    void appList();
    void appListIsStoredOnlyWhenNotEmpty();
    void appFlags_data();
    void appFlags();
    void oneApp();
    void iconFileName_data();
    void iconFileName();
    void iconItems();
    void iconThatCannotBeSavedIsSkipped();
    void iconOfOnePackage();
    void multiUpdateBody();

    void images_data();
    void images();
    void imageRepliesMergeById();
    void songs_data();
    void songs();
    void playable_data();
    void playable();
    void mediaPaths_data();
    void mediaPaths();
    void picturesJsonReadsBack();
    void picNailRequest();
};

void StartupRepliesTest::commonInfo_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("manufacturer");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("network");

    // "unknown" is recognised in any case. For the model it becomes a general name, for the maker
    // an empty text, so the display name has no stray "Unknown" in front.
    QTest::newRow("unknown model and maker")
        << R"({"sdk_model":"unknown","manufacturer":"Unknown"}$)" << "Android Device" << "" << "Android Device" << "";
    // The maker is put before the model with a blank between them, giving "samsung GT-I9300".
    QTest::newRow("maker before model")
        << R"({"sdk_model":"GT-I9300","manufacturer":"samsung","network_type":"5"}$)" << "GT-I9300" << "samsung"
        << "samsung GT-I9300" << "EVDO _0";
    // The model already contains "HTC", so the maker is not repeated. The network type is a JSON
    // number here and text in the other rows; both forms must be understood.
    QTest::newRow("model names the maker")
        << R"({"sdk_model":"HTC One","manufacturer":"HTC","network_type":8})" "$" << "HTC One" << "HTC" << "HTC One"
        << "HSDPA";
    // Type 0 has a name of its own, the Chinese word for "unknown", while the unlisted type 11 in
    // the next row gives no name at all.
    QTest::newRow("network type 0") << R"({"network_type":"0"}$)" << "" << "" << " " << QString::fromUtf8("未知");
    QTest::newRow("unknown network type") << R"({"network_type":"11"}$)" << "" << "" << " " << "";
    QTest::newRow("not json") << "garbage$" << "" << "" << " " << "";
}

void StartupRepliesTest::commonInfo()
{
    QFETCH(QString, reply);
    // A new, empty record for each row, so a field the reply does not set is compared as empty.
    PhoneCommonInfo info;
    readCommonInfo(reply, &info);
    QTEST(info.model, "model");
    QTEST(info.manufacturer, "manufacturer");
    QTEST(info.networkType, "network");
    QFETCH(QString, display);
    // An empty model of an empty maker: the model alone, which is empty.
    QCOMPARE(displayModel(info.model, info.manufacturer), display.trimmed());
}

// Two replies are read into one record. The second has no imei, so 111 stays. Its network type 42
// has no name, so the earlier GPRS is kept and not blanked. The width is overwritten, from the
// number 720 to the text 1080.
void StartupRepliesTest::commonInfoKeepsFieldsTheReplyLacks()
{
    PhoneCommonInfo info;
    readCommonInfo(R"({"imei":"111","network_type":"1","screen_width":720}$)", &info);
    readCommonInfo(R"({"network_type":"42","screen_width":"1080","density":"2.0"}$)", &info);
    QCOMPARE(info.imei, QStringLiteral("111"));
    QCOMPARE(info.networkType, QStringLiteral("GPRS"));
    QCOMPARE(info.screenWidth, QStringLiteral("1080"));
    QCOMPARE(info.density, QStringLiteral("2.0"));
}

void StartupRepliesTest::commonInfoRenamesTheSelectedPhone()
{
    // A phone has to be selected first, since the reply changes the model of the current device.
    selectPhone("SER1", "old");
    parseGetCommonInfoReply(R"({"sdk_model":"GT-I9300","manufacturer":"samsung","sdk_int":"16"}$)");
    // The store receives the reply's own text with the closing "$" cut off, not a text rebuilt
    // from the fields that were read.
    QCOMPARE(commonInfoResult.snapshot(),
             QStringList{R"({"sdk_model":"GT-I9300","manufacturer":"samsung","sdk_int":"16"})"});
    const PhoneCommonInfo info = phoneCommonInfo();
    QCOMPARE(info.platform, QStringLiteral("Android"));
    QCOMPARE(info.sdkInt, QStringLiteral("16"));
    // The selected phone takes the display name, maker included, while its serial stays as it was.
    // Other code can therefore still find the phone by serial after the rename.
    QCOMPARE(currentDeviceInfo().info.model, QStringLiteral("samsung GT-I9300"));
    QCOMPARE(currentDeviceInfo().info.device, QStringLiteral("SER1"));
}

void StartupRepliesTest::passThroughReplies_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("stored");
    QTest::newRow("json") << R"({"level":"87"}$)" << R"({"level":"87"})";
    // "#@" stands for "$" and "#&" for "#", so "a#@b#&c" becomes "a$b#c". The last "$" is the end
    // sign and is not part of the content.
    QTest::newRow("escapes undone") << "a#@b#&c$" << "a$b#c";
    QTest::newRow("not json") << "no json here$" << "no json here";
    QTest::newRow("empty") << "" << "";
}

// Five wrappers get the same reply and must each fill their own store. None of them requires valid
// JSON: an unreadable text is stored as it came, and an empty reply still leaves a list with one
// empty entry.
void StartupRepliesTest::passThroughReplies()
{
    QFETCH(QString, reply);
    QFETCH(QString, stored);
    parseGetMemoryInfoReply(reply);
    parseFtpInfoReply(reply);
    parseBatteryQueryReply(reply);
    parseScreenStateReply(reply);
    parseNetWorkFlowsReply(reply);
    for (const QStringList &result : {memoryInfoResult.snapshot(), ftpInfoResult.snapshot(), batteryResult.snapshot(),
                                      screenStateResult.snapshot(), networkFlowsResult.snapshot()})
        QCOMPARE(result, QStringList{stored});
}

// The id may be a number or text and is stored as text. An empty "stored" column means that no
// group may be written.
void StartupRepliesTest::groupsInsert_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("stored");
    QTest::newRow("number id") << R"({"group_id":12}$)" << "12:Friends";
    QTest::newRow("text id") << R"({"x":1,"group_id":"7"}$)" << "7:Friends";
    QTest::newRow("empty id") << R"({"group_id":""}$)" << "";
    QTest::newRow("no id") << R"({"id":3}$)" << "";
}

void StartupRepliesTest::groupsInsert()
{
    QFETCH(QString, reply);
    QStringList written;
    ReplyDatabase database;
    database.phoneDbPath = [] { return QStringLiteral("/db/P"); };
    // Flattens each call into one text, for example "/db/P 12:Friends", so path, id and title are
    // checked together.
    database.replaceGroup = [&](const QString &path, const QList<STUTAGROUP> &groups) {
        for (const STUTAGROUP &g : groups)
            written << path + ' ' + g.id + ':' + g.title;
        return 0;
    };
    setReplyDatabase(database);
    // The title comes from the caller and the id from the reply; neither source has both.
    parseGroupsInsertReply("Friends", reply);
    QFETCH(QString, stored);
    QCOMPARE(written, stored.isEmpty() ? QStringList() : QStringList{"/db/P " + stored});
}

void StartupRepliesTest::appList_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QStringList>("packages");
    QTest::addColumn<QStringList>("names");

    // The package is trimmed before it is tested, so one made of blanks counts as missing. Names
    // lose their outer blanks and their question marks: " Cam?era? " becomes "Camera".
    QTest::newRow("blank package skipped")
        << R"([{"packageName":" com.a ","appName":" Cam?era? "},{"packageName":"  ","appName":"x"},{"packageName":"com.c","appName":"C"}]$)"
        << QStringList{"com.a", "com.c"} << QStringList{"Camera", "C"};
    QTest::newRow("missing package skipped")
        << R"([{"appName":"x"},{"packageName":"com.b","appName":"B"}]$)" << QStringList{"com.b"} << QStringList{"B"};
    QTest::newRow("empty array") << "[]$" << QStringList() << QStringList();
    QTest::newRow("not json") << "[{$" << QStringList() << QStringList();
    // The escapes are undone inside the app's name as well, after the message has been cut at its
    // real end sign.
    QTest::newRow("escaped name")
        << R"([{"packageName":"com.d","appName":"a#@b#&c"}]$)" << QStringList{"com.d"} << QStringList{"a$b#c"};
}

void StartupRepliesTest::appList()
{
    QFETCH(QString, reply);
    const QList<STUAPPDETAILSINFO> apps = parseAppQueryReply(reply);
    QTEST(packages(apps), "packages");
    QStringList names;
    for (const STUAPPDETAILSINFO &app : apps) {
        names << app.appName;
        QCOMPARE(app.firstLetter, app.appName);   // no Chinese characters: the spelling is the name
        // The replies have no such properties; these are the starting values the parser gives each
        // listed app.
        QVERIFY(app.canVisiable);
        QVERIFY(!app.canUpdate);
        QCOMPARE(app.moveStates, 0);
    }
    QTEST(names, "names");
}

// An empty list must not reach the database, so the first parse makes no call. The second makes
// one call with both apps, in reply order.
void StartupRepliesTest::appListIsStoredOnlyWhenNotEmpty()
{
    QList<QStringList> stored;
    ReplyDatabase database;
    database.phoneDbPath = [] { return QStringLiteral("/db/P"); };
    database.insertApps = [&](const QString &, const QList<STUAPPDETAILSINFO> &apps) {
        stored << packages(apps);
        return -1;   // a failed write does not change what the parse returns
    };
    setReplyDatabase(database);
    QCOMPARE(parseAppQueryReply("[]$").size(), 0);
    QCOMPARE(stored.size(), 0);
    QCOMPARE(packages(parseAppQueryReply(R"([{"packageName":"a"},{"packageName":"b"}]$)")), QStringList({"a", "b"}));
    QCOMPARE(stored, QList<QStringList>{QStringList({"a", "b"})});
}

// Only the JSON value true and the exact lower-case text "true" switch a flag on. "True" and the
// number 1 do not, so the usual rules of truthiness do not apply here.
void StartupRepliesTest::appFlags_data()
{
    QTest::addColumn<QString>("sdcard");
    QTest::addColumn<bool>("isSDCard");
    QTest::newRow("json true") << "true" << true;
    QTest::newRow("text true") << "\"true\"" << true;
    QTest::newRow("text True") << "\"True\"" << false;
    QTest::newRow("json false") << "false" << false;
    QTest::newRow("number 1") << "1" << false;
}

void StartupRepliesTest::appFlags()
{
    QFETCH(QString, sdcard);
    // arg() fills both %1 places with the same raw JSON, so one column drives the sdcard and the
    // move flag. A row that wants text has to bring its own quotes.
    const QList<STUAPPDETAILSINFO> apps =
        readAppList(QString(R"([{"packageName":"p","sdcard":%1,"move":%1}]$)").arg(sdcard), spellWithoutTable);
    QCOMPARE(apps.size(), 1);
    QTEST(apps.first().isSDCard, "isSDCard");
    QTEST(apps.first().canMove, "isSDCard");
}

void StartupRepliesTest::oneApp()
{
    QList<STUAPPDETAILSINFO> replaced;
    ReplyDatabase database;
    // Counts the writes. Only an app with a package name may arrive here.
    database.replaceApps = [&](const QString &, const STUAPPDETAILSINFO &app) {
        replaced << app;
        return 0;
    };
    setReplyDatabase(database);

    // The single-app reply is an object, not an array, but its texts are tidied like those of the
    // list: "A?" becomes "A" and " 2.0 " becomes "2.0".
    STUAPPDETAILSINFO app = parseAppInfoQueryByPackageNameReply(
        R"({"packageName":"com.a","appName":"A?","versionName":" 2.0 ","versionCode":"5","appSize":"10","time":"7"}$)");
    QCOMPARE(app.packageName, QStringLiteral("com.a"));
    QCOMPARE(app.appName, QStringLiteral("A"));
    QCOMPARE(app.versionName, QStringLiteral("2.0"));
    QVERIFY(app.canVisiable);
    QCOMPARE(replaced.size(), 1);

    // The caller still gets the app that was read; the absent package stops only the database
    // write.
    app = parseAppInfoQueryByPackageNameReply(R"({"appName":"nameless"}$)");
    QCOMPARE(app.appName, QStringLiteral("nameless"));
    QCOMPARE(replaced.size(), 1);   // no package: not written

    // An empty object yields an app that is not marked visible, unlike the nameless one above,
    // which had at least a name to read.
    app = parseAppInfoQueryByPackageNameReply("{}$");
    QVERIFY(!app.canVisiable);
    QVERIFY(app.firstLetter.isEmpty());
}

// A name is built as serial, model, package and time, joined by "_". The parts come from the
// phone, so they are cleaned before they are used as a file name.
void StartupRepliesTest::iconFileName_data()
{
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("package");
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << "SER1" << "Nexus" << "com.a" << "SER1_Nexus_com.a_20260101120000.png";
    QTest::newRow("blanks in the model") << "SER1" << "Galaxy Nexus" << "com.a"
                                         << "SER1_GalaxyNexus_com.a_20260101120000.png";
    // Slashes and backslashes are dropped, so "a/b\c" becomes "abc". In "../x" the slash goes and
    // the two dots turn into "__", which together with the joining "_" gives "abc___x". Single
    // dots, as in the serial, are kept.
    QTest::newRow("separators") << "192.168.1.5" << "a/b\\c" << "../x" << "192.168.1.5_abc___x_20260101120000.png";
    // The four underscores are two joining ones around the two that replace the dots.
    QTest::newRow("model is dots") << "S" << ".." << "p" << "S____p_20260101120000.png";
    // 120 CJK characters (360 bytes) and a long package: the whole name is cut to 255 bytes.
    QTest::newRow("long chinese model") << "SER1" << QString(120, QChar(0x5c0f)) << "com." + QString(300, 'a')
                                        << "SER1_" + QString(66, QChar(0x5c0f)) + "_com." + QString(28, 'a')
                                               + "_20260101120000.png";
}

void StartupRepliesTest::iconFileName()
{
    QFETCH(QString, serial);
    QFETCH(QString, model);
    QFETCH(QString, package);
    // The time is an argument, not read from the clock, which lets the whole name be compared.
    const QString path = appIconFilePath("/tmp/icons", serial, model, package, "20260101120000");
    QTEST(path.mid(QStringLiteral("/tmp/icons/").size()), "name");
    // Whatever the parts hold, the file has to stay directly in the icon folder. A package such as
    // "../x" must not move it elsewhere.
    QCOMPARE(QFileInfo(path).absolutePath(), QStringLiteral("/tmp/icons"));
    // The limit is in bytes, not characters. In the long row the parts add up to exactly 255: 5
    // for "SER1_", 198 for 66 characters of three bytes, 5 for "_com.", 28 letters and 19 for the
    // time and ending. The time and ending survive the cut whole.
    QVERIFY(QFileInfo(path).fileName().toUtf8().size() <= 255);
    // The file system takes the name.
    QTemporaryDir dir;
    QVERIFY(writeIconFile(appIconFilePath(dir.path(), serial, model, package, "20260101120000"), "PNG"));
}

void StartupRepliesTest::iconItems()
{
    // Supplies the temporary folder that the icon files are written to, and must live until they
    // have been read back.
    testsupport::PhoneTestEnv env;
    // Without a selected phone nothing is written.
    QMap<QString, QByteArray> items;
    // The key is the item's JSON header and the value its icon bytes. Escapes apply to binary data
    // too: "#@#&" inside the bytes is written to the file as "$#".
    items.insert(R"({"packageName":"com.a"}$)", QByteArray("PNG#@#&A$"));
    QMap<QString, QString> files;
    RESTAAppQueryIcons().parse(items, files);
    QVERIFY(files.isEmpty());

    selectPhone("SER1", "Galaxy Nexus");
    items.insert(R"({"packageName":" com.a","x":1}$)", QByteArray("second$"));   // same package, other header
    items.insert(R"({"packageName":"com.b"}$)", QByteArray("B$"));
    RESTAAppQueryIcons().parse(items, files);
    // Three items give two files, because " com.a" and "com.a" are the same package once trimmed.
    QCOMPARE(files.keys(), QStringList({"com.a", "com.b"}));
    for (const QString &path : files) {
        QVERIFY2(QFileInfo(path).fileName().startsWith("SER1_GalaxyNexus_"), qPrintable(path));
        QCOMPARE(QFileInfo(path).absolutePath(), env.tmpDir());
    }
    QFile a(files.value("com.a"));
    QVERIFY(a.open(QIODevice::ReadOnly));
    // Map order: the header with the blank sorts first, so the plain header's bytes are written last.
    QCOMPARE(a.readAll(), QByteArray("PNG$#A"));
    // When a header repeats a property, the last value wins, and it is trimmed as well.
    QCOMPARE(RESTAAppQueryIcons().parseItem(R"({"packageName":"a","packageName":" b "}$)"), QStringLiteral("b"));
}

void StartupRepliesTest::iconThatCannotBeSavedIsSkipped()
{
    testsupport::PhoneTestEnv env;
    selectPhone("SER1", "M");
    // A folder stands where the second icon's file would go, for each second the parse may take.
    const QDateTime now = QDateTime::currentDateTime();
    // The parser puts the current time in the file name, so the test cannot know the exact second.
    // It blocks the names of five seconds in a row, from now to now + 4.
    for (int s = 0; s < 5; ++s) {
        const QString time = now.addSecs(s).toString(QStringLiteral("yyyyMMddHHmmss"));
        // Creating the subfolder "x" turns the icon's own path into a folder, and a folder cannot
        // be opened as a file for writing.
        QVERIFY(QDir().mkpath(appIconFilePath(env.tmpDir(), "SER1", "M", "com.b", time) + "/x"));
    }
    QMap<QString, QByteArray> items;
    items.insert(R"({"packageName":"com.a"}$)", QByteArray("A$"));
    items.insert(R"({"packageName":"com.b"}$)", QByteArray("B$"));
    items.insert(R"({"packageName":"com.c"}$)", QByteArray("C$"));
    QMap<QString, QString> files;
    RESTAAppQueryIcons().parse(items, files);
    // The failed icon is left out of the result, so no caller gets a path without a file. com.c
    // comes after it in map order and is still saved, which shows that one failure does not end
    // the loop.
    QCOMPARE(files.keys(), QStringList({"com.a", "com.c"}));
    for (const QString &path : files)
        QVERIFY2(QFileInfo(path).isFile(), qPrintable(path));
}

void StartupRepliesTest::iconOfOnePackage()
{
    testsupport::PhoneTestEnv env;
    QMap<QString, QString> recorded;
    ReplyDatabase database;
    // Receives the map of package to file path, which is how the test learns the name of the file
    // written.
    database.insertAppIcons = [&](const QString &, const QMap<QString, QString> &icons) {
        recorded = icons;
        return 0;
    };
    setReplyDatabase(database);
    parseAppQueryByPackageNameReply(" com.z ", "X#&$");
    QVERIFY(recorded.isEmpty());   // no phone selected

    selectPhone("SER2", "M");
    // The same call as before, now with a phone selected. The package is trimmed, and "X#&Y#@$" is
    // saved as "X#Y$": the dollar in the file comes from "#@", while the bare one only ends the
    // message.
    parseAppQueryByPackageNameReply(" com.z ", "X#&Y#@$");
    QCOMPARE(recorded.keys(), QStringList{"com.z"});
    QFile file(recorded.value("com.z"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("X#Y$"));
}

void StartupRepliesTest::multiUpdateBody()
{
    STUAPPDETAILSINFO a;
    a.packageName = "com.a";
    // Quotes and a backslash would break the JSON if they were pasted in unescaped.
    a.versionName = "1.0 \"beta\" \\";
    a.versionCode = "3";
    STUAPPDETAILSINFO b;
    b.packageName = "com.b";
    // No apps means an empty text, not a request with an empty list. The "::" is needed because
    // this test has the same name as the function.
    QVERIFY(::multiUpdateBody({}).isEmpty());
    const QString body = ::multiUpdateBody({a, b});
    QJsonParseError error;
    // The body is parsed again instead of compared as text, so the check does not depend on
    // spacing or property order.
    const QJsonDocument document = QJsonDocument::fromJson(body.toUtf8(), &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(document.object().value("request").toString(), QStringLiteral("multi_update"));
    const QJsonArray params = document.object().value("params").toArray();
    QCOMPARE(params.size(), 2);
    QCOMPARE(params.at(0).toObject().value("version_name").toString(), a.versionName);
    QCOMPARE(params.at(1).toObject().value("package").toString(), QStringLiteral("com.b"));
    QVERIFY(!body.contains(",]"));
}

void StartupRepliesTest::images_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QStringList>("folders");
    // An id of 0 is a real id and must not be treated as absent; only an empty or missing one
    // drops the image. The folder is the path without the display name: "/sdcard/DCIM/c.jpg" minus
    // "c.jpg".
    QTest::newRow("empty and missing ids skipped, 0 kept")
        << R"([{"id":"","path":"/a"},{"path":"/b"},{"id":0,"displayName":"c.jpg","path":"/sdcard/DCIM/c.jpg"}]$)"
        << QStringList{"0"} << QStringList{"/sdcard/DCIM/"};
    // The name is removed wherever it occurs in the path, not only at the end, so "/x/a.jpg/a.jpg"
    // leaves "/x//".
    QTest::newRow("name twice in the path")
        << R"([{"id":"1","displayName":"a.jpg","path":"/x/a.jpg/a.jpg"}]$)" << QStringList{"1"} << QStringList{"/x//"};
    QTest::newRow("no name keeps the path")
        << R"([{"id":"2","path":"/x/b.jpg"}]$)" << QStringList{"2"} << QStringList{"/x/b.jpg"};
    // Reading alone does not merge equal ids; that happens when the wrapper adds the images to the
    // shared list.
    QTest::newRow("equal ids all kept")
        << R"([{"id":"3","path":"/p"},{"id":"3","path":"/q"}]$)" << QStringList{"3", "3"} << QStringList{"/p", "/q"};
    QTest::newRow("not json") << "x$" << QStringList() << QStringList();
}

void StartupRepliesTest::images()
{
    QFETCH(QString, reply);
    QStringList ids;
    QStringList folders;
    for (const STUTAIMAGE &image : readImages(reply)) {
        ids << image.id;
        folders << image.folder;
    }
    QTEST(ids, "ids");
    QTEST(folders, "folders");
}

// Replies add to the picture list instead of replacing it. Image 2 is updated in its old place,
// image 3 is appended, and the empty reply removes nothing. "2b2" is id 2 followed by title "b2".
void StartupRepliesTest::imageRepliesMergeById()
{
    parseImageDataReply(R"([{"id":"1","title":"a"},{"id":"2","title":"b"}]$)");
    parseImageDataReply(R"([{"id":"2","title":"b2"},{"id":"3","title":"c"}]$)");
    parseImageDataReply("[]$");
    QStringList titles;
    for (const STUTAIMAGE &image : pictureList.snapshot())
        titles << image.id + image.title;
    QCOMPARE(titles, QStringList({"1a", "2b2", "3c"}));
}

void StartupRepliesTest::songs_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QStringList>("songs");   // id:album:canPlay:ringtone
    // An album that contains "sdcard", in whatever case, is shown as "Unknown". Other albums keep
    // their names.
    QTest::newRow("sdcard album in any case")
        << R"([{"id":"1","album":"my SdCard music","path":"/a.mp3"},{"id":"2","album":"Blue","path":"/b.flac"}]$)"
        << QStringList{"1:Unknown:1:0", "2:Blue:0:0"};
    // Songs are stored by id, so the later entry replaces the earlier one, unlike images read from
    // a single reply. With no path, the song is not playable.
    QTest::newRow("same id twice: the later one")
        << R"([{"id":"5","album":"first"},{"id":"5","album":"second","isRingtone":true}]$)"
        << QStringList{"5:second:0:1"};
    // Here a non-empty text such as "x" does switch the flag on, unlike the app flags. The missing
    // album leaves the gap in "6::1:1", and the song with an empty id is dropped.
    QTest::newRow("flags by truthiness")
        << R"([{"id":"6","isRingtone":"x","isAlarm":0,"path":"/c.Ogg"},{"id":"","album":"gone"}]$)"
        << QStringList{"6::1:1"};
}

void StartupRepliesTest::songs()
{
    QFETCH(QString, reply);
    parseAudioDataReply(reply);
    QStringList out;
    for (const STUTASONGITEM &song : songsById.snapshot())
        out << QStringList{song.id, song.album, song.canPlay ? "1" : "0", song.isRingtone ? "1" : "0"}.join(':');
    QTEST(out, "songs");
}

// The decision rests on the text after the last dot, compared without regard to case. "a.MP3.txt"
// is therefore judged as "txt", and the folder path "/sdcard/mp3" does not match, since without a
// dot the whole path is compared.
void StartupRepliesTest::playable_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("playable");
    QTest::newRow("mp3") << "/sdcard/a.mp3" << true;
    QTest::newRow("Ogg") << "/sdcard/a.Ogg" << true;
    QTest::newRow("wav") << "/x.WAV" << true;
    QTest::newRow("aac") << "/x.aac" << true;
    QTest::newRow("flac") << "/sdcard/a.flac" << false;
    QTest::newRow("no dot") << "/sdcard/mp3" << false;
    QTest::newRow("mp3 then txt") << "/sdcard/a.MP3.txt" << false;
    QTest::newRow("bare MP3") << "MP3" << true;   // no dot: the whole path is the extension
}

void StartupRepliesTest::playable()
{
    QFETCH(QString, path);
    QTEST(isPlayableAudioPath(path), "playable");
}

void StartupRepliesTest::mediaPaths_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QStringList>("paths");
    // The size is text in one folder and a number in the other; both end up as text.
    QTest::newRow("two folders")
        << R"([{"path":"/sdcard/Music","name":"Music","size":"3"},{"path":"/sdcard/Ring","name":"Ring","size":1}]$)"
        << QStringList{"/sdcard/Music:Music:3", "/sdcard/Ring:Ring:1"};
    QTest::newRow("empty array") << "[]$" << QStringList();
    QTest::newRow("not json") << "nope$" << QStringList();
    // An object is accepted in place of an array: its values are read as the folders and its keys
    // are ignored.
    QTest::newRow("object of folders") << R"({"a":{"path":"/p","name":"n","size":"2"}}$)" << QStringList{"/p:n:2"};
}

void StartupRepliesTest::mediaPaths()
{
    QFETCH(QString, reply);
    QFETCH(QStringList, paths);
    parseMediaPathsReply(reply);
    QStringList out;
    for (const STUTAMEDIAPATH &entry : mediaPathList.snapshot())
        out << entry.path + ':' + entry.name + ':' + entry.size;
    QCOMPARE(out, paths);
    // The parser's own result gives the number of folders as text, so the count is converted
    // before comparing. Unreadable replies give "0".
    QCOMPARE(RESTAMediaPaths().parse(reply).count, QString::number(paths.size()));
}

void StartupRepliesTest::picturesJsonReadsBack()
{
    STUTAIMAGE odd;
    odd.id = "12";
    // Covers the characters that need escaping in JSON: a quote, a backslash and a line break.
    odd.title = "say \"hi\" \\ \n now";
    odd.path = "/sdcard/DCIM/a\"b.jpg";
    odd.dateModified = "1700000000";
    odd.size = "007";
    // An image with no id or date is the hard case for properties written as bare numbers: nothing
    // at all after the colon would make the whole array unreadable.
    STUTAIMAGE empty;
    QCOMPARE(picturesJson({}), QStringLiteral("[]"));
    const QString text = picturesJson({odd, empty});
    QJsonParseError error;
    const QJsonArray array = QJsonDocument::fromJson(text.toUtf8(), &error).array();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(array.size(), 2);
    const QJsonObject first = array.at(0).toObject();
    QCOMPARE(first.value("title").toString(), odd.title);
    QCOMPARE(first.value("path").toString(), odd.path);
    // toInt() gives 0 for a JSON text, so 12 proves that the id was written as a number.
    QCOMPARE(first.value("id").toInt(), 12);
    QCOMPARE(first.value("dateModified").toDouble(), 1700000000.0);
    // The size stays text, which keeps its leading zeros; written as a number, "007" would not be
    // valid JSON.
    QCOMPARE(first.value("size").toString(), QStringLiteral("007"));
    QCOMPARE(first.value("isSelect").toString(), QStringLiteral("0"));
    // The start is compared literally, because parsing into an object would hide the order of the
    // properties.
    const QString opening = R"([{"path":"/sdcard/DCIM/a\"b.jpg","id":12,"dateModified":1700000000,"title":)";
    QVERIFY(text.startsWith(opening));
    QCOMPARE(array.at(1).toObject().value("id").toString(), QString());
}

void StartupRepliesTest::picNailRequest()
{
    // No ids, no request: the type stays 0, which a caller can test for.
    QCOMPARE(REQTAGETPicNail().build({}).type, qint64(0));

    // The pictures must be in the shared list first, since the request looks up paths by id there.
    // The paths hold "#", "$", a quote and a backslash, so both kinds of escaping are exercised.
    parseImageDataReply(R"([{"id":"9","path":"/sdcard/a#1$.jpg"},{"id":"7","path":"/q\"x\\.jpg"}]$)");
    // A known start value shows that the request takes the current number, 40, and leaves 41 for
    // the next one.
    agentRequestSeq = 40;
    STUSKTREQ request = REQTAGETPicNail().build({"5", "9"});
    QCOMPARE(request.code, qint64(CommandCode::TRADE_PHONE_ANDROID_GETPIC_NAIL));
    QCOMPARE(request.type, qint64(5000));
    QCOMPARE(request.sequence, qint64(40));
    QCOMPARE(agentRequestSeq.load(), qint64(41));
    // Id 5 is not in the picture list. It remains among the arguments, but the text below has a
    // path only for id 9, so the two lists may differ in length.
    QCOMPARE(request.arguments, QStringList({"5", "9"}));
    QCOMPARE(request.text, QStringLiteral(R"({"cmd":"getThumbnail","paths":["/sdcard/a#&1#@.jpg"]}$)"));

    // A repeated id asks for its picture once. The quote and backslash of the path are escaped
    // again for JSON.
    request = REQTAGETPicNail().build({"7", "7"});
    const QString quoted = R"({"cmd":"getThumbnail","paths":["/q\"x\\.jpg"]}$)";
    QCOMPARE(request.text, quoted);
    // When no id is known, a request is still built, with an empty list of paths. That differs
    // from the call without ids at the top.
    request = REQTAGETPicNail().build({"1"});
    QCOMPARE(request.text, QStringLiteral(R"({"cmd":"getThumbnail","paths":[]}$)"));
}

// This macro defines main(), so each test source has to be built as a program of its own.
QTEST_GUILESS_MAIN(StartupRepliesTest)
#include "tst_startupreplies.moc"
