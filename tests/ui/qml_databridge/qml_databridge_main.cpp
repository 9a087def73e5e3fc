// Runs the QML tests of its folder with the program's QML types, resources and main window, and a
// driver that sends notifications from a worker thread.
#include "app/appstartup.h"
#include "app/marlo.h"
#include "app/qmltypes.h"
#include "store/messagequeries.h"
#include "testsupport.h"
#include "qmlerrors.h"

#include <QApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWidget>
#include <QThread>
#include <QtQuickTest>

#include <memory>

class NotificationDriver : public QObject
{
    Q_OBJECT
public:
    // Sends count notifications with codes first, first + 1, ... from a thread of its own,
    // every third one as an answer, and waits for the thread.
    Q_INVOKABLE void sendFromThread(int first, int count)
    {
        QThread *thread = QThread::create([first, count] {
            for (int i = 0; i < count; ++i) {
                if (i % 3 == 2)
                    MARLO::sendResponseDataReady(false, first + i, {QString::number(i)});
                else
                    MARLO::sendNotifyUI(false, first + i, {QString::number(i)});
            }
        });
        thread->start();
        thread->wait();
        delete thread;
    }
};

// Sends the list answers that the screens read with JSON.parse, built from records that carry
// what breaks hand-made JSON: quotes, backslashes, line feeds, an empty SIM, a date that is no
// number.
class ListAnswerDriver : public QObject
{
    Q_OBJECT
public:
    Q_INVOKABLE void sendListAnswers()
    {
        STUSMSQUERY first;
        first.id = "41";
        first.address = "+86 138\n0013";
        first.date = "1700000000000";
        first.body = "say \"hi\"\nback\\";
        first.contactName = "Lee \\";
        STUSMSQUERY second = first;
        second.id = "42";
        second.sim = "1";
        second.date = "soon";
        second.address = "line\nfeed";
        MARLO::sendResponseDataReady(false, 30031, {messagesJson({first, second}, "7"), "7"});

        STUTACALLLOG call;
        call.id = "3";
        call.number = "8613800138000";
        call.date = "1700000000000";
        call.name = "O\"Neil \\\n2";
        MARLO::sendResponseDataReady(false, 60023, {"5", contactCallsJson({call, call})});
        MARLO::sendResponseDataReady(false, 60023, {"6", contactCallsJson({})});

        STUTACONTACTDATA liu;
        liu.id = "1";
        liu.name = "Liu";
        liu.firstLetter = "Liu";
        liu.addresses = QStringList{"10010"};
        STUTACONTACTDATA lin = liu;
        lin.id = "2";
        lin.name = "Lin \"L\"";
        lin.firstLetter = "lin";
        STUTACONTACTDATA li = liu;
        li.id = "3";
        li.name = "Li\\";
        li.firstLetter = "Li";
        MARLO::sendResponseDataReady(false, 60024, {"w1", contactNumbersJson({liu, lin, li})});
    }
};

class Setup : public QObject
{
    Q_OBJECT
public:
    // The window goes as the program lets it go, while the application object is still there.
    ~Setup() override
    {
        if (m_folder)
            shutDownMarlo();
    }

public slots:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        testsupport::failOnQmlErrors(engine);
        if (!m_folder) {
            m_folder = std::make_unique<testsupport::AppFolder>();
            registerMarloQmlTypes();
            MARLO::setApplicationFolder(m_folder->path());
            // The main window's screens are watched as well as the tests' own.
            if (QQuickWidget *view = MARLO::instance()->mainView())
                testsupport::failOnQmlErrors(view->engine());
        }
        engine->rootContext()->setContextProperty(QStringLiteral("marloDriver"), &m_driver);
        engine->rootContext()->setContextProperty(QStringLiteral("listAnswers"), &m_listAnswers);
    }

private:
    std::unique_ptr<testsupport::AppFolder> m_folder;
    NotificationDriver m_driver;
    ListAnswerDriver m_listAnswers;
};

int main(int argc, char **argv)
{
    // The main window is a widget: the test runner takes the application made here.
    QApplication app(argc, argv);
    Setup setup;
    return quick_test_main_with_setup(argc, argv, "qml_databridge", QUICK_TEST_SOURCE_DIR, &setup);
}
#include "qml_databridge_main.moc"
