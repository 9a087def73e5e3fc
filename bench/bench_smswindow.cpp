// The SMS window on a large phone: 5,000 contacts with about 7,500 numbers and a conversation of
// 2,000 messages. Times, in GUI-thread time:
//   - opening a window (built, filled with every number, shown and painted once; goal ≤ 100 ms),
//   - applying one search result to the contact list (all numbers, then half of them; goal ≤ 16 ms),
//   - showing the 2,000-message conversation once its read has ended (goal ≤ 100 ms), beside the
//     read itself, which runs on the thread pool.
// Prints the best of five rounds and the number of row and balloon widgets that exist.
//   bench_smswindow [path of the createdb script]
#include "agent/reply/resultstores.h"
#include "contacts/smsballoons.h"
#include "contacts/smscontactlist.h"
#include "contacts/smswindow.h"
#include "store/messagedb.h"
#include "store/phonedatabase.h"
#include "store/sqlfile.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QThreadPool>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr int phoneContacts = 5000;
constexpr int conversationLength = 2000;
constexpr int rounds = 5;

QList<STUTACONTACTDATA> contacts()
{
    QList<STUTACONTACTDATA> all;
    for (int c = 0; c < phoneContacts; ++c) {
        STUTACONTACTDATA contact;
        contact.id = QString::number(c + 1);
        contact.name = QStringLiteral("联系人%1").arg(c);
        contact.firstLetter = QStringLiteral("lianxiren%1").arg(c);
        // Padded to eight digits, so every number has eleven: contact 10 gets 13800000010, one of
        // the two selected before the search rounds.
        contact.addresses << QStringLiteral("138%1").arg(c, 8, 10, QLatin1Char('0'));
        // Every second contact gets another number, written with a country code, space and hyphen:
        // 5,000 + 2,500 makes the 7,500 in the list.
        if (c % 2 == 0)
            contact.addresses << QStringLiteral("+86 139-%1").arg(c, 8, 10, QLatin1Char('0'));
        all << contact;
    }
    return all;
}

// Saves the messages a minute apart, all in thread 1 and with contact 0's first number; main()
// sets up a matching thread. Returns true when the save reports 0.
bool fillConversation(const QString &path)
{
    QList<STUTASMSROW> rows;
    for (int i = 0; i < conversationLength; ++i) {
        STUTASMSROW row;
        row.id = QString::number(i + 1);
        row.thread_id = QStringLiteral("1");
        row.address = QStringLiteral("13800000000");
        row.date = QString::number(1700000000000LL + i * 60000LL);
        row.read = QStringLiteral("1");
        row.status = QStringLiteral("-1");
        row.type = i % 3 == 0 ? QStringLiteral("2") : QStringLiteral("1");
        // One to seven copies of the sentence, so the balloons differ in the length of their text:
        // message 0 has one copy, message 6 has seven.
        row.body = QStringLiteral("第%1条短信，").arg(i).repeated(1 + i % 7);
        row.sim = QStringLiteral("1");
        row.recipient_ids = QStringLiteral("1");
        rows << row;
    }
    return g_saveSms(path, rows) == 0;
}

// Each round times itself and returns milliseconds, which lets it keep its own setup and teardown
// out of the figure.
double bestOf(const std::function<double()> &round)
{
    double best = 1e9;
    for (int i = 0; i < rounds; ++i)
        best = std::min(best, round());
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    // Has to come before the QApplication, which picks its platform plugin when constructed; a
    // platform set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    registerReplyMetaTypes();
    const QString script = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                    : app.applicationDirPath() + QStringLiteral("/../app/Resources/sqlfile/createdb");
    // Declared before the window that is used later, so the window is destroyed first and the
    // directory with the database after it.
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("PHONE"));
    // The script runs first, and the messages are saved only if it succeeded.
    if (g_execSqlFile(db, script) != 0 || !fillConversation(db)) {
        std::fprintf(stderr, "cannot make the phone database from %s\n", qPrintable(script));
        return 1;
    }
    setPhoneDatabasePath(db);
    allContacts.replace(contacts());
    STUTATHREAD thread;
    // The same thread id and number as in the saved messages.
    thread.threadId = QStringLiteral("1");
    STUTARECIPIENT recipient;
    recipient.number = QStringLiteral("13800000000");
    thread.recipients << recipient;
    allThreads.replace({thread});

    int rowWidgets = 0;
    int numbers = 0;
    const double open = bestOf([&] {
        QElapsedTimer timer;
        timer.start();
        auto *window = new MessageMain;
        window->setWindowId(1);
        window->show();
        // grab() renders the window at once into a pixmap, so the paint falls inside the timed
        // part without the event loop running.
        window->grab();  // one paint of everything shown
        const double ms = timer.nsecsElapsed() / 1e6;
        numbers = window->contactPane()->contactList()->entries().size();
        rowWidgets = window->contactPane()->contactList()->rowWidgetCount();
        // Deleted after ms has been taken, so tearing the window down is not counted.
        delete window;
        return ms;
    });

    MessageMain window;
    window.show();
    MessageLeft *pane = window.contactPane();
    // Both results are searched for ahead of the rounds, which leaves just their application to
    // the list to be timed.
    const QList<STUTACONTACTLIST> everything = SmsSearchContact::search(allContacts.snapshot(), QString());
    const QList<STUTACONTACTLIST> half = SmsSearchContact::search(allContacts.snapshot(), QStringLiteral("139"));
    pane->contactList()->selectByNumbers({QStringLiteral("13800000010"), QStringLiteral("13800000020")});
    bool flip = false;
    const double search = bestOf([&] {
        // Alternates the two results so that each round changes the list: 139, everything, 139,
        // everything, 139. The best figure is therefore the faster of the two directions.
        flip = !flip;
        const QString key = flip ? QStringLiteral("139") : QString();
        // With signals blocked, setText() does not announce the new key; the slot is called by
        // hand instead, once and before the timer starts.
        pane->searchEdit()->blockSignals(true);
        pane->searchEdit()->setText(key);
        pane->searchEdit()->blockSignals(false);
        pane->slotSearchContentsChanged(key);
        QElapsedTimer timer;
        timer.start();
        pane->slotSetSearchContacts(flip ? half : everything, key);
        window.grab();
        return timer.nsecsElapsed() / 1e6;
    });
    // Lets pool work still running from the search rounds end, so it does not compete with the
    // read timed next.
    QThreadPool::globalInstance()->waitForDone();

    ContactNumberMessageWidget *column = window.conversationPane()->messages();
    QElapsedTimer readTimer;
    readTimer.start();
    // Called directly rather than through the pool, so the figure holds the read without any
    // queueing. It is taken once, not as the best of several rounds.
    const auto conversation = ContactNumberMessageWidget::smsOfNumber(QStringLiteral("13800000000"),
                                                                      QApplication::font("QTextBrowser"));
    const double read = readTimer.nsecsElapsed() / 1e6;
    int balloonWidgets = 0;
    const double balloons = bestOf([&] {
        // Asks for an empty number first, so that the conversation is requested anew in every
        // round.
        column->slotRequestSmsList(QString());
        // Widgets given to deleteLater() go now; otherwise their destruction could fall into the
        // timed part.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        column->slotRequestSmsList(QStringLiteral("13800000000"));
        // Blocks until the read has ended without running the event loop, so what it posted to
        // this thread waits for processEvents() below.
        QThreadPool::globalInstance()->waitForDone();
        // Only the hand-over to the GUI thread and the balloons in view count.
        QElapsedTimer timer;
        timer.start();
        QCoreApplication::processEvents();
        window.grab();
        balloonWidgets = column->balloonWidgetCount();
        return timer.nsecsElapsed() / 1e6;
    });

    std::printf("contacts: %d, numbers in the list: %d, row widgets: %d\n", phoneContacts, numbers, rowWidgets);
    std::printf("open a window:            %8.2f ms (goal 100)\n", open);
    std::printf("apply a search result:    %8.2f ms (goal 16)\n", search);
    std::printf("conversation of %d: read %8.2f ms off the GUI thread (%d messages)\n", conversationLength, read,
                int(conversation.messages.size()));
    std::printf("show the conversation:    %8.2f ms (goal 100), balloon widgets: %d, column %d px\n", balloons,
                balloonWidgets, column->height());
    return 0;
}
