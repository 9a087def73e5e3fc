// Contacts from the fake phone agent to the mirror and the screens, with the real transport: the
// contacts page's pulls and the label lists over the bulk channel, the photo batch of the start-up
// loader, the contact and group commands through TManager and their processors, a pushed change's
// rows and photo. What the mirror, the program-wide lists and the screens hold afterwards.
#include "bulktestsupport.h"
#include "mirrorphone.h"
#include "mirrortestdb.h"
#include "screenlistener.h"
#include "testsupport.h"

#include "agent/reply/resultstores.h"
#include "agent/request/agentrequestthread.h"
#include "agent/request/agentstate.h"
#include "agent/request/bulkchannel.h"
#include "agent/request/crecvphonedata.h"
#include "agent/request/crequestphonedata.h"
#include "agent/request/initloadtasks.h"
#include "agent/request/phonedatarequester.h"
#include "agent/request/requestsender.h"
#include "agent/request/tmanager.h"
#include "core/appenv.h"
#include "core/commandcode.h"
#include "core/phonestate.h"
#include "core/syscfg.h"
#include "core/uinotifier.h"
#include "processors/abstractdatamanager.h"
#include "processors/abstractdatamanagerfactory.h"
#include "processors/bulkprocessors.h"
#include "processors/contactprocessors.h"
#include "processors/startupseams.h"
#include "processors/storedatabasehooks.h"
#include "store/contactdb.h"
#include "store/contactqueries.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <memory>

using namespace CommandCode;
using testsupport::MirrorTestDb;

namespace {

// Guards queuedQueries, which the queueLocalQuery hook appends to while the test thread counts and
// empties it.
QMutex queriesMutex;
QList<int> queuedQueries;

// Copies and clears under one lock, so a code queued between the two steps cannot be lost. Calling
// it for its side effect alone resets the record before a step whose queries are to be counted.
QList<int> takeQueries()
{
    QMutexLocker lock(&queriesMutex);
    const QList<int> out = queuedQueries;
    queuedQueries.clear();
    return out;
}

QMutex reportedMutex;
// Nothing clears this list during the run, so a code stays reported once seen. Waiting on a code
// proves something only if no earlier step has already caused it.
QList<int> reportedCodes;   // the codes the receive side has dealt with

// True once every code has been seen at least once, in whatever order and however often; an empty
// list gives true.
bool reported(const QList<int> &codes)
{
    QMutexLocker lock(&reportedMutex);
    for (int code : codes) {
        if (!reportedCodes.contains(code))
            return false;
    }
    return true;
}

// Looks without emptying, so a QTRY macro can poll it. Polling takeQueries() would throw away the
// partial count on each try.
int queuedCount()
{
    QMutexLocker lock(&queriesMutex);
    return queuedQueries.size();
}

using Send = std::function<void(RequestSender &, TManager *)>;

} // namespace

// Lets the std::function travel in a QVariant, which QTest::addColumn and QFETCH need. The macro
// has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Send)

class ContactRoadTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    // Qt Test runs the slots in the order declared here, and they share one mirror: the commands
    // act on contact 6, which this first load brings in, and the last test meets the photo the
    // commands stored for it.
    void startupFillsLabelsAndPhotos();
    void commands_data();
    void commands();
    void changedContactAndPhoto();

private:
    // Members are destroyed in reverse order, so the mirror goes before the app folder and this
    // home folder goes last.
    QTemporaryDir m_home;
    std::unique_ptr<testsupport::AppFolder> m_folder;
    std::unique_ptr<MirrorTestDb> m_db;
    FakePhoneAgent m_agent;
    RequestSender m_sender;
};

// Builds the surroundings first (folders, hooks, phone, limits, mirror) and starts the two worker
// sides last, so that they find all of it in place. A failed check in here makes Qt Test skip the
// test functions.
void ContactRoadTest::initTestCase()
{
    registerSessionMetaTypes();
    UiNotifier::instance();
    QVERIFY(m_home.isValid());
    // Set before the environment is built, so that paths derived from HOME fall inside the
    // temporary folder.
    qputenv("HOME", QFile::encodeName(m_home.path()));
    m_folder = std::make_unique<testsupport::AppFolder>();
    QCOMPARE(setupAppEnvironment(m_folder->path()), 0);
    QCOMPARE(AppSysInit("marlo"), 0);
    QCOMPARE(loadSysCfgValues(), 0);
    installStoreDatabaseHooks();
    installBulkProcessors();
    installContactPhotoReset();
    // Takes the hooks as they stand after the installs above and swaps a single one, leaving the
    // others in force.
    StartupSessionHooks hooks = startupSessionHooks();
    // Notes the code and runs no query; the arguments are dropped. The lock is needed because the
    // test thread may be polling the list at that moment.
    hooks.queueLocalQuery = [](int code, const QStringList &) {
        QMutexLocker lock(&queriesMutex);
        queuedQueries << code;
    };
    setStartupSessionHooks(hooks);

    const quint16 port = m_agent.listen();
    QVERIFY(port != 0);
    QVERIFY(m_agent.loadCannedPhone(testsupport::fixturePath(QStringLiteral("fakephone"))) > 0);
    testsupport::serveMirrorPhone(m_agent);
    // Asked for the photos of both contacts, the phone sends the one it has and ends the stream.
    m_agent.answer(QStringLiteral("contact_photos"), FakeAgentReply::itemStream({QByteArray("\xFF\xD8#five$\xFF\xD9")}));
    // A changed contact's rows, from the data table this phone serves.
    FakeAgentScript changedRows;
    // Parsed once and captured by value below. A fixture that is no JSON array would give an empty
    // one, and then each request would be answered with [].
    const QJsonArray dataRows = QJsonDocument::fromJson(testsupport::mirrorFixtureText("new_getData")).array();
    // Filters per request: contact_id "5" gets the rows whose raw_contact_id is the number 5. The
    // number is turned into text because the request carries its id as a string. An id without
    // rows still gets a reply, an empty array.
    changedRows.responder = [dataRows](const QJsonObject &fields) {
        QJsonArray mine;
        for (const QJsonValue &row : dataRows) {
            if (QString::number(row.toObject().value("raw_contact_id").toInt()) == fields.value("contact_id").toString())
                mine.append(row);
        }
        return QList<FakeAgentReply>{FakeAgentReply::message(QJsonDocument(mine).toJson(QJsonDocument::Compact))};
    };
    m_agent.setScript(QStringLiteral("contacts_data"), changedRows);
    agentPort = port;
    setAgentHost(QStringLiteral("127.0.0.1"));
    CurrentDevice phone;
    phone.selected = true;
    phone.info.device = QStringLiteral("SER1");
    phone.info.model = QStringLiteral("Model X");
    setCurrentDevice(phone);
    // The connect and idle limits are shorter than the 5000 and 10000 ms the tests wait, so a
    // stalled exchange can end before the test gives up.
    AgentTimeLimits limits;
    limits.connectMs = 2000;
    limits.replyIdleMs = 3000;
    limits.pollMs = 20;
    setAgentTimeLimits(limits);
    BulkPacing pacing = testsupport::fastBulkPacing();
    pacing.photoBatchGapMs = 10;
    setBulkPacing(pacing);

    m_db = std::make_unique<MirrorTestDb>();
    QVERIFY(m_db->isValid());
    // Installed before the threads start, so no early code is missed. The flag is ignored: a
    // reported code means dealt with, not succeeded, which is why the tests also read the mirror.
    CRecvPhoneDataManager::instance()->setLoadReporter([](int code, bool) {
        QMutexLocker lock(&reportedMutex);
        reportedCodes << code;
    });
    // The receiving side starts before the requesting side, so it is already running when the
    // first data comes in.
    CRecvPhoneDataManager::instance()->start();
    CRequestPhoneDataManager::instance()->start();
}

// Stops in the reverse of the starting order: first the side that asks, then the side that
// receives, so no new requests feed the receiver while it shuts down. The device is reset after
// both.
void ContactRoadTest::cleanupTestCase()
{
    CRequestPhoneDataManager::instance()->stop();
    CRecvPhoneDataManager::instance()->stop();
    setCurrentDevice(CurrentDevice());
}

void ContactRoadTest::startupFillsLabelsAndPhotos()
{
    PhoneDataRequester().requestStartupLoad(TRADE_VL_REQUEST_CONTACT);
    // The mirror is read once the receive side is through with the page (reading it while the
    // workers write would only slow them down).
    QTRY_VERIFY_WITH_TIMEOUT(reported({TRADE_PHONE_ANDROID_GET_CONSTANT, TRADE_PHONE_ANDROID_GET_GROUPS,
                                       TRADE_PHONE_ANDROID_CONTACT_LABELS, TRADE_PHONE_ANDROID_GET_CALLS,
                                       TRADE_PHONE_ANDROID_GET_DATA, TRADE_PHONE_ANDROID_GET_RAW_CONTACTS}),
                             10000);
    QCOMPARE(m_db->value("select count(*) from v_contacts"), QString("2"));
    const QStringList labelTables{"location_labels", "im_labels", "group_labels", "phone_labels", "org_labels",
                                  "email_labels"};
    for (const QString &table : labelTables)
        QVERIFY2(m_db->value("select count(*) from " + table).toInt() > 0, qPrintable(table));
    // The quotes inside the second label check that such characters survive both the JSON and the
    // SQL on the way in.
    QCOMPARE(m_db->column("select label from email_labels order by _id"), (QStringList{"Home", "Work \"main\""}));
    QCOMPARE(m_db->column("select _id from phone_labels order by _id"), (QStringList{"1", "2", "3", "4"}));

    // The start-up photo loader asks for both contacts; one photo comes, and the batch still ends.
    takeQueries();
    initContactTask loader;
    loader.start();
    // The end of the loader does not mean the photos are in. The pending counter and the icon
    // table are therefore polled separately afterwards.
    QVERIFY(loader.wait(5000));
    QTRY_COMPARE_WITH_TIMEOUT(pendingContactPhotos.load(), 0, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(m_db->column("select _id from contact_icons"), QStringList{"5"}, 5000);
    // Set into the lists in place: no list is read again for the photos.
    QCOMPARE(takeQueries(), QList<int>{});
    const QString photo = m_db->value("select path from contact_icons where _id = 5");
    // Exactly one file, the one the row names: nothing is left behind for the contact whose photo
    // never came.
    QCOMPARE(QDir(sysInfoPaths().contactIconsDir).entryList(QDir::Files), QStringList{QFileInfo(photo).fileName()});
    QFile file(photo);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("\xFF\xD8#five$\xFF\xD9"));   // as the phone holds it

    // The detail pane's question.
    QueryContactCompleteInfoToUi detail;
    // The spy must exist before execute(), which answers within the call; the size is checked
    // without any waiting. Argument 0 is the error flag and argument 2 the data: the contact as
    // JSON, then the photo path.
    QSignalSpy answers(&detail, &AbstractDbManager::signalResponseDataReady);
    detail.execute(TRADE_PHONE_ANDROID_CONTACT_COMPLETE, {"5"});
    QCOMPARE(answers.size(), 1);
    const QStringList data = answers.first().at(2).toStringList();
    QCOMPARE(data.value(1), photo);
    const QJsonObject json = QJsonDocument::fromJson(data.value(0).toUtf8()).object();
    // Double quotes, an apostrophe, a backslash, $ and # in one name: each would show a missing
    // escape somewhere between phone, mirror and JSON.
    QVERIFY(json.value("name").toString().startsWith("Lee \"Q\" O'Neil \\ $1 #2"));
    QCOMPARE(json.value("star").toInt(), 1);
    // A contact the mirror does not hold (gone from the phone): an error naming the asked id.
    answers.clear();
    detail.execute(TRADE_PHONE_ANDROID_CONTACT_COMPLETE, {"77"});
    QCOMPARE(answers.size(), 1);
    QCOMPARE(answers.first().at(0).toBool(), true);
    QCOMPARE(answers.first().at(2).toStringList(), QStringList{"77"});
}

// The rows build on each other and must keep their order: "insert" creates contact 40 for
// "delete", "group insert" creates group 12 for the rename and the delete, and "update" sets the
// star that "star" takes away.
void ContactRoadTest::commands_data()
{
    QTest::addColumn<Send>("send");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("answerError");
    // An empty list means that no answer with the reply's code may reach the screens, not that an
    // empty one is expected.
    QTest::addColumn<QStringList>("answerData");
    // Compared as a whole, so the order and the number of notices count as well as the codes.
    QTest::addColumn<QList<int>>("notices");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("stored");

    const QList<int> changed{GROUPS_DATA_CHANGED, ALL_GROUPS_NUMBER_CHANGED, STARRED_NUMBER_CHANGED,
                             CONTACT_MODEL_DATA_CHANGED};
    // In a raw string the backslashes stay, so the JSON holds an escaped name that parses to Li
    // "Lei". The two adjacent literals join into one document.
    const QString editor = R"({"id":"6","name":"Li \"Lei\"","star":"1","addresses":[{"label":"","type":"2","value":"555"}],)"
                           R"("groups":[{"group":"3"}],"notes":[{"value":"n"}]})";
    QTest::newRow("update") << Send([editor](RequestSender &s, TManager *m) { s.sendContactUpdate(m, {"6", editor}); })
                            << "contact_update" << QByteArray(R"({"id":"6"})") << false << QStringList{"6"} << changed
                            << "select name from v_contact_name where contact_id = 6" << "Li \"Lei\"";
    // The editor's JSON has no id; the 40 comes from the phone's answer and must turn up both in
    // the screen answer and as the mirror's key. The name is empty, so the row is checked by its
    // address.
    QTest::newRow("insert") << Send([](RequestSender &s, TManager *m) {
        s.sendContactInsert(m, {R"({"name":"","addresses":[{"label":"","type":"2","value":"777"}]})"});
    }) << "contact_insert" << QByteArray(R"({"id":"40"})") << false << QStringList{"40"} << changed
                            << "select address from v_addresses where contact_id = 40" << "777";
    // The phone's answer carries only a state, so the id and the star value in the expected data
    // have to come from the request.
    QTest::newRow("star") << Send([](RequestSender &s, TManager *m) { s.sendContactStarred(m, {"6", "0"}); })
                          << "contact_starred" << QByteArray(R"({"state":"success"})") << false
                          << QStringList{"6", "0"} << QList<int>{STARRED_NUMBER_CHANGED, CONTACT_MODEL_DATA_CHANGED}
                          << "select star from contact_star where contact_id = 6" << "0";
    // Means something only after "insert": without contact 40 the count would be 0 in any case.
    QTest::newRow("delete") << Send([](RequestSender &s, TManager *m) { s.sendContactDelete(m, {"40"}); })
                            << "contact_delete" << QByteArray(R"({"state":"success"})") << false << QStringList{"40"}
                            << changed << "select count(*) from v_contacts where contact_id = 40" << "0";
    const QString picture = m_home.filePath("face.jpg");
    // The path of the stored copy is not known beforehand; "*" makes commands() check the file
    // itself instead of comparing text.
    QTest::newRow("new photo") << Send([picture](RequestSender &s, TManager *m) { s.sendContactNewPhoto(m, {"6", picture}); })
                               << "contact_new_photo" << QByteArray(R"({"state":"success"})") << false
                               << QStringList{"6", "*"} << QList<int>{CONTACT_MODEL_DATA_CHANGED}
                               << "select count(*) from contact_icons where _id = 6" << "1";
    // The mirror row joins two sources: the id 12 from the phone's answer and the title from the
    // request.
    QTest::newRow("group insert") << Send([](RequestSender &s, TManager *m) { s.sendGroupsInsert(m, {"Team"}); })
                                  << "groups_insert" << QByteArray(R"({"group_id":"12"})") << false << QStringList()
                                  << QList<int>{GROUPS_DATA_INSERT} << "select title from groups where _id = 12"
                                  << "Team";
    QTest::newRow("group rename") << Send([](RequestSender &s, TManager *m) { s.sendGroupsUpdate(m, {"12", "Crew"}); })
                                  << "groups_update" << QByteArray(R"({"state":"success"})") << false << QStringList()
                                  << QList<int>{GROUPS_DATA_CHANGED, CONTACT_MODEL_DATA_CHANGED}
                                  << "select title from groups where _id = 12" << "Crew";
    QTest::newRow("group delete") << Send([](RequestSender &s, TManager *m) { s.sendGroupsDelete(m, {"12"}); })
                                  << "groups_delete" << QByteArray(R"({"state":"success"})") << false << QStringList()
                                  << QList<int>() << "select count(*) from groups where _id = 12" << "0";
}

// Takes one command the whole way: script the phone, send through a TManager, hand the reply to
// the processor the factory picks, then compare the mirror, the notices and the screen answers
// with the row.
void ContactRoadTest::commands()
{
    QFETCH(Send, send);
    QFETCH(QString, command);
    QFETCH(QByteArray, answer);
    QFETCH(bool, answerError);
    QFETCH(QStringList, answerData);
    QFETCH(QList<int>, notices);
    QFETCH(QString, sql);
    QFETCH(QString, stored);
    // Written before the command is sent, since the send is given only the path. Leaving the block
    // closes the file and so flushes it to disk.
    if (command == "contact_new_photo") {
        QFile picture(m_home.filePath("face.jpg"));
        QVERIFY(picture.open(QIODevice::WriteOnly));
        picture.write("\xFF\xD8 #$ picture \xFF\xD9");
    }
    // These three commands are answered in two steps, a ready and then the result; the others get
    // their result in a single message.
    if (command == "contact_update" || command == "contact_insert" || command == "contact_new_photo")
        m_agent.answerSteps(command, {FakeAgentReply::ready(), FakeAgentReply::message(answer)});
    else
        m_agent.answer(command, FakeAgentReply::message(answer));

    // Has to listen before the command goes out, or notices raised along the way would be missed.
    testsupport::ScreenListener screens;
    TManager manager;
    QSignalSpy replies(&manager, &TManager::signalRecieveMsg);
    send(m_sender, &manager);
    // wait() counts only signals that arrive while it runs, so the reply has to come through the
    // event loop and not from within send().
    QVERIFY(replies.wait(5000));
    const bool error = replies.first().at(0).toBool();
    QVERIFY(!error);
    // What the main window does with an agent reply.
    QPointer<AbstractDataManager> processor =
        AbstractDataManagerFactory::createDataManager(error, replies.first().at(1).value<STUSKTRES>());
    QVERIFY(processor);
    // The processor deletes itself when it has finished, so its destruction serves as the sign of
    // completion. It must not be touched after the wait below.
    QSignalSpy done(processor.data(), &QObject::destroyed);
    processor->start();
    QVERIFY(done.wait(5000));
    // Delivers what is still queued for this thread, so that late notices are in the listener
    // before they are compared.
    QCoreApplication::processEvents();

    QCOMPARE(m_db->value(sql), stored);
    QList<int> heard;
    for (const testsupport::ScreenMessage &n : screens.notices)
        heard << n.code;
    QCOMPARE(heard, notices);
    const QList<testsupport::ScreenMessage> own = testsupport::withCode(screens.answers, replies.first().at(1).value<STUSKTRES>().code);
    if (answerData.isEmpty()) {
        QVERIFY(own.isEmpty());
    } else {
        QCOMPARE(own.size(), 1);
        QCOMPARE(own.first().error, answerError);
        // value(1) gives an empty string for a list of one entry, so rows such as {"6"} fall
        // through to the plain comparison.
        if (answerData.value(1) == "*") {
            // The new photo's file: in the photo folder, holding the picture's bytes.
            QCOMPARE(own.first().data.value(0), answerData.value(0));
            QFile copy(own.first().data.value(1));
            QVERIFY(copy.open(QIODevice::ReadOnly));
            QCOMPARE(copy.readAll(), QByteArray("\xFF\xD8 #$ picture \xFF\xD9"));
            QCOMPARE(QFileInfo(copy).absolutePath(), QDir(sysInfoPaths().contactIconsDir).absolutePath());
        } else {
            QCOMPARE(own.first().data, answerData);
        }
    }
    // Reads the contact back through the detail query as well, to show that the star, note and
    // number of the editor's JSON reached the mirror and not just the name.
    if (command == "contact_update") {
        STUTACONTACTDETAIL detail;
        QCOMPARE(g_getContactDetail(m_db->path(), 6, &detail), 0);
        QCOMPARE(detail.star, QString("1"));
        QCOMPARE(detail.notes, QString("n"));
        QCOMPARE(detail.addresses.first().value, QString("555"));
    }
}

void ContactRoadTest::changedContactAndPhoto()
{
    takeQueries();
    PhoneDataRequester requester;
    for (int reply = 0; reply < 3; ++reply)
        requester.requestPhoneData(TRADE_PHONE_ANDROID_CONTACT_CHANGE_DATA, {"5"});
    // Three changes, each queuing four queries, make 12. A smaller count keeps the wait going, and
    // a count that stays above 12 fails it.
    QTRY_COMPARE_WITH_TIMEOUT(queuedCount(), 12, 10000);
    // The same contact was written three times over and must still be a single row.
    QCOMPARE(m_db->value("select count(*) from v_contacts where contact_id = 5"), QString("1"));

    // Contact 6 already has a photo from the "new photo" row, so a count of 1 together with the
    // new bytes shows that it was replaced, not added to.
    requester.requestPhoneData(TRADE_PHONE_ANDROID_CONTACT_PHOTO, {"6"});
    QTRY_VERIFY_WITH_TIMEOUT(reported({TRADE_PHONE_ANDROID_CONTACT_PHOTO}), 10000);
    QCOMPARE(m_db->value("select count(*) from contact_icons where _id = 6"), QString("1"));
    QFile photo(m_db->value("select path from contact_icons where _id = 6"));
    QVERIFY(photo.open(QIODevice::ReadOnly));
    // The length is given explicitly: 4 bytes, the 10 characters in the middle and 2 closing bytes
    // make 16.
    QCOMPARE(photo.readAll(), QByteArray("\xFF\xD8\xFF\xE0#$JFIF#&$@\xFF\xD9", 16));
}

QTEST_MAIN(ContactRoadTest)
#include "tst_contactroad.moc"
