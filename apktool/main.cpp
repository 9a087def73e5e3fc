// vlApkTool: shows an .apk file and installs it on the connected phone.
#include "apktool/widget.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    Widget window;
    window.showForArguments(QCoreApplication::arguments());
    return app.exec();
}
