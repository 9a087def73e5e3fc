// vlApkTool: shows an .apk file and installs it on the connected phone.
#include "apktool/widget.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    Widget window;
    window.setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    window.setWindowModality(Qt::ApplicationModal);
    window.setAttribute(Qt::WA_TranslucentBackground);
    window.show();
    const QString path = Widget::apkPathFromArguments(QCoreApplication::arguments());
    if (!path.isEmpty())
        window.loadApk(path);
    return app.exec();
}
