// What the screen tests in a real X server share: finding a view's cells in the visual tree and
// keeping a screenshot of the window in the build folder. An includer defines MARLO_SCREENSHOT_DIR.
#pragma once

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QQuickItem>
#include <QRect>
#include <QScreen>
#include <QtTest>

namespace testsupport {

// The items of that name in the visual tree under root (a view's cells have no QObject parent).
inline QList<QQuickItem *> itemsNamed(QQuickItem *root, const QString &name)
{
    QList<QQuickItem *> found;
    const QList<QQuickItem *> children = root->childItems();
    for (QQuickItem *child : children) {
        if (child->objectName() == name)
            found << child;
        found << itemsNamed(child, name);
    }
    return found;
}

// Lets animations and layouts settle for settleMs, then grabs the screen's area and saves it under
// name in the screenshot folder.
inline QImage shootScreenArea(const QRect &area, const QString &name, int settleMs)
{
    QTest::qWait(settleMs);
    const QImage shot = QGuiApplication::primaryScreen()
                            ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                            .toImage();
    QDir().mkpath(QStringLiteral(MARLO_SCREENSHOT_DIR));
    shot.save(QStringLiteral(MARLO_SCREENSHOT_DIR "/") + name);
    return shot;
}

} // namespace testsupport
