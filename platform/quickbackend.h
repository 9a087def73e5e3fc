// Which Qt Quick scene graph backend draws the screens, chosen by looking at the OpenGL renderer.
#pragma once

#include <QString>

struct QuickBackendChoice
{
    QString backend;          // "software" or "opengl"
    QString renderer;         // the OpenGL renderer found; empty when there is none
    bool userChosen = false;  // QT_QUICK_BACKEND (or the older QMLSCENE_DEVICE) names the backend
};

// True when the OpenGL renderer draws on the CPU (Mesa's llvmpipe, softpipe, swrast) or is missing.
bool isSoftwareGlRenderer(const QString &renderer);

// The backend for this machine: Qt Quick's software renderer, which repaints only what changed,
// where OpenGL is missing or drawn on the CPU; OpenGL where a GPU draws. A backend named in
// QT_QUICK_BACKEND always wins and is reported as it stands. Needs the QGuiApplication; the caller
// applies the choice before the first Qt Quick window.
QuickBackendChoice chooseQuickBackend();

// Before the application object: where no GPU can draw and the user named no backend other than
// "software" (nor an X OpenGL integration), the X connection is told to load none, so making the windows does not load
// Mesa's software rasteriser (some 45 MB with LLVM) for screens that Qt Quick's own renderer draws.
// True when it did so; chooseQuickBackend() then finds the software renderer as it would anyway
// (or the user's).
bool keepOpenGlUnloadedWithoutGpu();
// Before the application object: where no GPU can draw but the screens are drawn with OpenGL all
// the same (the user named that backend), Mesa's software rasteriser gets two threads of its own
// unless the user set LP_NUM_THREADS. By default it starts one per core and wakes them all for
// each frame; a frame of marlo's window is small, and the wake-ups cost more than they save (at rest
// the charging battery's frame cost about 35 ms of CPU with eight threads, about 24 ms with two).
// True when it did so.
bool limitSoftwareRasteriserThreads();
// Once the first window is made, the programs started from here get the user's own environment
// back (the X connection has chosen its integration and Mesa its threads for the whole run).
void restoreOpenGlEnvironmentForChildren();
