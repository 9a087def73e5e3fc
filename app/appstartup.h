// Start-up and shutdown of the program, in their fixed order, around the event loop.
#pragma once

#include <QStringList>

class QApplication;
class MARLO;

// Sets the entries of app/shellseams.h and app/longlivedworkers.h: where each subsystem built
// apart plugs into the window and into start-up and shutdown.
void installShellSeams();
void installLongLivedWorkers();

// The web facade's replies and the market cookie's signals to the window and back.
void connectMarketWeb(MARLO *window);

// Loads Qt's own Chinese texts (qtbase_zh_CN from Qt's translations folder) for its dialogs; once.
void installQtTranslations();

// The steps before the event loop, from the QML types to the initial device check; returns the
// shown main window.
MARLO *startMarlo();

// The steps after the event loop: the stop requests in their order, then a bounded wait for every
// long-lived thread. Returns the names of the threads still running when the bound ran out.
QStringList shutDownMarlo(int waitMsecs = 5000);

// Chooses the Qt Quick scene graph backend for this machine (see platform/quickbackend.h) and says
// which one draws; before the first Qt Quick window.
void applyQuickBackend();

// The whole program in the given application object; returns the event loop's value.
int runMarlo(QApplication &app);
