// Small shared helpers: list splitting, whole-file text I/O, backup folder bookkeeping,
// the program's XML files, the PC's hardware address and tool-output scraping.
#pragma once

#include <QFile>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QXmlStreamWriter>

// Splits on ";" when the text holds one, otherwise on ","; empty parts are kept.
QStringList splitList(const QString &text);
// As splitList, but an empty text gives an empty list.
QStringList splitListEx(const QString &text);
// Splits on "\n" when the text holds one, otherwise an empty list.
QStringList splitLines(const QString &text);
// Splits on the record separator "--- \tvellumar\t---" when the text holds it, otherwise an empty list.
QStringList splitRecordFields(const QString &text);

// The whole file as UTF-8 text; empty when it cannot be read.
QString readTextFile(const QString &path);
// Appends the text (UTF-8) to the file, creating it when missing.
void writeTextFile(const QString &path, const QString &text);

// Backup folders. backupPath is the current backup set (or the base folder while none is made),
// restorePath the set a restore reads from.
QString backupPath();
void setBackupPath(const QString &path);
QString backupBaseDir();
QString restorePath();
void setRestorePath(const QString &path);
void newBackupFolder();
QString defaultBackupFolder();
// The newest backup set in backupPath (by the date and time in its folder's name), made the
// restore folder and returned; restorePath unchanged when there is no set.
QString latestBackupFolder();
QStringList listBackupFiles();

// Creates the folder (one level) when nothing exists at the path.
void ensureDir(const QString &path);

// The longest start of the text whose UTF-8 form has at most maxBytes bytes, cut between two
// characters (never inside a surrogate pair).
QString leftUtf8Bytes(const QString &text, int maxBytes);

// A text from outside (a phone's model, a package name) made safe as one file-name component:
// no separators, no control characters, no "." or ".." of its own, and at most maxBytes bytes in
// UTF-8, which leaves room below the file system's 255 for the callers' suffixes.
QString safeFileName(const QString &text, int maxBytes = 200);

// The part of a path after its last "/": the whole text when it holds none, empty when it ends with one.
QString extractFileName(const QString &path);

// A name from outside (the phone, a server) that stays inside the folder it is joined to: not
// empty, not "." or "..", no "/" and no NUL. A backslash is an ordinary character here.
bool isPlainFileName(const QString &name);

// Deletes the files inside the folder and removes its emptied sub-folders. Refuses (false) an empty
// path, "/", the home folder itself and any folder outside the configured data folders.
bool emptyConfiguredFolder(const QString &path);
bool isEmptiableFolder(const QString &path);

// Entries of the first <win root="vellumar"> element of a version-list file.
QStringList readIdListXml(const QString &path);

// Hardware address of the PC's first network interface that has one, as "aa:bb:cc:dd:ee:ff".
QString macAddress();

// The text between the first two single quotes after the key in a tool's output.
QString quotedValueAfter(const QByteArray &output, const QString &key);

// Writes <archive><macos root=".."><attrib number="..">text</attrib></macos>...</archive>.
class MyXmlWriter : public QObject
{
    Q_OBJECT
public:
    explicit MyXmlWriter(QObject *parent = nullptr);
    ~MyXmlWriter() override;

    QString fileName = QStringLiteral("./autoTemp.xml");

    bool beginDocument();
    void writeElement(const QString &root, const QString &number, const QString &text);
    int endDocument();

private:
    QXmlStreamWriter m_writer;
    QFile m_file;
};
