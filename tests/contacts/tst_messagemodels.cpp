// The message list and conversation models: roles, sorting, checks, row notifications, the
// exceptions of the conversation model and what a call from script makes of them, and the feed.
#include "contacts/messagedatamodel.h"
#include "contacts/messagelistfeed.h"
#include "contacts/messagequerymodel.h"

#include <QAbstractItemModelTester>
#include <QJSEngine>
#include <QSignalSpy>
#include <QtConcurrent>
#include <QtTest>

namespace {

// The name is stored as both contactName and pinyin, so a test can read the expected name order
// straight from its arguments. Thread ids get a "t" prefix, so a model that returned the thread id
// instead of the message id would fail.
STUSMSQUERY sms(const QString &id, const QString &date, const QString &pinyin, const QString &address = QString())
{
    STUSMSQUERY s;
    s.sim = QStringLiteral("-1");
    s.id = id;
    s.address = address;
    s.date = date;
    s.read = QStringLiteral("1");
    s.type = QStringLiteral("1");
    s.body = QStringLiteral("body ") + id;
    s.threadId = QStringLiteral("t") + id;
    s.contactName = pinyin;
    s.pinyin = pinyin;
    return s;
}

QStringList repeated(int n, const QString &s)
{
    QStringList out;
    for (int i = 0; i < n; ++i)
        out << s;
    return out;
}

// The name, spelling, photo and contact id lists run in parallel, with one entry per participant,
// so all of them take their length from pinyins. Numbers left out are filled to the same length;
// numbers passed in must already match, since nothing here checks them. An empty pinyins gives a
// conversation whose lists are all empty.
MessageQueryData conv(const QString &id, const QString &date, const QStringList &pinyins,
                        const QStringList &numbers = {})
{
    STUTACONVERSATION c;
    c.threadId = id;
    c.date = date;
    c.count = QStringLiteral("2");
    c.contactIds = repeated(pinyins.size(), QString());
    c.contactNames = pinyins;
    c.namePinyins = pinyins;
    c.numbers = numbers.isEmpty() ? repeated(pinyins.size(), QStringLiteral("10086")) : numbers;
    c.photoFiles = repeated(pinyins.size(), QString());
    return MessageQueryData(c);
}

QStringList msgIds(const MessageDataModel &m)
{
    QStringList ids;
    for (int i = 0; i < m.rowCount(); ++i)
        ids << m.getMessageId(i);
    return ids;
}

// Reads the rows directly rather than through data(), so an order check does not depend on the
// role mapping.
QStringList threadIds(const MessageQueryModel &m)
{
    QStringList ids;
    for (const MessageQueryData &row : m.rows())
        ids << row.threadId();
    return ids;
}

} // namespace

// Each test builds its own model, so no state passes between them. Most go through the same steps:
// fill the model, let it sort, then compare ids in row order. The exception test drives
// MessageQueryModel directly, while the script test drives QmlMessageQueryModel, where the same
// failures become warnings. The last test fills both models through the feed from a concurrent
// task.
class TestMessageModels : public QObject
{
    Q_OBJECT
private slots:
    void messageRolesAndShapes();
    void messageNameOrder();
    void messageChecksAndIndex();
    void conversationRoles();
    void conversationOrderAndChecks();
    void conversationExceptions_data();
    void conversationExceptions();
    void scriptCallsNeverThrow();
    void feedFillsInGuiThread();
};

void TestMessageModels::messageRolesAndShapes()
{
    MessageDataModel model;
    // The tester listens to the model's signals and checks rows and indexes at each change,
    // reporting a broken rule as a test failure. It is attached before setModel() so that the
    // first fill is watched too.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setModel({sms("1", "100", "li", QString())});
    const QModelIndex row = model.index(0);
    QCOMPARE(model.data(row, 54).toStringList(), QStringList{QString()});  // one empty entry, not none
    QCOMPARE(model.data(row, 53).toString(), QStringLiteral("1"));
    QCOMPARE(model.data(row, 64).toString(), QString());                    // count empty for a message
    QCOMPARE(model.data(row, 66).toBool(), false);
    // 51 and 67 lie just outside 52 to 66. That span holds 15 numbers, the count roleNames() must
    // return below.
    QVERIFY(!model.data(row, 51).isValid());
    QVERIFY(!model.data(row, 67).isValid());
    QCOMPARE(model.roleNames().value(62), QByteArray("contactName"));
    QCOMPARE(model.roleNames().size(), 15);
}

void TestMessageModels::messageNameOrder()
{
    MessageDataModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // setModel() itself sorts by name, ignoring case: li comes first, then both zhang rows by
    // date, 100 before 300. A case-sensitive comparison would put "Zhang" before "li" and give a2,
    // b, a1.
    model.setModel({sms("a2", "300", "Zhang"), sms("b", "200", "li"), sms("a1", "100", "zhang")});
    QCOMPARE(msgIds(model), (QStringList{"b", "a1", "a2"}));
    model.sortByName(false);
    QCOMPARE(msgIds(model), (QStringList{"a1", "a2", "b"}));  // one contact's messages stay oldest first
    model.sortByTime(false);
    QCOMPARE(msgIds(model), (QStringList{"a2", "b", "a1"}));
    // Row 0 is a2 after the time sort, so the letter follows the current order and not the order
    // in which rows were given.
    QCOMPARE(model.getFirstLetterByIndex(0), QStringLiteral("Z"));
    model.clear();
    QCOMPARE(model.getCount(), 0);
}

void TestMessageModels::messageChecksAndIndex()
{
    MessageDataModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setModel({sms("1", "100", "a"), sms("2", "200", "b"), sms("3", "200", "c")});
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // A miss must leave views alone, but a hit is more than a lookup: it also sends one
    // dataChanged, as the counts below show.
    QCOMPARE(model.getMsgIndex(QStringLiteral("999")), -1);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(model.getMsgIndex(QStringLiteral("200")), 2);  // the last row with that date
    QCOMPARE(changed.count(), 1);
    changed.clear();
    // Row 3 is one past the last of three rows; the call is ignored without a signal.
    model.setMsgCheckedByIndex(3, true);
    QCOMPARE(changed.count(), 0);
    model.setMsgCheckedByIndex(0, true);
    model.setMsgCheckedByIndex(2, true);
    // This variant makes the row the sole checked one: rows 0 and 2 were checked just before, and
    // only id 2 remains.
    model.setMsgSignalCheckedByIndex(1, true);
    QCOMPARE(model.getAllCheckedId(), QStringList{"2"});
    model.setMsgTotalChecked(true);
    QCOMPARE(model.getAllCheckedId(), (QStringList{"1", "2", "3"}));
    // Reads outside the rows give plain defaults, false and an empty string, so a stale index does
    // no harm here.
    QVERIFY(!model.isItemChecked(-1));
    QCOMPARE(model.getMessageId(7), QString());
}

void TestMessageModels::conversationRoles()
{
    QmlMessageQueryModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // One conversation with two participants is still a single row; its roles return lists with
    // one entry per participant.
    model.setMsgQueryModel({conv("5", "100", QStringList{"li", "wang"}, QStringList{"13800000001", "13800000002"})});
    const QModelIndex row = model.index(0);
    QCOMPARE(model.data(row, 112).toStringList(), (QStringList{"13800000001", "13800000002"}));
    QCOMPARE(model.data(row, 120).toStringList(), (QStringList{"13800000001", "13800000002"}));
    QCOMPARE(model.data(row, 118).toStringList(), (QStringList{"li", "wang"}));
    QVERIFY(!model.data(row, 123).isValid());
    // A default-constructed row yields one empty name rather than an empty list, as the address
    // role does for a message.
    QCOMPARE(MessageQueryData().contactName(), QStringList{QString()});
}

void TestMessageModels::conversationOrderAndChecks()
{
    QmlMessageQueryModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Filling sorts newest first, 300, 200, 100, unlike the message list, which starts in name
    // order. Thread 3 has no participants, to exercise empty lists in the sorts.
    model.setMsgQueryModel({conv("1", "100", QStringList{"b"}), conv("2", "300", QStringList{"c"}), conv("3", "200", QStringList{})});
    QCOMPARE(threadIds(model), (QStringList{"2", "3", "1"}));
    model.sortByTime(true);
    QCOMPARE(threadIds(model), (QStringList{"1", "3", "2"}));
    model.sortByName(true);
    QCOMPARE(threadIds(model), (QStringList{"3", "1", "2"}));  // an empty spelling list sorts first
    QCOMPARE(model.getFirstLetterByIndex(0), QString());
    // The result is true when no row has the thread: 2 is present and gives false, 9 is absent and
    // gives true. Callers must read it that way round.
    QVERIFY(!model.haveThisMsgQueryDataByThreadId(QStringLiteral("2")));
    QVERIFY(model.haveThisMsgQueryDataByThreadId(QStringLiteral("9")));
    model.setMsgCheckedByIndex(0, true);
    model.setMsgSignalCheckedByIndex(2, true);
    QCOMPARE(model.getAllCheckedId(), QStringList{"2"});

    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    // The order is 3, 1, 2 at this point, so thread 1 is row 1. Argument 1 of rowsRemoved is the
    // first removed row.
    model.deleteMsgQueryDataByThreadId(QStringLiteral("1"));
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.at(0).at(1).toInt(), 1);
    // Inserting and appending keep the given place and do not sort again: dates 50 and 60 stay at
    // the two ends although the rows were last sorted by name.
    model.addMsgQueryData(0, conv("7", "50", QStringList{"x"}));
    model.appendQueryData(conv("8", "60", QStringList{"y"}));
    QCOMPARE(threadIds(model), (QStringList{"7", "3", "2", "8"}));
}

// The number in "which" selects the case in the switch of conversationExceptions(), so the two
// must be changed together. The exception codes are cast to int to fit a plain int column.
void TestMessageModels::conversationExceptions_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<int>("expected");
    QTest::newRow("delete by index past the end") << 0 << int(MessageQueryModel::BadIndex);
    QTest::newRow("check state of row -1") << 1 << int(MessageQueryModel::BadIndex);
    QTest::newRow("check state of unknown thread") << 2 << int(MessageQueryModel::NoSuchRow);
    QTest::newRow("delete unknown thread") << 3 << int(MessageQueryModel::NoSuchRow);
    QTest::newRow("photo of unknown thread") << 4 << int(MessageQueryModel::NoSuchRow);
    QTest::newRow("delete a record nobody has") << 5 << int(MessageQueryModel::NoSuchRow);
}

void TestMessageModels::conversationExceptions()
{
    QFETCH(int, which);
    QFETCH(int, expected);
    MessageQueryModel model;
    // Two rows, so index 2 in case 0 is the first one past the end.
    model.setMsgQueryModel({conv("1", "100", QStringList{"a"}), conv("2", "200", QStringList{"b"})});
    QSignalSpy any(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    // Stays -1 if the call returns without throwing.
    int thrown = -1;
    try {
        switch (which) {
        case 0: model.deleteMsgQueryDataByIndex(2); break;
        case 1: model.setMsgQueryCheckState(-1, true); break;
        case 2: model.setMsgQueryCheckStateByThreadId(QStringLiteral("x"), true); break;
        case 3: model.deleteMsgQueryDataByThreadId(QStringLiteral("x")); break;
        case 4: model.setMsgQueryPhotoUrlByThreadId(QStringLiteral("x"), {QStringLiteral("p")}); break;
        case 5: model.deleteMsgQueryData(conv("x", "1", QStringList{"z"})); break;
        }
    } catch (MessageQueryModel::ExcptionQuery e) {
        thrown = e;
    }
    // A call that throws must leave the model as it was: same rows, same order, no check set and
    // no signal sent.
    QCOMPARE(thrown, expected);
    QCOMPARE(threadIds(model), (QStringList{"2", "1"}));
    QCOMPARE(any.count() + removed.count(), 0);
    QVERIFY(model.getAllCheckedId().isEmpty());
}

void TestMessageModels::scriptCallsNeverThrow()
{
    QJSEngine engine;
    // With the engine as parent, the model is not deleted by the script garbage collector and goes
    // away together with the engine.
    auto *model = new QmlMessageQueryModel(&engine);
    model->setMsgQueryModel({conv("1", "100", QStringList{"a"})});
    engine.globalObject().setProperty(QStringLiteral("m"), engine.newQObject(model));
    // One expected warning for each of the two failing calls, index 5 and thread x. QtTest fails
    // the test if an announced message does not arrive.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no row")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no row")));
    // The valid call comes after the failing ones, so the result "1" also proves that the script
    // ran on past them. The value of the last expression is what evaluate() returns.
    const QJSValue r = engine.evaluate(QStringLiteral(
        "m.deleteMsgQueryDataByIndex(5); m.setMsgQueryCheckStateByThreadId('x', true);"
        "m.setMsgQueryCheckStateByThreadId('1', true); m.getAllCheckedId().join(',')"));
    QVERIFY2(!r.isError(), qPrintable(r.toString()));
    QCOMPARE(r.toString(), QStringLiteral("1"));
    QCOMPARE(model->getCount(), 1);
}

void TestMessageModels::feedFillsInGuiThread()
{
    MessageDataModel messages;
    MessageQueryModel conversations;
    {
        // Constructing the feed makes it the one messageModelFeed() returns, and its destruction
        // at the end of this block sets that back to null. The models are declared outside so that
        // they outlive it.
        MessageListFeed feed(&messages, &conversations);
        QCOMPARE(messageModelFeed(), &feed);
        STUTACONVERSATION c;
        c.threadId = QStringLiteral("9");
        c.date = QStringLiteral("1");
        c.numbers = QStringList{QStringLiteral("10086")};
        QSignalSpy reset(&conversations, &QAbstractItemModel::modelReset);
        // Capturing by reference is sound because waitForFinished() blocks until the lambda is
        // done. That wait does not run this thread's event loop, so the updates are still pending
        // afterwards; QTRY_COMPARE runs the loop and lets them arrive.
        QtConcurrent::run([&] {
            messageModelFeed()->showMessages({sms("1", "1", "a"), sms("2", "2", "b")});
            messageModelFeed()->showConversations({c});
        }).waitForFinished();
        QCOMPARE(messages.getCount(), 0);  // nothing changes outside the GUI thread
        QTRY_COMPARE(messages.getCount(), 2);
        QTRY_COMPARE(conversations.getCount(), 1);
        // The whole list arrives as one reset, not row by row.
        QCOMPARE(reset.count(), 1);
        QCOMPARE(conversations.rows().first().telNumber(), QStringList{QStringLiteral("10086")});
    }
    QCOMPARE(messageModelFeed(), nullptr);
}

// The feed test needs an event loop but no window, so a core application is enough.
QTEST_GUILESS_MAIN(TestMessageModels)
#include "tst_messagemodels.moc"
