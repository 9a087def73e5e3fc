// marlo: manages an Android phone from the PC.
#include "app/appstartup.h"
#include "platform/allocatortuning.h"
#include "platform/quickbackend.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

#include <sys/stat.h>

int main(int argc, char *argv[])
{
    // Everything marlo writes (mirrors, backups, icons, traces) is the user's own.
    ::umask(077);
    mapLargeBlocksApart();
    // Without a GPU the screens are drawn in software: no OpenGL is loaded for the windows.
    keepOpenGlUnloadedWithoutGpu();
    limitSoftwareRasteriserThreads();
    QApplication app(argc, argv);
    QStringList stillRunning;
    const int result = runMarlo(app, &stillRunning);
    if (!stillRunning.isEmpty()) {
        // A thread that would not stop may still use what the application object's end destroys:
        // the process ends here instead (the mirror's journal keeps the databases whole).
        std::fflush(nullptr);
        std::_Exit(result);
    }
    return result;
}
