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

// The steps as the event loop ends: every worker thread is told to stop (its blocking call cut
// short), the long-lived threads are stopped in their order and waited for, then the workers and
// the thread pools; each wait is bounded by waitMsecs, and a thread still running then is named
// on standard error. Then the main window is destroyed with its views. Returns the names of the
// threads still running when a bound ran out; the window then stays, for the process to end.
QStringList shutDownMarlo(int waitMsecs = 10000);

// Chooses the Qt Quick scene graph backend for this machine (see platform/quickbackend.h) and says
// which one draws; before the first Qt Quick window.
void applyQuickBackend();

// The whole program in the given application object; returns the event loop's value, and in
// *stillRunning the threads that did not stop at quit.
int runMarlo(QApplication &app, QStringList *stillRunning = nullptr);
