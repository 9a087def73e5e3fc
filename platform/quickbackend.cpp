/*
 * Chooses between OpenGL and software drawing for Qt Quick and sets environment variables to suit.
 * A backend named in the environment wins; otherwise a missing GPU node means software, and with a
 * node the OpenGL renderer's name decides. The two functions that set variables must run before Qt
 * or the driver reads them. They record what they set, so restoreOpenGlEnvironmentForChildren()
 * removes only that.
 */
#include "platform/quickbackend.h"

#include <QDir>
#include <QFile>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

namespace {

// A GPU shows itself as a DRM node or, with the proprietary driver, as its control node. Without
// one OpenGL can only be drawn on the CPU, and the probe need not load a driver to learn that.
bool hasGpuDeviceNode()
{
    // Device nodes are not regular files, so the listing would miss them without QDir::System.
    const QStringList drm = QDir(QStringLiteral("/dev/dri")).entryList({QStringLiteral("card*"), QStringLiteral("renderD*")},
                                                                      QDir::System | QDir::Files);
    return !drm.isEmpty() || QFile::exists(QStringLiteral("/dev/nvidiactl"));
}

// GL_RENDERER of a context made on a small offscreen surface; empty when none can be made.
QString openGlRenderer()
{
    QOpenGLContext context;
    if (!context.create())
        return QString();
    QOffscreenSurface surface;
    // The surface takes the format the context really got, so that makeCurrent() finds the two
    // compatible.
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface))
        return QString();
    // The string belongs to the driver and may be null, so it is copied while the context is still
    // current.
    const auto *text = reinterpret_cast<const char *>(context.functions()->glGetString(GL_RENDERER));
    const QString renderer = text ? QString::fromLatin1(text) : QString();
    context.doneCurrent();
    return renderer;
}

bool &openGlIntegrationSetHere()
{
    static bool set = false;
    return set;
}

bool &rasteriserThreadsSetHere()
{
    static bool set = false;
    return set;
}

// The backend the user named, empty when none.
QString backendNamedByUser()
{
    for (const char *variable : {"QT_QUICK_BACKEND", "QMLSCENE_DEVICE"})
        if (!qEnvironmentVariableIsEmpty(variable))
            return qEnvironmentVariable(variable);
    return QString();
}

} // namespace

bool keepOpenGlUnloadedWithoutGpu()
{
    const QString named = backendNamedByUser();
    // Naming "software" does not prevent this, as that backend needs no OpenGL. A variable that is
    // already set, even to nothing, is left alone.
    if ((!named.isEmpty() && named != QLatin1String("software")) || hasGpuDeviceNode()
        || qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        return false;
    openGlIntegrationSetHere() = qputenv("QT_XCB_GL_INTEGRATION", "none");
    return openGlIntegrationSetHere();
}

bool limitSoftwareRasteriserThreads()
{
    const QString named = backendNamedByUser();
    // The thread limit matters only when the user asks for a backend other than "software" on a
    // machine without a GPU node; otherwise it is not set.
    if (named.isEmpty() || named == QLatin1String("software") || hasGpuDeviceNode()
        || qEnvironmentVariableIsSet("LP_NUM_THREADS"))
        return false;
    rasteriserThreadsSetHere() = qputenv("LP_NUM_THREADS", "2");
    return rasteriserThreadsSetHere();
}

void restoreOpenGlEnvironmentForChildren()
{
    if (openGlIntegrationSetHere())
        qunsetenv("QT_XCB_GL_INTEGRATION");
    // Cleared so that a second call does not remove a value set by someone else in the meantime.
    openGlIntegrationSetHere() = false;
    if (rasteriserThreadsSetHere())
        qunsetenv("LP_NUM_THREADS");
    rasteriserThreadsSetHere() = false;
}

bool isSoftwareGlRenderer(const QString &renderer)
{
    // An empty name means no context could be made, which counts as software.
    const QString name = renderer.trimmed().toLower();
    return name.isEmpty() || name.contains(QLatin1String("llvmpipe")) || name.contains(QLatin1String("softpipe"))
           || name.contains(QLatin1String("swrast")) || name.contains(QLatin1String("software rasterizer"));
}

QuickBackendChoice chooseQuickBackend()
{
    QuickBackendChoice choice;
    for (const char *variable : {"QT_QUICK_BACKEND", "QMLSCENE_DEVICE"}) {
        const QString named = qEnvironmentVariable(variable);
        if (!named.isEmpty()) {
            choice.backend = named;
            choice.userChosen = true;
            return choice;
        }
    }
    // Without a node the renderer stays empty, which selects "software" below without loading a
    // driver.
    if (hasGpuDeviceNode())
        choice.renderer = openGlRenderer();
    choice.backend = isSoftwareGlRenderer(choice.renderer) ? QStringLiteral("software") : QStringLiteral("opengl");
    return choice;
}
