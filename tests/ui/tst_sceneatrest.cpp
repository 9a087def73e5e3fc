// The screens' endless animations run only while they can be seen: they stop when their item is
// hidden and when the window is minimised or hidden in the tray, and start again when it is back.
#include "app/qmltypes.h"
#include "qmlerrors.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// The animations and timers in an item's tree that repeat without end.
QList<QObject *> endlessAnimations(QObject *root)
{
    QList<QObject *> found;
    // The search goes down the whole QObject tree but leaves out root itself, so an endless
    // animation that is the control's own root object would not be listed.
    const QList<QObject *> all = root->findChildren<QObject *>();
    for (QObject *object : all) {
        // A QML type with properties added in QML carries a generated suffix in its class name,
        // hence the match on a part of the name.
        const QString type = QString::fromLatin1(object->metaObject()->className());
        // Animation.Infinite is -1. An object without a "loops" property gives an invalid
        // QVariant, which reads as 0 and is passed over.
        const bool animation = type.contains(QLatin1String("Animation")) && object->property("loops").toInt() == -1;
        const bool timer = type.contains(QLatin1String("Timer")) && object->property("repeat").toBool();
        if (animation || timer)
            found << object;
    }
    return found;
}

// One running animation is enough for true, so the negated check demands that all have stopped. An
// empty list gives false.
bool anyRunning(const QList<QObject *> &animations)
{
    for (QObject *animation : animations)
        if (animation->property("running").toBool())
            return true;
    return false;
}

} // namespace

class SceneAtRestTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void animationsStopOutOfSight_data();
    void animationsStopOutOfSight();

private:
    QTemporaryDir m_dir;
};

void SceneAtRestTest::initTestCase()
{
    testsupport::failOnQmlErrors();
    registerMarloQmlTypes();
    QVERIFY(m_dir.isValid());
}

void SceneAtRestTest::animationsStopOutOfSight_data()
{
    QTest::addColumn<QString>("control");
    // Each value is pasted as the only child of the host Item, with whatever it needs to set its
    // animation going.
    QTest::newRow("charging battery") << "IbatteryQuery { Component.onCompleted: setBetteryValue(50) }";
    QTest::newRow("task progress stripes") << "IProcessStateBar {}";
    QTest::newRow("download stripes") << "IDownloadProgressbar { value: 30 }";
    QTest::newRow("loading ring") << "ILoadingItem { Component.onCompleted: loadToStart() }";
    QTest::newRow("status strip ring") << "IoperateStatusTip { visible: true; isGoing: true }";
}

void SceneAtRestTest::animationsStopOutOfSight()
{
    QFETCH(QString, control);
    const QString path = m_dir.filePath(QStringLiteral("host.qml"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QStringLiteral("import QtQuick 2.15\nimport \"qrc:/UI/qml/icontrol\"\n"
                              "Item { width: 300; height: 60\n  %1\n}\n")
                   .arg(control)
                   .toUtf8());
    // Closing flushes the buffered text to disk before the engine reads the file by its path.
    file.close();

    QWidget window;
    auto *view = new QQuickWidget(&window);
    view->engine()->clearComponentCache();
    view->setSource(QUrl::fromLocalFile(path));
    QCOMPARE(view->status(), QQuickWidget::Ready);
    // Declared after the window so that it is destroyed first; otherwise the window would delete a
    // layout that lives on the stack.
    QVBoxLayout layout(&window);
    layout.addWidget(view);
    window.resize(320, 80);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QQuickItem *item = view->rootObject()->childItems().value(0);
    QVERIFY(item);
    // Collected once: the later checks follow these same objects through each stop and restart.
    const QList<QObject *> animations = endlessAnimations(item);
    // With an empty list every "stopped" check below would pass without proving anything.
    QVERIFY2(!animations.isEmpty(), "the control has no endless animation");
    QTRY_VERIFY(anyRunning(animations));

    window.setWindowState(Qt::WindowMinimized);
    QTRY_VERIFY(!anyRunning(animations));
    window.setWindowState(Qt::WindowNoState);
    window.show();
    QTRY_VERIFY(anyRunning(animations));

    window.hide();   // as when it goes to the tray
    QTRY_VERIFY(!anyRunning(animations));
    window.show();
    QTRY_VERIFY(anyRunning(animations));

    // The window stays shown here, so only the item's own visibility can stop the animations.
    item->setVisible(false);
    QTRY_VERIFY(!anyRunning(animations));
    item->setVisible(true);
    QTRY_VERIFY(anyRunning(animations));
}

QTEST_MAIN(SceneAtRestTest)
#include "tst_sceneatrest.moc"
