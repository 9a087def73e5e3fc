// The contact and group processors and the contact screens' local queries on a seeded phone
// database: what the mirror and the program-wide lists hold afterwards, the exact notices and
// answers, the follow-ups, and the JSON the screens read.
#include "mirrortestdb.h"
#include "screenlistener.h"
#include "testsupport.h"

#include "agent/reply/contactreplies.h"
#include "agent/reply/resultstores.h"
#include "agent/request/initloadtasks.h"
#include "core/appenv.h"
#include "core/commandcode.h"
#include "core/phonestate.h"
#include "core/sessionstate.h"
#include "core/syscfg.h"
#include "core/uinotifier.h"
#include "processors/abstractdatamanager.h"
#include "processors/abstractdatamanagerfactory.h"
#include "processors/contactprocessors.h"
#include "processors/startupseams.h"
#include "processors/storedatabasehooks.h"
#include "store/contactdb.h"
#include "store/contactlistseams.h"
#include "store/contactqueries.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace CommandCode;
using testsupport::MirrorTestDb;
using testsupport::ScreenMessage;

namespace {

// Runs the factory's processor of the reply on its thread to its end; the follow-up signals it
// emitted, by name.
QStringList runProcessor(bool error, const STUSKTRES &reply)
{
    // The processor goes away by itself at the end of its run and nothing here deletes it, so it
    // is held in a QPointer, which turns null when the object is destroyed.
    QPointer<AbstractDataManager> processor = AbstractDataManagerFactory::createDataManager(error, reply);
    // The marker entry keeps a reply without a processor apart from a processor that ran and asked
    // for nothing: a test expecting an empty list fails on the marker.
    if (!processor)
        return {"<no processor>"};
    QStringList followUps;
    // The context belongs to the calling thread, so a signal emitted on another thread is queued
    // and its lambda runs here, leaving followUps to one thread. It is declared after followUps
    // and therefore goes first, taking the connections with it.
    QObject context;
    QObject::connect(processor, &AbstractDataManager::signalGetAllCalls, &context, [&] { followUps << "calls"; });
    QObject::connect(processor, &AbstractDataManager::signalGetAllThreads, &context, [&] { followUps << "threads"; });
    QObject::connect(processor, &AbstractDataManager::signalGetAllSms, &context, [&] { followUps << "sms"; });
    QObject::connect(processor, &AbstractDataManager::signalGetAllContact, &context, [&] { followUps << "contacts"; });
    QObject::connect(processor, &AbstractDataManager::signalSetContactModel, &context, [&] { followUps << "model"; });
    // The spy has to be in place before start(), or a short run could be over before anyone
    // listens for its end.
    QSignalSpy destroyed(processor.data(), &QObject::destroyed);
    processor->start();
    destroyed.wait(5000);
    // The wait can return with queued signals still undelivered. This pass hands them out, so the
    // follow-ups, and what a ScreenListener gathers by queued delivery, are there when the caller
    // compares them.
    QCoreApplication::processEvents();
    return followUps;
}

// Keeps the order of arrival, so comparing the result with a list checks the sequence of the
// messages as well as their presence.
QList<int> codesOf(const QList<ScreenMessage> &messages)
{
    QList<int> codes;
    for (const ScreenMessage &m : messages)
        codes << m.code;
    return codes;
}

// Fills three fields and leaves the others at their defaults. The starred test relies on that: a
// star that was not taken over still reads as an empty string.
STUTACONTACTDATA listed(const QString &id, const QString &name, const QString &photo = QString())
{
    STUTACONTACTDATA contact;
    contact.id = id;
    contact.name = name;
    contact.photoUrl = photo;
    return contact;
}

QStringList idsOf(const QList<STUTACONTACTDATA> &contacts)
{
    QStringList ids;
    for (const STUTACONTACTDATA &c : contacts)
        ids << c.id;
    return ids;
}

// The notices expected, in this order, when the set of contacts or a contact's content changes.
// The update and delete tests compare against it element by element.
const QList<int> contactsChanged{GROUPS_DATA_CHANGED, ALL_GROUPS_NUMBER_CHANGED, STARRED_NUMBER_CHANGED,
                                 CONTACT_MODEL_DATA_CHANGED};

// The tricky texts a phone may hold.
const QString trickyName = QString::fromUtf8("Lee \"Q\" \\ \xF0\x9F\x98\x80\nline\ttab");

// The text is wrapped in an array because the document is written from an array, then the brackets
// are cut off. For the text a the array is ["a"], 5 bytes, and mid(1, 3) leaves "a" with its
// quotes. The brackets are single bytes, so the cut cannot split a UTF-8 character.
QString jsonString(const QString &text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

} // namespace

// Tests share the mirror, the selected phone and the program-wide lists. Qt Test runs init() and
// cleanup() around each data row, so a row may drop tables or deselect the phone without touching
// the next one.
class ContactProcessorsTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls initTestCase() once before the tests, and init() and cleanup() around each of
    // them. A slot ending in _data feeds rows to the test of the same name.
    void initTestCase();
    void init();
    void cleanup();

    void updateReplacesListEntry();
    void updateWithoutIdStillRefreshes();
    void insertAppends();
    void agentErrorsAnswerRawText_data();
    void agentErrorsAnswerRawText();
    void starred_data();
    void starred();
    void deleted_data();
    void deleted();
    void newPhoto_data();
    void newPhoto();
    void newPhotoWithoutPhoneOrArguments();
    void groups();
    void contactListAndGroupCounts();
    void guessFav_data();
    void guessFav();

    void detailJsonReadsBack();
    void groupAndLabelAnswers();
    void counts();
    void spellingRefillKeepsOneRow();
    void contactListRefill();
    void callLogPages();

    void changedContactRefills();
    void photoBatch();
    void photosStoredPerRequest();
    void onePhoto();

private:
    void seedContact(const QString &id, const QString &json);

    // Declared first and therefore destroyed last, after the application folder and the database,
    // since HOME points into it for the whole run.
    QTemporaryDir m_home;
    std::unique_ptr<testsupport::AppFolder> m_folder;
    std::unique_ptr<MirrorTestDb> m_db;
    // Code and arguments of each local query a handler asked for. The hook set in initTestCase()
    // only records them, so a test sees the request without the query being run.
    QList<QPair<int, QStringList>> m_localQueries;
};

void ContactProcessorsTest::initTestCase()
{
    // Signals that cross threads are queued, and Qt can queue only argument types it knows, so the
    // registration comes before a processor is started.
    registerSessionMetaTypes();
    UiNotifier::instance();
    QVERIFY(m_home.isValid());
    // Set before the application folder and the environment are made, so that whatever looks up
    // HOME from here on lands in the temporary folder and not in the real user's home.
    qputenv("HOME", QFile::encodeName(m_home.path()));
    m_folder = std::make_unique<testsupport::AppFolder>();
    QCOMPARE(setupAppEnvironment(m_folder->path()), 0);
    QCOMPARE(AppSysInit("marlo"), 0);
    QCOMPARE(loadSysCfgValues(), 0);
    installStoreDatabaseHooks();

    installContactProcessors();
    // The current hooks are taken, one member is changed and the set is put back, which leaves the
    // others as installed. This has to follow installContactProcessors(), or an installation of
    // hooks there could replace the recorder.
    StartupSessionHooks hooks = startupSessionHooks();
    hooks.queueLocalQuery = [this](int code, const QStringList &args) { m_localQueries.append({code, args}); };
    setStartupSessionHooks(hooks);
}

// Each data row gets a new database, which is what allows the "write fails" rows to drop a table.
// Groups 3 and 5 are the ones the tests refer to; the prefix in the title of group 5 is there to
// be removed by the group query.
void ContactProcessorsTest::init()
{
    m_db = std::make_unique<MirrorTestDb>();
    QVERIFY(m_db->isValid());
    m_db->addStandardConstants();
    QVERIFY(m_db->exec("insert into groups(_id,title) values(3,'Friends'),(5,'System Group: Family')"));
    // The device and model become part of a stored photo's file name: SER1 and "Model X" give
    // SER1_ModelX_ before the contact id.
    CurrentDevice phone;
    phone.selected = true;
    phone.info.device = "SER1";
    phone.info.model = "Model X";
    setCurrentDevice(phone);
    // These lists belong to the program and not to the test object, so entries of the previous
    // test would still be in them.
    allContacts.clear();
    allCallLogs.clear();
    m_localQueries.clear();
}

// The phone is deselected before the database object goes, so no phone stays selected whose mirror
// has been removed.
void ContactProcessorsTest::cleanup()
{
    setCurrentDevice(CurrentDevice());
    m_db.reset();
}

// Stores a contact by way of the insert reply's parser, so the rows are those a real insert would
// leave. The reply is made up from the id and closed with the $ that ends an agent reply. A
// failing QCOMPARE in here returns from this helper only: the failure is recorded, but the calling
// test runs on.
void ContactProcessorsTest::seedContact(const QString &id, const QString &json)
{
    QCOMPARE(parseContactInsertReply({json}, QStringLiteral("{\"id\":\"%1\"}$").arg(id)).id, id);
}

// The id comes from the reply while the fields come from the JSON that was sent, which has no id.
// The outcome is checked in the list, at the screens and in the mirror.
void ContactProcessorsTest::updateReplacesListEntry()
{
    seedContact("5", R"({"name":"Old","addresses":[{"label":"","type":"2","value":"1"}]})");
    allContacts.replace({listed("5", "Old", "/p/5"), listed("6", "Other")});
    // The listener is created after the seeding and before the run, so that it gathers what the
    // processor causes.
    testsupport::ScreenListener screens;
    STUSKTRES reply;
    reply.code = TRADE_PHONE_ANDROID_CONTACT_UPDATE;
    reply.reply = R"({"id":"5"}$)";
    reply.args = QStringList{R"({"name":"New","star":"1","groups":[{"group":"3"}]})"};
    QCOMPARE(runProcessor(false, reply), (QStringList{"calls", "threads", "sms"}));

    const QList<STUTACONTACTDATA> contacts = allContacts.snapshot();
    // The entry is taken out and the new one added at the end, so 5, 6 becomes 6, 5. Code that
    // remembers a position in this list cannot rely on it across an update.
    QCOMPARE(idsOf(contacts), (QStringList{"6", "5"}));
    QCOMPARE(contacts.last().name, QString("New"));
    // The JSON sent holds no photo, so this path can only have been carried over from the entry
    // that was replaced.
    QCOMPARE(contacts.last().photoUrl, QString("/p/5"));
    // The JSON names its groups as objects, {"group":"3"}, while the list entry keeps the bare
    // ids.
    QCOMPARE(contacts.last().groups, QStringList{"3"});
    QCOMPARE(codesOf(screens.notices), contactsChanged);
    QCOMPARE(screens.answers.size(), 1);
    QCOMPARE(screens.answers.first().data, QStringList{"5"});
    QVERIFY(!screens.answers.first().error);

    STUTACONTACTDETAIL stored;
    QCOMPARE(g_getContactDetail(m_db->path(), 5, &stored), 0);
    QCOMPARE(stored.name, QString("New"));
    QCOMPARE(stored.star, QString("1"));
}

// An empty id in the reply leaves the list alone, with no entry added for the new name. The
// follow-ups, notices and answer still go out, the answer carrying one empty string.
void ContactProcessorsTest::updateWithoutIdStillRefreshes()
{
    allContacts.replace({listed("6", "Other")});
    testsupport::ScreenListener screens;
    STUSKTRES reply;
    reply.code = TRADE_PHONE_ANDROID_CONTACT_UPDATE;
    reply.reply = R"({"id":""}$)";
    reply.args = QStringList{R"({"name":"New"})"};
    QCOMPARE(runProcessor(false, reply), (QStringList{"calls", "threads", "sms"}));
    QCOMPARE(idsOf(allContacts.snapshot()), QStringList{"6"});
    QCOMPARE(codesOf(screens.notices), contactsChanged);
    QCOMPARE(screens.answers.first().data, QStringList{QString()});
}

// The contact has an empty name, so the list entry shows its number, 555, instead. Id 9 is new to
// the list and goes behind the entry already there.
void ContactProcessorsTest::insertAppends()
{
    allContacts.replace({listed("6", "Other")});
    testsupport::ScreenListener screens;
    STUSKTRES reply;
    reply.code = TRADE_PHONE_ANDROID_CONTACT_INSERT;
    reply.reply = R"({"id":"9"}$)";
    reply.args = QStringList{R"({"name":"","addresses":[{"label":"","type":"2","value":"555"}]})"};
    runProcessor(false, reply);
    QCOMPARE(idsOf(allContacts.snapshot()), (QStringList{"6", "9"}));
    QCOMPARE(allContacts.snapshot().last().name, QString("555"));
    QCOMPARE(screens.answers.first().data, QStringList{"9"});
    QCOMPARE(m_db->value("select count(*) from v_contacts where contact_id = 9"), QString("1"));
}

// Five commands that share one way of failing, each run through the same test body.
void ContactProcessorsTest::agentErrorsAnswerRawText_data()
{
    QTest::addColumn<int>("code");
    QTest::newRow("update") << int(TRADE_PHONE_ANDROID_CONTACT_UPDATE);
    QTest::newRow("insert") << int(TRADE_PHONE_ANDROID_CONTACT_INSERT);
    QTest::newRow("star") << int(TRADE_PHONE_ANDROID_CONTACT_STARRED);
    QTest::newRow("import") << int(TRADE_PHONE_ANDROID_CONTACT_IMPORT);
    QTest::newRow("backup") << int(TRADE_PHONE_ANDROID_CONTACT_BACKUP);
}

// On an agent error the screens get the reply text as it came, closing $ included, with the error
// flag set. There are no follow-ups, no notices and no row in the data table.
void ContactProcessorsTest::agentErrorsAnswerRawText()
{
    QFETCH(int, code);
    testsupport::ScreenListener screens;
    STUSKTRES reply;
    reply.code = code;
    reply.reply = R"({"error":"Exception: busy"}$)";
    // The arguments, text and extra are all filled in, since different commands read different
    // ones. An empty field can therefore not be the reason why nothing was stored.
    reply.args = QStringList{R"({"name":"A"})"};
    reply.text = "5";
    reply.extra = "1";
    QVERIFY(runProcessor(true, reply).isEmpty());
    QCOMPARE(screens.notices.size(), 0);
    QCOMPARE(screens.answers.size(), 1);
    QVERIFY(screens.answers.first().error);
    QCOMPARE(screens.answers.first().data, QStringList{R"({"error":"Exception: busy"}$)"});
    QCOMPARE(m_db->value("select count(*) from data"), QString("0"));
}

void ContactProcessorsTest::starred_data()
{
    QTest::addColumn<bool>("writeFails");
    QTest::newRow("stored") << false;
    QTest::newRow("write fails") << true;
}

// The contact id travels in text and the new star in extra, and both come back in the answer,
// whether or not the mirror could be written.
void ContactProcessorsTest::starred()
{
    QFETCH(bool, writeFails);
    seedContact("5", R"({"name":"A","star":"0"})");
    allContacts.replace({listed("5", "A")});
    // The table goes only after the contact has been stored, so the seeding works and it is the
    // processor's own write that fails.
    if (writeFails)
        QVERIFY(m_db->exec("drop table contact_star"));
    testsupport::ScreenListener screens;
    STUSKTRES reply;
    reply.code = TRADE_PHONE_ANDROID_CONTACT_STARRED;
    reply.reply = R"({"state":"success"}$)";
    reply.text = "5";
    reply.extra = "1";
    runProcessor(false, reply);
    QCOMPARE(screens.answers.size(), 1);
    QCOMPARE(screens.answers.first().data, (QStringList{"5", "1"}));
    // A mirror that could not take the star says so.
    QCOMPARE(screens.answers.first().error, writeFails);
    // The screens are told to read again only when the star reached the mirror. After a failed
    // write the list entry keeps its old star too, so list and mirror do not drift apart.
    QCOMPARE(codesOf(screens.notices),
             writeFails ? QList<int>() : (QList<int>{STARRED_NUMBER_CHANGED, CONTACT_MODEL_DATA_CHANGED}));
    QCOMPARE(allContacts.snapshot().first().star, writeFails ? QString() : QString("1"));
    if (!writeFails)
        QCOMPARE(m_db->value("select star from contact_star where contact_id = 5"), QString("1"));
}

void ContactProcessorsTest::deleted_data()
{
    QTest::addColumn<bool>("writeFails");
    QTest::newRow("stored") << false;
    QTest::newRow("write fails") << true;
}

// Two contacts are deleted with one reply. Contact 7 exists in the list only and shows that others
// are left alone; the call of contact 5 shows what becomes of a log entry whose contact is gone.
void ContactProcessorsTest::deleted()
{
    QFETCH(bool, writeFails);
    seedContact("5", R"({"name":"A","addresses":[{"label":"","type":"2","value":"100"}]})");
    seedContact("6", R"({"name":"B"})");
    allContacts.replace({listed("5", "A"), listed("6", "B"), listed("7", "C")});
    STUTACALLLOG call;
    call.id = "1";
    call.contactId = "5";
    call.name = "A";
    call.number = "100";
    call.pinyin = "a";
    call.photoFile = "/p";
    allCallLogs.replace({call});
    if (writeFails)
        QVERIFY(m_db->exec("drop table contact_star"));
    testsupport::ScreenListener screens;
    STUSKTRES reply;
    reply.code = TRADE_PHONE_ANDROID_CONTACT_DELETE;
    reply.reply = R"({"state":"success"}$)";
    reply.args = QStringList{"5", "6"};
    const QStringList followUps = runProcessor(false, reply);
    QCOMPARE(screens.answers.size(), 1);
    QCOMPARE(screens.answers.first().data, (QStringList{"5", "6"}));
    QCOMPARE(screens.answers.first().error, writeFails);
    // A failed write leaves everything as it was: three list entries, no notices, no follow-ups.
    // The screens get just the answer with its error flag.
    if (writeFails) {
        QVERIFY(followUps.isEmpty());
        QCOMPARE(screens.notices.size(), 0);
        QCOMPARE(allContacts.snapshot().size(), 3);
        return;
    }
    // No reading of the calls is asked for here, unlike after an update: the call list has already
    // been corrected in place, as the checks below show.
    QCOMPARE(followUps, (QStringList{"threads", "sms"}));
    QCOMPARE(codesOf(screens.notices), contactsChanged);
    QCOMPARE(idsOf(allContacts.snapshot()), QStringList{"7"});
    // The call itself stays. It loses its contact id, spelling and photo, and its name falls back
    // to the number, 100.
    const STUTACALLLOG detached = allCallLogs.snapshot().first();
    QVERIFY(detached.contactId.isEmpty());
    QCOMPARE(detached.name, QString("100"));
    QVERIFY(detached.pinyin.isEmpty() && detached.photoFile.isEmpty());
    // Both seeded contacts are gone from the view, and contact 7 was not in the mirror to begin
    // with.
    QCOMPARE(m_db->value("select count(*) from v_contacts"), QString("0"));
}

// The prefix shows how each part is turned into a file name. The space in "Model X" is dropped.
// "../x" becomes "___x", its leading dots and the slash each an underscore. In "../../y" the inner
// dots stay, giving "___.._y". An id that is not a number is stored under 0.
void ContactProcessorsTest::newPhoto_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("contactId");
    QTest::addColumn<QString>("namePrefix");
    QTest::addColumn<int>("storedId");
    QTest::newRow("plain") << "Model X" << "5" << "SER1_ModelX_5_" << 5;
    QTest::newRow("model climbing out") << "../x" << "5" << "SER1____x_5_" << 5;
    QTest::newRow("id climbing out") << "M" << "../../y" << "SER1_M____.._y_" << 0;
}

void ContactProcessorsTest::newPhoto()
{
    QFETCH(QString, model);
    QFETCH(QString, contactId);
    QFETCH(QString, namePrefix);
    QFETCH(int, storedId);
    // Changes the model only; the device stays SER1 from init(), which is why each expected prefix
    // begins with it.
    updateCurrentDevice([&](CurrentDevice &phone) { phone.info.model = model; });
    QTemporaryDir pictures;
    const QString source = pictures.filePath("face.jpg");
    {
        // The block ends the life of the QFile, which writes out and closes the picture before the
        // processor copies it.
        QFile file(source);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // # and $ have a meaning inside agent replies. A picture taken from a local file must be
        // copied byte for byte, without any such decoding.
        file.write("JPEG#$bytes");
    }
    allContacts.replace({listed(contactId, "A")});
    STUTACALLLOG call;
    call.contactId = contactId;
    allCallLogs.replace({call});
    testsupport::ScreenListener screens;
    STUSKTRES reply;
    reply.code = TRADE_PHONE_ANDROID_CONTACT_NEW_PHOTO;
    reply.reply = R"({"state":"success"}$)";
    reply.args = QStringList{contactId, source};
    QCOMPARE(runProcessor(false, reply), (QStringList{"threads", "sms"}));
    QCOMPARE(screens.answers.size(), 1);
    // The second entry of the answer is the path of the stored copy, not of the source picture.
    // value(1) gives an empty string when the entry is absent, so the checks below fail instead of
    // the program stopping.
    const QString target = screens.answers.first().data.value(1);
    // The copy must lie directly in the icons folder, whatever separators the model or the id
    // contained.
    QCOMPARE(QFileInfo(target).absolutePath(), QDir(sysInfoPaths().contactIconsDir).absolutePath());
    // Only the beginning is compared, because the name goes on after the id with a part this test
    // does not fix.
    QVERIFY2(QFileInfo(target).fileName().startsWith(namePrefix), qPrintable(target));
    QFile copied(target);
    QVERIFY(copied.open(QIODevice::ReadOnly));
    QCOMPARE(copied.readAll(), QByteArray("JPEG#$bytes"));
    QCOMPARE(m_db->value(QStringLiteral("select path from contact_icons where _id = %1").arg(storedId)), target);
    // The same path goes into the mirror, the contact list and the call list, so each of them
    // shows the new picture without being read again.
    QCOMPARE(allContacts.snapshot().first().photoUrl, target);
    QCOMPARE(allCallLogs.snapshot().first().photoFile, target);
    QCOMPARE(codesOf(screens.notices), QList<int>{CONTACT_MODEL_DATA_CHANGED});
}

// Three cases with one reply: three arguments instead of two, then a source that does not exist,
// then no phone selected. The first two stay silent, so the single answer at the end belongs to
// the third.
void ContactProcessorsTest::newPhotoWithoutPhoneOrArguments()
{
    testsupport::ScreenListener screens;
    STUSKTRES reply;
    reply.code = TRADE_PHONE_ANDROID_CONTACT_NEW_PHOTO;
    reply.args = QStringList{"5", "/no/such/file", "extra"};
    QVERIFY(runProcessor(false, reply).isEmpty());
    reply.args = QStringList{"5", "/no/such/file"};
    QVERIFY(runProcessor(false, reply).isEmpty());   // the copy fails
    QCOMPARE(screens.answers.size(), 0);
    // Without a selected phone the arguments come back unchanged, even though the source file does
    // not exist, so this case is answered without a copy.
    setCurrentDevice(CurrentDevice());
    runProcessor(false, reply);
    QCOMPARE(screens.answers.size(), 1);
    QCOMPARE(screens.answers.first().data, reply.args);
}

// Follows group 8 through insert, rename and delete. The steps build on each other: the rename
// needs the row the insert made, and the delete needs the renamed one.
void ContactProcessorsTest::groups()
{
    testsupport::ScreenListener screens;
    STUSKTRES insert;
    insert.code = TRADE_PHONE_ANDROID_GROUPS_INSERT;
    insert.reply = R"({"group_id":"8"}$)";
    // The new title comes from the request's text and the id from the reply. The quotes in it must
    // reach the table unchanged.
    insert.text = "New \"one\"";
    runProcessor(false, insert);
    QCOMPARE(codesOf(screens.notices), QList<int>{GROUPS_DATA_INSERT});
    QCOMPARE(m_db->value("select title from groups where _id = 8"), QString("New \"one\""));

    // Emptied so that the checks below count the notices of the renames alone.
    screens.notices.clear();
    STUSKTRES rename;
    rename.code = TRADE_PHONE_ANDROID_GROUPS_UPDATE;
    rename.reply = R"({"state":"success"}$)";
    rename.args = QStringList{"8"};
    runProcessor(false, rename);
    QCOMPARE(screens.notices.size(), 0);   // one argument: nothing
    rename.args = QStringList{"8", "Renamed"};
    runProcessor(true, rename);
    QCOMPARE(screens.notices.size(), 0);   // the agent failed: nothing
    runProcessor(false, rename);
    QCOMPARE(codesOf(screens.notices), (QList<int>{GROUPS_DATA_CHANGED, CONTACT_MODEL_DATA_CHANGED}));
    QCOMPARE(m_db->value("select title from groups where _id = 8"), QString("Renamed"));

    STUSKTRES remove;
    remove.code = TRADE_PHONE_ANDROID_GROUPS_DELETE;
    remove.reply = R"({"state":"success"}$)";
    remove.text = "8";
    // A delete the agent could not carry out must leave the row in the mirror. Only the successful
    // one below removes it and asks for the contacts to be read again.
    QVERIFY(runProcessor(true, remove).isEmpty());
    QCOMPARE(m_db->value("select count(*) from groups where _id = 8"), QString("1"));
    QCOMPARE(runProcessor(false, remove), QStringList{"contacts"});
    QCOMPARE(m_db->value("select count(*) from groups where _id = 8"), QString("0"));
}

// Contact 1 is starred and in group 3, contact 2 is in group 3 and in x"y, contact 3 is in none.
// That makes 1 starred, 3 in total, and the counts 1 for id -1, which stands for contacts without
// a group, 2 for group 3 and 1 for x"y.
void ContactProcessorsTest::contactListAndGroupCounts()
{
    testsupport::ScreenListener screens;
    STUSKTRES data;
    data.code = TRADE_PHONE_ANDROID_CONTACT_DATA;
    // Groups may come as bare ids or as objects with a "group" member. Contact 1 uses the first
    // form and contact 2 the second, and both must count towards group 3.
    data.reply = R"([{"id":"1","name":"A","star":"1","groups":["3"]},)"
                 R"({"id":"2","name":"B","addresses":[{"value":"100"}],"groups":[{"group":"3"},{"group":"x\"y"}]},)"
                 R"({"id":"3","name":"C"}]$)";
    QCOMPARE(runProcessor(false, data), QStringList{"model"});
    QCOMPARE(contactsById.snapshot().value("2").addresses, QStringList{"100"});
    const QList<ScreenMessage> answers = screens.answers;
    QCOMPARE(codesOf(answers), (QList<int>{SET_CONTACT_STARRED_TOTAL_COUNT, SET_CONTACT_TOTAL_COUNT, SET_CONTACT_GROUP_COUNT}));
    QCOMPARE(answers.at(0).data, QStringList{"1"});
    QCOMPARE(answers.at(1).data, QStringList{"3"});
    // Parsed instead of compared as text, since the id x"y has to be escaped in the JSON and must
    // come back with its quote.
    const QJsonArray counts = QJsonDocument::fromJson(answers.at(2).data.first().toUtf8()).array();
    QCOMPARE(counts.size(), 3);
    QCOMPARE(counts.at(0).toObject().value("id").toString(), QString("-1"));
    QCOMPARE(counts.at(1).toObject().value("count").toString(), QString("2"));
    QCOMPARE(counts.at(2).toObject().value("id").toString(), QString("x\"y"));

    screens.answers.clear();
    STUSKTRES groups;
    groups.code = TRADE_PHONE_ANDROID_GROUPS_QUERY;
    // The groups reply settles which groups are counted: 9 has no members and appears with 0,
    // while x"y is not in the reply and drops out. The counts are still those of the contacts read
    // before.
    groups.reply = R"([{"id":"3","title":"Friends"},{"id":"9","title":"Empty"}]$)";
    runProcessor(false, groups);
    QCOMPARE(codesOf(screens.answers), (QList<int>{TRADE_PHONE_ANDROID_GROUPS_QUERY, SET_CONTACT_GROUP_COUNT}));
    QCOMPARE(screens.answers.at(0).data, QStringList{R"([{"id":"3","title":"Friends"},{"id":"9","title":"Empty"}])"});
    QCOMPARE(screens.answers.at(1).data,
             QStringList{R"([{"id":"-1","count":"1"},{"id":"3","count":"2"},{"id":"9","count":"0"}])"});

    // With the lookup emptied not even the -1 entry is left, so the screens get an empty array
    // that is still valid JSON.
    groupLookup.clear();
    QCOMPARE(groupMemberCountsJson(), QString("[]"));
}

// The body is handed on only when issucc is "1". A refusal and a body that is not JSON give an
// empty string without the error flag, which is set for the failed exchange alone.
void ContactProcessorsTest::guessFav_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("error");
    QTest::addColumn<QString>("first");
    QTest::newRow("success") << QByteArray(R"({"issucc":"1","list":[]})") << false << R"({"issucc":"1","list":[]})";
    QTest::newRow("not a success") << QByteArray(R"({"issucc":"0"})") << false << "";
    QTest::newRow("not JSON") << QByteArray("issucc=1") << false << "";
    QTest::newRow("failed exchange") << QByteArray() << true << "";
}

void ContactProcessorsTest::guessFav()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, error);
    QFETCH(QString, first);
    testsupport::ScreenListener screens;
    STUHTTPRES reply;
    reply.code = TRADE_TARN_MARKET_GUESS_FAV;
    reply.body = body;
    reply.extra = "com.example.p";
    // HTTP replies have a type and a factory method of their own, so runProcessor() cannot serve
    // here. The order is the same: spy first, then start, wait for the end and deliver what is
    // queued.
    QPointer<AbstractDataManager> processor = AbstractDataManagerFactory::createHttpDataManager(error, reply);
    QVERIFY(processor);
    QSignalSpy destroyed(processor.data(), &QObject::destroyed);
    processor->start();
    QVERIFY(destroyed.wait(5000));
    QCoreApplication::processEvents();
    QCOMPARE(screens.answers.size(), 1);
    QCOMPARE(screens.answers.first().error, error);
    // The package name comes back in second place in every case, even when the first entry is
    // empty, so the answer can be matched to its request.
    QCOMPARE(screens.answers.first().data, (QStringList{first, "com.example.p"}));
}

// Stores a contact full of quotes, backslashes, line breaks and a four-byte character, then reads
// it back through the JSON the screen gets. A text escaped twice or not at all would differ or
// fail to parse.
void ContactProcessorsTest::detailJsonReadsBack()
{
    // arg() replaces each %1, so name, label and note get the same text. jsonString() brings its
    // own quotes, which is why the placeholders stand without any.
    const QString json = QStringLiteral(R"({"name":%1,"star":"1","addresses":[{"label":%1,"type":"2","value":"1\"2"}],)"
                                        R"("groups":[{"group":"3"}],"notes":[{"value":%1}]})")
                             .arg(jsonString(trickyName));
    seedContact("5", json);
    QCOMPARE(g_replaceContactIcons(m_db->path(), {{5, "/icons/SER1_5"}}), 0);
    QueryContactCompleteInfoToUi query;
    QSignalSpy answers(&query, &AbstractDbManager::signalResponseDataReady);
    // execute() is called directly on this thread, so the answer is in the spy when it returns and
    // no event loop is needed.
    query.execute(TRADE_PHONE_ANDROID_CONTACT_COMPLETE, {"5"});
    QCOMPARE(answers.size(), 1);
    // The third signal argument is the data: the JSON first, the icon path second.
    const QStringList data = answers.first().at(2).toStringList();
    QCOMPARE(data.value(1), QString("/icons/SER1_5"));
    QJsonParseError parseError;
    const QJsonObject detail = QJsonDocument::fromJson(data.first().toUtf8(), &parseError).object();
    QCOMPARE(parseError.error, QJsonParseError::NoError);
    QCOMPARE(detail.value("id").toString(), QString("5"));
    QCOMPARE(detail.value("name").toString(), trickyName);
    // The star was sent as a string but has to be written as a number here, since
    // QJsonValue::toInt() gives 0 for a string.
    QCOMPARE(detail.value("star").toInt(), 1);
    QCOMPARE(detail.value("addresses").toArray().first().toObject().value("label").toString(), trickyName);
    QCOMPARE(detail.value("addresses").toArray().first().toObject().value("value").toString(), QString("1\"2"));
    QCOMPARE(detail.value("groups").toArray().first().toObject().value("group").toString(), QString("3"));
    QCOMPARE(detail.value("notes").toArray().size(), 1);
    QCOMPARE(detail.value("notes").toArray().first().toObject().value("value").toString(), trickyName);
    QCOMPARE(detail.value("emails").toArray().size(), 0);

    // Without a contact id there is nothing to look up and no answer is sent, not even an empty
    // one.
    answers.clear();
    query.execute(TRADE_PHONE_ANDROID_CONTACT_COMPLETE, {});
    QCOMPARE(answers.size(), 0);
}

void ContactProcessorsTest::groupAndLabelAnswers()
{
    seedContact("5", R"({"name":"A","groups":[{"group":"3"}]})");
    seedContact("6", R"({"name":"B"})");
    QueryContactGroupsToUI groups;
    QSignalSpy groupAnswers(&groups, &AbstractDbManager::signalResponseDataReady);
    // Lowered first, so that finding it raised afterwards shows that the query did it.
    dataReadyFlags[ReadyGroups] = false;
    groups.execute(GROUPS_DATA_INSERT, {});
    QVERIFY(dataReadyFlags[ReadyGroups]);
    QCOMPARE(groupAnswers.first().at(1).toInt(), int(GROUPS_DATA_INSERT));
    const QJsonArray list = QJsonDocument::fromJson(groupAnswers.first().at(2).toStringList().first().toUtf8()).array();
    // Gathered by id so that the checks do not depend on the order in which the groups are listed.
    QMap<QString, QPair<QString, int>> byId;
    for (const QJsonValue &g : list)
        byId.insert(g.toObject().value("id").toString(),
                    {g.toObject().value("title").toString(), g.toObject().value("groupCount").toInt()});
    // Contact 5 is the one member of Friends, and contact 6, in no group, is counted under -1. The
    // title of group 5 comes without the "System Group: " it is stored with.
    QCOMPARE(byId.value("3"), qMakePair(QString("Friends"), 1));
    QCOMPARE(byId.value("5").first, QString("Family"));
    QCOMPARE(byId.value("-1").second, 1);

    // The backslashes are escaped once for C++ and once for JSON: a\\\"b in the source is a\"b in
    // the reply and a"b as a label.
    parseContactLabelsReply(QStringLiteral("{\"location_labels\":[\"Home\"],\"IM_labels\":[%1],\"phone_labels\":[\"a\\\"b\",\"c\\\\d\"],"
                                           "\"org_labels\":[],\"email_labels\":[\"Work\"]}$")
                                .arg(jsonString(trickyName)));
    QueryContactLabelsDataToUi labels;
    QSignalSpy labelAnswers(&labels, &AbstractDbManager::signalResponseDataReady);
    labels.execute(CONTACT_LABELS_CHANGED, {});
    QCOMPARE(labelAnswers.size(), 1);
    // The answer carries the labels command's code, although the query was run with the change
    // notice's code. The group query above answers with the code it was given.
    QCOMPARE(labelAnswers.first().at(1).toInt(), int(TRADE_PHONE_ANDROID_CONTACT_LABELS));
    QJsonParseError parseError;
    const QJsonObject lists =
        QJsonDocument::fromJson(labelAnswers.first().at(2).toStringList().first().toUtf8(), &parseError).object();
    QCOMPARE(parseError.error, QJsonParseError::NoError);
    // An empty list is still present under its key, so a screen finds the same five keys each
    // time.
    QCOMPARE(lists.keys().size(), 5);
    QCOMPARE(lists.value("IM_labels").toArray().first().toString(), trickyName);
    QCOMPARE(lists.value("phone_labels").toArray().at(0).toString(), QString("a\"b"));
    QCOMPARE(lists.value("phone_labels").toArray().at(1).toString(), QString("c\\d"));
    QCOMPARE(lists.value("org_labels").toArray().size(), 0);

    // A label list that cannot be read: no answer.
    QVERIFY(m_db->exec("drop table org_labels"));
    labelAnswers.clear();
    labels.execute(CONTACT_LABELS_CHANGED, {});
    QCOMPARE(labelAnswers.size(), 0);
}

// Two contacts, one of them starred, and two calls of type 3, which are counted in the third place
// of the call answer.
void ContactProcessorsTest::counts()
{
    seedContact("5", R"({"name":"A","star":"1"})");
    seedContact("6", R"({"name":"B","star":"0"})");
    QVERIFY(m_db->exec("insert into calls(_id,number,date,duration,type,new) values(1,'1',0,0,3,0),(2,'2',0,0,3,0)"));
    QueryContactTotalCountToUi total;
    QSignalSpy totalAnswers(&total, &AbstractDbManager::signalResponseDataReady);
    total.execute(ALL_GROUPS_NUMBER_CHANGED, {});
    QCOMPARE(totalAnswers.first().at(2).toStringList(), QStringList{"2"});
    QueryContactStarCountToUi starred;
    QSignalSpy starAnswers(&starred, &AbstractDbManager::signalResponseDataReady);
    starred.execute(STARRED_NUMBER_CHANGED, {});
    QCOMPARE(starAnswers.first().at(2).toStringList(), QStringList{"1"});
    QueryCalllogCountToUi calls;
    QSignalSpy callAnswers(&calls, &AbstractDbManager::signalResponseDataReady);
    calls.execute(CALLS_GROUPS_DATA_CHANGED, {});
    QCOMPARE(callAnswers.first().at(2).toStringList(), (QStringList{"0", "0", "2"}));

    // With a path that cannot be opened the total is answered as "0", so the screen still gets a
    // number to show. The spy is emptied first because first() would otherwise return the earlier
    // answer.
    setPhoneDatabasePath(m_home.filePath("no/such/db"));
    totalAnswers.clear();
    total.execute(ALL_GROUPS_NUMBER_CHANGED, {});
    QCOMPARE(totalAnswers.first().at(2).toStringList(), QStringList{"0"});
}

// The refill runs repeatedly on the same contacts and has to replace its rows. Three runs must
// leave one spelling row for contact 5, and the view must still show each of the two contacts
// once.
void ContactProcessorsTest::spellingRefillKeepsOneRow()
{
    seedContact("5", R"({"name":"A"})");
    seedContact("6", R"({"name":"B"})");
    QueryInsertFullSpelling refill;
    for (int run = 0; run < 3; ++run)
        refill.execute(QUERY_INSERT_FULL_SPELLING, {});
    QCOMPARE(m_db->value("select count(*) from contact_fullspelling where _id = 5"), QString("1"));
    QCOMPARE(m_db->value("select count(*) from v_contacts"), QString("2"));
}

void ContactProcessorsTest::contactListRefill()
{
    seedContact("5", R"({"name":"A"})");
    allContacts.replace({listed("99", "stale")});
    QueryGetAllContactData refill;
    QSignalSpy notices(&refill, &AbstractDbManager::signalNotifyUI);
    // Lowered before each run, because the refill has to raise it on success and on failure alike.
    dataReadyFlags[ReadyContacts] = false;
    refill.execute(QUERY_GET_ALL_CONTACT_DATA, {});
    // The list is replaced as a whole: 99, which the mirror does not know, is gone.
    QCOMPARE(idsOf(allContacts.snapshot()), QStringList{"5"});
    QList<int> codes;
    for (const QList<QVariant> &n : notices)
        codes << n.at(1).toInt();
    QCOMPARE(codes, (QList<int>{GROUPS_DATA_CHANGED, ALL_GROUPS_NUMBER_CHANGED, CONTACT_LABELS_CHANGED,
                                STARRED_NUMBER_CHANGED, CONTACT_MODEL_DATA_CHANGED, MSG_MODEL_DATA_CHANGED}));
    QVERIFY(dataReadyFlags[ReadyContacts]);

    // An unreadable mirror keeps the list and tells the screens; the page can be refreshed again.
    const int held = allContacts.snapshot().size();
    QVERIFY(held > 0);
    setPhoneDatabasePath(m_home.filePath("no/such/db"));
    notices.clear();
    dataReadyFlags[ReadyContacts] = false;
    refill.execute(QUERY_GET_ALL_CONTACT_DATA, {});
    QCOMPARE(allContacts.snapshot().size(), held);
    QCOMPARE(notices.size(), 6);
    // The first argument of each notice is the error flag. The same six notices go out as after a
    // good run, but each one marked as failed.
    for (const QList<QVariant> &n : notices)
        QVERIFY(n.at(0).toBool());
    QVERIFY(dataReadyFlags[ReadyContacts]);
}

void ContactProcessorsTest::callLogPages()
{
    // The call-log model's feed, as the contact screens install it: which types each page accepts.
    QList<QStringList> pages;
    ContactListSeams seams;
    // Stands in for the model: it tries the handed-over filter on five types and notes which ones
    // pass, so each query leaves one list in pages.
    seams.showCallLogs = [&](const std::function<bool(const QString &)> &select) {
        QStringList accepted;
        for (const QString &type : {"1", "2", "3", "4", ""}) {
            if (select(type))
                accepted << type;
        }
        pages << accepted;
    };
    setContactListSeams(seams);
    QueryContactCalllogs().execute(QUERY_CONTACT_CALLLOGS, {});
    QueryContactCalllog().execute(QUERY_CONTACT_CALLLOG, {"3"});
    QueryContactCalllog().execute(QUERY_CONTACT_CALLLOG, {"9"});
    QueryContactCalllog().execute(QUERY_CONTACT_CALLLOG, {});
    // The query for the whole log lets each type through, the empty one included. The query for
    // one type passes exactly that type, so "9" and a missing argument both give an empty page.
    QCOMPARE(pages, (QList<QStringList>{{"1", "2", "3", "4", ""}, {"3"}, {}, {}}));
}

void ContactProcessorsTest::changedContactRefills()
{
    seedContact("12", R"({"name":"Old"})");
    std::unique_ptr<CHandleRecvData> handler(createContactHandler(TRADE_PHONE_ANDROID_CONTACT_CHANGE_DATA));
    QVERIFY(handler);
    STUSKTRES item;
    item.code = TRADE_PHONE_ANDROID_CONTACT_CHANGE_DATA;
    // Two rows for contact 12, a name with a row id and a number whose row id is empty. The reply
    // is handled three times below, and the contact must still appear once.
    item.reply = R"([{"_id":"81","mimetype":"vnd.android.cursor.item/name","raw_contact_id":"12","data1":"Lee"},)"
                 R"({"_id":"","mimetype":"vnd.android.cursor.item/phone_v2","raw_contact_id":"12","data1":"555"}]$)";
    for (int reply = 0; reply < 3; ++reply)
        handler->handle(false, item);
    QCOMPARE(m_db->value("select count(*) from v_contacts where contact_id = 12"), QString("1"));
    STUTACONTACTDETAIL stored;
    QCOMPARE(g_getContactDetail(m_db->path(), 12, &stored), 0);
    QCOMPARE(stored.name, QString("Lee"));
    // Each of the three replies asks for the same four refills, which makes 12. The contacts come
    // first, before the calls, threads and messages.
    QCOMPARE(m_localQueries.size(), 12);
    QList<int> first;
    for (int i = 0; i < 4; ++i)
        first << m_localQueries.at(i).first;
    QCOMPARE(first, (QList<int>{QUERY_GET_ALL_CONTACT_DATA, QUERY_GET_ALL_CALLS_DATA, QUERY_GET_ALL_THREADS_DATA,
                                QUERY_GET_ALL_SMS_DATA}));
    QCOMPARE(m_localQueries.first().second, QStringList{QString()});

    m_localQueries.clear();
    // Neither an empty list nor a reply cut off in the middle changes a contact, so neither may
    // set off the refills.
    item.reply = "[]$";
    handler->handle(false, item);
    item.reply = "[{\"_id\":";
    handler->handle(false, item);
    QCOMPARE(m_localQueries.size(), 0);
}

void ContactProcessorsTest::photoBatch()
{
    clearContactPhotoChunks();
    // The number of photos still to come. Each handled item lowers it by one, also one without a
    // picture, so these three items bring it to 0.
    pendingContactPhotos = 3;
    STUSKTRES item;
    item.code = TRADE_PHONE_ANDROID_CONTACT_PHOTOS;
    // Contact 8 has no picture. The bytes are coded because $ ends a reply: #& stands for # and #@
    // for $. "nine#&$" is therefore stored as "nine#", without the closing $.
    const QList<QPair<QString, QByteArray>> items{{"7", "seven#@$"}, {"8", QByteArray()}, {"9", "nine#&$"}};
    for (const auto &photo : items) {
        QVERIFY(m_localQueries.isEmpty());
        // Each item gets a new handler, so whatever is collected between items has to live outside
        // the handlers.
        std::unique_ptr<CHandleRecvData> handler(createContactHandler(item.code));
        item.text = photo.first;
        item.reply = photo.second;
        handler->handle(false, item);
    }
    QCOMPARE(pendingContactPhotos.load(), 0);
    QCOMPARE(contactPhotoChunkCount(), 0);
    QCOMPARE(m_db->column("select _id from contact_icons order by _id"), (QStringList{"7", "9"}));
    QFile nine(m_db->value("select path from contact_icons where _id = 9"));
    QVERIFY(nine.open(QIODevice::ReadOnly));
    QCOMPARE(nine.readAll(), QByteArray("nine#"));
    QVERIFY(m_localQueries.isEmpty());

    // Beyond the count nothing more is processed.
    std::unique_ptr<CHandleRecvData> late(createContactHandler(item.code));
    // The item is still the one of contact 9. The counter drops below 0 and no query is asked for.
    late->handle(false, item);
    QCOMPARE(pendingContactPhotos.load(), -1);
    QVERIFY(m_localQueries.isEmpty());
    // The collected photos and the counter outlive this test, so they are put back before the next
    // one.
    clearContactPhotoChunks();
    pendingContactPhotos = 0;
}

void ContactProcessorsTest::photosStoredPerRequest()
{
    // Two requests of the start-up photos, their items handled interleaved (as by two workers).
    // Each request's photos are stored as soon as its last item is handled, not when the phone's
    // last photo has come, and set into the program-wide lists and the list models in place: no
    // list is read again.
    clearContactPhotoChunks();
    // Two requests are under way, one for 2 photos and one for 3.
    pendingContactPhotos = 5;
    allContacts.replace({listed("7", "Seven"), listed("8", "Eight"), listed("20", "Twenty"), listed("21", "Other"),
                         listed("22", "Twenty-two")});
    // The first call belongs to contact 8. The second has no contact and must stay without a
    // photo.
    STUTACALLLOG call;
    call.contactId = "8";
    STUTACALLLOG stranger;
    stranger.number = "100";
    allCallLogs.replace({call, stranger});
    STUSMSQUERY sms;
    sms.contactId = "20";
    allSms.replace({sms});
    // One recipient whose photo turns out empty, 21, beside one who gets a photo, 22: recipients
    // of the same thread are filled in one by one.
    STUTATHREAD thread;
    STUTARECIPIENT other, twentyTwo;
    other.contactId = "21";
    twentyTwo.contactId = "22";
    thread.recipients = {other, twentyTwo};
    allThreads.replace({thread});
    QList<QHash<QString, QString>> told;
    ContactListSeams seams;
    seams.showContactPhotos = [&told](const QHash<QString, QString> &photos) { told << photos; };
    setContactListSeams(seams);
    // The recorder goes with this function, however it ends.
    struct SilenceModels
    {
        // Puts in a function that does nothing, because the recorder refers to the local list
        // told. silence is declared after told and so destroyed before it, also when a failed
        // check returns early.
        ~SilenceModels() { setContactListSeams(ContactListSeams{{}, {}, [](const QHash<QString, QString> &) {}}); }
    } silence;

    // sequence tells the requests apart, asked is the number of items a request has, and
    // storedAfter lists the ids expected in the mirror once this item has been handled.
    struct Item
    {
        qint64 sequence;
        int asked;
        const char *id;
        QByteArray photo;
        QStringList storedAfter;
    };
    // Request 41 is complete with the third item, and 7 and 8 are stored while 42 still waits. The
    // empty photo of 21 counts as handled but stores nothing. The fifth item completes 42, which
    // adds 20 and 22.
    const QList<Item> items{
        {41, 2, "7", "seven$", {}},
        {42, 3, "20", "twenty$", {}},
        {41, 2, "8", "eight$", {"7", "8"}},
        {42, 3, "21", QByteArray(), {"7", "8"}},
        {42, 3, "22", "twenty-two$", {"7", "8", "20", "22"}},
    };
    for (const Item &photo : items) {
        STUSKTRES item;
        item.code = TRADE_PHONE_ANDROID_CONTACT_PHOTOS;
        item.sequence = photo.sequence;
        // The size of the request travels as text in extra, and together with the sequence it
        // tells which item is a request's last.
        item.extra = QString::number(photo.asked);
        item.text = QString::fromLatin1(photo.id);
        item.reply = photo.photo;
        std::unique_ptr<CHandleRecvData> handler(createContactHandler(item.code));
        handler->handle(false, item);
        QVERIFY(!handler->failed());
        QCOMPARE(m_db->column("select _id from contact_icons order by _id"), photo.storedAfter);
        // Collected in the order of the list, which was filled by ascending id above, so it can be
        // compared with the ordered column of the mirror.
        QStringList withPhoto;
        for (const STUTACONTACTDATA &contact : allContacts.snapshot()) {
            if (!contact.photoUrl.isEmpty())
                withPhoto << contact.id;
        }
        QCOMPARE(withPhoto, photo.storedAfter);
        QVERIFY(m_localQueries.isEmpty());
    }
    QCOMPARE(pendingContactPhotos.load(), 0);
    QCOMPARE(contactPhotoChunkCount(), 0);
    auto stored = [this](const char *id) {
        return m_db->value(QStringLiteral("select path from contact_icons where _id = %1").arg(QLatin1String(id)));
    };
    QFile eight(stored("8"));
    QVERIFY(eight.open(QIODevice::ReadOnly));
    QCOMPARE(eight.readAll(), QByteArray("eight"));
    // Each contact's photo is the file stored for it, in every list that shows the contact.
    QCOMPARE(allContacts.snapshot().at(1).photoUrl, stored("8"));
    QCOMPARE(allCallLogs.snapshot().at(0).photoFile, stored("8"));
    QCOMPARE(allCallLogs.snapshot().at(1).photoFile, QString());
    QCOMPARE(allSms.snapshot().at(0).photoFile, stored("20"));
    QCOMPARE(allThreads.snapshot().at(0).recipients.at(0).photoFile, QString());
    QCOMPARE(allThreads.snapshot().at(0).recipients.at(1).photoFile, stored("22"));
    // The models were told once per request, of that request's photos.
    QCOMPARE(told.size(), 2);
    // Each call holds the photos of one request only. Contact 21 is missing from the second, since
    // an empty picture has no path to show.
    QCOMPARE(told.at(0), (QHash<QString, QString>{{"7", stored("7")}, {"8", stored("8")}}));
    QCOMPARE(told.at(1), (QHash<QString, QString>{{"20", stored("20")}, {"22", stored("22")}}));

    // init() does not clear these two lists, so the test empties them itself.
    allSms.clear();
    allThreads.clear();
}

// For a single photo the contact id comes in the arguments, not in text as for the batch, and the
// picture is stored at once.
void ContactProcessorsTest::onePhoto()
{
    std::unique_ptr<CHandleRecvData> handler(createContactHandler(TRADE_PHONE_ANDROID_CONTACT_PHOTO));
    STUSKTRES item;
    item.code = TRADE_PHONE_ANDROID_CONTACT_PHOTO;
    item.args = QStringList{"12"};
    // FF D8 #& #@ FF D9 $ decodes to FF D8 # $ FF D9: both pairs are resolved, the closing $ is
    // dropped, and bytes above 7F pass unchanged.
    item.reply = QByteArray("\xFF\xD8#&#@\xFF\xD9$");
    handler->handle(false, item);
    QFile photo(m_db->value("select path from contact_icons where _id = 12"));
    QVERIFY(photo.open(QIODevice::ReadOnly));
    QCOMPARE(photo.readAll(), QByteArray("\xFF\xD8#$\xFF\xD9"));

    // An id that is not a number is stored under 0, as with a new photo. The test fixes this, so a
    // change of the conversion shows up here.
    item.args = QStringList{"abc"};
    handler->handle(false, item);
    QCOMPARE(m_db->value("select count(*) from contact_icons where _id = 0"), QString("1"));
}

// Creates the application object that event delivery needs and runs the slots. The moc file is
// included below because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_MAIN(ContactProcessorsTest)
#include "tst_contactprocessors.moc"
