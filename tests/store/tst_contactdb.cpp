// Contact, group and call-log functions on a small seeded database: the contact round trip, the
// lists and counts, the group list, and the matching of calls to contacts by number.
#include "mirrortestdb.h"

#include "store/calllogdb.h"
#include "store/contactdb.h"

#include <QtTest>

using testsupport::MirrorTestDb;

namespace {

// Arguments go type, label, value, in the order describe() prints them. Type "0" is used here for
// entries that carry their own label; entries with another type mostly leave the label empty.
STUTACONTACTITEM item(const QString &type, const QString &label, const QString &value)
{
    STUTACONTACTITEM i;
    i.type = type;
    i.label = label;
    i.value = value;
    return i;
}

// Everything a detail holds, one line per field or item, for whole-record comparison.
QStringList describe(const STUTACONTACTDETAIL &d)
{
    // Each scalar field gets its own prefix, so a failed list comparison names the field that
    // differs.
    QStringList out{"id " + d.id, "name " + d.name, "star " + d.star, "spelling " + d.fullSpelling,
                    "photo " + d.photoUrl, "notes " + d.notes};
    // The table holds pointers into d, so nothing is copied and the lists must outlive the loop,
    // which they do because d is the caller's object.
    const struct { const char *kind; const QList<STUTACONTACTITEM> *items; } lists[] = {
        {"email", &d.emails}, {"number", &d.addresses}, {"location", &d.locations},
        {"org", &d.organizations}, {"im", &d.ims}};
    for (const auto &l : lists) {
        // Items are printed in list order, so two records compare equal only if the order within
        // each list also survived.
        for (const STUTACONTACTITEM &i : *l.items)
            out << QStringLiteral("%1 %2|%3|%4").arg(l.kind, i.type, i.label, i.value);
    }
    for (const STUTAGROUPITEM &g : d.groups)
        out << QStringLiteral("group %1|%2").arg(g.groupId, g.title);
    return out;
}

// A contact with every field filled except photoUrl. Several tests depend on its fixed values: id
// 5, spelling "lilei", membership of groups 2 and 3, and the two phone numbers that calls are
// matched against.
STUTACONTACTDETAIL fullContact()
{
    STUTACONTACTDETAIL d;
    d.id = "5";
    // The name mixes what SQL quoting or placeholder substitution could damage: both kinds of
    // quotes, a backslash, $1 and #2, a four-byte UTF-8 character and a line break. It has to come
    // back unchanged.
    d.name = QString::fromUtf8("李雷 \"Lee\" O'Neil \\ $1 #2 \xF0\x9F\x98\x80\nsecond line");
    d.star = "1";
    d.fullSpelling = "lilei";
    d.notes = "met at 5$ #1";
    d.emails << item("1", "", "lee@example.org") << item("0", "Custom", "lee@work.example.org");
    // Both numbers contain separators on purpose. The call tests use other spellings of the same
    // digits, so a plain text comparison would not match them.
    d.addresses << item("2", "", "+86 138-0013-8000") << item("3", "", "010 1234 5678");
    d.locations << item("1", "", "1 Long Street\nBeijing");
    d.organizations << item("1", "Engineer", "Example Corp");
    d.ims << item("4", "", "lee_qq") << item("0", "Custom", "lee_custom");
    STUTAGROUPITEM friends;
    friends.groupId = "2";
    friends.title = "Friends";
    STUTAGROUPITEM family;
    family.groupId = "3";
    family.title = "Family";
    d.groups << friends << family;
    return d;
}

STUTACONTACTDETAIL detailOf(const MirrorTestDb &db, int id)
{
    STUTACONTACTDETAIL d;
    // QCOMPARE leaves the enclosing function with a bare return on failure, which does not compile
    // in a function that returns a value. The void lambda gives it something to return from; after
    // a failure the test is marked failed but still receives d.
    [&] { QCOMPARE(g_getContactDetail(db.path(), id, &d), 0); }();
    return d;
}

} // namespace

// Each test function builds its own MirrorTestDb, so no rows pass from one test to the next and
// they can run singly or in any order.
class ContactDbTest : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip();
    void updateRebuildsAndKeepsPhoto();
    void nameOnlyContact();
    void readsNullLabelsAndLowTypes();
    void refusesForeignColumnNames();
    void emptyDatabase();
    void allContactsAndById();
    void groupCounts();
    void groupWriters();
    void deleteContactsIsOneTransaction();
    void stars();
    void outgoingCallDuration();

    // Qt Test pairs this with callMatchNumber() by the _data suffix and runs that function once
    // per row; it is not run as a test itself.
    void callMatchNumber_data();
    void callMatchNumber();
    void allCallsMatchContacts();
    void callsOfContact();
    void callCountsAndDelete();
};

void ContactDbTest::roundTrip()
{
    MirrorTestDb db;
    // The readers work through views that depend on the constants, so this has to come before a
    // contact can be read back.
    db.addStandardConstants();
    // g_insertContact stores memberships but adds no groups rows, as groupCounts() shows. Without
    // these two rows the titles in the record read back could not be "Friends" and "Family".
    QVERIFY(db.exec("insert into groups(_id,title) values(2,'Friends'),(3,'Family')"));
    const STUTACONTACTDETAIL written = fullContact();
    QCOMPARE(g_insertContact(db.path(), &written), 0);
    QCOMPARE(describe(detailOf(db, 5)), describe(written));
    // The organisation is stored in the columns the phone uses: company, type, title.
    QCOMPARE(db.rows("select data1,data2,data3 from data where mimetype = 'vnd.android.cursor.item/organization'"),
             (QList<QStringList>{{"Example Corp", "1", "Engineer"}}));
    // Checks that neither the write nor the read left the database gate held.
    QVERIFY(testsupport::gateIdle());
}

void ContactDbTest::updateRebuildsAndKeepsPhoto()
{
    MirrorTestDb db;
    db.addStandardConstants();
    STUTACONTACTDETAIL contact = fullContact();
    contact.groups.clear();
    QCOMPARE(g_insertContact(db.path(), &contact), 0);
    // The photo path is stored apart from the contact's own rows, as pairs of contact id and path.
    QCOMPARE(g_replaceContactIcons(db.path(), {{5, "/photos/5.jpg"}}), 0);

    contact.name = "Lee";
    contact.star = "0";
    // One number replaces two. The size of 1 checked below proves that the update removes the old
    // rows instead of adding to them.
    contact.addresses = {item("2", "", "10086")};
    QCOMPARE(g_updateContact(db.path(), &contact), 0);
    STUTACONTACTDETAIL read = detailOf(db, 5);
    QCOMPARE(read.name, QString("Lee"));
    QCOMPARE(read.star, QString("0"));
    // The record passed to g_updateContact has an empty photoUrl, yet the path stays: the update
    // does not write the photo.
    QCOMPARE(read.photoUrl, QString("/photos/5.jpg"));
    QCOMPARE(read.addresses.size(), 1);
    // A count of 1 shows that the update replaced the star row. The same holds for the spelling
    // row in the next check.
    QCOMPARE(db.value("select count(*) from contact_star"), QString("1"));
    QCOMPARE(db.value("select count(*) from contact_fullspelling"), QString("1"));

    QCOMPARE(g_deleteContacts(db.path(), {"5"}), 0);
    QCOMPARE(db.value("select count(*) from data"), QString("0"));
    // Deleting a contact clears its data rows but keeps its icon row, so code that lists icons can
    // meet ids that have no contact.
    QCOMPARE(db.value("select path from contact_icons where _id = 5"), QString("/photos/5.jpg"));
}

void ContactDbTest::nameOnlyContact()
{
    MirrorTestDb db;
    db.addStandardConstants();
    STUTACONTACTDETAIL contact;
    contact.id = "8";
    contact.name = "Han";
    QCOMPARE(g_insertContact(db.path(), &contact), 0);
    // Empty fields and lists write no rows at all, so the name is the only entry in data.
    QCOMPARE(db.rows("select raw_contact_id,mimetype,data1 from data"),
             (QList<QStringList>{{"8", "vnd.android.cursor.item/name", "Han"}}));
    // The star is the exception: an empty star is still stored, as 0. The empty spelling below
    // gets no row.
    QCOMPARE(db.rows("select contact_id,star from contact_star"), (QList<QStringList>{{"8", "0"}}));
    QCOMPARE(db.value("select count(*) from contact_fullspelling"), QString("0"));
}

void ContactDbTest::readsNullLabelsAndLowTypes()
{
    MirrorTestDb db;
    db.addStandardConstants();
    // The word 'null' stored as text is mixed with real SQL nulls, because both must read as
    // empty. The phone type -5 is below the lowest type and comes back as 0.
    QVERIFY(db.exec("insert into data(raw_contact_id,mimetype,data1,data2,data3) values"
                    "(5,'vnd.android.cursor.item/name','null',null,null),"
                    "(5,'vnd.android.cursor.item/phone_v2','10086','-5','null'),"
                    "(5,'vnd.android.cursor.item/im','qq',null,'null'),"
                    "(5,'vnd.android.cursor.item/note','null',null,null)"));
    // With these constants an im takes its type from data5 and its label from data6, and the type
    // read is one higher than the stored value: -1 gives 0 and 3 gives 4. The earlier im row has
    // no data5, which counts as 0 and gives 1.
    QVERIFY(db.exec("insert into data(raw_contact_id,mimetype,data1,data5,data6) values(5,'vnd.android.cursor.item/im','x','-1','l'),"
                    "(5,'vnd.android.cursor.item/im','y','3','l')"));
    const STUTACONTACTDETAIL d = detailOf(db, 5);
    QCOMPARE(d.name, QString());
    QCOMPARE(d.notes, QString());
    // There is no contact_star row for this contact, and the reader reports "0" instead of an
    // empty text.
    QCOMPARE(d.star, QString("0"));
    QCOMPARE(describe(d).filter(QRegularExpression("^(number|im) ")),
             (QStringList{"number 0||10086", "im 1||qq", "im 0|l|x", "im 4|l|y"}));
}

void ContactDbTest::refusesForeignColumnNames()
{
    MirrorTestDb db;
    // The standard constants are left out so that id 18, the column that holds the name, can carry
    // text that would drop a table if it were pasted into a statement.
    QVERIFY(db.exec("insert into consttypes values(18,'data1); drop table calls; --'),(19,'name')"));
    STUTACONTACTDETAIL contact;
    contact.id = "1";
    contact.name = "x";
    // The bad column name stops the insert before anything is written, so data stays empty and the
    // calls table still exists.
    QCOMPARE(g_insertContact(db.path(), &contact), -1);
    QCOMPARE(db.value("select count(*) from data"), QString("0"));
    QCOMPARE(db.value("select count(*) from sqlite_master where name = 'calls'"), QString("1"));
    // 'mimetype' is a real column of data, but not one of the value columns, so g_deleteGroups
    // refuses it as well. Existing in the table is not enough.
    QVERIFY(db.exec("insert into consttypes values(17,'mimetype'),(20,'g')"));
    QCOMPARE(g_deleteGroups(db.path(), {"1"}), -1);
    QVERIFY(testsupport::gateIdle());
}

void ContactDbTest::emptyDatabase()
{
    MirrorTestDb db;
    db.addStandardConstants();
    // Starting from -1 makes the later 0 proof that the function wrote its output.
    int count = -1;
    QCOMPARE(g_getContactCount(db.path(), &count), 0);
    QCOMPARE(count, 0);
    QCOMPARE(g_getStarredContactCount(db.path(), &count), 0);
    QCOMPARE(count, 0);
    QList<STUTACONTACTDATA> contacts;
    QCOMPARE(g_getAllContacts(db.path(), &contacts), 0);
    QVERIFY(contacts.isEmpty());
    // The entry put in beforehand survives, so g_getAllContactIds does not clear the list it is
    // given. A caller who reuses a list must empty it first.
    QStringList ids{"kept"};
    QCOMPARE(g_getAllContactIds(db.path(), &ids), 0);
    QCOMPARE(ids, QStringList{"kept"});

    // Without the views (no constants pulled yet) the readers fail and leave their outputs alone.
    MirrorTestDb bare;
    QCOMPARE(g_getContactCount(bare.path(), &count), -1);
    QCOMPARE(g_getAllContacts(bare.path(), &contacts), -1);
    QVERIFY(testsupport::gateIdle());
}

void ContactDbTest::allContactsAndById()
{
    MirrorTestDb db;
    db.addStandardConstants();
    STUTACONTACTDETAIL a = fullContact();
    // The second contact has neither name nor group, to show what the readers put in those places.
    STUTACONTACTDETAIL b;
    b.id = "6";
    b.addresses << item("2", "", "10086");
    QCOMPARE(g_insertContact(db.path(), &a), 0);
    QCOMPARE(g_insertContact(db.path(), &b), 0);
    QList<STUTACONTACTDATA> all;
    QCOMPARE(g_getAllContacts(db.path(), &all), 0);
    QCOMPARE(all.size(), 2);
    QCOMPARE(all.at(0).id, QString("5"));
    QCOMPARE(all.at(0).name, a.name);
    // Despite its name, firstLetter carries the whole spelling here, not a single letter.
    QCOMPARE(all.at(0).firstLetter, QString("lilei"));
    QCOMPARE(all.at(0).star, QString("1"));
    QCOMPARE(all.at(0).addresses, (QStringList{"+86 138-0013-8000", "010 1234 5678"}));
    QCOMPARE(all.at(0).groups, (QStringList{"2", "3"}));
    QCOMPARE(all.at(1).name, QString());
    // A contact without any membership gets the single pseudo-group id "-1", never an empty list.
    QCOMPARE(all.at(1).groups, QStringList{"-1"});

    QList<STUTACONTACTDATA> one;
    QCOMPARE(g_getContactById(db.path(), 6, &one), 0);
    QCOMPARE(one.size(), 1);
    QCOMPARE(one.first().addresses, QStringList{"10086"});
    QVERIFY(one.first().name.isEmpty());
    // An unknown id is a success that adds nothing. The list still holds contact 6 from the call
    // before, so its size stays 1.
    QCOMPARE(g_getContactById(db.path(), 99, &one), 0);
    QCOMPARE(one.size(), 1);

    QStringList ids;
    QCOMPARE(g_getAllContactIds(db.path(), &ids), 0);
    QCOMPARE(ids, (QStringList{"5", "6"}));
}

void ContactDbTest::groupCounts()
{
    MirrorTestDb db;
    db.addStandardConstants();
    STUTACONTACTDETAIL grouped = fullContact();   // groups 2 and 3
    STUTACONTACTDETAIL loose;
    loose.id = "6";
    loose.name = "loose";
    QCOMPARE(g_insertContact(db.path(), &grouped), 0);
    QCOMPARE(g_insertContact(db.path(), &loose), 0);

    // No groups row: one pseudo-group per group id the contacts carry.
    QList<STUGROUPCOUNT> groups;
    QCOMPARE(g_getGroupCounts(db.path(), &groups), 0);
    QStringList seen;
    for (const STUGROUPCOUNT &g : groups)
        seen << QStringLiteral("%1|%2|%3").arg(g.id, g.title, g.count);
    // Contact 5 counts once in group 2 and once in group 3, and contact 6 falls under -1. The
    // counts add up to 3 for two contacts, so they cannot be summed to get a total.
    QCOMPARE(seen, (QStringList{"-1|未分组|1", "2|未分组|1", "3|未分组|1"}));

    QVERIFY(db.exec("insert into groups(_id,title) values(2,'Friends'),(4,'Empty')"));
    groups.clear();
    QCOMPARE(g_getGroupCounts(db.path(), &groups), 0);
    seen.clear();
    for (const STUGROUPCOUNT &g : groups)
        seen << QStringLiteral("%1|%2|%3").arg(g.id, g.title, g.count);
    // As soon as groups has rows, they decide the list. Group 3 disappears although contact 5
    // still carries it, group 4 appears with 0 members, and -1 still counts contact 6.
    QCOMPARE(seen, (QStringList{"-1|未分组|1", "2|Friends|1", "4|Empty|0"}));
}

void ContactDbTest::groupWriters()
{
    MirrorTestDb db;
    db.addStandardConstants();
    QCOMPARE(g_replaceGroup(db.path(), {{"2", "Friends"}, {"3", "Family"}}), 0);
    // Only group 2 is passed the second time and group 3 stays, so the replacement works per id
    // and not on the whole table.
    QCOMPARE(g_replaceGroup(db.path(), {{"2", "Old friends"}}), 0);
    QCOMPARE(g_renameGroup(db.path(), {{"3", "Kin \"close\""}}), 0);
    QCOMPARE(db.rows("select _id,title,account_name from groups order by _id"),
             (QList<QStringList>{{"2", "Old friends", "<null>"}, {"3", "Kin \"close\"", "<null>"}}));

    STUTACONTACTDETAIL contact = fullContact();   // member of 2 and 3
    QCOMPARE(g_insertContact(db.path(), &contact), 0);
    // Removes the groups row and the membership rows that point to it, while the member keeps its
    // other group.
    QCOMPARE(g_deleteGroups(db.path(), {"2"}), 0);
    QCOMPARE(db.column("select _id from groups"), QStringList{"3"});
    QCOMPARE(db.column("select groupid from v_groups where contact_id = 5"), QStringList{"3"});
    // Name and membership rows share the data table, so this checks that the delete did not take
    // the name with it.
    QCOMPARE(db.value("select count(*) from v_contact_name"), QString("1"));
}

void ContactDbTest::deleteContactsIsOneTransaction()
{
    MirrorTestDb db;
    db.addStandardConstants();
    for (const char *id : {"5", "6"}) {
        STUTACONTACTDETAIL c;
        c.id = id;
        c.name = QStringLiteral("c%1").arg(id);
        QCOMPARE(g_insertContact(db.path(), &c), 0);
    }
    // The trigger lets contact 5 be deleted and aborts on contact 6, which makes the call fail
    // partway through the list.
    QVERIFY(db.exec("create trigger refuse before delete on data when old.raw_contact_id = 6 "
                    "begin select raise(abort,'no'); end"));
    QCOMPARE(g_deleteContacts(db.path(), {"5", "6"}), -1);
    // Contact 5 is back as well, so the whole list is undone when one id fails.
    QCOMPARE(db.column("select contact_id from v_all_contacts"), (QStringList{"5", "6"}));
    QVERIFY(testsupport::gateIdle());
}

void ContactDbTest::stars()
{
    MirrorTestDb db;
    db.addStandardConstants();
    STUTACONTACTDETAIL c;
    c.id = "5";
    c.name = "x";
    QCOMPARE(g_insertContact(db.path(), &c), 0);
    // The insert already wrote a star row with 0, so both setters meet an existing row. The final
    // count of 1 shows that neither adds a second one.
    QCOMPARE(g_setContactStar(db.path(), "5", "1"), 0);
    int starred = 0;
    QCOMPARE(g_getStarredContactCount(db.path(), &starred), 0);
    QCOMPARE(starred, 1);
    QCOMPARE(g_storeContactStar(db.path(), "5", "0"), 0);
    QCOMPARE(g_getStarredContactCount(db.path(), &starred), 0);
    QCOMPARE(starred, 0);
    QCOMPARE(db.value("select count(*) from contact_star"), QString("1"));
}

void ContactDbTest::outgoingCallDuration()
{
    MirrorTestDb db;
    int seconds = -1;
    QCOMPARE(g_getOutgoingCallDuration(db.path(), 1700000000, 1800000000, &seconds), 0);
    // With no matching calls the sum is 0 and the call succeeds; the initial -1 is overwritten.
    QCOMPARE(seconds, 0);
    // Dates are milliseconds, while the bounds are passed in seconds. Call 1 lies exactly on the
    // lower bound and counts, and so does call 2. Call 3 is not of type 2, call 4 is before the
    // range, and call 5 is one second past its end. That leaves 30 + 40 = 70.
    QVERIFY(db.exec("insert into calls(_id,date,duration,type) values(1,'1700000000000',30,2),(2,'1700000500999',40,2),"
                    "(3,'1700000100000',50,1),(4,'999999999000',60,2),(5,'1800000001000',70,2)"));
    QCOMPARE(g_getOutgoingCallDuration(db.path(), 1700000000, 1800000000, &seconds), 0);
    QCOMPARE(seconds, 70);
}

void ContactDbTest::callMatchNumber_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("normal");
    QTest::newRow("plain") << "13800138000" << "13800138000";
    QTest::newRow("+86 with blanks and dashes") << "+86 138-0013-8000" << "13800138000";
    QTest::newRow("86 prefix") << "8613800138000" << "13800138000";
    QTest::newRow("short number") << "10086" << "10086";
    // Only the blanks go. The plus sign and the country code stay, because only the 86 prefix is
    // dropped.
    QTest::newRow("other country kept") << "+44 20 7946 0000" << "+442079460000";
}

void ContactDbTest::callMatchNumber()
{
    QFETCH(QString, number);
    QFETCH(QString, normal);
    // The leading :: is required: inside the class the plain name means this test slot, which
    // hides the free function.
    QCOMPARE(::callMatchNumber(number), normal);
}

void ContactDbTest::allCallsMatchContacts()
{
    MirrorTestDb db;
    db.addStandardConstants();
    STUTACONTACTDETAIL lee = fullContact();   // +86 138-0013-8000, 010 1234 5678
    QCOMPARE(g_insertContact(db.path(), &lee), 0);
    QCOMPARE(g_replaceContactIcons(db.path(), {{5, "/photos/5.jpg"}}), 0);
    // Calls 1, 2 and 5 spell the contact's two numbers differently, and 10086 belongs to nobody.
    // Call 4 has a matching number but type 4, and is missing from the expected list. Call 1 has
    // the highest date as a number yet comes first, so the list is not in ascending numeric date
    // order.
    QVERIFY(db.exec("insert into calls(_id,number,date,duration,type,new,sim) values"
                    "(1,'+86 138 0013 8000','1700000000000',30,1,0,-1),(2,'86-13800138000','2',5,2,1,0),"
                    "(3,'10086','3',0,3,1,1),(4,'13800138000','4',0,4,0,0),(5,'01012345678','5',9,2,0,0)"));
    QList<STUTACALLLOG> calls;
    QCOMPARE(g_getAllCalls(db.path(), &calls), 0);
    QStringList seen;
    for (const STUTACALLLOG &c : calls)
        seen << QStringList{c.id, c.contactId, c.name, c.pinyin, c.photoFile, c.number, c.type, c.duration, c.newFlag, c.sim}.join('|');
    const QString name = lee.name;
    // For the unmatched call 3 the name falls back to the number itself, while contact id, pinyin
    // and photo stay empty.
    QCOMPARE(seen, (QStringList{"1|5|" + name + "|lilei|/photos/5.jpg|+86 138 0013 8000|1|30|0|-1",
                                "2|5|" + name + "|lilei|/photos/5.jpg|86-13800138000|2|5|1|0",
                                "3||10086|||10086|3|0|1|1",
                                "5|5|" + name + "|lilei|/photos/5.jpg|01012345678|2|9|0|0"}));
    QVERIFY(testsupport::gateIdle());
}

void ContactDbTest::callsOfContact()
{
    MirrorTestDb db;
    db.addStandardConstants();
    STUTACONTACTDETAIL lee = fullContact();
    STUTACONTACTDETAIL nobody;
    nobody.id = "6";
    nobody.name = "no number";
    QCOMPARE(g_insertContact(db.path(), &lee), 0);
    QCOMPARE(g_insertContact(db.path(), &nobody), 0);
    QVERIFY(db.exec("insert into calls(_id,number,date,duration,type,new,sim) values"
                    "(1,'+86 138 0013 8000','1',30,1,0,-1),(3,'10086','3',0,3,1,1),(4,'13800138000','4',0,4,0,0),"
                    "(5,'010-1234-5678','5',9,2,0,0)"));
    QList<STUTACALLLOG> calls;
    QCOMPARE(g_getCallsOfContact(db.path(), 5, &calls), 0);
    QStringList seen;
    for (const STUTACALLLOG &c : calls)
        seen << c.id + "|" + c.contactId + "|" + c.type;
    // Call 4 appears here although g_getAllCalls leaves type 4 out, so the two lists differ for
    // the same contact.
    QCOMPARE(seen, (QStringList{"1|5|1", "4|5|4", "5|5|2"}));

    // The list still holds three calls from before and comes back empty, so this function replaces
    // its output, unlike g_getContactById. A contact without numbers and an unknown id both count
    // as success.
    QCOMPARE(g_getCallsOfContact(db.path(), 6, &calls), 0);
    QVERIFY(calls.isEmpty());
    QCOMPARE(g_getCallsOfContact(db.path(), 99, &calls), 0);
    QVERIFY(calls.isEmpty());
}

void ContactDbTest::callCountsAndDelete()
{
    // No constants are needed, because these functions use the calls table alone and none of the
    // contact views.
    MirrorTestDb db;
    QVERIFY(db.exec("insert into calls(_id,type) values(1,1),(2,1),(3,2),(4,4)"));
    QMap<int, int> counts;
    QCOMPARE(g_getCallCountsByType(db.path(), &counts), 0);
    // A type without calls, such as 3, gets no entry at all, so look it up with a default.
    QCOMPARE(counts, (QMap<int, int>{{1, 2}, {2, 1}, {4, 1}}));
    // The unknown id 99 and the non-numeric "x" are passed over without failing the call, and call
    // 2 is still deleted.
    QCOMPARE(g_deleteCalls(db.path(), {"2", "99", "x"}), 0);
    QCOMPARE(db.column("select _id from calls order by _id"), (QStringList{"1", "3", "4"}));
    QCOMPARE(g_deleteCalls(db.path(), {}), 0);
    // The folder does not exist, so the database cannot be opened. The check after it makes sure
    // that this failure path gives the gate back too.
    QCOMPARE(g_deleteCalls("/nonexistent-folder/PHONE", {"1"}), -1);
    QVERIFY(testsupport::gateIdle());
}

// Runs with a QCoreApplication, so no display is needed. The moc include that follows is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(ContactDbTest)
#include "tst_contactdb.moc"
