#include "platform/desktopopen.h"

#include <QDesktopServices>
#include <QDir>

namespace {
std::function<bool(const QUrl &)> &opener()
{
    static std::function<bool(const QUrl &)> function;
    return function;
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
    return QDesktopServices::openUrl(url);
}

void setLocalPathOpener(const std::function<bool(const QUrl &)> &function)
{
    opener() = function;
}
