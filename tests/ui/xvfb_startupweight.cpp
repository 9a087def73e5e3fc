// What the first window loads before anybody touches it, started as main() starts it in a user's
// environment (no Qt Quick backend named): without a GPU no OpenGL at all (the screens are drawn in
// software), no sound system, and no web page fetched; opening the market with its navigation
// button fetches the market's start page.
#include "walktestsupport.h"

#include "core/constants.h"
#include "platform/quickbackend.h"

#include <QFile>

using namespace testsupport;

namespace {

bool openGlKeptUnloaded = false;   // main()'s choice, made before the application object

QStringList mappedFiles()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return {};
    QStringList files;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const int slash = line.indexOf('/');
        if (slash >= 0)
            files << QString::fromLocal8Bit(line.mid(slash));
    }
    files.removeDuplicates();
    return files;
}

QStringList matching(const QStringList &files, const QStringList &patterns)
{
    QStringList found;
    for (const QString &file : files)
        for (const QString &pattern : patterns)
            if (file.contains(pattern))
                found << file;
    return found;
}

QList<QQuickItem *> webViews(QQuickItem *root)
{
    QList<QQuickItem *> views;
    for (QQuickItem *item : root->findChildren<QQuickItem *>(QStringLiteral("webView")))
        views << item;
    return views;
}

} // namespace

class StartupWeightTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_program.start();
        // The first frame is drawn and what start-up leaves for after it (the backup and restore
        // windows) is made.
        QVERIFY(waitForFrame(m_program.root()));
        QTRY_VERIFY_WITH_TIMEOUT(m_program.window()->popupView(MARLO::BackupView) != nullptr, 60000);
        QVERIFY(m_program.window()->popupView(MARLO::RestoreView) != nullptr);
    }

    void cleanupTestCase() { m_program.stop(); }

    void firstWindowLoadsNoOpenGlNorSound()
    {
        const QStringList files = mappedFiles();
        QVERIFY2(!files.isEmpty(), "no /proc/self/maps");
        const QStringList sound = matching(files, {QStringLiteral("phonon4qt5_backend"),
                                                   QStringLiteral("gstreamer-1.0/libgst")});
        QVERIFY2(sound.isEmpty(), qPrintable(sound.join(QLatin1Char('\n'))));
        if (!openGlKeptUnloaded)
            QSKIP("a GPU device is present or the user chose the drawing: OpenGL may load");
        const QStringList openGl = matching(files, {QStringLiteral("swrast_dri"), QStringLiteral("libLLVM"),
                                                    QStringLiteral("libGLX_mesa"), QStringLiteral("xcb-glx-integration")});
        QVERIFY2(openGl.isEmpty(), qPrintable(openGl.join(QLatin1Char('\n'))));
        // Programs marlo starts get the user's environment back.
        QVERIFY(!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"));
    }

    void chineseTextUsesOneFaceOfTheCjkFonts()
    {
        // Outside a Chinese locale (the tests run in C.UTF-8) fontconfig's fallback for Chinese text
        // in the default font would be the collection's Japanese face: its file mapped once more.
        const QStringList files = mappedFiles();
        QFile maps(QStringLiteral("/proc/self/maps"));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        const QByteArray text = maps.readAll();
        for (const QString &file : matching(files, {QStringLiteral("NotoSansCJK")}))
            QVERIFY2(text.count(QFile::encodeName(file)) == 1, qPrintable(file));
    }

    void marketStartPageIsFetchedWhenTheMarketIsOpened()
    {
        QQuickItem *root = m_program.root();
        const QList<QQuickItem *> views = webViews(root);
        QVERIFY(!views.isEmpty());
        for (QQuickItem *view : views)
            QVERIFY2(view->property("url").toUrl().isEmpty(), qPrintable(view->property("url").toString()));

        const QList<QQuickItem *> market = shownWithText(root, QStringLiteral("软件"));
        QCOMPARE(market.size(), 1);
        clickAt(market.first());
        const QString startPage = QStringLiteral("http://") + marketHost + QStringLiteral("/1");
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (QQuickItem *view : webViews(root))
                    if (isShown(view) && view->property("url").toString() == startPage)
                        return true;
                return false;
            }(),
            30000);
        // Only the page shown fetched anything.
        int fetched = 0;
        for (QQuickItem *view : webViews(root))
            fetched += view->property("url").toUrl().isEmpty() ? 0 : 1;
        QCOMPARE(fetched, 1);
    }

private:
    WalkProgram m_program;
};

int main(int argc, char **argv)
{
    // As a user starts the program: no Qt Quick backend named.
    qunsetenv("QT_QUICK_BACKEND");
    openGlKeptUnloaded = keepOpenGlUnloadedWithoutGpu();
    QApplication app(argc, argv);
    StartupWeightTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "xvfb_startupweight.moc"
