// Runs the screen tests of its folder with the program's resources and a fake DataPool:
// every pool records what the screens send, and the test hands notifications to every pool.
#include "app/qmltypes.h"
#include "app/qwheelarea.h"
#include "contacts/contactcalllogsmodel.h"
#include "contacts/contactdatamodel.h"
#include "core/constants.h"
#include "market/marketdatamodel.h"
#include "media/audiodatamodel.h"

#include <QApplication>
#include "contacts/messagedatamodel.h"
#include "contacts/messagequerymodel.h"
#include "contacts/searchhitsmodel.h"
#include "qmlerrors.h"
#include "testsupport.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QQmlContext>
#include <QQmlEngine>
#include <QVariantMap>
#include <QtQuickTest>

// Works from two sides: the pools that QML creates append the calls they get to one shared log,
// and tests read that log through the hub and push signals back through the pools alive at that
// moment. Fixture objects turn plain rows into records and load them into the program's real
// models, which QML sees as context properties. Qt Quick Test calls the setup slot with a fresh
// engine for each test file, but the hub, fixtures and models are function-local statics, so their
// contents last from one file to the next until a test clears or refills them.
class FakePoolHub;

// Stands in for the program's DataPool: the same signals and the slots the screens call.
class FakeDataPool : public QObject
{
    Q_OBJECT
public:
    explicit FakeDataPool(QObject *parent = nullptr);
    ~FakeDataPool() override;

signals:
    void signalResponseDataReady(bool error, int code, QStringList data);
    void signalNotifyUI(bool error, int code, QStringList data);

public slots:
    void slotRequestData(int code, QStringList args);
    // Logged as kind "window", and the one slot here that keeps the caller's error flag; the
    // others log error as false.
    void slotResponseNotifyUI(bool error, int code, QStringList args);
    void slotChangeCursor(int shape);
    // The screenshot panel's calls.
    void slotSaveScreen(QString path) { record(QStringLiteral("saveScreen"), 0, {path}); }
    void slotSaveToClipboard(QString path) { record(QStringLiteral("clipboard"), 0, {path}); }
    void slotSetScreenShotSize(int mode) { record(QStringLiteral("shotSize"), mode, {}); }
    void slotOpenFileScreenShot(int which) { record(QStringLiteral("openShots"), which, {}); }
    void slotSetScreenShotDefaultPath() { record(QStringLiteral("shotDefaultPath"), 0, {}); }
    // The flag travels in the code field: on gives code 1, off gives code 0, and data stays empty.
    void slotIsHousingSave(bool on) { record(QStringLiteral("housingSave"), on ? 1 : 0, {}); }

private:
    // The inline slots above go through this helper because the hub is only declared at this
    // point; the body follows once the hub's class is complete.
    static void record(const QString &kind, int code, const QStringList &data);
};

// What every fake pool sent, in order, and the way to reach every pool.
class FakePoolHub : public QObject
{
    Q_OBJECT
public:
    static FakePoolHub *instance()
    {
        static FakePoolHub hub;
        return &hub;
    }
    // Pointers the hub does not own: a pool adds itself when constructed and takes itself out when
    // destroyed.
    QList<FakeDataPool *> pools;
    // Grows with every recorded call, whichever pool made it, until clear() is called; an entry
    // does not say which pool it came from.
    QVariantList sent;

    Q_INVOKABLE void notify(bool error, int code, const QStringList &data)
    {
        // Walks a copy, because a handler of the signal may create a pool and so append to the
        // member list during the loop. A pool made that way misses the current notification.
        for (FakeDataPool *pool : QList<FakeDataPool *>(pools))
            emit pool->signalNotifyUI(error, code, data);
    }
    Q_INVOKABLE void respond(bool error, int code, const QStringList &data)
    {
        for (FakeDataPool *pool : QList<FakeDataPool *>(pools))
            emit pool->signalResponseDataReady(error, code, data);
    }
    Q_INVOKABLE QVariantList requests() const { return sent; }
    Q_INVOKABLE void clear() { sent.clear(); }
    void record(const QString &kind, bool error, int code, const QStringList &data)
    {
        // A request with code 5 and one argument "a" is logged as kind "request", error false,
        // code 5, data ["a"]; tests read the entries by these four keys.
        sent.append(QVariantMap{{"kind", kind}, {"error", error}, {"code", code}, {"data", data}});
    }
};

FakeDataPool::FakeDataPool(QObject *parent) : QObject(parent)
{
    FakePoolHub::instance()->pools.append(this);
}

FakeDataPool::~FakeDataPool()
{
    // Without this the hub would keep a dangling pointer and the next notify or respond would emit
    // on a destroyed pool.
    FakePoolHub::instance()->pools.removeAll(this);
}

void FakeDataPool::slotRequestData(int code, QStringList args)
{
    FakePoolHub::instance()->record(QStringLiteral("request"), false, code, args);
}

void FakeDataPool::slotResponseNotifyUI(bool error, int code, QStringList args)
{
    FakePoolHub::instance()->record(QStringLiteral("window"), error, code, args);
}

void FakeDataPool::record(const QString &kind, int code, const QStringList &data)
{
    FakePoolHub::instance()->record(kind, false, code, data);
}

void FakeDataPool::slotChangeCursor(int shape)
{
    FakePoolHub::instance()->record(QStringLiteral("cursor"), false, shape, {});
}

// Fills the real contact and call-log models from the tests' rows.
class ContactRowsFixture : public QObject
{
    Q_OBJECT
public:
    ContactDataModel contacts;
    CalllogsListModel callLogs;

    // A row's default counts only when its key is absent: a row with no star gets "0" and one with
    // no groups gets "-1", while an empty string given for star stays empty.
    Q_INVOKABLE void fillContacts(const QVariantList &rows)
    {
        QList<ContactData> list;
        for (const QVariant &value : rows) {
            const QVariantMap row = value.toMap();
            // The constructor takes the name first and the id second; both are strings, so
            // swapping them would still compile.
            ContactData contact(row.value("name").toString(), row.value("id").toString());
            contact.setFirstLetter(row.value("spelling").toString());
            contact.setAddresses(row.value("numbers").toStringList());
            contact.setStar(row.value("star", "0").toString());
            contact.setGroups(row.value("groups", QStringList{"-1"}).toStringList());
            list.append(contact);
        }
        contacts.setModel(list);
    }
    Q_INVOKABLE void fillCalls(const QVariantList &rows)
    {
        QList<ContactCallogsData> list;
        for (const QVariant &value : rows) {
            const QVariantMap row = value.toMap();
            STUTACALLLOG call;
            call.id = row.value("id").toString();
            call.contactId = row.value("contactId").toString();
            call.name = row.value("name").toString();
            call.number = row.value("number").toString();
            call.date = row.value("date").toString();
            call.type = row.value("type").toString();
            call.duration = row.value("duration", "0").toString();
            // Only lowercases the name ("Liu" gives "liu"); nothing is transliterated, so a test
            // that depends on the spelling should use Latin names.
            call.pinyin = row.value("name").toString().toLower();
            list.append(ContactCallogsData(call));
        }
        callLogs.setCallogsModel(list);
    }
};

// Fills the real song list model from the tests' rows.
class SongRowsFixture : public QObject
{
    Q_OBJECT
public:
    AudioDataModel songs;

    Q_INVOKABLE void fill(const QVariantList &rows)
    {
        QList<AudioData> list;
        for (const QVariant &value : rows) {
            const QVariantMap row = value.toMap();
            AudioData song;
            song.audioId = row.value("id").toString();
            song.title = row.value("title").toString();
            // The title in lower case stands in for the spelling, so rows cannot set it
            // separately.
            song.displayNameToPinyin = song.title.toLower();
            song.artist = row.value("artist").toString();
            song.path = row.value("path").toString();
            song.duration = row.value("duration", "200000").toString();
            // Songs count as playable unless the row says otherwise; a test of an unplayable song
            // must pass canPlay false.
            song.canPlay = row.value("canPlay", true).toBool();
            list.append(song);
        }
        songs.setAudioDataModel(list);
    }
};

// The real conversation and message models of the message page, filled from the tests' rows.
class MessageRowsFixture : public QObject
{
    Q_OBJECT
public:
    QmlMessageQueryModel sessions;
    // fillSessions leaves this model alone; QML reaches it as MyMsgModel.
    MessageDataModel messages;

    Q_INVOKABLE void fillSessions(const QVariantList &rows)
    {
        QList<MessageQueryData> list;
        for (const QVariant &value : rows) {
            const QVariantMap row = value.toMap();
            MessageQueryData session;
            session.setThreadId(row.value("threadId").toString());
            // Numbers and names are separate lists, so one conversation can carry several of each;
            // the row has to keep them in matching order if they are to pair up.
            session.setTelNumber(row.value("numbers").toStringList());
            session.setContactName(row.value("names").toStringList());
            session.setBody(row.value("body").toString());
            session.setDate(row.value("date", "0").toString());
            session.setCount(row.value("count", "1").toString());
            list.append(session);
        }
        sessions.setMsgQueryModel(list);
    }
};

// The search pop-up's rows, put in as the search puts them: each object of the answer becomes a
// record of the list searched with its hit, the record's fields taken from the object's keys.
class SearchRowsFixture : public QObject
{
    Q_OBJECT
public:
    SearchHitsModel hits;

    Q_INVOKABLE void fill(const QVariantList &contacts, const QVariantList &messages)
    {
        // Which key of an object each field of a record comes from.
        static const QList<QPair<QString STUTACONTACTDATA::*, const char *>> contactFields = {
            {&STUTACONTACTDATA::name, "resulthead"}, {&STUTACONTACTDATA::id, "contactId"},
            {&STUTACONTACTDATA::photoUrl, "photourl"}};
        // Pairs of member pointer and key, so the loop below fills a record without a line per
        // field; a key missing from the object sets its field to an empty string.
        static const QList<QPair<QString STUSMSQUERY::*, const char *>> smsFields = {
            {&STUSMSQUERY::body, "resulthead"}, {&STUSMSQUERY::contactName, "resultleft"},
            {&STUSMSQUERY::date, "resultright"}, {&STUSMSQUERY::address, "address"}, {&STUSMSQUERY::id, "msgId"},
            {&STUSMSQUERY::threadId, "thread_id"}, {&STUSMSQUERY::photoFile, "photourl"}};
        SearchHitRows rows;
        for (const QVariant &value : contacts) {
            const QVariantMap o = value.toMap();
            STUTACONTACTDATA c;
            for (const auto &field : contactFields)
                c.*field.first = o.value(field.second).toString();
            // Set apart from the table, which can only point at plain string members. The list has
            // one entry even when the key is missing, and that entry is then empty.
            c.addresses = QStringList{o.value("resultleft").toString()};
            // The hit is appended before its record, so size() is the index the record is about to
            // get: 0 for the first contact, 1 for the second. Swapping the two lines would point
            // each hit one past its record.
            rows.contactHits.append({rows.contacts.size(), 0, o.value("primtKey").toString()});
            rows.contacts.append(c);
        }
        for (const QVariant &value : messages) {
            const QVariantMap o = value.toMap();
            STUSMSQUERY s;
            for (const auto &field : smsFields)
                s.*field.first = o.value(field.second).toString();
            // Same order rule as for contacts, with the index counted in the messages list alone;
            // here the key is the second member of the hit, not the third.
            rows.smsHits.append({rows.messages.size(), o.value("primtKey").toString(), -1});
            rows.messages.append(s);
        }
        hits.setHits(rows);
    }
};

// A loopback listener that counts the connections made to it: a screen that shows phone text must
// never fetch what the text names.
class LoopbackListener : public QObject
{
    Q_OBJECT
public:
    LoopbackListener()
    {
        // No port is given, so the system picks a free one and port() reports it; if listening
        // fails, port() returns 0.
        server.listen(QHostAddress::LocalHost);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal can stand for several waiting connections, so the loop
            // drains the queue until it returns null.
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                ++connections;
                socket->close();
                socket->deleteLater();
            }
        });
    }
    Q_INVOKABLE int port() const { return server.serverPort(); }
    // Connections are counted from the event loop, so a test must let it run before it trusts a
    // count of zero.
    Q_INVOKABLE int connectionCount() const { return connections; }

private:
    QTcpServer server;
    int connections = 0;
};

class Setup : public QObject
{
    Q_OBJECT
public slots:
    // Qt Quick Test finds this slot by name and signature through the meta-object, so renaming it
    // would silently skip the whole setup. It runs before the test file's QML is loaded.
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        testsupport::failOnQmlErrors(engine);
        // QML creates the pools itself from this registration, which is why the constructor needs
        // a default parent.
        qmlRegisterType<FakeDataPool>("MyDataPool", 1, 1, "DataPool");
        // The market screen's web pages: real, but nothing listens where they point.
        applyWebEndpoints(QStringLiteral("127.0.0.1:9"), QString(), QString());
        applyMarketPageUrls(QStringLiteral("http://127.0.0.1:9/"), QString());
        registerMarloWebTypes();
        registerMarloPictureTypes();
        qmlRegisterType<QWheelArea>("MyWheelArea", 1, 1, "MyWheelArea");
        engine->rootContext()->setContextProperty(QStringLiteral("poolHub"), FakePoolHub::instance());
        // Static because a context property stores only the pointer and does not own the object; a
        // local would be gone before the screens load.
        static ContactRowsFixture contactRows;
        engine->rootContext()->setContextProperty(QStringLiteral("contactRows"), &contactRows);
        // The same object that fillContacts writes to, so rows a test puts in through contactRows
        // show up in the screens' list.
        engine->rootContext()->setContextProperty(QStringLiteral("MyContactModel"), &contactRows.contacts);
        engine->rootContext()->setContextProperty(QStringLiteral("MyCalllogsModel"), &contactRows.callLogs);
        static SongRowsFixture songRows;
        engine->rootContext()->setContextProperty(QStringLiteral("songRows"), &songRows);
        engine->rootContext()->setContextProperty(QStringLiteral("MyAudioDataModel"), &songRows.songs);
        // The market screen's two app pages list these (empty here).
        static MarketDataModel installedApps, updatableApps;
        engine->rootContext()->setContextProperty(QStringLiteral("MyMarketModel"), &installedApps);
        engine->rootContext()->setContextProperty(QStringLiteral("MyMarketCanUpModel"), &updatableApps);
        static LoopbackListener loopback;
        engine->rootContext()->setContextProperty(QStringLiteral("loopback"), &loopback);
        static MessageRowsFixture messageRows;
        engine->rootContext()->setContextProperty(QStringLiteral("messageRows"), &messageRows);
        engine->rootContext()->setContextProperty(QStringLiteral("MySessionModel"), &messageRows.sessions);
        engine->rootContext()->setContextProperty(QStringLiteral("MyMsgModel"), &messageRows.messages);
        static SearchRowsFixture searchRows;
        engine->rootContext()->setContextProperty(QStringLiteral("searchRows"), &searchRows);
        engine->rootContext()->setContextProperty(QStringLiteral("MySearchModel"), &searchRows.hits);
        engine->rootContext()->setContextProperty(QStringLiteral("fixturesDir"), QStringLiteral(MARLO_TEST_FIXTURES));
        engine->rootContext()->setContextProperty(QStringLiteral("testPictures"), testsupport::TestPictures::instance());
    }
};

int main(int argc, char **argv)
{
    // The market screen's web pages need a widget application.
    QApplication app(argc, argv);
    // Declared after the application and before the run, so it exists for every engine and goes
    // before the application does.
    Setup setup;
    return quick_test_main_with_setup(argc, argv, "qml_screens", QUICK_TEST_SOURCE_DIR, &setup);
}
#include "qml_screens_main.moc"
