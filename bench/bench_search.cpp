// Search as you type on a large phone (5,000 contacts, 50,000 SMS, 10,000 calls): for each keystroke,
// the time from the search request to the pop-up's rows in place (the search in its workers, the
// hits put in the pop-up's model, the real SearchTip's list laid out with them), the time to the
// answer (70005 handled by the pop-up), and the longest stretch the GUI
// thread was held while the keys were typed. Each key is typed several times over (the median,
// fastest and slowest round are printed). The first key after a refill of the lists is measured
// on its own, typed at once (while the lists' search texts are still being made) and half a
// second later, over several refills. The search answers as in the program's window, whose pop-up
// reads the rows: without the answer's JSON arrays; two keys are then typed again with them.
//   build/bench/bench_search        (off screen, software-drawn, on a machine without a display)
#include "agent/reply/resultstores.h"
#include "contacts/changetopinyin.h"
#include "contacts/searchmanager.h"
#include "core/commandcode.h"
#include "core/sessionstate.h"
#include "core/uinotifier.h"
#include "platform/allocatortuning.h"

#include "benchpool.h"
#include "benchtiming.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QRandomGenerator>
#include <QTextCodec>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

QString gb2312Character(QRandomGenerator &random)
{
    static QTextCodec *codec = QTextCodec::codecForName("GB18030");
    // Levels 1 and 2: rows B0..F7, cells A1..FE (row D7 ends at F9).
    for (;;) {
        const int row = 0xB0 + int(random.bounded(0xF8 - 0xB0));
        const int cell = 0xA1 + int(random.bounded(0xFF - 0xA1));
        if (row == 0xD7 && cell > 0xF9)
            continue;
        const char bytes[2] = {char(row), char(cell)};
        return codec->toUnicode(bytes, 2);
    }
}

QString phoneNumber(QRandomGenerator &random)
{
    static const char *const prefixes[] = {"138", "139", "186", "150", "0755", "010"};
    QString number = QLatin1String(prefixes[random.bounded(6)]);
    while (number.size() < 11)
        number += QChar('0' + int(random.bounded(10)));
    return number;
}

QString body(QRandomGenerator &random)
{
    static const QStringList words = {QStringLiteral("Station"), QStringLiteral("meeting"), QStringLiteral("开会"),
                                      QStringLiteral("明天"), QStringLiteral("ok"), QStringLiteral("快递"),
                                      QStringLiteral("hello"), QStringLiteral("晚饭")};
    QString text;
    const int parts = 3 + int(random.bounded(6));
    for (int i = 0; i < parts; ++i) {
        switch (random.bounded(3)) {
        case 0: text += words.at(int(random.bounded(words.size()))); break;
        case 1: text += gb2312Character(random) + gb2312Character(random); break;
        default: text += QString::number(random.bounded(100000)); break;
        }
        text += QLatin1Char(' ');
    }
    return text;
}

void fillPhone()
{
    QRandomGenerator random(21);
    QList<STUTACONTACTDATA> contacts;
    QList<QPair<QString, QString>> people; // name, number
    for (int i = 0; i < 5000; ++i) {
        STUTACONTACTDATA c;
        c.id = QString::number(i + 1);
        c.name = (i % 10 == 0 ? QStringLiteral("张") : gb2312Character(random)) + gb2312Character(random);
        if (random.bounded(2))
            c.name += gb2312Character(random);
        const int numbers = 1 + int(random.bounded(3));
        for (int n = 0; n < numbers; ++n)
            c.addresses << phoneNumber(random);
        c.firstLetter = ChangeToPinYin::spell(c.name);
        c.star = QStringLiteral("0");
        people.append({c.name, c.addresses.first()});
        contacts.append(c);
    }
    QList<STUSMSQUERY> sms;
    for (int i = 0; i < 50000; ++i) {
        const auto &who = people.at(int(random.bounded(people.size())));
        STUSMSQUERY s;
        s.id = QString::number(i + 1);
        s.address = who.second;
        s.contactName = who.first;
        s.pinyin = ChangeToPinYin::spell(who.first);
        s.body = body(random);
        s.date = QString::number(1600000000000LL + i * 60000LL);
        s.threadId = QString::number(1 + i % 4000);
        s.type = QStringLiteral("1");
        sms.append(s);
    }
    QList<STUTACALLLOG> calls;
    for (int i = 0; i < 10000; ++i) {
        const auto &who = people.at(int(random.bounded(people.size())));
        STUTACALLLOG call;
        call.id = QString::number(i + 1);
        call.name = who.first;
        call.number = who.second;
        call.date = QString::number(1600000000000LL + i * 60000LL);
        call.type = QStringLiteral("1");
        calls.append(call);
    }
    allContacts.replace(contacts);
    allSms.replace(sms);
    allCallLogs.replace(calls);
}

// The lists refilled as the program's queries refill them: replaced, then the notices sent.
void refill()
{
    fillPhone();
    UiNotifier::instance()->notify(false, CommandCode::CONTACT_MODEL_DATA_CHANGED, QStringList());
    UiNotifier::instance()->notify(false, CommandCode::MSG_MODEL_DATA_CHANGED, QStringList());
}

// Lets the event loop and the pool threads run for ms milliseconds.
void pause(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char **argv)
{
    // As the program's main() starts.
    mapLargeBlocksApart();
    drawOffscreenWithoutDisplay();
    QGuiApplication app(argc, argv);
    qmlRegisterType<BenchPool>("MyDataPool", 1, 1, "DataPool");

    SearchManager manager;
    // As the program's window: its pop-up reads the rows, not the answer's arrays.
    manager.setAnswerArrays(false);
    QQuickView view;
    view.rootContext()->setContextProperty(QStringLiteral("MySearchModel"), manager.hitsModel());
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setSource(QUrl(QStringLiteral("qrc:/UI/qml/search/SearchMergeFrame.qml")));
    if (!view.rootObject()) {
        std::fprintf(stderr, "the search pop-up did not load\n");
        return 1;
    }
    view.rootObject()->setProperty("visible", true);
    view.resize(280, 480);
    view.show();
    auto *list = view.rootObject()->findChild<QQuickItem *>(QStringLiteral("searchList"));
    if (!list)
        return 1;

    // The longest the GUI thread went without turning its event loop while keys were typed.
    QElapsedTimer beat;
    qint64 longestBlock = 0;
    QTimer heartbeat;
    // Every millisecond: a zero interval would spin a core the searches need.
    heartbeat.setInterval(1);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        longestBlock = std::max(longestBlock, beat.restart());
    });

    // One keystroke: the time to its rows in place (the pop-up's model reset with them and the list
    // laid out), the time to its answer (70005 handled by the pop-up), its rows, the longest GUI
    // block meanwhile.
    struct Stroke
    {
        qint64 ms = -1;
        qint64 answerMs = -1;
        int rows = 0;
        qint64 block = 0;
    };
    const auto type = [&](const QString &key) {
        Stroke stroke;
        QEventLoop loop;
        QElapsedTimer clock;
        auto rowsIn = QObject::connect(manager.hitsModel(), &QAbstractItemModel::modelReset, [&] {
            QMetaObject::invokeMethod(list, "forceLayout");
            stroke.ms = clock.elapsed();
            stroke.rows = list->property("count").toInt();
        });
        auto done = QObject::connect(&manager, &SearchManager::signalAllFinish, [&](const QStringList &results) {
            BenchPool::notifyAll(results.isEmpty(), CommandCode::SEARCH_UI_MANAGER_FINISH, results);
            stroke.answerMs = clock.elapsed();
            loop.quit();
        });
        QMetaObject::invokeMethod(view.rootObject(), "clear");
        beat.start();
        longestBlock = 0;
        heartbeat.start();
        clock.start();
        manager.search(CommandCode::ALL_DATA_SEARCH, QStringLiteral("2012"), key);
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
        heartbeat.stop();
        QObject::disconnect(done);
        QObject::disconnect(rowsIn);
        stroke.block = longestBlock;
        return stroke;
    };

    currentFocusPage = 0;
    QElapsedTimer fillTimer;
    fillTimer.start();
    refill();
    std::printf("phone filled in %lld ms: 5000 contacts, 50000 SMS, 10000 calls\n", fillTimer.elapsed());
    pause(1000);

    // The first key after a refill of the lists, typed at once (while their search texts are being
    // made) and a moment later (as a user types after the lists came in), a refill before each.
    const int refillRounds = 7;
    QVector<qint64> atOnceMs;
    QVector<qint64> momentLaterMs;
    qint64 firstKeyBlock = 0;
    int firstKeyRows = 0;
    for (int round = 0; round < refillRounds; ++round) {
        refill();
        const Stroke atOnce = type(QStringLiteral("z"));
        atOnceMs << atOnce.ms;
        firstKeyBlock = std::max(firstKeyBlock, atOnce.block);
        refill();
        pause(500);
        const Stroke later = type(QStringLiteral("z"));
        momentLaterMs << later.ms;
        firstKeyBlock = std::max(firstKeyBlock, later.block);
        firstKeyRows = later.rows;
    }
    std::printf("first key after a refill (z, %d rows), rows in place: typed at once %lld ms (%lld..%lld), "
                "half a second later %lld ms (%lld..%lld) (goal 16 ms); longest GUI block %lld ms (goal 16 ms)\n",
                firstKeyRows, median(atOnceMs), *std::min_element(atOnceMs.begin(), atOnceMs.end()),
                *std::max_element(atOnceMs.begin(), atOnceMs.end()), median(momentLaterMs),
                *std::min_element(momentLaterMs.begin(), momentLaterMs.end()),
                *std::max_element(momentLaterMs.begin(), momentLaterMs.end()), firstKeyBlock);
    // The usual case for the keys that follow: the lists came in a while ago.
    refill();
    pause(1000);

    const QStringList words = {QStringLiteral("zhang"), QStringLiteral("zs"), QStringLiteral("9426"),
                               QStringLiteral("138"), QStringLiteral("1"), QStringLiteral("张"),
                               QStringLiteral("Station")};
    // Each word typed several times over; per key the median, fastest and slowest round.
    const int rounds = 7;
    struct Rounds
    {
        QVector<qint64> rowsMs;
        QVector<qint64> answerMs;
        qint64 block = 0;
        int rows = 0;
        qint64 fastest() const { return *std::min_element(rowsMs.begin(), rowsMs.end()); }
        qint64 slowest() const { return *std::max_element(rowsMs.begin(), rowsMs.end()); }
    };
    const auto typeRounds = [&](const QString &key) {
        Rounds out;
        for (int round = 0; round < rounds; ++round) {
            const Stroke stroke = type(key);
            out.rowsMs << stroke.ms;
            out.answerMs << stroke.answerMs;
            out.block = std::max(out.block, stroke.block);
            out.rows = stroke.rows;
        }
        return out;
    };
    qint64 worst = 0;
    qint64 worstMedian = 0;
    qint64 worstBlock = 0;
    for (const QString &word : words) {
        for (int length = 1; length <= word.size(); ++length) {
            const QString key = word.left(length);
            const Rounds r = typeRounds(key);
            worst = std::max(worst, r.slowest());
            worstMedian = std::max(worstMedian, median(r.rowsMs));
            worstBlock = std::max(worstBlock, r.block);
            std::printf("key %-8s %6d rows  rows in place %3lld ms (%lld..%lld)  answer %3lld ms  longest GUI block %3lld ms\n",
                        qPrintable(key), r.rows, median(r.rowsMs), r.fastest(), r.slowest(), median(r.answerMs), r.block);
        }
    }
    std::printf("rows in place per keystroke: median at most %lld ms, slowest %lld ms (goal 16 ms); longest GUI block %lld ms (goal 16 ms)\n",
                worstMedian, worst, worstBlock);

    // The answer for a reader of its JSON arrays (the pop-up takes the rows instead): written only
    // when asked for, the same rows in place.
    manager.setAnswerArrays(true);
    for (const QString &key : {QStringLiteral("1"), QStringLiteral("zs")}) {
        const Rounds r = typeRounds(key);
        std::printf("with the answer's JSON arrays: key %-3s %6d rows  rows in place %3lld ms (%lld..%lld)  answer %3lld ms  "
                    "longest GUI block %3lld ms\n",
                    qPrintable(key), r.rows, median(r.rowsMs), r.fastest(), r.slowest(), median(r.answerMs), r.block);
    }
    return 0;
}
