// marlo: manages an Android phone from the PC.
#include "app/appstartup.h"
#include "platform/allocatortuning.h"

#include <QApplication>

#include <sys/stat.h>

int main(int argc, char *argv[])
{
    // Everything marlo writes (mirrors, backups, icons, traces) is the user's own.
    ::umask(077);
    mapLargeBlocksApart();
    QApplication app(argc, argv);
    return runMarlo(app);
}
