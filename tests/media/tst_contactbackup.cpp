// The contacts backup on the PC: contact.bak from the phone's local database, its progress, its
// cancel, and the reads it rests on.
#include "core/commandcode.h"
#include "core/filehelpers.h"
#include "media/backupmanager.h"
#include "mirrortestdb.h"
#include "screenlistener.h"
#include "store/contactbackupdb.h"
#include "testsupport.h"

#include <QDir>
#include <QtTest>

using namespace testsupport;

namespace {

// A file that cannot be opened gives a marker instead of an empty array, so a comparison can tell
// a missing file from an empty one.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The constants the backup reads beyond the common ones: the name's other columns, the nickname
// and website kinds and their columns.
void addBackupConstants(const MirrorTestDb &db)
{
    // The backup looks up its column names in this table by id instead of having them fixed in the
    // code. Changing a row here changes what it reads, which the foreign column test uses.
    db.exec("insert into consttypes(_id,type) values (27,'data2'),(28,'data3'),(29,'data5'),"
            "(30,'vnd.android.cursor.item/nickname'),(31,'vnd.android.cursor.item/website'),(32,'data1'),(33,'data1')");
}

// Adds the name row that makes a contact. The id also goes into the other name parts, so id 2 gets
// "given2" and "family2", and data5 holds the text 'null', not an SQL null. The name is put into
// the SQL as it is, so it must not contain a single quote.
void addContact(const MirrorTestDb &db, int id, const QString &name)
{
    db.exec(QStringLiteral("insert into data(mimetype,raw_contact_id,data1,data2,data3,data5) values "
                           "('vnd.android.cursor.item/name',%1,'%2','given%1','family%1','null')")
                .arg(id)
                .arg(name));
}

} // namespace

class ContactBackupTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void writesTheGoldenFile();
    void noContactsNoFile();
    void cancelLeavesOlderFileUntouched();
    void foreignColumnFailsTheRead_data();
    void foreignColumnFailsTheRead();
    void values_data();
    void values();

private:
    // Runs one backup to its end and returns its answers in order, or an empty list if it did not
    // end within ten seconds. The optional onAnswer is called in the backup's thread.
    QList<ScreenMessage> runBackup(const std::function<void(BackUpManager &, const ScreenMessage &)> &onAnswer = {});

    MirrorTestDb *m_db = nullptr;
    QTemporaryDir *m_dir = nullptr;
};

// Gives each row its own database and its own empty backup folder, so files left by one test
// cannot be seen by the next.
void ContactBackupTest::init()
{
    m_db = new MirrorTestDb;
    QVERIFY(m_db->isValid());
    m_db->addStandardConstants();
    addBackupConstants(*m_db);
    m_dir = new QTemporaryDir;
    setBackupPath(m_dir->path());
}

// Called after each row, also after a failed one. Deleting the QTemporaryDir removes the folder
// with all that the backup wrote.
void ContactBackupTest::cleanup()
{
    delete m_db;
    delete m_dir;
}

QList<ScreenMessage> ContactBackupTest::runBackup(const std::function<void(BackUpManager &, const ScreenMessage &)> &onAnswer)
{
    BackUpManager manager;
    QList<ScreenMessage> answers;
    bool over = false;
    // Declared after the answers and the flag, so it is destroyed before them. Its end cuts the
    // connections while the variables the lambdas refer to still exist.
    QObject context;
    // The context lives in the test's thread, so answers sent from the backup's thread are queued
    // and appended here only while the test waits. The list needs no lock for that reason.
    QObject::connect(UiNotifier::instance(), &UiNotifier::signalResponseDataReady, &context,
                     [&](bool error, int code, const QStringList &data) {
                         if (code != CommandCode::TRADE_PHONE_ANDROID_CONTACT_BACKUP)
                             return;
                         answers.append({error, code, data});
                         // "-1" as the first value ends a run, whether it went well or not; the
                         // error flag tells the two apart. The flag stays set even if another
                         // answer follows.
                         over = over || data.value(0) == QLatin1String("-1");
                     });
    // Seen in the backup's own thread, at the moment it tells its progress.
    QMetaObject::Connection direct;
    if (onAnswer) {
        // A direct connection holds the backup's thread until onAnswer returns. A cancel made in
        // it is therefore in place before the next contact is begun.
        direct = QObject::connect(UiNotifier::instance(), &UiNotifier::signalResponseDataReady, &context,
                                  [&](bool error, int code, const QStringList &data) {
                                      if (code == CommandCode::TRADE_PHONE_ANDROID_CONTACT_BACKUP)
                                          onAnswer(manager, {error, code, data});
                                  }, Qt::DirectConnection);
    }
    manager.startBackup(CommandCode::TRADE_PHONE_ANDROID_CONTACT_BACKUP, {"0"});
    manager.startBackup(CommandCode::TRADE_PHONE_ANDROID_SMS_BACKUP, {"0"});   // not its code: nothing
    const bool ended = QTest::qWaitFor([&] { return over; }, 10000);
    // Without onAnswer the handle was never set, and this has no effect.
    QObject::disconnect(direct);
    // Gives an answer sent after the final one time to arrive, so that the tests' counts would
    // show it.
    QTest::qWait(50);
    return ended ? answers : QList<ScreenMessage>();
}

void ContactBackupTest::writesTheGoldenFile()
{
    const QString photo = m_dir->filePath(QStringLiteral("1.jpg"));
    {
        // The block closes the file at its end, so the bytes are on disk before the backup reads
        // them.
        QFile file(photo);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The length is given because of the zero byte: taken as a C string, the data would stop
        // after 10 of its 13 bytes. It also holds # and $, which text values have to escape.
        file.write(QByteArray("\xFF\xD8\xFF\xE0#$JFIF\x00\xFF\xD9", 13));
    }
    QDir().mkpath(m_dir->filePath("set"));
    // The backup goes into a folder of its own, apart from the photo, so that the listing at the
    // end shows nothing but what the backup left.
    setBackupPath(m_dir->filePath("set"));
    m_db->exec("insert into groups(_id,title) values (5,'Friends'),(6,'Work')");
    addContact(*m_db, 1, "Li $Lei# ");
    addContact(*m_db, 2, "Wang");
    addContact(*m_db, 3, "Zhao");
    // Contact 1 has two phones and two emails, contact 2 has one or more of the other kinds, and
    // contact 3 has only a note with the text 'null'. The note of contact 2 has a line break
    // followed by text shaped like an entry of the file.
    m_db->exec(QStringLiteral(
        "insert into data(mimetype,raw_contact_id,data1,data2,data3,data5,data6) values "
        "('vnd.android.cursor.item/phone_v2',1,'138 0000 0000','2','',null,null),"
        "('vnd.android.cursor.item/phone_v2',1,'+86 139','1','',null,null),"
        "('vnd.android.cursor.item/email_v2',1,'li@example.org','1','',null,null),"
        "('vnd.android.cursor.item/email_v2',1,'li@work.example','2','',null,null),"
        "('vnd.android.cursor.item/group_membership',1,'5',null,null,null,null),"
        "('vnd.android.cursor.item/group_membership',2,'5',null,null,null,null),"
        "('vnd.android.cursor.item/group_membership',2,'6',null,null,null,null),"
        "('vnd.android.cursor.item/note',2,'first line\nphone:999;2;',null,null,null,null),"
        "('vnd.android.cursor.item/organization',2,'Acme $1','1','Boss',null,null),"
        "('vnd.android.cursor.item/postal-address_v2',2,'1 Long Road\nTown','2','home',null,null),"
        "('vnd.android.cursor.item/im',2,'wang#1',null,null,'4','work'),"
        "('vnd.android.cursor.item/nickname',2,'Wangzi',null,null,null,null),"
        "('vnd.android.cursor.item/website',2,'http://wang.example/#top',null,null,null,null),"
        "('vnd.android.cursor.item/note',3,'null',null,null,null,null)"));
    m_db->exec(QStringLiteral("insert into contact_star(contact_id,star,account_name,account_type,sourceid) values "
                              "(1,1,'li@example.org','com.google','77')"));
    // Contact 1 has a real photo, while the path for contact 3 leads to no file. The run still has
    // to end without an error.
    m_db->exec(QStringLiteral("insert into contact_icons(_id,path) values (1,'%1'),(3,'%2')")
                   .arg(photo, m_dir->filePath("missing.jpg")));

    const QList<ScreenMessage> answers = runBackup();
    QStringList values;
    for (const ScreenMessage &m : answers)
        values << QString::number(m.error) + ':' + m.data.value(0);
    // One progress answer for each of the three contacts, counted from 0, then the end. The
    // leading 0 is the error flag, so the final "-1" is a success here.
    QCOMPARE(values, (QStringList{"0:0", "0:1", "0:2", "0:-1"}));
    const QString path = m_dir->filePath("set/contact.bak");
    const QByteArray written = readAll(path);
    const QByteArray golden = readFixture(QStringLiteral("backup/contact.bak"));
    // QCOMPARE shortens long byte arrays, so the whole text is printed with its line breaks to be
    // compared with the fixture.
    if (written != golden)
        qWarning().noquote() << "written:\n" << written;
    QCOMPARE(written, golden);
    // The mask covers the permission bits of group and others, so only the owner may have access
    // to the contacts.
    QCOMPARE(int(QFileInfo(path).permissions() & 0x0077), 0);
    // Hidden files are listed too, so a temporary file left beside the backup would show.
    QCOMPARE(QDir(m_dir->filePath("set")).entryList(QDir::Files | QDir::Hidden), QStringList{"contact.bak"});
}

void ContactBackupTest::noContactsNoFile()
{
    const QList<ScreenMessage> answers = runBackup();
    // Without contacts there is no progress at all, only the final answer, this time with the
    // error flag set.
    QCOMPARE(answers.size(), 1);
    QVERIFY(answers.at(0).error);
    QCOMPARE(answers.at(0).data, QStringList{"-1"});
    QVERIFY(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

void ContactBackupTest::cancelLeavesOlderFileUntouched()
{
    for (int id = 1; id <= 5; ++id)
        addContact(*m_db, id, QStringLiteral("C%1").arg(id));
    {
        QFile older(m_dir->filePath("contact.bak"));
        QVERIFY(older.open(QIODevice::WriteOnly));
        older.write("Begin\nnames:old;;;\nEnd\n$");
    }
    // The cancel comes while the second contact's progress is told, as a user's click would.
    const QList<ScreenMessage> answers = runBackup([](BackUpManager &manager, const ScreenMessage &m) {
        if (m.data.value(0) == QLatin1String("1"))
            manager.cancelBackup(CommandCode::TRADE_VL_BACKUP_CANCEL, {"0"});
    });
    // The cancel comes at "1", so "0", "1" and the final "-1" are the least that can arrive. A
    // full run over five contacts would give six answers, and fewer shows that the cancel cut it
    // short.
    QVERIFY(answers.size() >= 3);
    QCOMPARE(answers.first().data, QStringList{"0"});
    QVERIFY(answers.last().error);
    QCOMPARE(answers.last().data, QStringList{"-1"});
    QVERIFY(answers.size() < 6);
    QCOMPARE(readAll(m_dir->filePath("contact.bak")), QByteArray("Begin\nnames:old;;;\nEnd\n$"));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"contact.bak"});
}

void ContactBackupTest::foreignColumnFailsTheRead_data()
{
    QTest::addColumn<int>("constant");
    QTest::addColumn<QString>("column");
    // Pasted into a query, this text would end the statement and drop a table. The groups table is
    // counted afterwards to show that it was never run.
    QTest::newRow("nickname column is SQL") << 32 << "data1 from data; drop table groups; --";
    QTest::newRow("name column outside data1..11") << 27 << "data12";
    QTest::newRow("name column is another table's") << 28 << "_id";
}

void ContactBackupTest::foreignColumnFailsTheRead()
{
    QFETCH(int, constant);
    QFETCH(QString, column);
    addContact(*m_db, 1, "A");
    // The row is changed after init() wrote it, so one column name is wrong and the others stay as
    // the backup expects them.
    m_db->exec(QStringLiteral("update consttypes set type = '%1' where _id = %2").arg(column).arg(constant));
    ContactBackupData data;
    QCOMPARE(g_getContactBackupData(m_db->path(), &data), -1);
    QCOMPARE(m_db->value("select count(*) from sqlite_master where name = 'groups'"), QStringLiteral("1"));
    // Names are read before nicknames, so a bad nickname column still leaves the one name read.
    // The other two rows spoil a name column, and then not even that is stored.
    if (constant == 32) {
        QCOMPARE(data.names.size(), 1);      // read before the failing kind
        QVERIFY(data.accounts.isEmpty());    // never read
    } else {
        QVERIFY(data.names.isEmpty());
    }
}

void ContactBackupTest::values_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("written");
    QTest::newRow("plain") << "Li Lei" << "Li Lei";
    // The text "null" stands for no value in the phone's data and is written as nothing.
    QTest::newRow("null") << "null" << "";
    // The # becomes #& and the $ becomes #@, so "a#b$c" turns into "a#&b#@c". As # is escaped as
    // well, text that already holds "#@" cannot be confused with an escaped $.
    QTest::newRow("# and $") << "a#b$c" << "a#&b#@c";
    // The pair \r\n counts as one break, so the four kinds of text here are parted by three spaces
    // and not four.
    QTest::newRow("line breaks") << "a\nb\r\nc\rd" << "a b c d";
}

void ContactBackupTest::values()
{
    QFETCH(QString, text);
    QFETCH(QString, written);
    QCOMPARE(ContactBackupText::value(text), written);
}

QTEST_MAIN(ContactBackupTest)
#include "tst_contactbackup.moc"
