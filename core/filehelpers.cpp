/*
 * Gathers text, file, folder and XML helpers around three shared backup paths that one mutex
 * guards. newBackupFolder and defaultBackupFolder set the backup path; latestBackupFolder searches
 * it for sets and stores its find as the restore path, which listBackupFiles then reads. The mutex
 * is held just for copying or assigning these strings, not while folders are read or made.
 * MyXmlWriter needs its calls in order: a successful beginDocument, the elements, then
 * endDocument.
 */
#include "core/filehelpers.h"

#include "core/appenv.h"
#include "core/phonestate.h"

#include <QDateTime>
#include <QDir>
#include <QDomDocument>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QNetworkInterface>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextStream>

namespace {
// The backup folders are set from the GUI thread and read by the backup workers.
QMutex backupMutex;
QString backupPathValue;
QString backupBaseDirValue;
QString restorePathValue;
} // namespace

QStringList splitList(const QString &text)
{
    // One separator serves the whole text: "a,b;c" gives "a,b" and "c". An empty text gives a list
    // with one empty string, which is why splitListEx tests for it first.
    return text.split(text.contains(QLatin1Char(';')) ? QLatin1Char(';') : QLatin1Char(','));
}

QStringList splitListEx(const QString &text)
{
    return text.isEmpty() ? QStringList() : splitList(text);
}

QStringList splitLines(const QString &text)
{
    // A final newline leaves an empty last entry: "a\n" gives "a" and "".
    return text.contains(QLatin1Char('\n')) ? text.split(QLatin1Char('\n')) : QStringList();
}

QStringList splitRecordFields(const QString &text)
{
    static const QString separator = QStringLiteral("--- \tvellumar\t---");
    return text.contains(separator) ? text.split(separator) : QStringList();
}

QString readTextFile(const QString &path)
{
    QFile file(path);
    // An unreadable file and an empty one look the same to the caller. Text mode turns "\r\n" into
    // "\n".
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    QTextStream stream(&file);
    // Without this the stream would decode with the locale's codec.
    stream.setCodec("UTF-8");
    return stream.readAll();
}

void writeTextFile(const QString &path, const QString &text)
{
    QFile file(path);
    // Append keeps what the file holds, so repeated calls add up. When the file cannot be opened
    // the text is dropped and the caller gets no sign of it.
    if (!file.open(QIODevice::ReadWrite | QIODevice::Append | QIODevice::Text))
        return;
    QTextStream stream(&file);
    stream.setCodec("UTF-8");
    stream << text;
    stream.flush();
}

QString backupPath()
{
    QMutexLocker lock(&backupMutex);
    return backupPathValue;
}

void setBackupPath(const QString &path)
{
    QMutexLocker lock(&backupMutex);
    backupPathValue = path;
}

QString backupBaseDir()
{
    // newBackupFolder alone sets this value, with a "/" at its end; before that it is empty.
    QMutexLocker lock(&backupMutex);
    return backupBaseDirValue;
}

QString restorePath()
{
    QMutexLocker lock(&backupMutex);
    return restorePathValue;
}

void setRestorePath(const QString &path)
{
    QMutexLocker lock(&backupMutex);
    restorePathValue = path;
}

// The user's backup folder, else the configured default. With neither (an empty setting is no
// folder, not the root) the sets go to the program's data folder.
static QString configuredBackupFolder()
{
    QString folder = settingFolder(settingValues().backupDir, sysInfoPaths().backupDir);
    // Each test catches an empty result of the step before it, so the data folder is reached when
    // both other sources are empty.
    if (folder.isEmpty())
        folder = sysInfoPaths().backupDir;
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/backup");
    return folder;
}

void newBackupFolder()
{
    const QString base = configuredBackupFolder() + QLatin1Char('/');
    const CurrentDevice device = currentDeviceInfo();
    // The model is the phone's own text: it must not steer the folder anywhere else.
    const QString devicePart = device.selected ? safeFileName(device.info.model) : QString();
    const QDateTime now = QDateTime::currentDateTime();
    const QDate date = now.date();
    // Year, month and day are joined without padding: model "X1" on 12 January 2024 at 09:05:07
    // gives "X1_2024112090507.bak". With no phone selected the name starts with "_". backupSetTime
    // parses this form, so the two must change together.
    const QString name = devicePart + QLatin1Char('_') + QString::number(date.year()) + QString::number(date.month())
                         + QString::number(date.day()) + now.time().toString(QStringLiteral("hhmmss"))
                         + QStringLiteral(".bak");
    {
        // The mutex is not recursive, so the values are assigned directly; calling setBackupPath
        // in this block would deadlock. The block ends before the folder is made, so readers do
        // not wait for the disk.
        QMutexLocker lock(&backupMutex);
        backupBaseDirValue = base;
        backupPathValue = base + name;
    }
    ensureDir(base + name);
}

QString defaultBackupFolder()
{
    const QString folder = configuredBackupFolder();
    // From here on the backup path names the folder that holds the sets, which is what
    // latestBackupFolder has to search.
    setBackupPath(folder);
    return folder;
}

namespace {
// When a backup set was made, read from its folder's name: "<model>_<year><month><day><hhmmss>.bak"
// with month and day without leading zeros. Three digits of month and day may name two dates
// ("112": January 12 or November 2); the one nearer to the folder's own modification time is
// taken. Invalid when the name holds no such date and time.
QDateTime backupSetTime(const QString &name, const QDateTime &modified)
{
    // The first four and last six digits are fixed, so whatever is left between them is month and
    // day: "_2024112090507.bak" gives 2024, "112" and 090507. The anchor at the end lets the model
    // part hold underscores and digits of its own.
    static const QRegularExpression pattern(QStringLiteral("_(\\d{4})(\\d{2,4})(\\d{6})\\.bak$"));
    const QRegularExpressionMatch match = pattern.match(name);
    if (!match.hasMatch())
        return QDateTime();
    const QTime time = QTime::fromString(match.captured(3), QStringLiteral("hhmmss"));
    if (!time.isValid())
        return QDateTime();
    const int year = match.captured(1).toInt();
    const QString monthAndDay = match.captured(2);
    QDateTime made;
    // Tries a month of one digit, then of two. "1231" fails as 1/231 and gives 12/31; "11" gives
    // 1/1, as the second split leaves no day.
    for (int monthDigits = 1; monthDigits <= 2; ++monthDigits) {
        const QString month = monthAndDay.left(monthDigits);
        const QString day = monthAndDay.mid(monthDigits);
        // The names carry no leading zeros, so such a split is wrong: "105" cannot be 1/05 and
        // must be 10/5.
        if (day.isEmpty() || day.size() > 2 || month.startsWith(QLatin1Char('0')) || day.startsWith(QLatin1Char('0')))
            continue;
        const QDate date(year, month.toInt(), day.toInt());
        if (!date.isValid())
            continue;
        const QDateTime candidate(date, time);
        // With equal distance the first reading, the one-digit month, stays.
        if (!made.isValid() || qAbs(candidate.secsTo(modified)) < qAbs(made.secsTo(modified)))
            made = candidate;
    }
    return made;
}
} // namespace

QString latestBackupFolder()
{
    const QString base = backupPath();
    // In name order, so that of sets equally new (or all without a date) the choice is always the same.
    const QFileInfoList folders = QDir(base).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    QString newest;
    QDateTime newestMade;
    for (const QFileInfo &folder : folders) {
        const QString name = folder.fileName();
        // The name only has to contain ".bak", while a date is read only from a name that ends
        // with it; "old.bak.1" therefore counts as an undated set.
        if (!name.contains(QLatin1String(".bak")))
            continue;
        // A set whose name holds no date ranks below every dated one.
        const QDateTime made = backupSetTime(name, folder.lastModified());
        // A folder wins when it is the first, when it is dated and the holder is undated or not
        // newer, or when both are undated. Of "A.bak", "B_2024112090507.bak" and "C.bak", B
        // replaces A and C cannot replace B. Because of ">=" the last name wins among equal dates.
        if (newest.isEmpty() || (made.isValid() && (!newestMade.isValid() || made >= newestMade))
            || (!made.isValid() && !newestMade.isValid())) {
            newest = name;
            newestMade = made;
        }
    }
    // Storing and returning under one lock gives the caller the path just stored, even if another
    // thread calls setRestorePath right after.
    QMutexLocker lock(&backupMutex);
    if (!newest.isEmpty())
        restorePathValue = base + QLatin1Char('/') + newest;
    return restorePathValue;
}

QStringList listBackupFiles()
{
    static const QStringList known = {QStringLiteral("msg.bak"), QStringLiteral("contact.bak"),
                                      QStringLiteral("calllog.bak")};
    QStringList result;
    // The restore path must be set before this call, as QDir takes an empty path for the working
    // directory. The result follows the directory's own order, not that of the known names.
    const QStringList files = QDir(restorePath()).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString &name : files) {
        if (known.contains(name))
            result.append(name);
    }
    return result;
}

void ensureDir(const QString &path)
{
    // A plain file at the path also counts as existing. mkdir needs the parent folder to be there
    // already.
    if (!QFileInfo::exists(path))
        QDir().mkdir(path);
}

QString leftUtf8Bytes(const QString &text, int maxBytes)
{
    int bytes = 0;
    int i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        // A valid surrogate pair is one character of four bytes and is taken or left as a whole.
        const bool pair = c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        const ushort u = c.unicode();
        // A lone surrogate counts as the three bytes of U+FFFD, at least what UTF-8 makes of it.
        const int size = pair ? 4 : u < 0x80 ? 1 : u < 0x800 ? 2 : 3;
        // For "aé€" and 4 bytes the sizes are 1, 2 and 3: the third would make 6, so "aé" is
        // returned. A limit of 0 or less gives an empty text.
        if (bytes + size > maxBytes)
            break;
        bytes += size;
        i += pair ? 2 : 1;
    }
    return text.left(i);
}

QString safeFileName(const QString &text, int maxBytes)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // Tabs and line breaks are control characters, so they become "_" here and are not trimmed
        // later.
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.category() == QChar::Other_Control
            || c.isNull())
            out.append(QLatin1Char('_'));
        else
            out.append(c);
    }
    // Trimming has to come before the dot check: in " .." the space would hide the dots from it.
    out = out.trimmed();
    // Leading dots would make "." or ".." or a hidden file.
    for (int i = 0; i < out.size() && out.at(i) == QLatin1Char('.'); ++i)
        out[i] = QLatin1Char('_');
    // The cut may leave a space at the end, hence the second trim. A blank text comes out empty,
    // which callers must expect.
    return leftUtf8Bytes(out, maxBytes).trimmed();
}

QString extractFileName(const QString &path)
{
    // Without a "/" lastIndexOf gives -1 and the copy starts at 0; for "a/b/" it starts at 4, the
    // end.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

bool isPlainFileName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
           && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

static QString cleanAbsolute(const QString &path)
{
    const QFileInfo info(path);
    // The canonical path has links and ".." resolved but is empty for a path that does not exist;
    // then the path is only tidied as text.
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

static bool isInside(const QString &path, const QString &folder)
{
    // The added "/" keeps "/data/tmp2" from passing as inside "/data/tmp".
    return path == folder || path.startsWith(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
}

bool isEmptiableFolder(const QString &path)
{
    if (path.trimmed().isEmpty())
        return false;
    const QString target = cleanAbsolute(path);
    // Resolved paths are compared, so a link that leads to the home folder is refused as well.
    if (target == QLatin1String("/") || target == cleanAbsolute(QDir::homePath()))
        return false;
    const SysInfoPaths &p = sysInfoPaths();
    const QString dataFolders[] = {p.downloadDir, p.dlAppDir, p.dlMediaDir, p.dlMediaVideoDir, p.dlMediaAudioDir,
                                   p.dlPicDir, p.dlOtherDir, p.tmpDir, p.screenshotDir, p.traceDir, p.backupDir,
                                   p.driverDir, p.contactIconsDir, p.dbDir};
    for (const QString &folder : dataFolders) {
        if (folder.trimmed().isEmpty())
            continue;
        const QString allowed = cleanAbsolute(folder);
        // A data folder configured as "/" or as home must not count, or everything below it could
        // be emptied.
        if (allowed == QLatin1String("/") || allowed == cleanAbsolute(QDir::homePath()))
            continue;
        if (isInside(target, allowed))
            return true;
    }
    return false;
}

bool emptyConfiguredFolder(const QString &path)
{
    // False can mean a refusal with nothing touched, or, further down, that some entry could not
    // be removed.
    if (!isEmptiableFolder(path))
        return false;
    QDir dir(path);
    // Below, the removal stands left of "&& ok", so one failure does not keep the remaining
    // entries from being tried.
    bool ok = true;
    // Hidden and System bring in dot files and broken links, which would otherwise stay behind.
    const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        // A link is removed itself; what it points at is never followed.
        if (entry.isDir() && !entry.isSymLink())
            ok = QDir(entry.absoluteFilePath()).removeRecursively() && ok;
        else
            ok = QFile::remove(entry.absoluteFilePath()) && ok;
    }
    return ok;
}

QStringList readIdListXml(const QString &path)
{
    QStringList result;
    QDomDocument document;
    QFile file(path);
    // A missing file and malformed XML give the same empty list as a file without a matching
    // element.
    if (!file.open(QIODevice::ReadOnly) || !document.setContent(&file))
        return result;
    const QDomNodeList wins = document.elementsByTagName(QStringLiteral("win"));
    for (int i = 0; i < wins.size(); ++i) {
        const QDomElement win = wins.at(i).toElement();
        if (win.attribute(QStringLiteral("root")) != QLatin1String("vellumar"))
            continue;
        const QDomNodeList children = win.childNodes();
        // Each direct child gives one entry; a child that is no element, such as a comment, adds
        // an empty string.
        for (int j = 0; j < children.size(); ++j)
            result.append(children.at(j).toElement().text());
        break;
    }
    return result;
}

QString macAddress()
{
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &iface : interfaces) {
        // The loopback interface has no hardware address worth reporting.
        if (iface.flags().testFlag(QNetworkInterface::IsLoopBack))
            continue;
        const QString address = iface.hardwareAddress();
        // Interfaces without an address or with all zeros are passed over. Whether an interface is
        // up is not checked.
        if (!address.isEmpty() && address != QLatin1String("00:00:00:00:00:00"))
            return address;
    }
    return QString();
}

QString quotedValueAfter(const QByteArray &output, const QString &key)
{
    const QString text = QString::fromUtf8(output);
    const int at = text.indexOf(key);
    if (at < 0)
        return QString();
    // Starting behind the key skips quotes within the key itself. For key "name=" in "name='abc'"
    // the quotes are at 5 and 9, so three characters from 6 are returned: "abc".
    const int open = text.indexOf(QLatin1Char('\''), at + key.size());
    if (open < 0)
        return QString();
    const int close = text.indexOf(QLatin1Char('\''), open + 1);
    // With no closing quote the rest of the output is returned.
    return close < 0 ? text.mid(open + 1) : text.mid(open + 1, close - open - 1);
}

MyXmlWriter::MyXmlWriter(QObject *parent) : QObject(parent) {}

MyXmlWriter::~MyXmlWriter() = default;

bool MyXmlWriter::beginDocument()
{
    m_file.setFileName(fileName);
    // fileName is read only here, so it must be set before this call. An existing file is emptied,
    // and after a false result no element may be written.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Truncate))
        return false;
    m_writer.setDevice(&m_file);
    m_writer.setAutoFormatting(true);
    m_writer.writeStartDocument(QStringLiteral("1.0"));
    // Stays open until endDocument, so that the elements written in between become its children.
    m_writer.writeStartElement(QStringLiteral("archive"));
    return true;
}

void MyXmlWriter::writeElement(const QString &root, const QString &number, const QString &text)
{
    m_writer.writeStartElement(QStringLiteral("macos"));
    m_writer.writeAttribute(QStringLiteral("root"), root);
    m_writer.writeStartElement(QStringLiteral("attrib"));
    m_writer.writeAttribute(QStringLiteral("number"), number);
    // QXmlStreamWriter escapes markup characters itself, so callers pass plain text.
    m_writer.writeCharacters(text);
    m_writer.writeEndElement();
    m_writer.writeEndElement();
}

int MyXmlWriter::endDocument()
{
    m_writer.writeEndElement();
    m_writer.writeEndDocument();
    m_file.close();
    // Read after close, because closing writes out buffered data and can still fail. 0 means no
    // error.
    return int(m_file.error());
}
