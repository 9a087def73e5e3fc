// Opens folders and files for the user in the desktop's file manager or default program.
#pragma once

#include <QString>
#include <QUrl>

#include <functional>

// Opens the folder (or file) at the local path. The path travels as a file URL, never as part of a
// command line, so no character of it can change what runs. An empty path opens the home folder.
bool openLocalPath(const QString &path);

// Opens a network address (ftp://...) in the desktop's program for it; false when the desktop
// names no program for its scheme.
bool openUrl(const QUrl &url);

// Tests replace the desktop call (for both openers); pass an empty function to restore it.
void setLocalPathOpener(const std::function<bool(const QUrl &)> &opener);
