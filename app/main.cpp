// marlo: manages an Android phone from the PC.
#include "app/appstartup.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    return runMarlo(app);
}
