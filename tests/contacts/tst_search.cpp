// The search box's search and the recipient lookup over filled contact and message lists.
#include "agent/reply/resultstores.h"
#include "contacts/searchmanager.h"
#include "contacts/searchthreads.h"
#include "core/commandcode.h"
#include "core/sessionstate.h"
#include "core/uinotifier.h"

#include "searchtestsupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QThreadPool>
#include <QtTest>

namespace {

// Short names for the shared helpers. These are function pointers, which carry no default
// arguments, so each call has to pass every parameter.
constexpr auto contact = &testsupport::searchContact;
constexpr auto sms = &testsupport::searchSms;
constexpr auto array = &testsupport::jsonArray;

} // namespace

class TestSearch : public QObject
{
    Q_OBJECT

private:
    QStringList answer(SearchManager &manager, int page, const QString &key)
    {
        return testsupport::searchAnswer(manager, page, key);
    }

private slots:
    // Runs before every test and every data row. The lists are globals that several tests replace
    // or clear, so each one starts from the same contents.
    void init()
    {
        // Contact 3 has no number, and contacts 4 to 6 stand in the reverse of their pinyin order
        // so that sorting shows. In the messages, the first matches "zs" by name and by body, the
        // fourth has a line break and the fifth holds markup.
        allContacts.replace({contact("1", "张三", {"138", "139"}, "zhangsan"),
                             contact("2", "王五", {"010", "0138"}, "wangwu"),
                             contact("3", "张无号", {}, "zhangwuhao"),
                             contact("4", "刘", {"200"}, "liu"), contact("5", "林", {"300"}, "lin"),
                             contact("6", "李", {"400"}, "li")});
        allSms.replace({sms("1", "张三", "138", "张三你好 zs"),
                        sms("2", "王五", "010", "我们今天晚上一起去吃饭吧好不好"),
                        sms("3", "王五", "010", "明天去Station开会"),
                        sms("4", "王五", "010", "xxabcdefghijklxx\r\nend"),
                        sms("5", "王五", "010", "<b>x</b><img src=\"http://127.0.0.1/\">")});
    }
    // The focus page is global as well, and a page left over from one test would change which
    // lists the next one searches.
    void cleanup()
    {
        currentFocusPage = 0;
        allContacts.clear();
        allSms.clear();
    }

    // The key "zs" matches the pinyin initials of zhangsan. A name hit gives one object for each
    // number of the contact, here 138 and 139.
    void homePageAnswer()
    {
        SearchManager manager;
        const QStringList a = answer(manager, 0, QStringLiteral("zs"));
        QCOMPARE(a.size(), 3);
        QCOMPARE(a.at(2), QStringLiteral("zs"));
        const QJsonArray contacts = array(a.at(0));
        QCOMPARE(contacts.size(), 2);
        QCOMPARE(contacts.at(0).toObject().value("resulthead").toString(), QStringLiteral("张三"));
        QCOMPARE(contacts.at(0).toObject().value("primtKey").toString(), QStringLiteral("张三"));
        QCOMPARE(contacts.at(0).toObject().value("resultleft").toString(), QStringLiteral("138"));
        QCOMPARE(contacts.at(1).toObject().value("resultleft").toString(), QStringLiteral("139"));
        QCOMPARE(contacts.at(0).toObject().keys().size(), 13);
        // The name hit wins over the body, and its head is the whole text.
        const QJsonArray messages = array(a.at(1));
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.at(0).toObject().value("resulthead").toString(), QStringLiteral("张三你好 zs"));
        // The body contains "zs" too, but primtKey is the matched name, which shows that the name
        // was tried first.
        QCOMPARE(messages.at(0).toObject().value("primtKey").toString(), QStringLiteral("张三"));
    }

    // A number hit gives an object for the matching number only: 王五 also has 010, which doesn't
    // appear. The 138 of 张三 isn't a hit because it doesn't contain the whole key.
    void numberHit()
    {
        SearchManager manager;
        const QStringList a = answer(manager, 1, QStringLiteral("0138"));
        QCOMPARE(a.size(), 2);
        const QJsonArray contacts = array(a.at(0));
        QCOMPARE(contacts.size(), 1);
        QCOMPARE(contacts.at(0).toObject().value("address").toString(), QStringLiteral("0138"));
        QCOMPARE(contacts.at(0).toObject().value("primtKey").toString(), QStringLiteral("0138"));
    }

    // The initials match contact 3, but objects are made per number and it has none. The answer is
    // then an empty string and not an empty JSON array.
    void nameHitWithoutNumbersGivesNoObject()
    {
        SearchManager manager;
        const QStringList a = answer(manager, 1, QStringLiteral("zwh"));
        QCOMPARE(a, (QStringList{QString(), QStringLiteral("zwh")}));
    }

    void pages()
    {
        SearchManager manager;
        const QStringList onMessages = answer(manager, 2, QStringLiteral("station"));
        QCOMPARE(onMessages.size(), 2);
        const QJsonObject hit = array(onMessages.at(0)).at(0).toObject();
        // The match ignores case, and primtKey repeats the text as the message spells it, not as
        // it was typed.
        QCOMPARE(hit.value("primtKey").toString(), QStringLiteral("Station"));
        // The excerpt is ten units long. Station takes seven, and of the three left two go before
        // the hit and one after it.
        QCOMPARE(hit.value("body").toString(), QStringLiteral("天去Station开"));
        QCOMPARE(answer(manager, 3, QStringLiteral("zs")), QStringList{QStringLiteral("<none>")});
    }

    // An excerpt has ten units with the key near the middle. At either end of the text the window
    // shifts to stay full. A shorter text is returned whole, and a key longer than ten is returned
    // alone, without context.
    void excerpts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("excerpt");
        // The key is at index 6 and two units long, so eight units are left: four before it, from
        // index 2, and four after it.
        QTest::newRow("centred") << "我们今天晚上一起去吃饭吧好不好" << "一起" << "今天晚上一起去吃饭吧";
        QTest::newRow("short text") << "一起去" << "一起" << "一起去";
        QTest::newRow("long key") << "xxabcdefghijklxx" << "abcdefghijkl" << "abcdefghijkl";
        // The key starts at 11 in a text of 13 units. Only two units remain from there, so the
        // window moves back to index 3 and still has ten.
        QTest::newRow("near the end") << "0123456789abc" << "bc" << "3456789abc";
        QTest::newRow("at the start") << "ab0123456789" << "ab" << "ab01234567";
        // With nine units of key there is room for one more, and it goes before the key.
        QTest::newRow("one of context") << "0123456789abcdef" << "456789abc" << "3456789abc";
    }
    void excerpts()
    {
        QFETCH(QString, text);
        QFETCH(QString, key);
        QFETCH(QString, excerpt);
        // The position passed in must be that of a real hit, so each row's key has to occur in its
        // text in the same case.
        QCOMPARE(searchExcerpt(text, text.indexOf(key), key.size()), excerpt);
    }

    void lineBreaksRemovedAndTextEscaped()
    {
        SearchManager manager;
        const QStringList a = answer(manager, 2, QStringLiteral("abcdefghijkl"));
        // The key has twelve units, more than an excerpt holds, so the body is the key alone and
        // the line break after it isn't part of it.
        QCOMPARE(array(a.at(0)).at(0).toObject().value("body").toString(), QStringLiteral("abcdefghijkl"));
        const QStringList b = answer(manager, 2, QStringLiteral("<img"));
        const QJsonObject hit = array(b.at(0)).at(0).toObject();
        // Once the JSON is parsed, the key reads exactly as it stands in the message, with its
        // angle bracket.
        QCOMPARE(hit.value("primtKey").toString(), QStringLiteral("<img"));
    }

    // This code asks for the recipient lookup, which answers through signalContactSearch with the
    // code and the window name passed back. Each item is a JSON object of its own, not part of an
    // array.
    void lookupSortedByPinyin()
    {
        SearchManager manager;
        // The spy has to exist before the search starts, or it could miss the answer.
        QSignalSpy spy(&manager, &SearchManager::signalContactSearch);
        manager.search(120001, QStringLiteral("win1"), QStringLiteral("l"));
        QVERIFY(spy.wait(5000));
        QCOMPARE(spy.at(0).at(0).toInt(), 120001);
        QCOMPARE(spy.at(0).at(1).toString(), QStringLiteral("win1"));
        const QStringList items = spy.at(0).at(2).toStringList();
        QStringList names;
        for (const QString &item : items)
            names << QJsonDocument::fromJson(item.toUtf8()).object().value("name").toString();
        // By pinyin the order is li, lin, liu, the reverse of the order in which init stores them.
        QCOMPARE(names, (QStringList{"李", "林", "刘"}));
    }

    // The arrays are written from pieces kept per list; they must be, text for text, the hits'
    // objects joined, also for values that need escaping, line breaks, several numbers and hits in
    // the text.
    void arraysAreTheHitObjects_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("key");
        QTest::newRow("name and number hits") << 0 << "q";
        QTest::newRow("number") << 0 << "55";
        QTest::newRow("text hit") << 2 << "tab";
        QTest::newRow("text hit, key with a quote") << 2 << "a\"b";
    }
    void arraysAreTheHitObjects()
    {
        QFETCH(int, page);
        QFETCH(QString, key);
        // Quotes, backslashes, a tab and a line break sit in different fields, so an escape left
        // out of any of these pieces shows up as a difference in the text or as a parse error.
        STUTACONTACTDATA odd = contact("7\"", "Q\\\"名\r\n字", {"155", "2\"55", "\t355"}, "q\"m");
        odd.star = QStringLiteral("1");
        odd.photo = QStringLiteral("p\\");
        odd.source = QStringLiteral("s");
        odd.photoUrl = QStringLiteral("/tmp/a\"b.png");
        allContacts.replace({odd, contact("8", "Quinn", {"0550"}, "quinn")});
        STUSMSQUERY first = sms("9", "Q\"", "155", "line one\r\nline two\nwith\ttab and a\"b 引号");
        first.sim = QStringLiteral("1");
        first.read = QStringLiteral("0");
        first.status = QStringLiteral("-1");
        first.type = QStringLiteral("2");
        first.contactId = QStringLiteral("7\"");
        first.pinyin = QStringLiteral("q");
        first.photoFile = QStringLiteral("\\x");
        // The body of message 10 has a real backslash followed by "tab". Written unescaped it
        // would read back as a tab character, unlike the real tab further on.
        allSms.replace({first, sms("10", "Other", "0550", "tab\\tab a\"b\ttab"), sms("11", "X", "1", "nothing")});

        SearchManager manager;
        QStringList contactObjects;
        QStringList smsObjects;
        currentFocusPage = page;
        QSignalSpy spy(&manager, &SearchManager::signalAllFinish);
        // The per-hit writers see the same hits the threads report.
        QList<STUTACONTACTDATASEARCHRESULT> contactHits;
        QList<STUSMSQUERYSEARCHRESULT> smsHits;
        manager.search(120002, QStringLiteral("2012"), key);
        // Either search object can be null, as a page may start only one half. The hits are
        // collected in this thread while spy.wait runs the event loop.
        if (manager.contactSearch)
            connect(manager.contactSearch.data(), &SearchContact::signalSearchContactFinish, this,
                    [&](const QList<STUTACONTACTDATASEARCHRESULT> &hits) { contactHits = hits; });
        if (manager.smsSearch)
            connect(manager.smsSearch.data(), &SearchSms::signalSearchSmsFinish, this,
                    [&](const QList<STUSMSQUERYSEARCHRESULT> &hits) { smsHits = hits; });
        QVERIFY(spy.wait(5000));
        const QStringList a = spy.at(0).at(0).toStringList();
        for (const STUTACONTACTDATASEARCHRESULT &hit : qAsConst(contactHits))
            contactObjects << contactHitObjects(hit);
        for (const STUSMSQUERYSEARCHRESULT &hit : qAsConst(smsHits))
            smsObjects << smsHitObject(hit);
        const auto joined = [](const QStringList &objects) {
            // No hits give an empty string instead of brackets around nothing, the same rule that
            // nameHitWithoutNumbersGivesNoObject checks.
            return objects.isEmpty() ? QString() : QLatin1Char('[') + objects.join(QLatin1Char(',')) + QLatin1Char(']');
        };
        if (page == 0)
            QCOMPARE(a.at(0), joined(contactObjects));
        // Messages are the second entry on the home page but the first on the messages page, where
        // no contacts come before them.
        QCOMPARE(a.at(page == 0 ? 1 : 0), joined(smsObjects));
        // Without this check, two empty sides would compare equal and the row would prove nothing.
        QVERIFY(contactObjects.size() + smsObjects.size() > 0);
        // And they read back as the values they were made of.
        for (const QString &text : a.mid(0, a.size() - 1)) {
            if (text.isEmpty())
                continue;
            QJsonParseError error;
            QJsonDocument::fromJson(text.toUtf8(), &error);
            QCOMPARE(error.error, QJsonParseError::NoError);
        }
        if (page == 0) {
            const QJsonObject firstContact = array(a.at(0)).at(0).toObject();
            // The head loses the line break while the name field keeps it, so the two are
            // different texts made from one value.
            QCOMPARE(firstContact.value("resulthead").toString(), QStringLiteral("Q\\\"名字"));
            QCOMPARE(firstContact.value("name").toString(), QStringLiteral("Q\\\"名\r\n字"));
        }
    }

    // A newer key cancels the older search: only the last key answers, with both of its halves.
    void newerKeyWins()
    {
        SearchManager manager;
        currentFocusPage = 0;
        QSignalSpy spy(&manager, &SearchManager::signalAllFinish);
        manager.search(120002, QStringLiteral("2012"), QStringLiteral("z"));
        // The second search starts before the event loop has run, so the first one can't have been
        // answered yet through a queued signal.
        manager.search(120002, QStringLiteral("2012"), QStringLiteral("zh"));
        QVERIFY(spy.wait(5000));
        // Gives a late answer of the cancelled search time to arrive; without the pause the count
        // below could be taken too early to notice it.
        QTest::qWait(100);
        QCOMPARE(spy.size(), 1);
        const QStringList a = spy.at(0).at(0).toStringList();
        QCOMPARE(a.at(2), QStringLiteral("zh"));
        // zh: 张三 and his message; z alone would also find 张无号's name (no object) and nothing else,
        // so the halves are checked by their keys' own searches.
        QCOMPARE(a.at(0), answer(manager, 0, QStringLiteral("zh")).at(0));
        QCOMPARE(a.at(1), answer(manager, 0, QStringLiteral("zh")).at(1));
    }

    // The lists can be refilled while a search runs; the search keeps the lists it started with.
    void refillDuringSearch()
    {
        SearchManager manager;
        currentFocusPage = 0;
        QSignalSpy spy(&manager, &SearchManager::signalAllFinish);
        manager.search(120002, QStringLiteral("2012"), QStringLiteral("zs"));
        // Cleared right after the start, while the search may still be running. It must finish all
        // the same, and the next search must see the empty lists and answer with two empty
        // strings.
        allContacts.clear();
        allSms.clear();
        QVERIFY(spy.wait(5000));
        const QStringList after = answer(manager, 0, QStringLiteral("zs"));
        QCOMPARE(after, (QStringList{QString(), QString(), QStringLiteral("zs")}));
    }

    // A refill's notices have the search texts made by a pool thread: a search typed while they are
    // being made, and one typed after, both answer from the refilled lists, never from the texts of
    // the lists before.
    void refillNoticeMakesTheNewListsTexts()
    {
        SearchManager manager;
        // This first search makes sure that texts of the old lists have been used before the
        // refill, so that leftovers could show up later.
        QCOMPARE(array(answer(manager, 0, QStringLiteral("zs")).at(0)).at(0).toObject().value("contactId").toString(),
                 QStringLiteral("1"));
        // The new contact and message match "zs" just as the old ones did. Only the ids, 7 and 9
        // instead of 1 and 1, tell which lists an answer came from.
        allContacts.replace({contact("7", "赵四", {"555"}, "zhaosi")});
        allSms.replace({sms("9", "赵四", "555", "zs again")});
        UiNotifier::instance()->notify(false, CommandCode::CONTACT_MODEL_DATA_CHANGED, QStringList());
        UiNotifier::instance()->notify(false, CommandCode::MSG_MODEL_DATA_CHANGED, QStringList());
        // Asked right after the notices, when the pool thread may not be done with the new texts.
        const QStringList during = answer(manager, 0, QStringLiteral("zs"));
        // Waits for the whole global pool, so the second answer is certain to come after the texts
        // are made.
        QThreadPool::globalInstance()->waitForDone();
        const QStringList after = answer(manager, 0, QStringLiteral("zs"));
        for (const QStringList &a : {during, after}) {
            QCOMPARE(a.size(), 3);
            const QJsonArray contacts = array(a.at(0));
            const QJsonArray messages = array(a.at(1));
            QCOMPARE(contacts.size(), 1);
            QCOMPARE(contacts.at(0).toObject().value("contactId").toString(), QStringLiteral("7"));
            QCOMPARE(messages.size(), 1);
            QCOMPARE(messages.at(0).toObject().value("msgId").toString(), QStringLiteral("9"));
        }
    }
};

// Starts a QCoreApplication without a GUI, which is enough for the event loop that the spies wait
// on. The moc include below is needed because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestSearch)
#include "tst_search.moc"
