// Runs the QML tests of tests/qml with the program's QML types, resources and main window, and a
// driver that sends notifications from a worker thread.
#include "app/marlo.h"
#include "app/qmltypes.h"
#include "testsupport.h"

#include <QApplication>
#include <QQmlContext>
#include <QQmlEngine>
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

class Setup : public QObject
{
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        if (!m_folder) {
            m_folder = std::make_unique<testsupport::AppFolder>();
            registerMarloResources();
            registerMarloQmlTypes();
            MARLO::setApplicationFolder(m_folder->path());
            MARLO::instance();
        }
        engine->rootContext()->setContextProperty(QStringLiteral("marloDriver"), &m_driver);
    }

private:
    std::unique_ptr<testsupport::AppFolder> m_folder;
    NotificationDriver m_driver;
};

int main(int argc, char **argv)
{
    // The main window is a widget: the test runner takes the application made here.
    QApplication app(argc, argv);
    Setup setup;
    return quick_test_main_with_setup(argc, argv, "qml_databridge", QUICK_TEST_SOURCE_DIR, &setup);
}
#include "qml_databridge_main.moc"
