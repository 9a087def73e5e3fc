// The fake phone agent as a program of its own, serving a canned phone on 127.0.0.1 so the GUI
// can be tried by hand: run it, point PORTCLIENT at its port, select a phone.
#include "fakes/fakeagent.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QTextStream>
#include <QSocketNotifier>
#include <QTimer>

#include <unistd.h>

// Sets the agent up completely before listen(): canned replies, row count, photos and faults are
// all in place when the first client connects. After that, only the push timer and standard input
// act on the agent, both from this thread's event loop.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("fakeagent"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Serves a canned phone agent on 127.0.0.1."));
    parser.addHelpOption();
    const QCommandLineOption portOption({QStringLiteral("p"), QStringLiteral("port")},
                                        QStringLiteral("TCP port to listen on (0: any free port)."),
                                        QStringLiteral("port"), QStringLiteral("51670"));
    const QCommandLineOption addressOption(QStringLiteral("address"),
                                           QStringLiteral("Local address to listen on, e.g. this PC's own LAN "
                                                          "address to try a WLAN pairing code."),
                                           QStringLiteral("address"), QStringLiteral("127.0.0.1"));
    // MARLO_TEST_FIXTURES must be a string literal set at build time, because it is joined to
    // "/fakephone" by literal concatenation.
    const QCommandLineOption phoneOption(QStringLiteral("phone"),
                                         QStringLiteral("Folder of <command>.reply files."),
                                         QStringLiteral("folder"), QStringLiteral(MARLO_TEST_FIXTURES "/fakephone"));
    const QCommandLineOption pushOption(QStringLiteral("push-every"),
                                        QStringLiteral("Push a battery change message every N seconds (0: never)."),
                                        QStringLiteral("seconds"), QStringLiteral("0"));
    const QCommandLineOption stdinOption(
        QStringLiteral("push-stdin"),
        QStringLiteral("Push each line read from standard input (one change message, plain JSON) on the open push "
                       "connections, and print \"push connections: N\" whenever their number changes."));
    const QCommandLineOption faultOption(
        QStringLiteral("fault"),
        QStringLiteral("Make a command misbehave: <command>=<kind>, kind one of trickle (a byte a second), "
                       "endless (bytes without end), silent (never answers), close (closes at once). "
                       "long_connection=endless floods the push connection. Repeatable."),
        QStringLiteral("command=kind"));
    const QCommandLineOption rowsOption(QStringLiteral("rows-per-array"),
                                        QStringLiteral("Rows per array of a batched table pull (0: the default)."),
                                        QStringLiteral("rows"), QStringLiteral("0"));
    const QCommandLineOption photosOption(
        QStringLiteral("contact-photos"),
        QStringLiteral("Folder of contact photos, each file named by its contact id, sent for \"contact_photos\"."),
        QStringLiteral("folder"));
    parser.addOption(portOption);
    parser.addOption(photosOption);
    parser.addOption(addressOption);
    parser.addOption(phoneOption);
    parser.addOption(pushOption);
    parser.addOption(faultOption);
    parser.addOption(rowsOption);
    parser.addOption(stdinOption);
    // Exits the program itself on --help or an unknown option, so the code below sees only a
    // command line that parsed.
    parser.process(app);

    QTextStream out(stdout);
    FakePhoneAgent agent;
    const int canned = agent.loadCannedPhone(parser.value(phoneOption));
    // Zero, a negative number or text that is no number leaves the agent's own default of two rows
    // per array.
    if (const int rows = parser.value(rowsOption).toInt(); rows > 0)
        agent.setTableRowsPerArray(rows);
    // Comes after the canned replies and the row count, since the streams are built from both.
    agent.prepareTableStreams();
    if (parser.isSet(photosOption)) {
        const QDir photos(parser.value(photosOption));
        QHash<QString, QByteArray> byId;
        // The whole file name is the key, extension included: a photo for contact 12 must be
        // called "12", not "12.jpg". A file that cannot be opened is left out, so its id counts as
        // unknown.
        for (const QString &name : photos.entryList(QDir::Files)) {
            QFile photo(photos.filePath(name));
            if (photo.open(QIODevice::ReadOnly))
                byId.insert(name, photo.readAll());
        }
        agent.setItems(QStringLiteral("contact_photos"), byId);
    }
    // Runs after loadCannedPhone() because trickle() slows down whatever answer the command has at
    // that moment.
    for (const QString &fault : parser.values(faultOption)) {
        const QString command = fault.section(QLatin1Char('='), 0, 0);
        // Takes everything after the first "=", so "a=b=c" gives the kind "b=c", which matches
        // nothing below and ends in the help text, as does a missing "=".
        const QString kind = fault.section(QLatin1Char('='), 1);
        // showHelp() does not return: it prints the options and exits with status 1.
        if (command.isEmpty())
            parser.showHelp(1);
        // One byte per write, 1000 ms apart: a reply of 20 bytes takes about 20 seconds.
        if (kind == QLatin1String("trickle"))
            agent.trickle(command, 1000);
        else if (kind == QLatin1String("endless"))
            agent.endless(command);
        else if (kind == QLatin1String("silent"))
            agent.silence(command);
        else if (kind == QLatin1String("close"))
            agent.closeAtOnce(command);
        else
            parser.showHelp(1);
    }
    // Reads a numeric address only; host names are not looked up.
    const QHostAddress address(parser.value(addressOption));
    // With port 0 the system picks a free port, so the returned value, not the option, is the one
    // to print.
    const quint16 port = agent.listen(address, quint16(parser.value(portOption).toUInt()));
    if (port == 0) {
        QTextStream(stderr) << "cannot listen on " << address.toString() << ':' << parser.value(portOption) << '\n';
        return 1;
    }
    // Qt::endl also flushes, so a program reading this through a pipe learns the port at once.
    out << "fake phone agent on " << address.toString() << ':' << port << " with " << canned << " canned replies" << Qt::endl;

    // Declared outside the branch so that it lives as long as app.exec() runs; it stays stopped
    // unless the interval is above zero.
    QTimer pushTimer;
    const int pushSeconds = parser.value(pushOption).toInt();
    if (pushSeconds > 0) {
        int level = 100;
        QObject::connect(&pushTimer, &QTimer::timeout, [&] {
            level = level > 5 ? level - 5 : 100;
            agent.push(FakeAgentReply::message(QStringLiteral("{\"flag\":2,\"level\":\"%1\"}").arg(level).toUtf8()));
        });
        pushTimer.start(pushSeconds * 1000);
    }
    // Pushes on demand: a driving program writes a message a line and waits for the connections.
    QSocketNotifier *lines = nullptr;
    // The agent has no signal for push connections coming and going, so their count has to be
    // polled.
    QTimer connectionWatch;
    if (parser.isSet(stdinOption)) {
        lines = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, &app);
        QByteArray pending;
        // The handler owns its copy of pending and keeps it between calls, because a read may end
        // in the middle of a line: after {"flag":2}, a newline and {"fl, the first message is
        // pushed and {"fl waits for the rest.
        QObject::connect(lines, &QSocketNotifier::activated, [&, pending]() mutable {
            char buffer[65536];
            const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
            // At end of input the descriptor stays readable, so the notifier would fire without
            // pause if left enabled. A last line without its newline is never pushed.
            if (got <= 0) {
                lines->setEnabled(false);   // the driver went away
                return;
            }
            pending.append(buffer, int(got));
            int end;
            // One read can bring several lines, so this goes on until no newline is left.
            while ((end = pending.indexOf('\n')) >= 0) {
                const QByteArray message = pending.left(end).trimmed();
                pending.remove(0, end + 1);
                // Blank lines are skipped; message() does the escaping and adds the "$", so the
                // driver must write neither.
                if (!message.isEmpty())
                    agent.push(FakeAgentReply::message(message));
            }
        });
        int known = 0;
        QObject::connect(&connectionWatch, &QTimer::timeout, [&] {
            const int now = agent.pushConnectionCount();
            if (now != known) {
                known = now;
                out << "push connections: " << now << Qt::endl;
            }
        });
        connectionWatch.start(20);
    }
    return app.exec();
}
