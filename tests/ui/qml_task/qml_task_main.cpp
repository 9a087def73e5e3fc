// Runs the task list tests of its folder with the program's resources and a fake DataPool that
// records what the screen sends.
#include "qmltestsupport.h"
#include "qmlerrors.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QtQuickTest>

class Setup : public QObject
{
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        testsupport::failOnQmlErrors(engine);
        testsupport::registerRecordingScreens(engine);
    }
};

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    Setup setup;
    return quick_test_main_with_setup(argc, argv, "qml_task", QUICK_TEST_SOURCE_DIR, &setup);
}
#include "qml_task_main.moc"
