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
