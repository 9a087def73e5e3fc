#include "app/appstartup.h"

#include "agent/reply/replyrecords.h"
#include "app/appenv.h"
#include "app/constants.h"
#include "app/sessionrecords.h"
#include "platform/winsysteminfo.h"

#include <QApplication>
#include <QFont>
#include <QLabel>

void prepareProgram(const QString &applicationDir)
{
    registerSessionMetaTypes();
    registerReplyMetaTypes();
    retranslateUiTexts();
    setupAppEnvironment(applicationDir);
    AppSysInit(appInternalName.toUtf8().constData());
    loadSysCfgValues();
    createWorkingFolders();
    WinSystemInfo systemInfo;
    setOsVersion(systemInfo.version(), systemInfo.bits());
}

int runMarlo(QApplication &app)
{
    // The UI names its Chinese font by its Windows family; map it to the CJK font Debian ships.
    QFont::insertSubstitution(uiFontFamily, QStringLiteral("Noto Sans CJK SC"));
    prepareProgram(QCoreApplication::applicationDirPath());

    QLabel window(mainWindowTitle);
    window.setWindowTitle(mainWindowTitle);
    window.setAlignment(Qt::AlignCenter);
    window.resize(978, 686);
    window.show();
    return app.exec();
}
