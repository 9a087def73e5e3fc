/*
 * Checks the bytes of a backup file, counts the records in them and writes such files to disk. The
 * soundness check applies its marker and escape rules to every kind first, then hands contacts,
 * without their closing "$", to a line-by-line block check. Nothing is kept between calls.
 */
#include "agent/request/backupfiles.h"

#include <QSaveFile>

const char backupFileDamagedReply[] = "damaged";

namespace {

QByteArray separatorOf(BackupFileKind kind)
{
    switch (kind) {
    case BackupFileKind::Messages: return QByteArrayLiteral("{\"body\"");
    case BackupFileKind::CallLogs: return QByteArrayLiteral("new");
    case BackupFileKind::Contacts: return QByteArrayLiteral("Begin");
    }
    return QByteArray();
}

bool isBlockSequence(const QByteArray &text)
{
    // "Begin\n" tagged lines "End\n", again and again; nothing outside a block.
    if (text.isEmpty())
        return true;
    // With a final newline guaranteed, the search in the loop finds an end for every line, so
    // `from` moves on each time.
    if (!text.endsWith('\n'))
        return false;
    bool inBlock = false;
    int from = 0;
    while (from < text.size()) {
        int end = text.indexOf('\n', from);
        QByteArray line = text.mid(from, end - from);
        from = end + 1;
        if (line.endsWith('\r'))
            line.chop(1);
        if (line == "Begin") {
            if (inBlock)
                return false;
            inBlock = true;
        } else if (line == "End") {
            if (!inBlock)
                return false;
            inBlock = false;
        } else if (!inBlock) {
            return false;
        }
    }
    // A last "Begin" without its "End" fails here.
    return !inBlock;
}

} // namespace

bool isSoundBackupFile(const QByteArray &bytes, BackupFileKind kind)
{
    if (bytes.isEmpty() || !bytes.endsWith('$') || bytes.count('$') != 1)
        return false;
    // Resumes after the checked pair: in "a#&b$" the "#" at 1 passes and the search goes on at 3.
    // "##&" fails at its first "#".
    for (int i = bytes.indexOf('#'); i >= 0; i = bytes.indexOf('#', i + 2)) {
        const char next = i + 1 < bytes.size() ? bytes.at(i + 1) : '\0';
        if (next != '&' && next != '@')
            return false;
    }
    // A lone "$" leaves empty text, which passes as zero blocks.
    if (kind == BackupFileKind::Contacts)
        return isBlockSequence(bytes.left(bytes.size() - 1));
    return true;
}

int backupRecordCount(const QByteArray &bytes, BackupFileKind kind)
{
    return bytes.count(separatorOf(kind));
}

bool replaceFileAtomically(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Comes before the write, so the narrow permissions are requested while the temporary file is
    // still empty.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        file.cancelWriting();   // the temporary file goes with the QSaveFile
        return false;
    }
    return file.commit();
}
