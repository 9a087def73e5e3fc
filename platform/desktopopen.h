// Opens folders and files for the user in the desktop's file manager or default program.
#pragma once

#include <QString>
#include <QUrl>

#include <functional>

// Opens the folder (or file) at the local path. The path travels as a file URL, never as part of a
// command line, so no character of it can change what runs. An empty path opens the home folder.
bool openLocalPath(const QString &path);

// Tests replace the desktop call; pass an empty function to restore it.
void setLocalPathOpener(const std::function<bool(const QUrl &)> &opener);
