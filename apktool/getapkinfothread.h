// Unpacks a package's icon with unzip in a thread of its own, into a folder of its own.
#pragma once

#include <QString>
#include <QThread>

class GetApkInfoThread : public QThread
{
    Q_OBJECT
public:
    explicit GetApkInfoThread(QObject *parent = nullptr);

    void setApkPath(const QString &path) { apkPath = path; }
    void setIconEntry(const QString &entry) { iconEntry = entry; }
    // unzip, and the folder that receives the entry (emptied before each unpacking).
    void setTools(const QString &unzipProgram, const QString &outputFolder);

    // Where the icon lies after a successful run; empty when the entry was refused, nothing was
    // unpacked, or what was unpacked is not a plain file inside the output folder.
    QString extractedIconPath() const;

    // An entry that unzip takes literally and that stays inside the output folder: relative, without
    // "..", a leading "-", a backslash, unzip's wildcards or control characters.
    static bool isSafeIconEntry(const QString &entry);
    // Removes a folder with everything in it; a missing folder is left alone.
    static void removeDirectory(const QString &path);

signals:
    void signalZipFinished();

protected:
    void run() override;

private:
    QString apkPath;
    QString iconEntry;
    QString unzipProgram;
    QString outputFolder;
};
