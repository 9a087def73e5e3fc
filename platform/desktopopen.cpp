#include "platform/desktopopen.h"

#include <QDesktopServices>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>

namespace {
std::function<bool(const QUrl &)> &opener()
{
    static std::function<bool(const QUrl &)> function;
    return function;
}
// False when the desktop names no program for the address's scheme (xdg-open would then only print
// "no method available" or "Unable to detect a web browser" on its error output); true when it
// names one or cannot be asked.
bool desktopHandles(const QString &scheme)
{
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty())
        return true;
    QProcess query;
    query.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("x-scheme-handler/") + scheme});
    if (!query.waitForFinished(5000)) {
        query.kill();
        query.waitForFinished(1000);
        return true;
    }
    return !query.readAllStandardOutput().trimmed().isEmpty();
}

} // namespace

bool openLocalPath(const QString &path)
{
    const QString target = path.isEmpty() ? QDir::homePath() : QDir::fromNativeSeparators(path);
    return openUrl(QUrl::fromLocalFile(target));
}

bool openUrl(const QUrl &url)
{
    if (opener())
        return opener()(url);
    if (!url.isLocalFile() && !desktopHandles(url.scheme()))
        return false;
    return QDesktopServices::openUrl(url);
}

void setLocalPathOpener(const std::function<bool(const QUrl &)> &function)
{
    opener() = function;
}
