/*
 * User name and password go through one lookup that turns a failed read or a blank value into an
 * empty string, which selects the fallback.
 */
#include "agent/request/ftpcredentials.h"

#include "core/syscfg.h"

#include <QRandomGenerator>

namespace {
QString configured(const char *key)
{
    QString value;
    if (GetSysCfgString("SYSTEM", "SETTING", key, value) != SysCfgOk)
        return QString();
    return value.trimmed();
}
} // namespace

QString ftpUser()
{
    const QString user = configured("FTPUSER");
    return user.isEmpty() ? QStringLiteral("vellumar") : user;
}

QString ftpPassword()
{
    const QString password = configured("FTPPASSWORD");
    if (!password.isEmpty())
        return password;
    // The static initialiser runs once even with concurrent first callers; drawing per call would
    // give each caller a different password.
    static const QString drawn = [] {
        QString letters;
        for (int i = 0; i < 8; ++i)
            letters += QChar('a' + int(QRandomGenerator::system()->bounded(26)));
        return letters;
    }();
    return drawn;
}
