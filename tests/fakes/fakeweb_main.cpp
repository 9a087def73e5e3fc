// The fake web service as a program of its own, answering from a folder of route fixtures on
// 127.0.0.1 so the GUI can be tried by hand: run it and point MARKETHOST at "127.0.0.1:<port>".
#include "fakes/fakewebservice.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    // Declared before the service, so it is destroyed after it; the sockets need a live
    // application object and its event loop.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("fakeweb"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Serves canned web replies on 127.0.0.1."));
    parser.addHelpOption();
    const QCommandLineOption portOption({QStringLiteral("p"), QStringLiteral("port")},
                                        QStringLiteral("TCP port to listen on (0: any free port)."),
                                        QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption fixturesOption(QStringLiteral("fixtures"), QStringLiteral("Folder of route fixtures."),
                                            QStringLiteral("folder"), QStringLiteral(MARLO_TEST_FIXTURES "/web"));
    parser.addOption(portOption);
    parser.addOption(fixturesOption);
    // Prints and exits by itself on --help or an unknown option, so nothing below runs then.
    parser.process(app);

    FakeWebService service;
    const int routes = service.loadFixtures(parser.value(fixturesOption));
    // Zero routes is no failure: the service then starts and answers 404 to whatever it can parse.
    if (routes < 0) {
        QTextStream(stderr) << "cannot read the fixtures of " << parser.value(fixturesOption) << '\n';
        return 1;
    }
    const quint16 port = service.listen(quint16(parser.value(portOption).toUInt()));
    // 0 can only mean failure here, since a listening socket has a real port even when 0 was asked
    // for.
    if (port == 0) {
        QTextStream(stderr) << "cannot listen on 127.0.0.1:" << parser.value(portOption) << '\n';
        return 1;
    }
    // Connecting after listen() misses no request, because sockets are first served inside
    // app.exec().
    QObject::connect(&service, &FakeWebService::requestReceived, [](const FakeWebRequest &request) {
        QTextStream(stdout) << request.method << ' ' << request.target << ' ' << request.body << Qt::endl;
    });
    // Prints the port actually bound, which with the default of 0 is known only now.
    QTextStream(stdout) << "fake web service on 127.0.0.1:" << port << " with " << routes << " routes" << Qt::endl;
    return app.exec();
}
