// The contact replies' parsers: the editor's contact read and stored by update and insert, the
// backup and import progress, the label lists, a changed contact's rows and the photo files.
#include "mirrortestdb.h"

#include "agent/reply/contactreplies.h"
#include "core/appenv.h"
#include "core/phonestate.h"
#include "core/syscfg.h"
#include "store/contactdb.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

#include <memory>

using testsupport::MirrorTestDb;

namespace {

// A file that can't be opened comes back as "<missing>", so a wrong path shows up in the
// comparison instead of passing for an empty file. Latin-1 turns each byte into one character,
// which lets photo bytes be compared as text.
QString fileText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QStringLiteral("<missing>");
}

} // namespace

// QtTest runs the private slots in the order they are declared, and a slot ending in _data fills
// the table for the slot of the same name. The current device, the backup total and the
// environment are process-wide, so a slot that changes one sets it first or puts it back.
class ContactRepliesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void editedContact_data();
    void editedContact();
    void updateStoresWhatTheEditorSent();
    void insertNamesAfterFirstNumber();
    void nothingStored_data();
    void nothingStored();
    void backupProgress_data();
    void backupProgress();
    void importProgress_data();
    void importProgress();
    void labels_data();
    void labels();
    void changeRows();
    void photoFiles();
    void photoFileNames_data();
    void photoFileNames();

private:
    // Declared before m_folder and so destroyed after it; the directory and the photos written
    // below it go away with this object.
    QTemporaryDir m_home;
    // A pointer, because the folder is to be made in initTestCase, after HOME has been changed,
    // and not together with the test object.
    std::unique_ptr<testsupport::AppFolder> m_folder;
};

// QtTest calls this before the other slots, and a failed check here keeps them from running, so
// none of them works on half-loaded settings.
void ContactRepliesTest::initTestCase()
{
    // The photo folder of the shipped configuration, below a home of this test's own.
    QVERIFY(m_home.isValid());
    // Has to come before the environment and configuration calls below, as the photo folder they
    // yield is expected under this home.
    qputenv("HOME", QFile::encodeName(m_home.path()));
    m_folder = std::make_unique<testsupport::AppFolder>();
    QCOMPARE(setupAppEnvironment(m_folder->path()), 0);
    QCOMPARE(AppSysInit("marlo"), 0);
    QCOMPARE(loadSysCfgValues(), 0);

    // Guards photoFiles, which creates and removes files in this folder: without the check a wrong
    // setup would touch the real home of whoever runs the test.
    QVERIFY(sysInfoPaths().contactIconsDir.startsWith(m_home.path()));
}

// The JSON rows carry no contact id; the test hands it in. A groups column of "-1" stands for a
// contact in no group.
void ContactRepliesTest::editedContact_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QStringList>("numbers");
    QTest::addColumn<QStringList>("groups");
    QTest::addColumn<QString>("notes");

    // An entry with an empty value is dropped: two addresses go in and the one number 138 comes
    // out. With no "groups" array at all, the record's group list becomes "-1".
    QTest::newRow("a number and an empty one")
        << R"({"addresses":[{"label":"","type":"2","value":"138"},{"label":"x","type":"1","value":""}]})"
        << QStringList{"138"} << QStringList{"-1"} << "";
    // The blank group between 3 and 5 falls out without disturbing the order, and "-1" is not
    // added since real groups remain.
    QTest::newRow("groups in order") << R"({"groups":[{"group":"3"},{"group":""},{"group":"5"}]})"
                                     << QStringList() << QStringList{"3", "5"} << "";
    QTest::newRow("last non-empty note") << R"({"notes":[{"value":"A"},{"value":""},{"value":"B"}]})"
                                         << QStringList() << QStringList{"-1"} << "B";
    // Together with the row above this fixes the rule: a later note replaces an earlier one unless
    // it is empty, so A, "" gives A while A, "", B gives B.
    QTest::newRow("a note then an empty one") << R"({"notes":[{"value":"A"},{"value":""}]})" << QStringList()
                                              << QStringList{"-1"} << "A";
}

void ContactRepliesTest::editedContact()
{
    QFETCH(QString, json);
    QFETCH(QStringList, numbers);
    QFETCH(QStringList, groups);
    QFETCH(QString, notes);
    STUTACONTACTDETAIL detail;
    // The id comes from the second argument and must reach both the contact and its address items.
    QVERIFY(readEditedContact(json, "7", &detail));
    QCOMPARE(detail.id, QString("7"));
    QCOMPARE(detail.notes, notes);
    // The detail holds address items with label, type and value; the record made from it holds
    // just the number texts and the group ids, which is what the table columns list.
    const STUTACONTACTDATA contact = contactRecordOf(detail);
    QCOMPARE(contact.addresses, numbers);
    QCOMPARE(contact.groups, groups);
    // Passes without checking anything in the rows that have no addresses; the first row is the
    // one that exercises it.
    for (const STUTACONTACTITEM &item : detail.addresses)
        QCOMPARE(item.contactId, QString("7"));
}

// Runs an insert and then an update on contact 12 in one database. The parsers' return value and
// the stored contact are checked separately, because the returned record carries less than what is
// stored.
void ContactRepliesTest::updateStoresWhatTheEditorSent()
{
    MirrorTestDb db;
    QVERIFY(db.isValid());
    db.addStandardConstants();
    // Gives the editor's group 3 a row of its own before the contact joins it.
    QVERIFY(db.exec("insert into groups(_id,title) values(3,'Friends')"));
    // A quote, a backslash, a character outside the 16-bit range and a line break: each would come
    // back changed if the JSON or the database step escaped or encoded it wrongly.
    const QString name = QString::fromUtf8("Lee \"Q\" \\ \xF0\x9F\x98\x80\nline");
    // The name must be escaped as a JSON string, but QJsonDocument takes an array or object and no
    // bare string. So it is printed as a one-element array and the brackets are cut off: ["Lee"]
    // becomes "Lee", quotes included.
    const QString json = QStringLiteral(R"({"id":"99","name":%1,"star":"1",)"
                                        R"("addresses":[{"label":"","type":"2","value":"138 0013"}],)"
                                        R"("emails":[{"label":"Work","type":"0","value":"lee@example.org"}],)"
                                        R"("locations":[{"label":"","type":"1","value":"1 Long St"}],)"
                                        R"("groups":[{"group":"3"}],"notes":[{"value":"n1"}]})")
                             .arg(QString::fromUtf8(QJsonDocument(QJsonArray{name}).toJson(QJsonDocument::Compact)).mid(1).chopped(1));
    const STUTACONTACTDATA inserted = parseContactInsertReply({json}, R"({"id":"12"}$)");
    QCOMPARE(inserted.id, QString("12"));   // the reply's id, not the editor's
    QCOMPARE(inserted.name, name);
    QCOMPARE(inserted.star, QString("1"));
    QCOMPARE(inserted.groups, QStringList{"3"});
    // Location and e-mails stay empty in the returned record even though the editor sent both;
    // they are found in the stored detail below.
    QVERIFY(inserted.location.isEmpty());
    QVERIFY(inserted.emails.isEmpty());
    QVERIFY(inserted.photoUrl.isEmpty());

    STUTACONTACTDETAIL stored;
    // Reads the contact back from the database file, so these checks cover what was written and
    // not what the parser returned.
    QCOMPARE(g_getContactDetail(db.path(), 12, &stored), 0);
    QCOMPARE(stored.name, name);
    QCOMPARE(stored.addresses.size(), 1);
    QCOMPARE(stored.addresses.first().value, QString("138 0013"));
    QCOMPARE(stored.emails.first().label, QString("Work"));
    QCOMPARE(stored.locations.first().value, QString("1 Long St"));
    QCOMPARE(stored.groups.size(), 1);
    QCOMPARE(stored.notes, QString("n1"));

    // The update rebuilds the contact from the editor's text.
    const STUTACONTACTDATA updated = parseContactUpdateReply(
        {R"({"name":"Lee","star":"0","addresses":[{"label":"","type":"2","value":"139"}]})"}, R"({"id":"12"}$)");
    // This editor text has no e-mails, groups or notes, and what the insert stored of them must
    // not survive: number 139 replaces 138 0013 instead of joining it.
    QCOMPARE(updated.id, QString("12"));
    // The "-1" exists in the returned record alone; read back from the database, the contact's
    // group list is empty.
    QCOMPARE(updated.groups, QStringList{"-1"});
    STUTACONTACTDETAIL after;
    QCOMPARE(g_getContactDetail(db.path(), 12, &after), 0);
    QCOMPARE(after.name, QString("Lee"));
    QCOMPARE(after.addresses.size(), 1);
    QCOMPARE(after.addresses.first().value, QString("139"));
    QVERIFY(after.emails.isEmpty());
    QVERIFY(after.groups.isEmpty());
}

// An insert with an empty name takes the first number as the name, here 555 and not 666, and still
// keeps both numbers.
void ContactRepliesTest::insertNamesAfterFirstNumber()
{
    MirrorTestDb db;
    db.addStandardConstants();
    const STUTACONTACTDATA contact = parseContactInsertReply(
        {R"({"name":"","addresses":[{"label":"","type":"2","value":"555"},{"label":"","type":"2","value":"666"}]})"},
        R"({"id":"4"}$)");
    QCOMPARE(contact.name, QString("555"));
    QCOMPARE(contact.addresses, (QStringList{"555", "666"}));
}

// Storing needs two things: a reply with a non-empty id, and a first argument that is a JSON
// object with content. Each row breaks one of them and leaves the other intact.
void ContactRepliesTest::nothingStored_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("reply");
    QTest::newRow("empty id") << QStringList{R"({"name":"A"})"} << R"({"id":""}$)";
    QTest::newRow("no id") << QStringList{R"({"name":"A"})"} << R"({"state":"success"}$)";
    QTest::newRow("no arguments") << QStringList() << R"({"id":"3"}$)";
    QTest::newRow("argument not JSON") << QStringList{"name=A"} << R"({"id":"3"}$)";
    // The object inside would be accepted by itself; wrapped in an array it counts as no contact.
    QTest::newRow("argument an array") << QStringList{R"([{"name":"A"}])"} << R"({"id":"3"}$)";
    QTest::newRow("argument an empty object") << QStringList{"{}"} << R"({"id":"3"}$)";
    QTest::newRow("reply not JSON") << QStringList{R"({"name":"A"})"} << "id=3$";
}

void ContactRepliesTest::nothingStored()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, reply);
    MirrorTestDb db;
    db.addStandardConstants();
    // An empty id in the returned record is how the caller learns that nothing was stored.
    QVERIFY(parseContactUpdateReply(arguments, reply).id.isEmpty());
    QVERIFY(parseContactInsertReply(arguments, reply).id.isEmpty());
    // Counted after both parsers have run on the same input, so a row left behind by either one
    // fails the test.
    QCOMPARE(db.value("select count(*) from data"), QString("0"));
    QCOMPARE(db.value("select count(*) from contact_star"), QString("0"));
}

// The replies of a row are fed in order and give one progress text each; an empty text means there
// is nothing to report.
void ContactRepliesTest::backupProgress_data()
{
    QTest::addColumn<QStringList>("replies");
    QTest::addColumn<QStringList>("progress");
    // The -1 that ends a backup gets through although no total is known yet; the other counts are
    // held against the total.
    QTest::newRow("end before any total") << QStringList{R"({"current":-1}$)"} << QStringList{"-1"};
    // With a total of 3, a count of 5 is swallowed, while the next row's count of 3 is still
    // reported: the limit itself is included.
    QTest::newRow("beyond the total") << QStringList{R"({"total":3}$)", R"({"current":5}$)"} << QStringList{"", ""};
    QTest::newRow("at the total") << QStringList{R"({"total":3}$)", R"({"current":3}$)"} << QStringList{"", "3"};
    // A reply that brings a total reports no progress even if it has a count as well. The total of
    // 9 is kept, though, so the 8 that follows gets through.
    QTest::newRow("total and current together") << QStringList{R"({"total":9,"current":1}$)", R"({"current":8}$)"}
                                                << QStringList{"", "8"};
    // The count 2 lies within the total of 9, but the reply also carries contact text in "d" and
    // so yields no progress.
    QTest::newRow("a data chunk") << QStringList{R"({"total":9}$)", "{\"current\":2,\"d\":\"Begin\\nnames:A\"}$"}
                                  << QStringList{"", ""};
}

void ContactRepliesTest::backupProgress()
{
    QFETCH(QStringList, replies);
    QFETCH(QStringList, progress);
    // The total outlives a parser call. Without this reset a row would start with the total of the
    // row before it, for example 3, and its counts would be judged by that.
    contactBackupTotal = 0;
    QStringList got;
    for (const QString &reply : replies)
        got << parseContactBackupReply(reply);
    QCOMPARE(got, progress);
}

// Import replies are read one by one with no total to compare against, so a count is passed on as
// it stands, whether it came as text or as a number.
void ContactRepliesTest::importProgress_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("progress");
    QTest::newRow("text") << R"({"current":"3"}$)" << "3";
    QTest::newRow("number") << R"({"current":3}$)" << "3";
    QTest::newRow("other") << R"({"state":"ready"}$)" << "";
    QTest::newRow("broken") << R"({"current":)" << "";
}

void ContactRepliesTest::importProgress()
{
    QFETCH(QString, reply);
    QFETCH(QString, progress);
    QCOMPARE(parseContactImportReply(reply), progress);
}

// Expected rows are written as "id|label". The id is the label's position counted from 1, which is
// why the empty second label is kept: without it Work would move from 3 to 2.
void ContactRepliesTest::labels_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QStringList>("phoneRows");
    QTest::addColumn<QStringList>("imRows");
    QTest::newRow("four in order, an empty one kept")
        << R"({"phone_labels":["Home","","Work","Fax"],"IM_labels":["QQ"]}$)"
        << QStringList{"1|Home", "2|", "3|Work", "4|Fax"} << QStringList{"1|QQ"};
    QTest::newRow("only phone") << R"({"phone_labels":["Home"]}$)" << QStringList{"1|Home"} << QStringList();
    // "im_labels" differs from "IM_labels" in case alone and is ignored, so the IM table stays
    // empty.
    QTest::newRow("keys matched exactly") << R"({"im_labels":["QQ"],"phone_labels":[]}$)" << QStringList()
                                          << QStringList();
    // A bare text is not taken as a list of one label, and a number yields no rows either.
    QTest::newRow("not an array") << R"({"phone_labels":"Home","IM_labels":5}$)" << QStringList() << QStringList();
    // The quote inside the label has to reach the table as an ordinary character, neither ending
    // the text nor being stored with its backslash.
    QTest::newRow("quotes kept as text") << "{\"phone_labels\":[\"a\\\"b\"]}$" << QStringList{"1|a\"b"}
                                         << QStringList();
    QTest::newRow("broken") << R"({"phone_labels":["Home")" << QStringList() << QStringList();
}

void ContactRepliesTest::labels()
{
    QFETCH(QString, reply);
    QFETCH(QStringList, phoneRows);
    QFETCH(QStringList, imRows);
    MirrorTestDb db;
    // The result is read from the two label tables, which the parser fills in the open test
    // database.
    parseContactLabelsReply(reply);
    QStringList phones;
    for (const QStringList &row : db.rows("select _id,label from phone_labels order by rowid"))
        phones << row.join('|');
    QStringList ims;
    for (const QStringList &row : db.rows("select _id,label from im_labels order by rowid"))
        ims << row.join('|');
    QCOMPARE(phones, phoneRows);
    QCOMPARE(ims, imRows);
}

void ContactRepliesTest::changeRows()
{
    // The second element is well formed except for its empty "_id", and that is enough to drop it.
    const QList<STUTADATA> rows = contactChangeRows(
        R"([{"_id":"81","mimetype":"m","raw_contact_id":"12","data1":"Lee","data2":"2","data7":"x"},)"
        R"({"_id":"","mimetype":"m","raw_contact_id":"12","data1":"dropped"}]$)");
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().id, QString("81"));
    QCOMPARE(rows.first().rawContactId, QString("12"));
    QCOMPARE(rows.first().data1, QString("Lee"));
    QVERIFY(rows.first().data4.isEmpty());
    // The JSON does carry "data7":"x", yet the field stays empty, unlike data4, which was not sent
    // at all.
    QVERIFY(rows.first().data7.isEmpty());
    QVERIFY(contactChangeRows("[]$").isEmpty());
    // A reply that is no JSON gives the same empty list as an empty array, so callers can't tell
    // the two apart.
    QVERIFY(contactChangeRows("not json$").isEmpty());
    MirrorTestDb db;
    // With no rows to handle, the storing parser answers false.
    QVERIFY(!parseContactChangeDataReply("[]$"));
}

void ContactRepliesTest::photoFiles()
{
    const QString folder = sysInfoPaths().contactIconsDir;
    // The file names are built from the current device's serial and model, so a device has to be
    // set before parse runs.
    CurrentDevice phone;
    phone.selected = true;
    phone.info.device = "SER1";
    phone.info.model = "Model X";
    setCurrentDevice(phone);
    std::map<int, QByteArray> photos;
    // "#@" stands for "$" and "#&" for "#", since a bare "$" ends the reply: a#@b#&c is written as
    // a$b#c.
    photos[12] = QByteArray("a#@b#&c") + '$';
    // Escapes next to each other, split by a "$", and a "#" at the end.
    photos[13] = QByteArray("#&@#$@##&#&#@#") + '$';
    photos[3] = QByteArray("three$");
    photos[7] = QByteArray();
    photos[8] = QByteArray("$");   // a contact without a photo
    QMap<int, QString> files;
    // An entry from before the call, to show that parse adds to the map and does not clear it.
    files.insert(40, "kept");
    const QString stamp = QDateTime::currentDateTime().toString("yyyyMMddHHmmss");
    QCOMPARE(contactPhotoFilePath(folder, "SER1", "Model X", "12", stamp),
             folder + "/SER1_ModelX_12_" + stamp);
    RESTAContactPhoto writer;
    writer.parse(photos, files);
    // The mask 0x7077 keeps the owner, group and other bits and drops 0x0700, Qt's bits for the
    // current user, which would otherwise be set next to the owner's. Equality then means that
    // group and others have no access.
    QCOMPARE(QFileInfo(folder).permissions() & 0x7077, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // No file for a contact without a photo: an empty one is no picture.
    QCOMPARE(files.keys(), (QList<int>{3, 12, 13, 40}));
    QCOMPARE(fileText(files.value(12)), QString("a$b#c"));
    QCOMPARE(fileText(files.value(13)), QString("#@$###$#"));
    QCOMPARE(fileText(files.value(3)), QString("three"));
    // Looks on the disk as well, because an empty file left for contact 7 or 8 would not show in
    // the map.
    QCOMPARE(QDir(folder).entryList({"SER1_ModelX_7_*", "SER1_ModelX_8_*"}, QDir::Files), QStringList());
    QCOMPARE(QFileInfo(files.value(12)).permissions() & 0x7077, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    // A photo stored again within the same second meets a file of its name (here longer and open
    // to all): it is written over as a whole and made private again.
    const QDateTime now = QDateTime::currentDateTime();
    QStringList premade;
    // The writer takes its own time, which may be a second or so later than now, so files are laid
    // out for three seconds in a row.
    for (int later = 0; later < 3; ++later) {
        const QString path = contactPhotoFilePath(folder, "SER1", "Model X", "3",
                                                  now.addSecs(later).toString("yyyyMMddHHmmss"));
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
        old.write("an older and much longer picture");
        old.close();
        QVERIFY(old.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));
        premade << path;
    }
    std::map<int, QByteArray> again;
    again[3] = QByteArray("new$");
    QMap<int, QString> writtenAgain;
    writer.parse(again, writtenAgain);
    QCOMPARE(fileText(writtenAgain.value(3)), QString("new"));
    QCOMPARE(QFileInfo(writtenAgain.value(3)).permissions() & 0x7077, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Proves the overwrite really happened: a photo written under a fourth name would pass the two
    // checks above without having met an older file.
    QVERIFY(premade.contains(writtenAgain.value(3)));
    for (const QString &path : qAsConst(premade))
        QFile::remove(path);
    // Puts back an empty device, so that the phone set here does not leak into other slots.
    setCurrentDevice(CurrentDevice());
}

// The expected name is serial, model, id and stamp joined by "_", with "T" as the stamp. Empty
// parts keep their separators, hence "__5_T".
void ContactRepliesTest::photoFileNames_data()
{
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("name");
    QTest::newRow("no phone") << "" << "" << "5" << "__5_T";
    QTest::newRow("blanks go") << "S 1" << "Mi 8 Lite" << "5" << "S1_Mi8Lite_5_T";
    // Dots at the front and slashes each become "_", so "../x" turns into "___x". In the id of the
    // next row the dots further in stay: "../../y" becomes "___.._y", which can no longer lead out
    // of the folder.
    QTest::newRow("model climbing out") << "S1" << "../x" << "5" << "S1____x_5_T";
    QTest::newRow("id climbing out") << "S1" << "M" << "../../y" << "S1_M____.._y_T";
}

void ContactRepliesTest::photoFileNames()
{
    QFETCH(QString, serial);
    QFETCH(QString, model);
    QFETCH(QString, id);
    QFETCH(QString, name);
    // The folder has a blank on purpose: blanks are taken out of the name's parts, not out of the
    // folder.
    const QString path = contactPhotoFilePath("/data/my icons", serial, model, id, "T");
    QCOMPARE(path, "/data/my icons/" + name);
    // Holds the file to the given folder whatever the serial, model or id contain.
    QCOMPARE(QFileInfo(path).absolutePath(), QString("/data/my icons"));
}

QTEST_GUILESS_MAIN(ContactRepliesTest)
#include "tst_contactreplies.moc"
