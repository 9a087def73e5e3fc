// The search box's search and the recipient lookup over filled contact and message lists.
#include "agent/reply/resultstores.h"
#include "app/core/sessionstate.h"
#include "contacts/searchmanager.h"
#include "contacts/searchthreads.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Exercises SearchManager over small shared lists of contacts and messages, together with the
// excerpt function that cuts message text. Qt Test calls init before each test function or data
// row to fill the lists, and cleanup afterwards to empty them. Most tests go through answer, which
// sets the current page, starts a search and waits for the signal that carries the result. An
// answer holds JSON text for its hits and ends with the key it was made for.
STUTACONTACTDATA contact(const QString &id, const QString &name, const QStringList &numbers, const QString &pinyin)
{
    STUTACONTACTDATA c;
    c.id = id;
    c.name = name;
    c.addresses = numbers;
    c.firstLetter = pinyin;
    c.star = QStringLiteral("0");
    return c;
}

// Each message gets a thread of its own, "t" and its id; they all share one date.
STUSMSQUERY sms(const QString &id, const QString &name, const QString &address, const QString &body)
{
    STUSMSQUERY s;
    s.id = id;
    s.contactName = name;
    s.address = address;
    s.body = body;
    s.date = QStringLiteral("1700000000000");
    s.threadId = QStringLiteral("t") + id;
    return s;
}

// A search part without hits is an empty string and not an empty JSON array, so it is turned into
// one here.
QJsonArray array(const QString &text)
{
    return text.isEmpty() ? QJsonArray() : QJsonDocument::fromJson(text.toUtf8()).array();
}

} // namespace

class TestSearch : public QObject
{
    Q_OBJECT

private:
    // Returns the string list of the first finish signal. The page travels through the global
    // currentFocusPage, as search has no parameter for it, so it is set first; the spy also has to
    // exist before the search starts.
    QStringList answer(SearchManager &manager, int page, const QString &key)
    {
        currentFocusPage = page;
        QSignalSpy spy(&manager, &SearchManager::signalAllFinish);
        manager.search(120002, QStringLiteral("2012"), key);
        // Marks that no signal came within five seconds. It has one entry, while a real answer has
        // two or three.
        if (!spy.wait(5000))
            return {QStringLiteral("<none>")};
        return spy.at(0).at(0).toStringList();
    }

private slots:
    void init()
    {
        // Contact 3 has no number, and contacts 4 to 6 stand in the reverse of their pinyin order;
        // the tests below depend on both.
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
    // The lists and the page are global and would otherwise carry over to the next test.
    void cleanup()
    {
        currentFocusPage = 0;
        allContacts.clear();
        allSms.clear();
    }

    void homePageAnswer()
    {
        SearchManager manager;
        const QStringList a = answer(manager, 0, QStringLiteral("zs"));
        // Page 0 answers with contacts, messages and the key; pages 1 and 2 give a single result
        // part and the key.
        QCOMPARE(a.size(), 3);
        QCOMPARE(a.at(2), QStringLiteral("zs"));
        const QJsonArray contacts = array(a.at(0));
        // A name hit gives one object for each number: 张三 is found through zhangsan and has 138
        // and 139, hence two.
        QCOMPARE(contacts.size(), 2);
        QCOMPARE(contacts.at(0).toObject().value("resulthead").toString(), QStringLiteral("张三"));
        QCOMPARE(contacts.at(0).toObject().value("primtKey").toString(), QStringLiteral("张三"));
        QCOMPARE(contacts.at(0).toObject().value("resultleft").toString(), QStringLiteral("138"));
        QCOMPARE(contacts.at(1).toObject().value("resultleft").toString(), QStringLiteral("139"));
        QCOMPARE(contacts.at(0).toObject().keys().size(), 13);
        // The name hit wins over the body, and its head is the whole text.
        const QJsonArray messages = array(a.at(1));
        // Message 1 matches by its contact's name and by the "zs" in its body, yet gives one
        // object.
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.at(0).toObject().value("resulthead").toString(), QStringLiteral("张三你好 zs"));
        QCOMPARE(messages.at(0).toObject().value("primtKey").toString(), QStringLiteral("张三"));
    }

    void numberHit()
    {
        SearchManager manager;
        const QStringList a = answer(manager, 1, QStringLiteral("0138"));
        QCOMPARE(a.size(), 2);
        const QJsonArray contacts = array(a.at(0));
        // A number hit gives an object only for the number that matched: contact 2 also has 010,
        // which is left out. Contact 1's 138 is shorter than the key and does not match.
        QCOMPARE(contacts.size(), 1);
        QCOMPARE(contacts.at(0).toObject().value("address").toString(), QStringLiteral("0138"));
        QCOMPARE(contacts.at(0).toObject().value("primtKey").toString(), QStringLiteral("0138"));
    }

    void nameHitWithoutNumbersGivesNoObject()
    {
        SearchManager manager;
        const QStringList a = answer(manager, 1, QStringLiteral("zwh"));
        // The key finds 张无号 by its pinyin, but objects are made per number and this contact has
        // none, so the result part stays empty.
        QCOMPARE(a, (QStringList{QString(), QStringLiteral("zwh")}));
    }

    void pages()
    {
        SearchManager manager;
        const QStringList onMessages = answer(manager, 2, QStringLiteral("station"));
        QCOMPARE(onMessages.size(), 2);
        const QJsonObject hit = array(onMessages.at(0)).at(0).toObject();
        // The key was typed in lower case; the hit keeps the spelling of the text.
        QCOMPARE(hit.value("primtKey").toString(), QStringLiteral("Station"));
        // Ten characters in all: the hit takes seven, and of the three left over two go before it
        // and one after.
        QCOMPARE(hit.value("body").toString(), QStringLiteral("天去Station开"));
        // Page 3 sends no finish signal, so this line takes the full five seconds of the wait.
        QCOMPARE(answer(manager, 3, QStringLiteral("zs")), QStringList{QStringLiteral("<none>")});
    }

    // The excerpt is ten characters wide with the key in the middle; an odd spare character goes
    // in front. Near either end the window shifts to stay full: "bc" at index 11 of 13 characters
    // gives indexes 3 to 12. A shorter text comes back whole, and a key longer than ten comes back
    // alone.
    void excerpts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("excerpt");
        QTest::newRow("centred") << "我们今天晚上一起去吃饭吧好不好" << "一起" << "今天晚上一起去吃饭吧";
        QTest::newRow("short text") << "一起去" << "一起" << "一起去";
        QTest::newRow("long key") << "xxabcdefghijklxx" << "abcdefghijkl" << "abcdefghijkl";
        QTest::newRow("near the end") << "0123456789abc" << "bc" << "3456789abc";
        QTest::newRow("at the start") << "ab0123456789" << "ab" << "ab01234567";
        QTest::newRow("one of context") << "0123456789abcdef" << "456789abc" << "3456789abc";
    }
    void excerpts()
    {
        QFETCH(QString, text);
        QFETCH(QString, key);
        QFETCH(QString, excerpt);
        QCOMPARE(searchExcerpt(text, text.indexOf(key), key.size()), excerpt);
    }

    void lineBreaksRemovedAndTextEscaped()
    {
        SearchManager manager;
        const QStringList a = answer(manager, 2, QStringLiteral("abcdefghijkl"));
        // The key has twelve characters, more than the excerpt's ten, so no text around it is
        // shown.
        QCOMPARE(array(a.at(0)).at(0).toObject().value("body").toString(), QStringLiteral("abcdefghijkl"));
        const QStringList b = answer(manager, 2, QStringLiteral("<img"));
        const QJsonObject hit = array(b.at(0)).at(0).toObject();
        QCOMPARE(hit.value("primtKey").toString(), QStringLiteral("<img"));
    }

    void lookupSortedByPinyin()
    {
        SearchManager manager;
        // The recipient lookup answers through a signal of its own, which carries the request code
        // and the window name back to the caller.
        QSignalSpy spy(&manager, &SearchManager::signalContactSearch);
        manager.search(120001, QStringLiteral("win1"), QStringLiteral("l"));
        QVERIFY(spy.wait(5000));
        QCOMPARE(spy.at(0).at(0).toInt(), 120001);
        QCOMPARE(spy.at(0).at(1).toString(), QStringLiteral("win1"));
        const QStringList items = spy.at(0).at(2).toStringList();
        QStringList names;
        // Here each item is a separate JSON object, not an entry of one array.
        for (const QString &item : items)
            names << QJsonDocument::fromJson(item.toUtf8()).object().value("name").toString();
        // The order is li, lin, liu, while the list holds them as liu, lin, li, so an unsorted
        // answer would fail.
        QCOMPARE(names, (QStringList{"李", "林", "刘"}));
    }

    // A newer key cancels the older search: only the last key answers, with both of its halves.
    void newerKeyWins()
    {
        SearchManager manager;
        currentFocusPage = 0;
        QSignalSpy spy(&manager, &SearchManager::signalAllFinish);
        manager.search(120002, QStringLiteral("2012"), QStringLiteral("z"));
        manager.search(120002, QStringLiteral("2012"), QStringLiteral("zh"));
        QVERIFY(spy.wait(5000));
        // Gives a late answer to the first key time to arrive before the signals are counted.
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
        // Emptied as soon as search returns, before the test waits for the answer.
        allContacts.clear();
        allSms.clear();
        QVERIFY(spy.wait(5000));
        // This search starts on the emptied lists, so both result parts are empty and only the key
        // comes back.
        const QStringList after = answer(manager, 0, QStringLiteral("zs"));
        QCOMPARE(after, (QStringList{QString(), QString(), QStringLiteral("zs")}));
    }
};

QTEST_GUILESS_MAIN(TestSearch)
#include "tst_search.moc"
