// The choice of Qt Quick's scene graph backend: which OpenGL renderers draw on the CPU, and the
// user's QT_QUICK_BACKEND always winning over the probe.
#include "platform/quickbackend.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QtTest>

namespace {

// The start-up's environment decisions below are those of a machine without a GPU.
bool hasGpuDevice()
{
    // The device nodes show up in the listing because of QDir::System; without it QDir leaves
    // device files out and a machine with a GPU would look like one without. A missing /dev/dri
    // gives an empty list, so the answer is then false unless /dev/nvidiactl exists.
    return QFile::exists(QStringLiteral("/dev/nvidiactl"))
           || !QDir(QStringLiteral("/dev/dri")).entryList({QStringLiteral("card*"), QStringLiteral("renderD*")}, QDir::System).isEmpty();
}

} // namespace

// Except for the renderer names, the tests here change environment variables, which belong to the
// whole process. They save, set, call the code, and put the variables back before the first check,
// because a failed QVERIFY or QCOMPARE returns at once and would leave the changed values to the
// next test.
class QuickBackendTest : public QObject
{
    Q_OBJECT

private slots:
    void softwareRenderers_data();
    void softwareRenderers();
    void userChoiceWins_data();
    void userChoiceWins();
    void noOpenGlMeansSoftware();
    void openGlStaysUnloadedWithoutGpu_data();
    void openGlStaysUnloadedWithoutGpu();
    void softwareRasteriserGetsFewThreads_data();
    void softwareRasteriserGetsFewThreads();
};

void QuickBackendTest::softwareRenderers_data()
{
    QTest::addColumn<QString>("renderer");
    QTest::addColumn<bool>("software");
    // An empty renderer name stands for no OpenGL and counts as drawing on the CPU.
    QTest::newRow("none") << "" << true;
    QTest::newRow("llvmpipe") << "llvmpipe (LLVM 15.0.6, 256 bits)" << true;
    QTest::newRow("softpipe") << "softpipe" << true;
    QTest::newRow("swrast") << "Mesa DRI swrast" << true;
    QTest::newRow("classic software rasterizer") << "Software Rasterizer" << true;
    QTest::newRow("intel") << "Mesa Intel(R) UHD Graphics 620 (KBL GT2)" << false;
    // This name holds "LLVM 15.0.6" just as the llvmpipe row does, yet the card draws itself: a
    // match on "LLVM" alone would wrongly send it to the software backend.
    QTest::newRow("amd") << "AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)" << false;
    QTest::newRow("nvidia") << "NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2" << false;
    QTest::newRow("virgl") << "virgl (Intel(R) Iris(R) Xe Graphics)" << false;
}

void QuickBackendTest::softwareRenderers()
{
    QFETCH(QString, renderer);
    QFETCH(bool, software);
    QCOMPARE(isSoftwareGlRenderer(renderer), software);
}

void QuickBackendTest::userChoiceWins_data()
{
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<QString>("value");
    QTest::newRow("opengl forced") << QByteArray("QT_QUICK_BACKEND") << "opengl";
    QTest::newRow("software forced") << QByteArray("QT_QUICK_BACKEND") << "software";
    QTest::newRow("older variable") << QByteArray("QMLSCENE_DEVICE") << "opengl";
}

void QuickBackendTest::userChoiceWins()
{
    QFETCH(QByteArray, variable);
    QFETCH(QString, value);
    const QByteArray saved = qgetenv("QT_QUICK_BACKEND");
    // Cleared first so that in the "older variable" row QMLSCENE_DEVICE decides alone, whatever
    // the test run was started with.
    qunsetenv("QT_QUICK_BACKEND");
    qputenv(variable.constData(), value.toUtf8());
    const QuickBackendChoice choice = chooseQuickBackend();
    // The order matters: in two rows the variable is QT_QUICK_BACKEND itself, and unsetting it
    // after the saved value is back would wipe that value.
    qunsetenv(variable.constData());
    qputenv("QT_QUICK_BACKEND", saved);
    QVERIFY(choice.userChosen);
    QCOMPARE(choice.backend, value);
    QVERIFY(choice.renderer.isEmpty());   // no probe when the user has chosen
}

void QuickBackendTest::noOpenGlMeansSoftware()
{
    // The tests' offscreen platform without a display has no OpenGL.
    const QByteArray saved = qgetenv("QT_QUICK_BACKEND");
    qunsetenv("QT_QUICK_BACKEND");
    const QuickBackendChoice choice = chooseQuickBackend();
    qputenv("QT_QUICK_BACKEND", saved);
    // Checked before the skip, so it holds on machines with OpenGL too: with no variable naming a
    // backend, the choice must not be reported as the user's.
    QVERIFY(!choice.userChosen);
    if (!choice.renderer.isEmpty())
        QSKIP("this platform offers OpenGL");
    QCOMPARE(choice.backend, QStringLiteral("software"));
}

void QuickBackendTest::openGlStaysUnloadedWithoutGpu_data()
{
    QTest::addColumn<QByteArray>("backend");      // QT_QUICK_BACKEND, empty: unset
    QTest::addColumn<QByteArray>("integration");  // QT_XCB_GL_INTEGRATION before, empty: unset
    QTest::addColumn<bool>("keptUnloaded");
    QTest::newRow("nothing named") << QByteArray() << QByteArray() << true;
    QTest::newRow("software named") << QByteArray("software") << QByteArray() << true;
    // Naming opengl asks for OpenGL, so the integration must stay available and the function
    // returns false.
    QTest::newRow("opengl named") << QByteArray("opengl") << QByteArray() << false;
    QTest::newRow("integration named by the user") << QByteArray() << QByteArray("xcb_egl") << false;
}

void QuickBackendTest::openGlStaysUnloadedWithoutGpu()
{
    QFETCH(QByteArray, backend);
    QFETCH(QByteArray, integration);
    QFETCH(bool, keptUnloaded);
    // Skipping comes before the environment is touched, so there is nothing to put back.
    if (hasGpuDevice())
        QSKIP("this machine has a GPU device");
    const QByteArray saved = qgetenv("QT_QUICK_BACKEND");
    backend.isEmpty() ? qunsetenv("QT_QUICK_BACKEND") : qputenv("QT_QUICK_BACKEND", backend);
    integration.isEmpty() ? qunsetenv("QT_XCB_GL_INTEGRATION") : qputenv("QT_XCB_GL_INTEGRATION", integration);

    const bool kept = keepOpenGlUnloadedWithoutGpu();
    // Read between the two calls, as this is the span in which the changed value applies; the
    // restoring call below would hide it.
    const QByteArray during = qgetenv("QT_XCB_GL_INTEGRATION");
    restoreOpenGlEnvironmentForChildren();
    const QByteArray after = qgetenv("QT_XCB_GL_INTEGRATION");
    qunsetenv("QT_XCB_GL_INTEGRATION");
    qputenv("QT_QUICK_BACKEND", saved);

    QCOMPARE(kept, keptUnloaded);
    // With nothing named the variable goes from unset to "none" and back to unset; with "xcb_egl"
    // from the user it stays "xcb_egl" throughout. qgetenv gives an empty array for an unset
    // variable, which equals the empty column.
    QCOMPARE(during, keptUnloaded ? QByteArray("none") : integration);
    // The user's own setting is never touched; ours goes once the first window is made.
    QCOMPARE(after, integration);
}

void QuickBackendTest::softwareRasteriserGetsFewThreads_data()
{
    QTest::addColumn<QByteArray>("backend");   // QT_QUICK_BACKEND, empty: unset
    QTest::addColumn<QByteArray>("threads");   // LP_NUM_THREADS before, empty: unset
    QTest::addColumn<QByteArray>("during");    // LP_NUM_THREADS while the windows are made
    QTest::newRow("nothing named: no OpenGL at all") << QByteArray() << QByteArray() << QByteArray();
    QTest::newRow("software named") << QByteArray("software") << QByteArray() << QByteArray();
    // The one row in which a limit is set: OpenGL is asked for on a machine without a GPU, and
    // LP_NUM_THREADS was free to take.
    QTest::newRow("opengl named") << QByteArray("opengl") << QByteArray() << QByteArray("2");
    QTest::newRow("opengl named, threads set by the user") << QByteArray("opengl") << QByteArray("6") << QByteArray("6");
}

void QuickBackendTest::softwareRasteriserGetsFewThreads()
{
    QFETCH(QByteArray, backend);
    QFETCH(QByteArray, threads);
    QFETCH(QByteArray, during);
    if (hasGpuDevice())
        QSKIP("this machine has a GPU device");
    const QByteArray saved = qgetenv("QT_QUICK_BACKEND");
    backend.isEmpty() ? qunsetenv("QT_QUICK_BACKEND") : qputenv("QT_QUICK_BACKEND", backend);
    threads.isEmpty() ? qunsetenv("LP_NUM_THREADS") : qputenv("LP_NUM_THREADS", threads);

    const bool limited = limitSoftwareRasteriserThreads();
    const QByteArray set = qgetenv("LP_NUM_THREADS");
    restoreOpenGlEnvironmentForChildren();
    const QByteArray after = qgetenv("LP_NUM_THREADS");
    qunsetenv("LP_NUM_THREADS");
    qputenv("QT_QUICK_BACKEND", saved);

    // True just when the value during start-up did not come from the user: "" to "2" gives true,
    // "6" to "6" gives false, and "" to "" gives false because nothing was set.
    QCOMPARE(limited, threads.isEmpty() && !during.isEmpty());
    QCOMPARE(set, during);
    // The user's own setting is never touched; ours goes once the first window is made.
    QCOMPARE(after, threads);
}

// The probe may try OpenGL, which needs a GUI application object; QTEST_MAIN makes one when Qt Gui
// is in the build.
QTEST_MAIN(QuickBackendTest)
#include "tst_quickbackend.moc"
