// The search pop-up's rows: what the search box's search puts in its model, compared with the
// objects of the JSON answer it sends with them.
#include "agent/reply/resultstores.h"
#include "contacts/searchhitsmodel.h"
#include "contacts/searchmanager.h"
#include "core/sessionstate.h"

#include "searchtestsupport.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QThreadPool>
#include <QtTest>

namespace {

constexpr auto contact = &testsupport::searchContact;
constexpr auto sms = &testsupport::searchSms;
constexpr auto array = &testsupport::jsonArray;

// The rows of the model as the objects the pop-up would read: every role with its value.
QList<QVariantMap> modelRows(const SearchHitsModel &model)
{
    QList<QVariantMap> rows;
    const QHash<int, QByteArray> roles = model.roleNames();
    for (int r = 0; r < model.rowCount(); ++r) {
        QVariantMap row;
        for (auto it = roles.cbegin(); it != roles.cend(); ++it)
            row.insert(QString::fromUtf8(it.value()), model.data(model.index(r), it.key()));
        rows.append(row);
    }
    return rows;
}

// The answer's objects, contacts then messages, each widened to every key of the rows ("" where the
// object has none).
QList<QVariantMap> answerRows(const QStringList &answer)
{
    QList<QVariantMap> rows;
    for (int i = 0; i + 1 < answer.size(); ++i) {
        for (const QJsonValue &value : array(answer.at(i))) {
            QVariantMap row;
            for (const QByteArray &key : SearchHitsModel::keys())
                row.insert(QString::fromUtf8(key), QString());
            const QJsonObject object = value.toObject();
            for (auto it = object.begin(); it != object.end(); ++it) {
                const QString key = it.key();
                if (!row.contains(key))
                    return {}; // a key the rows do not carry
                row.insert(key, it.value().toString());
            }
            rows.append(row);
        }
    }
    return rows;
}

} // namespace

class TestSearchHitsModel : public QObject
{
    Q_OBJECT

private:
    QStringList answer(SearchManager &manager, int page, const QString &key)
    {
        return testsupport::searchAnswer(manager, page, key);
    }

private slots:
    void init()
    {
        allContacts.replace({contact("1", "张三", {"138", "139"}, "zhangsan"),
                             contact("2", "王五", {"010", "0138"}, "wangwu"),
                             contact("3", "张无号", {}, "zhangwuhao"),
                             contact("4", "Line\nBreak", {"555"}, "linebreak")});
        allSms.replace({sms("1", "张三", "138", "张三你好 zs"),
                        sms("2", "王五", "010", "明天去Station开会"),
                        sms("3", "王五", "010", "xxabcdefghijklxx\r\nend 138"),
                        sms("4", "王五", "010", "<b>x</b><img src=\"http://127.0.0.1/\">")});
    }
    void cleanup()
    {
        currentFocusPage = 0;
        allContacts.clear();
        allSms.clear();
    }

    // The rows hold what the answer's objects hold, key for key, in the answer's order, for every
    // page that searches; rows of the other page's half never appear.
    void rowsAreTheAnswer_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("contacts");
        QTest::addColumn<int>("messages");
        QTest::newRow("home, name") << 0 << "zs" << 2 << 1;
        QTest::newRow("home, number in names and bodies") << 0 << "138" << 2 << 2;
        QTest::newRow("home, body excerpt") << 0 << "ghi" << 0 << 1;
        QTest::newRow("home, markup") << 0 << "img" << 0 << 1;
        QTest::newRow("home, name with a line break") << 0 << "line" << 1 << 0;
        QTest::newRow("contacts page") << 1 << "138" << 2 << 0;
        QTest::newRow("messages page") << 2 << "138" << 0 << 2;
        QTest::newRow("nothing found") << 0 << "qqqq" << 0 << 0;
    }
    void rowsAreTheAnswer()
    {
        QFETCH(int, page);
        QFETCH(QString, key);
        QFETCH(int, contacts);
        QFETCH(int, messages);
        SearchManager manager;
        QAbstractItemModelTester tester(manager.hitsModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QStringList a = answer(manager, page, key);
        QCOMPARE(a.last(), key);
        const QList<QVariantMap> expected = answerRows(a);
        QCOMPARE(expected.size(), contacts + messages);
        const QList<QVariantMap> rows = modelRows(*manager.hitsModel());
        QCOMPARE(rows.size(), expected.size());
        for (int i = 0; i < rows.size(); ++i) {
            QCOMPARE(rows.at(i), expected.at(i));
            QCOMPARE(rows.at(i).value("head").toString(), i < contacts ? QStringLiteral("contact") : QStringLiteral("msg"));
        }
        QCOMPARE(manager.hitsModel()->count(), rows.size());
    }

    // Each answer swaps the rows in with one reset, never row by row, and before it is sent: a view
    // told of the answer finds its rows in place.
    void oneResetBeforeTheAnswer()
    {
        SearchManager manager;
        SearchHitsModel *model = manager.hitsModel();
        QSignalSpy resets(model, &QAbstractItemModel::modelReset);
        QSignalSpy inserts(model, &QAbstractItemModel::rowsInserted);
        int rowsWhenAnswered = -1;
        connect(&manager, &SearchManager::signalAllFinish, this, [&] { rowsWhenAnswered = model->rowCount(); });
        answer(manager, 0, QStringLiteral("138"));
        QCOMPARE(rowsWhenAnswered, 4);
        QCOMPARE(resets.size(), 1);
        QCOMPARE(inserts.size(), 0);
        // A key with fewer hits replaces every row.
        answer(manager, 0, QStringLiteral("zs"));
        QCOMPARE(rowsWhenAnswered, 3);
        QCOMPARE(resets.size(), 2);
        QCOMPARE(model->value(0, "resulthead"), QStringLiteral("张三"));
        // The pop-up empties the rows for a new key.
        QSignalSpy counts(model, &SearchHitsModel::countChanged);
        model->clear();
        QCOMPARE(model->rowCount(), 0);
        QCOMPARE(counts.size(), 1);
    }

    // z then zh at once: the rows are zh's, both halves, and z's rows never show in between.
    void newerKeyRowsOnly()
    {
        SearchManager manager;
        SearchHitsModel *model = manager.hitsModel();
        QSignalSpy resets(model, &QAbstractItemModel::modelReset);
        currentFocusPage = 0;
        QSignalSpy spy(&manager, &SearchManager::signalAllFinish);
        manager.search(120002, QStringLiteral("2012"), QStringLiteral("z"));
        manager.search(120002, QStringLiteral("2012"), QStringLiteral("zh"));
        QVERIFY(spy.wait(5000));
        QTest::qWait(100);
        QCOMPARE(spy.size(), 1);
        QCOMPARE(resets.size(), 1);
        const QStringList a = spy.at(0).at(0).toStringList();
        QCOMPARE(a.last(), QStringLiteral("zh"));
        const QList<QVariantMap> rows = modelRows(*model);
        QCOMPARE(rows, answerRows(a));
        QCOMPARE(rows, answerRows(answer(manager, 0, QStringLiteral("zh"))));
    }

    // A collapsed section keeps its first row only (the view's header stays, no delegates for the
    // rest); expanding brings its rows back in order; a new answer comes expanded.
    void collapsedSectionKeepsItsFirstRow()
    {
        SearchHitsModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // n contacts, or n messages, with the names head0, head1 ...; a contact row per number.
        const auto rows = [](int contacts, int messages) {
            SearchHitRows out;
            for (int i = 0; i < contacts; ++i) {
                out.contacts.append(contact(QString::number(i), QStringLiteral("contact%1").arg(i), {"1"}, "c"));
                out.contactHits.append({i, 0, QStringLiteral("c")});
            }
            for (int i = 0; i < messages; ++i) {
                out.messages.append(sms(QString::number(i), QStringLiteral("msg%1").arg(i), "1", "text"));
                out.smsHits.append({i, QStringLiteral("m"), QString()});
            }
            return out;
        };
        const auto names = [&model] {
            QStringList out;
            for (int r = 0; r < model.rowCount(); ++r)
                out << model.value(r, QStringLiteral("name"));
            return out;
        };
        model.setHits(rows(3, 2000));
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        model.setSectionCollapsed(QStringLiteral("contact"), true);
        QCOMPARE(removed.size(), 1);
        QCOMPARE(model.rowCount(), 2001);
        QCOMPARE(names().mid(0, 3), (QStringList{"contact0", "msg0", "msg1"}));
        model.setSectionCollapsed(QStringLiteral("msg"), true);
        QCOMPARE(names(), (QStringList{"contact0", "msg0"}));
        model.setSectionCollapsed(QStringLiteral("msg"), true); // already collapsed: nothing moves
        QCOMPARE(removed.size(), 2);
        model.setSectionCollapsed(QStringLiteral("contact"), false);
        QCOMPARE(names(), (QStringList{"contact0", "contact1", "contact2", "msg0"}));
        model.setSectionCollapsed(QStringLiteral("msg"), false);
        QCOMPARE(model.rowCount(), 2003);
        QCOMPARE(model.value(2002, QStringLiteral("name")), QStringLiteral("msg1999"));
        model.setSectionCollapsed(QStringLiteral("msg"), true);
        model.setHits(rows(2, 2));
        QCOMPARE(model.rowCount(), 4);
    }

    // Rows point into the lists searched; a new answer lets go of the old ones, also when those
    // lists were refilled since and the rows held their last reference (then a pool thread frees them).
    void oldListsAreLetGo_data()
    {
        QTest::addColumn<bool>("refilled");
        QTest::newRow("lists still current") << false;
        QTest::newRow("lists refilled since") << true;
    }
    void oldListsAreLetGo()
    {
        QFETCH(bool, refilled);
        SearchHitsModel model;
        SearchHitRows rows;
        rows.messages = {sms("1", "a", "1", "x"), sms("2", "b", "2", "y")};
        rows.smsHits = {{1, QStringLiteral("y"), QString()}};
        rows.contacts = {contact("1", "a", {"1"}, "a")};
        rows.contactHits = {{0, 0, QStringLiteral("a")}};
        SmsList messages = rows.messages;
        QList<STUTACONTACTDATA> contacts = rows.contacts;
        model.setHits(rows);
        rows = SearchHitRows();
        QCOMPARE(model.value(1, QStringLiteral("msgId")), QStringLiteral("2"));
        // Texts of the records: alone once nothing else holds the records.
        const QString name = messages.contactName(1);
        const QString photo = contacts.at(0).photoUrl;
        if (refilled) {
            // The lists were replaced: the model's rows hold their last reference.
            messages.clear();
            contacts.clear();
        }
        model.setHits(SearchHitRows());
        QThreadPool::globalInstance()->waitForDone();
        messages.clear();
        contacts.clear();
        QVERIFY(name.isDetached());
        QVERIFY(photo.isDetached());
    }

    // Hits handed to the manager's slots by a caller of its own (not one of its searches) make the
    // answer and the rows alike: a contact hit a row per number, a text hit its excerpt.
    void hitsGivenToTheSlots()
    {
        SearchManager manager;
        currentFocusPage = 0;
        QSignalSpy spy(&manager, &SearchManager::signalAllFinish);
        STUSMSQUERYSEARCHRESULT textHit{sms("3", "王五", "010", "天去Station开"), QStringLiteral("Station")};
        manager.slotSearchContact({{contact("1", "张三", {"138", "139"}, "zhangsan"), QStringLiteral("张三")}});
        QCOMPARE(spy.size(), 0);
        manager.slotSearchSms({textHit});
        QCOMPARE(spy.size(), 1);
        const QStringList a = spy.at(0).at(0).toStringList();
        const QList<QVariantMap> rows = modelRows(*manager.hitsModel());
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows, answerRows(a));
        QCOMPARE(rows.at(2).value("body").toString(), QStringLiteral("天去Station开"));
    }

    // Asked outside its rows or for a key it does not hold, the model answers empty.
    void outsideTheRows_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("role");
        QTest::newRow("before") << -1 << "head" << int(Qt::UserRole);
        QTest::newRow("after") << 3 << "head" << int(Qt::UserRole);
        QTest::newRow("unknown key") << 0 << "nokey" << int(Qt::UserRole + SearchHitsModel::keys().size());
        QTest::newRow("display role") << 0 << "" << int(Qt::DisplayRole);
    }
    void outsideTheRows()
    {
        QFETCH(int, row);
        QFETCH(QString, key);
        QFETCH(int, role);
        SearchManager manager;
        answer(manager, 0, QStringLiteral("zs"));
        SearchHitsModel *model = manager.hitsModel();
        QCOMPARE(model->rowCount(), 3);
        QCOMPARE(model->value(row, key), QString());
        QVERIFY(!model->data(model->index(row), role).isValid());
    }
};

QTEST_GUILESS_MAIN(TestSearchHitsModel)
#include "tst_searchhitsmodel.moc"
