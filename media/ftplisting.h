// The FTP side of the phone's file tree: the DIRNODE records the tree is made of, the texts it shows
// for sizes and times, the names and paths as they travel, and the reading of a LIST answer's lines.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// One entry of the phone's file tree, owned by its parent's child list (the root by the client).
struct DIRNODE
{
    QString name;         // the entry's full path once the tree has placed it, else its name
    QString displayName;  // the name as listed
    QString sizeText;     // ftpSizeText of the size
    QString kindText;     // "Folder" or "File"
    QString modified;     // "yyyy-MM-dd hh:mm"
    QList<DIRNODE *> children;
    DIRNODE *parent = nullptr;
    bool listed = false;  // true for a file, and for a folder once its listing has finished
    bool isFolder = false;

    DIRNODE() = default;
    DIRNODE(const DIRNODE &) = delete;
    DIRNODE &operator=(const DIRNODE &) = delete;
    ~DIRNODE();
    // Deletes the children and marks the folder unlisted.
    void dropChildren();
};

// "1023B", "1.00KB", "1024.00MB", "3.00GB".
QString ftpSizeText(qint64 bytes);
// "yyyy-MM-dd hh:mm", as the tree shows modified times.
QString ftpTimeText(const QDateTime &time);
// Paths travel as UTF-8 on the wire.
QByteArray toFtpName(const QString &name);
QString fromFtpName(const QByteArray &name);
// True when the path can be sent in one FTP command (no CR, LF or NUL would end it early).
bool isSendableFtpPath(const QString &path);

// One line of a Unix "ls -l" listing, as FTP servers answer LIST:
//   drwxr-xr-x   2 owner group     4096 Mar 03 14:07 DCIM
//   -rw-r--r--   1 owner group   123456 Nov 30  2019 my song.mp3
//   lrwxrwxrwx   1 owner group       11 Jan 01 00:00 link -> target
struct FtpListEntry
{
    QString name;
    qint64 size = 0;
    QDateTime modified;
    bool isFolder = false;
    bool isLink = false;
};
// False for lines that name no entry ("total 12", ".", "..", garbage). now anchors dates without
// a year: such a date lies in the last twelve months.
bool parseFtpListLine(const QByteArray &line, FtpListEntry *entry,
                      const QDateTime &now = QDateTime::currentDateTimeUtc());
