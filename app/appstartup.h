// Start-up of the program: environment, configuration, folders, then the event loop.
#pragma once

class QApplication;
class QString;

// Prepares the program's environment and configuration for the application folder:
// texts, MARLO_HOME and APP_MARLO_CFG_FILE, marlo.cfg, the folders and settings records,
// the working folders and the system facts.
void prepareProgram(const QString &applicationDir);

// Runs the whole program in the given application object; returns its exit code.
int runMarlo(QApplication &app);
