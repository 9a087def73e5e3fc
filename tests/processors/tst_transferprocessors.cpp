// The processors of files fetched from the phone and of the WLAN task results: what they write,
// what the screens and the task manager hear, and the picture id tables of the thumbnail loader.
#include "agent/request/initloadtasks.h"
#include "core/appenv.h"
#include "core/commandcode.h"
#include "core/filehelpers.h"
#include "core/phonestate.h"
#include "core/sessionrecords.h"
#include "fakes/fakeagent.h"
#include "fakes/phonetestenv.h"
#include "screenlistener.h"
#include "processors/abstractdatamanager.h"
#include "processors/abstractdatamanagerfactory.h"
#include "processors/transferprocessors.h"
#include "store/sqlfile.h"
#include "store/sqliteadmin.h"

#include "dbtestsupport.h"

#include <QBuffer>
#include <QImage>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

#include <memory>

using namespace CommandCode;
using testsupport::ScreenListener;
using testsupport::ScreenMessage;

namespace {

// As the agent sends a file: escaped, then the closing "$".
QByteArray agentEscaped(const QByteArray &bytes)
{
    return fakeagent::escape(bytes) + '$';
}

// Encodes a one-colour picture in memory. JPEG is lossy, so the tests compare either these exact
// bytes or the pixel size, not the colours.
QByteArray jpegOf(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(200, 40, 90));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

// Leaves every other field of the record at its default. The thumbnail tests set the text field
// themselves, and runProcessor() overwrites the code, which is why many callers pass 0.
STUSKTRES replyOf(int code, const QByteArray &bytes, const QStringList &args)
{
    STUSKTRES reply;
    reply.code = code;
    reply.reply = bytes;
    reply.args = args;
    return reply;
}

// A missing or unreadable file gives an empty array, so a comparison with non-empty bytes also
// proves that the file exists.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One emission of a WLAN result signal with its three arguments, kept in the order of arrival.
struct WlanResult
{
    QStringList task;
    bool success = false;
    QString text;
};

} // namespace

// Most tests hand a ready-made agent reply to runProcessor() and then look at three places: the
// answers and notices caught by the screen listener, the WLAN results, and the files on disk.
// init() builds a new environment and listener for each test and each data row, so the expected
// counts start from zero.
class TransferProcessorsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::PhoneTestEnv> m_env;
    std::unique_ptr<ScreenListener> m_screens;
    // Filled by the lambda in runProcessor() and emptied in init().
    QList<WlanResult> m_wlan;
    // Lives as long as the test object, so files of one test are still there in the next. Tests
    // that write fixed names use a subfolder or a file name of their own. noPhoneNoAnswer() relies
    // on no other test leaving an a.jpg directly in this folder.
    QTemporaryDir m_out;

    // Runs the table's processor of the code on the reply and waits until it has deleted itself.
    void runProcessor(int code, const STUSKTRES &reply, bool error = false)
    {
        // The argument is const, so the code is set on a copy. The code passed to this method wins
        // over the one in the reply.
        STUSKTRES record = reply;
        record.code = code;
        // The processor deletes itself, so a plain pointer would dangle. QPointer turns null at
        // that moment, and this is what the wait below looks for.
        QPointer<AbstractDataManager> processor = AbstractDataManagerFactory::createDataManager(error, record);
        // A failed check returns from this helper only. The calling test goes on and fails again
        // at its own checks, so the first message is the one to read.
        QVERIFY2(processor, qPrintable(QString::number(code)));
        auto keep = [this](const QStringList &task, bool success, const QString &text) {
            m_wlan << WlanResult{task, success, text};
        };
        // All three signals feed the same list, because this helper serves every code. With the
        // test object as context, a signal emitted in another thread is queued and the lambda runs
        // in the test's thread, so the list needs no lock.
        connect(processor, &AbstractDataManager::signalWifiInstallResult, this, keep);
        connect(processor, &AbstractDataManager::signalWifiUnInstallResult, this, keep);
        connect(processor, &AbstractDataManager::signalWifiPicPushResult, this, keep);
        processor->start();
        // Runs the event loop while waiting, which deferred deletion and queued signals need, and
        // fails after Qt's default timeout instead of hanging.
        QTRY_VERIFY(processor.isNull());
        // Delivers what is still queued once the processor is gone. Without it, a check for an
        // empty list could pass merely because an answer had not arrived yet.
        QCoreApplication::processEvents();
    }

private slots:
    void initTestCase()
    {
        // Queued signals can carry only argument types known to Qt's metatype system, so this runs
        // once before the first processor is started.
        registerSessionMetaTypes();
        QVERIFY(m_out.isValid());
    }

    // Qt Test calls this before each test function and again before each data row. The environment
    // comes first because the paths read below depend on it.
    void init()
    {
        m_env = std::make_unique<testsupport::PhoneTestEnv>();
        QVERIFY(QDir().mkpath(sysInfoPaths().tmpDir));
        // Makes sure the program's temporary folder is the one of this environment.
        // thumbnailUnwritable() deletes that folder recursively, so the two must not differ.
        QCOMPARE(sysInfoPaths().tmpDir, m_env->tmpDir());
        m_screens = std::make_unique<ScreenListener>();
        m_wlan.clear();
        // Exports and imports are answered only with a selected phone, so each test starts with
        // one. noPhoneNoAnswer() takes it away again.
        CurrentDevice phone;
        phone.selected = true;
        phone.info.device = QStringLiteral("SERIAL-1");
        setCurrentDevice(phone);
    }

    // Tears down in the reverse order of init(), so the listener never outlives the environment it
    // was created in.
    void cleanup()
    {
        m_screens.reset();
        m_env.reset();
    }

    // The box is 190x136. A picture that exceeds it in width or height is scaled by the larger of
    // 190/width and 136/height, so that it covers the box, and fractions are cut off. One that
    // exceeds it in neither gets no thumbnail, shown here as an invalid QSize.
    void thumbnailSizes_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("thumbnail");
        // The factors are 190/380 = 0.5 and 136/400 = 0.34. The larger one gives 190x200, while
        // the smaller would leave the width at 129, short of the box.
        QTest::newRow("taller than the box") << QSize(380, 400) << QSize(190, 200);
        // Covering the box can enlarge a picture: 136/68 = 2 doubles both sides, although the
        // width was already far beyond 190.
        QTest::newRow("a thin strip") << QSize(1088, 68) << QSize(2176, 136);
        // The height decides: 136/720 of 1280 is 241.8, cut to 241 and not rounded to 242.
        QTest::newRow("landscape photo") << QSize(1280, 720) << QSize(241, 136);
        QTest::newRow("portrait photo") << QSize(720, 1280) << QSize(190, 337);
        // The factors are 0.5 and 1, so the size stays the same, yet the picture is wider than the
        // box and still counts as having a thumbnail.
        QTest::newRow("already covers the box") << QSize(380, 136) << QSize(380, 136);
        QTest::newRow("the box itself") << QSize(190, 136) << QSize();
        QTest::newRow("smaller") << QSize(40, 30) << QSize();
        // One pixel over the width is enough to need a thumbnail. The factor is 136/20 = 6.8, and
        // 191 * 6.8 = 1298.8 is cut to 1298.
        QTest::newRow("wide but low") << QSize(191, 20) << QSize(1298, 136);
    }

    // The sizes, and the file the fetch answers: the thumbnail when there is one, else the picture.
    void thumbnailSizes()
    {
        QFETCH(QSize, picture);
        QFETCH(QSize, thumbnail);
        // The calculation is checked on its own first, so a wrong size is told apart from a fault
        // in fetching or writing.
        QCOMPARE(pictureThumbnailSize(picture), thumbnail);

        const QString folder = m_out.path();
        runProcessor(TRADE_IMAGE_GETIMGLIB,
                     replyOf(0, agentEscaped(jpegOf(picture.width(), picture.height())), {"/sdcard/DCIM/a.jpg", folder}));
        QCOMPARE(m_screens->answers.size(), 1);
        const ScreenMessage answer = m_screens->answers.first();
        QCOMPARE(answer.code, int(TRADE_IMAGE_GETIMGLIB));
        QVERIFY(!answer.error);
        QCOMPARE(answer.data.size(), 1);
        const QString file = answer.data.first();
        QCOMPARE(QFileInfo(file).absolutePath(), QFileInfo(folder).absoluteFilePath());
        // The prefix "nail" must be there exactly when a thumbnail was made, so both directions
        // are checked at once.
        QCOMPARE(QFileInfo(file).fileName().startsWith(QLatin1String("nail")), thumbnail.isValid());
        // The size is read back from the file on disk. A file that is not a readable picture gives
        // a null image of size 0x0 and fails here.
        QCOMPARE(QImage(file).size(), thumbnail.isValid() ? thumbnail : picture);
    }

    // Not a picture: the fetched bytes themselves are answered, exactly as the phone has them.
    void fetchOfSomethingElse()
    {
        // The explicit length of 21 keeps the zero byte and what follows it; without it the array
        // would end after the first six characters. The "$" inside is also the sign that closes a
        // reply, so the bytes survive only if escaping is undone correctly.
        const QByteArray bytes("GIF?#$\x00 not a picture", 21);
        runProcessor(TRADE_IMAGE_GETIMGLIB, replyOf(0, agentEscaped(bytes), {"/sdcard/a.txt", m_out.path()}));
        QCOMPARE(m_screens->answers.size(), 1);
        QVERIFY(!m_screens->answers.first().error);
        QCOMPARE(fileBytes(m_screens->answers.first().data.value(0)), bytes);
    }

    // Each of the three codes needs a second argument, a folder or a picture id, so a lone phone
    // path must fail even when the agent reports no error.
    void fetchFailures_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("error");
        QTest::addColumn<QStringList>("args");
        const QString out = m_out.path();
        for (int code : {int(TRADE_IMAGE_GETIMGLIB), int(TRADE_PHONE_ANDROID_GETPIC_ORIGINAL), int(TRADE_IMAGE_PHOTOEXPORT)}) {
            const QByteArray name = QByteArray::number(code);
            QTest::newRow(name + " agent error") << code << true << QStringList{"/sdcard/a.jpg", out};
            QTest::newRow(name + " one argument") << code << false << QStringList{"/sdcard/a.jpg"};
        }
        // The file cannot be created: the folder is not there.
        QTest::newRow("fetch into a missing folder")
            << int(TRADE_IMAGE_GETIMGLIB) << false << QStringList{"/sdcard/a.jpg", out + "/gone/deeper"};
    }

    void fetchFailures()
    {
        QFETCH(int, code);
        QFETCH(bool, error);
        QFETCH(QStringList, args);
        runProcessor(code, replyOf(0, agentEscaped("abc"), args), error);
        QCOMPARE(m_screens->answers.size(), 1);
        QCOMPARE(m_screens->answers.first().code, code);
        QVERIFY(m_screens->answers.first().error);
        // These failures carry the single text "true" instead of the arguments. An export that
        // fails while writing answers differently, see exportFailures().
        QCOMPARE(m_screens->answers.first().data, QStringList{"true"});
    }

    // An export writes the phone file's name into the folder, replacing an older file; one that
    // cannot be written, or whose name would leave the folder, is answered as failed.
    void exportWritesIntoTheFolder()
    {
        const QString folder = m_out.path() + "/export";
        QVERIFY(QDir().mkpath(folder));
        QFile old(folder + "/a.jpg");
        QVERIFY(old.open(QIODevice::WriteOnly));
        // The old content is longer than the eight new bytes, so writing over it without
        // truncating would leave a tail and fail the comparison.
        old.write("an older and much longer file of that name");
        old.close();

        // Bytes above 0x7F and the closing sign "$" inside the data show that the export stays
        // binary. The length is given because the array is not meant as text.
        const QByteArray bytes("\xFF\xD8#&$@\xFF\xD9", 8);
        const QStringList args{"/sdcard/DCIM/a.jpg", folder};
        runProcessor(TRADE_IMAGE_PHOTOEXPORT, replyOf(0, agentEscaped(bytes), args));
        runProcessor(TRADE_AUDIO_EXPORT, replyOf(0, agentEscaped("ID3"), {"/sdcard/music/歌 曲.mp3", folder}));
        QCOMPARE(m_screens->answers.size(), 2);
        QVERIFY(!m_screens->answers.at(0).error);
        // A successful export answers with its arguments unchanged, the phone path and the folder.
        QCOMPARE(m_screens->answers.at(0).data, args);
        QCOMPARE(fileBytes(folder + "/a.jpg"), bytes);
        QCOMPARE(m_screens->answers.at(1).code, int(TRADE_AUDIO_EXPORT));
        QCOMPARE(fileBytes(folder + "/歌 曲.mp3"), QByteArray("ID3"));
    }

    // The folder is appended to the root that exportFailures() creates, where only "/export"
    // exists. The other rows have a valid folder but a last path part that is no usable file name.
    void exportFailures_data()
    {
        QTest::addColumn<QString>("phonePath");
        QTest::addColumn<QString>("folder");
        QTest::newRow("folder missing") << "/sdcard/a.jpg" << "/gone";
        QTest::newRow("name is ..") << "/sdcard/.." << "/export";
        QTest::newRow("name is .") << "/sdcard/." << "/export";
        QTest::newRow("no name") << "/sdcard/" << "/export";
    }

    void exportFailures()
    {
        QFETCH(QString, phonePath);
        QFETCH(QString, folder);
        const QString root = m_out.path() + "/failures";
        QVERIFY(QDir().mkpath(root + "/export"));
        // Taken before the run, so that the comparison at the end shows nothing was created beside
        // the export folder, which is where a name of ".." would lead.
        const QStringList before = QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        const QStringList args{phonePath, root + folder};
        runProcessor(TRADE_IMAGE_PHOTOEXPORT, replyOf(0, agentEscaped("data"), args));
        QCOMPARE(m_screens->answers.size(), 1);
        QVERIFY(m_screens->answers.first().error);
        QCOMPARE(m_screens->answers.first().data, args);   // the export knows which file failed
        QCOMPARE(QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
        QVERIFY(QDir(root + "/export").isEmpty());
    }

    // Without a selected phone, exports and imports are not answered at all.
    void noPhoneNoAnswer()
    {
        // Replaces the phone selected in init() with a default record.
        setCurrentDevice(CurrentDevice());
        runProcessor(TRADE_IMAGE_PHOTOEXPORT, replyOf(0, agentEscaped("x"), {"/sdcard/a.jpg", m_out.path()}));
        runProcessor(TRADE_IMAGE_PHOTOIMPORT, replyOf(0, "{}$", {"sdcard/image/a.jpg", "/home/a.jpg", "-1"}));
        // runProcessor() has already delivered all queued events, so an empty list means that no
        // answer was sent, not that it is late.
        QVERIFY(m_screens->answers.isEmpty());
        QVERIFY(!QFile::exists(m_out.path() + "/a.jpg"));
    }

    // The arguments come back unchanged in both cases, and only the error flag tells success from
    // failure.
    void importAnswersPassOn()
    {
        const QStringList args{"sdcard/music/a.mp3", "/home/u/a.mp3", "-1"};
        runProcessor(TRADE_AUDIO_IMPORT, replyOf(0, R"({"state":"success"}$)", args));
        runProcessor(TRADE_IMAGE_PHOTOIMPORT, replyOf(0, R"({"state":"error"}$)", args), true);
        QCOMPARE(m_screens->answers.size(), 2);
        QCOMPARE(m_screens->answers.at(0).code, int(TRADE_AUDIO_IMPORT));
        QVERIFY(!m_screens->answers.at(0).error);
        QCOMPARE(m_screens->answers.at(0).data, args);
        QVERIFY(m_screens->answers.at(1).error);
        QCOMPARE(m_screens->answers.at(1).data, args);
    }

    // The original goes into TMPDIR under a name of its own, and the viewer gets it with the id.
    void originalForTheViewer()
    {
        const QByteArray bytes = jpegOf(50, 40);
        // The second argument is the picture's id here, not a folder as in the other fetches. The
        // answer turns the pair round: first the id, then the path of the written file.
        runProcessor(TRADE_PHONE_ANDROID_GETPIC_ORIGINAL, replyOf(0, agentEscaped(bytes), {"/sdcard/DCIM/a.jpg", "17"}));
        runProcessor(TRADE_PHONE_ANDROID_GETPIC_ORIGINAL, replyOf(0, agentEscaped("other"), {"/sdcard/DCIM/b.jpg", "18"}));
        QCOMPARE(m_screens->answers.size(), 2);
        const QStringList first = m_screens->answers.at(0).data;
        QCOMPARE(first.size(), 2);
        QCOMPARE(first.at(0), QStringLiteral("17"));
        QCOMPARE(QFileInfo(first.at(1)).absolutePath(), QFileInfo(sysInfoPaths().tmpDir).absoluteFilePath());
        // Read after both runs, so it also shows that the second original did not overwrite the
        // first.
        QCOMPARE(fileBytes(first.at(1)), bytes);
        QCOMPARE(m_screens->answers.at(1).data.value(0), QStringLiteral("18"));
        QVERIFY(m_screens->answers.at(1).data.value(1) != first.at(1));
        QCOMPARE(fileBytes(m_screens->answers.at(1).data.value(1)), QByteArray("other"));
    }

    // Names made in one millisecond still differ; a hostile tag stays a plain name.
    void fetchedNamesAreUnique()
    {
        QSet<QString> names;
        for (int i = 0; i < 200; ++i)
            names.insert(fetchedFileName());
        QCOMPARE(names.size(), 200);
        QVERIFY(fetchedFileName("7") != fetchedFileName("8"));
        const QString hostile = fetchedFileName("../../etc/passwd");
        QVERIFY(!hostile.contains('/'));
        QVERIFY(!hostile.contains(".."));
        // The name starts with nine digits and an underscore whatever the tag holds, so a tag
        // cannot take over the beginning of the name.
        QVERIFY(QRegularExpression("^\\d{9}_").match(hostile).hasMatch());
    }

    // The text is "0" for success, "1" when the reply holds only the complete marker with state
    // "0", and "5" for the other failures. If both markers are present, the error marker wins.
    void wlanResults_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("error");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("text");
        const int install = TRADE_PHONE_ANDROID_WIFI_INSTALL_APP;
        QTest::newRow("install done") << install << false << QByteArray(R"({"state":"success"}$)") << true << "0";
        QTest::newRow("install error marker") << install << true << QByteArray(R"({"state":"error"}$)") << false << "5";
        QTest::newRow("install refused") << install << true << QByteArray(R"({"state":"0"}$)") << false << "1";
        QTest::newRow("install both markers") << install << true << QByteArray(R"({"state":"0"}${"state":"error"}$)")
                                              << false << "5";
        // No marker (a cut connection): the task must still end.
        QTest::newRow("install no marker") << install << true << QByteArray() << false << "5";
        // A marker counts only with its closing "$". This reply differs from the refused one by
        // that single character and gives "5" instead of "1".
        QTest::newRow("install marker without end") << install << true << QByteArray(R"({"state":"0"})") << false << "5";
        const int uninstall = TRADE_PHONE_ANDROID_WIFI_UNINSTALL_APP;
        QTest::newRow("uninstall done") << uninstall << false << QByteArray(R"({"state":"success"}$)") << true << "0";
        QTest::newRow("uninstall failed") << uninstall << true << QByteArray() << false << "5";
        const int push = TRADE_PHONE_ANDROID_WIFI_PIC_PUSH;
        QTest::newRow("push done") << push << false << QByteArray(R"({"state":"success"}$)") << true << "0";
        QTest::newRow("push failed") << push << true << QByteArray(R"({"state":"error"}$)") << false << "5";
    }

    void wlanResults()
    {
        QFETCH(int, code);
        QFETCH(bool, error);
        QFETCH(QByteArray, reply);
        // The task's strings travel as the reply's arguments and must come back unchanged, so that
        // the result can be matched to its task.
        const QStringList task{"2003", "8812", "com.example.app"};
        runProcessor(code, replyOf(0, reply, task), error);
        // Exactly one result over all three signals: a second one would report the same task
        // twice.
        QCOMPARE(m_wlan.size(), 1);
        QCOMPARE(m_wlan.first().task, task);
        QTEST(m_wlan.first().success, "success");
        QTEST(m_wlan.first().text, "text");
        // WLAN results go out through the signals alone; the screens get no answer.
        QVERIFY(m_screens->answers.isEmpty());
    }

    // One thumbnail of a batch: the screens get the picture's id with the file.
    void thumbnailNotices()
    {
        // The caller owns the handler. For a code it does not serve, the factory returns null, as
        // the contact photos show below.
        std::unique_ptr<CHandleRecvData> handler(createPhotoNailHandler(TRADE_PHONE_ANDROID_GETPIC_NAIL));
        QVERIFY(handler);
        QVERIFY(!createPhotoNailHandler(TRADE_PHONE_ANDROID_CONTACT_PHOTOS));
        const QByteArray thumb = jpegOf(19, 13);
        // The handler gets a single item of the batch, still escaped but without the closing "$",
        // hence the last character is cut off.
        STUSKTRES item = replyOf(TRADE_PHONE_ANDROID_GETPIC_NAIL, agentEscaped(thumb).chopped(1), {});
        // The picture's id travels in the text field, not in the arguments, which stay empty.
        item.text = "5";
        handler->handle(false, item);
        item.text = "9";
        handler->handle(false, item);   // the same bytes in the same millisecond: a file of its own
        item.text = "11";
        item.reply.clear();
        handler->handle(false, item);   // the phone had nothing for it
        item.text = "12";
        handler->handle(true, item);    // a failed item: nothing
        QTRY_COMPARE(m_screens->notices.size(), 3);
        // The notice carries the code of the photo list, not the code of the fetched item, so
        // filtering by it checks that translation too.
        const QList<ScreenMessage> notices = testsupport::withCode(m_screens->notices, TRADE_IMAGE_GETPHOTOS);
        QCOMPARE(notices.size(), 3);
        QCOMPARE(notices.at(0).data.value(0), QStringLiteral("5"));
        QCOMPARE(notices.at(1).data.value(0), QStringLiteral("9"));
        QVERIFY(notices.at(0).data.value(1) != notices.at(1).data.value(1));
        for (int i : {0, 1}) {
            QVERIFY(!notices.at(i).error);
            const QString file = notices.at(i).data.value(1);
            QCOMPARE(QFileInfo(file).absolutePath(), QFileInfo(sysInfoPaths().tmpDir).absoluteFilePath());
            QCOMPARE(fileBytes(file), thumb);
            // Masks out the two read flags and expects none to be left: neither the group nor
            // others may read the phone's pictures.
            QCOMPARE(QFile::permissions(file) & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
        }
        // An item without data still produces a notice, with an empty path and no error, so the
        // screen learns that this id has been dealt with.
        QCOMPARE(notices.at(2).data, (QStringList{"11", ""}));
        QVERIFY(!notices.at(2).error);
    }

    // A thumbnail that cannot be written is a failed notice, not an empty success.
    void thumbnailUnwritable()
    {
        // Without its folder the file cannot be created. init() makes the folder again for the
        // next test.
        QVERIFY(QDir(sysInfoPaths().tmpDir).removeRecursively());
        std::unique_ptr<CHandleRecvData> handler(createPhotoNailHandler(TRADE_PHONE_ANDROID_GETPIC_NAIL));
        STUSKTRES item = replyOf(TRADE_PHONE_ANDROID_GETPIC_NAIL, "abc", {});
        item.text = "5";
        handler->handle(false, item);
        QTRY_COMPARE(m_screens->notices.size(), 1);
        QVERIFY(m_screens->notices.first().error);
        // The data has the same form as for an item the phone had nothing for, an id and an empty
        // path. Only the error flag separates the two cases.
        QCOMPARE(m_screens->notices.first().data, (QStringList{"5", ""}));
    }

    // The name is what follows the last "/", or the whole text if there is none. It may be empty,
    // so a caller has to expect that.
    void extractFileNames_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::newRow("phone path") << "/sdcard/DCIM/a.jpg" << "a.jpg";
        QTest::newRow("no slash") << "abc" << "abc";
        QTest::newRow("ends with a slash") << "/sdcard/" << "";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("blanks and Chinese") << "/sdcard/相册/我的 照片.jpg" << "我的 照片.jpg";
        QTest::newRow("backslash is a character") << "/sdcard/a\\b.jpg" << "a\\b.jpg";
    }

    void extractFileNames()
    {
        QFETCH(QString, path);
        QTEST(extractFileName(path), "name");
    }

    // The id tables: one list replaces the other, text that is no number stores 0, a failure
    // inside the transaction leaves the table, and a failed read leaves the caller's list.
    void idTables()
    {
        const QString db = m_out.path() + "/ids.db";
        // Starts from a file that does not exist, so the tables come from the program's own script
        // and hold no rows.
        QFile::remove(db);
        QCOMPARE(g_execSqlFile(db, QStringLiteral(MARLO_SOURCE_DIR "/Resources/sqlfile/createdb")), 0);

        // Reading an empty table succeeds and does not clear the list, so a caller that reuses a
        // list has to clear it first, as this test does further down.
        QStringList ids{"untouched"};
        QCOMPARE(selectTableIds(db, "image", &ids), 0);
        QCOMPARE(ids, QStringList{"untouched"});

        QCOMPARE(replaceTableIds(db, "image", {"5", "9", "x", "12"}), 0);
        QCOMPARE(replaceTableIds(db, "image", {"31", "7", "abc"}), 0);
        QCOMPARE(replaceTableIds(db, "picture", {"4"}), 0);
        ids.clear();
        QCOMPARE(selectTableIds(db, "image", &ids), 0);
        // The ids come back in the order they were stored, not sorted: 31 stands before 7. Nothing
        // of the first list is left, and "abc" has become 0.
        QCOMPARE(ids, (QStringList{"31", "7", "0"}));
        QCOMPARE(testsupport::columnValues(db, "select _id from picture"), QStringList{"4"});

        // A row the database refuses half-way: the earlier list stays whole.
        sqlite3 *raw = nullptr;
        QCOMPARE(sqlite3_open(db.toUtf8().constData(), &raw), SQLITE_OK);
        // The trigger refuses only the id 13, which lets the test fail in the middle of a list. It
        // goes in through a connection of its own, closed before the next replacement.
        QCOMPARE(sqlite3_exec(raw, "create trigger refuse before insert on image when new._id = 13 "
                                   "begin select raise(abort, 'refused'); end;", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(raw);
        // The 1 is accepted before the 13 is refused. SQLite's abort undoes only the failing
        // statement and leaves the transaction open, so the function itself has to roll back both
        // the removal of the old rows and the inserted 1.
        QCOMPARE(replaceTableIds(db, "image", {"1", "13", "2"}), -1);
        QCOMPARE(testsupport::columnValues(db, "select _id from image"), (QStringList{"31", "7", "0"}));

        // An empty list is valid input and empties the table.
        QCOMPARE(replaceTableIds(db, "image", {}), 0);
        QVERIFY(testsupport::columnValues(db, "select _id from image").isEmpty());

        // Only the two tables; a database that is not there.
        QCOMPARE(replaceTableIds(db, "image; drop table picture", {"1"}), -1);
        QCOMPARE(testsupport::columnValues(db, "select _id from picture"), QStringList{"4"});
        ids = QStringList{"kept"};
        // The folder is missing as well, so SQLite cannot simply create an empty database there.
        QCOMPARE(selectTableIds(m_out.path() + "/none/x.db", "image", &ids), -1);
        QCOMPARE(ids, QStringList{"kept"});
    }
};

// Creates the application object and runs the private slots in the order they are declared. The
// include after it is needed because a Q_OBJECT class defined in a .cpp file gets its moc code
// only that way.
QTEST_MAIN(TransferProcessorsTest)
#include "tst_transferprocessors.moc"
