// The unpacking of a data package (.tpk) with unzip into a folder beside it: the package's listing
// is checked before anything is written, then its manifest names the .apk and the data files that
// are pushed after the install.
#include "market/taskworkers.h"

#include "core/apktools.h"
#include "core/appenv.h"
#include "core/constants.h"
#include "core/toolprocess.h"

#include <QDir>
#include <QDirIterator>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStorageInfo>

#include <algorithm>
#include <numeric>

namespace {

// A name of the package that stays below the unpack folder.
bool isSafePackageName(const QString &name)
{
    return isSafeApkEntryName(name);
}

bool isInside(const QString &folder, const QString &path)
{
    const QString base = QFileInfo(folder).canonicalFilePath();
    const QString target = QFileInfo(path).canonicalFilePath();
    return !base.isEmpty() && target.startsWith(base + QLatin1Char('/'));
}

// A manifest name that is a regular file inside the folder.
bool isUnpackedFile(const QString &folder, const QString &name)
{
    if (!isSafePackageName(name))
        return false;
    const QString path = folder + QLatin1Char('/') + name;
    const QFileInfo info(path);
    return !info.isSymLink() && info.isFile() && isInside(folder, path);
}

// The sizes of the regular files below the folder (links are not followed).
QList<qint64> fileSizes(const QString &folder)
{
    QList<qint64> sizes;
    QDirIterator walk(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        walk.next();
        sizes << walk.fileInfo().size();
    }
    return sizes;
}

qint64 folderBytes(const QString &folder)
{
    const QList<qint64> sizes = fileSizes(folder);
    return std::accumulate(sizes.cbegin(), sizes.cend(), qint64(0));
}

// unzip's exit code for a write that failed (it takes any for a full disk).
constexpr int unzipWriteError = 50;

QString mebibytes(qint64 bytes)
{
    return QString::number(double(bytes) / (1024 * 1024), 'f', 1);
}

// How often the unpack folder is measured while unzip writes.
constexpr int growthCheckMs = 100;

} // namespace

bool Decompression::readListedSizes(const QByteArray &listing, QList<qint64> *sizes)
{
    // permissions, version, system, size, type, packed size, method, date.time, name
    static const QRegularExpression entry(
        QStringLiteral("^\\S+\\s+\\S+\\s+\\S+\\s+(\\d+)\\s+\\S+\\s+\\d+\\s+\\S+\\s+\\d{8}\\.\\d{6} "));
    sizes->clear();
    for (const QByteArray &line : listing.split('\n')) {
        const QRegularExpressionMatch match = entry.match(QString::fromLocal8Bit(line));
        if (!match.hasMatch())
            continue;
        bool ok = false;
        const qint64 size = match.captured(1).toLongLong(&ok);
        if (!ok)
            return false;
        sizes->append(size);
    }
    return true;
}

QString Decompression::sizeRefusal(const QList<qint64> &sizes, qint64 maxBytes, qint64 freeBytes)
{
    qint64 total = 0;
    for (const qint64 size : sizes) {
        // Each size is checked before it is added, so the sum never overflows.
        if (size < 0 || size > maxBytes)
            return txtTpkTooLarge.arg(mebibytes(size), mebibytes(maxBytes));
        if (total > maxBytes - size)
            return txtTpkTooLarge.arg(mebibytes(total + size), mebibytes(maxBytes));
        total += size;
    }
    if (total > freeBytes)
        return txtTpkNoSpace.arg(mebibytes(total), mebibytes(qMax<qint64>(freeBytes, 0)));
    return QString();
}

Decompression::Decompression(QObject *parent)
    : UnpackWorker(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &Decompression::slotTimedOut);
    m_growthTimer.setInterval(growthCheckMs);
    connect(&m_growthTimer, &QTimer::timeout, this, &Decompression::slotCheckGrowth);
    connect(&m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            STUDECOMPRESSION dec;
            dec.unpackDir = m_unpackDir;
            finish(dec, QStringLiteral("1"));
        }
    });
}

QString Decompression::unpackFolderFor(const QString &tpkPath)
{
    const int slash = tpkPath.lastIndexOf(QLatin1Char('/'));
    const QString folder = tpkPath.left(slash + 1);
    QString name = tpkPath.mid(slash + 1);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    return folder + QLatin1Char('~') + name;
}

void Decompression::setDecompressionTask(const STUDOWNLOAD &task, const QString &tpkPath, int kind)
{
    m_task = task;
    m_tpkPath = tpkPath;
    m_tag = kind;
    m_unpackDir = unpackFolderFor(tpkPath);
}

void Decompression::start()
{
    QTimer::singleShot(0, this, &Decompression::slotDecompressionFile);
}

bool Decompression::clearUnpackFolder(const QString &folder)
{
    const QFileInfo info(folder);
    if (info.isSymLink())
        return QFile::remove(folder);
    if (!info.exists())
        return false;
    // removeRecursively deletes links themselves and never walks into what they point to.
    QDir(folder).removeRecursively();
    return true;
}

void Decompression::runUnzip(const QStringList &arguments, void (Decompression::*then)(int, QProcess::ExitStatus))
{
    m_process.disconnect(SIGNAL(finished(int,QProcess::ExitStatus)));
    connect(&m_process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this, then);
    m_process.setProgram(unzipToolPath());
    m_process.setArguments(arguments);
    m_process.setStandardInputFile(QProcess::nullDevice());
    m_timer.start(taskTimeouts().unzipMs);
    m_process.start();
}

void Decompression::slotDecompressionFile()
{
    clearUnpackFolder(m_unpackDir);
    // First the list of names: anything that would land outside the folder, or twice, stops here.
    runUnzip({QStringLiteral("-Z1"), m_tpkPath}, &Decompression::slotListed);
}

void Decompression::slotListed(int exitCode, QProcess::ExitStatus status)
{
    m_timer.stop();
    m_process.disconnect(SIGNAL(finished(int,QProcess::ExitStatus)));
    STUDECOMPRESSION dec;
    dec.unpackDir = m_unpackDir;
    if (m_done)
        return;
    if (status != QProcess::NormalExit || exitCode != 0) {
        finish(dec, QStringLiteral("1"));
        return;
    }
    QSet<QString> seen;
    const QStringList names = QString::fromLocal8Bit(m_process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &raw : names) {
        QString name = raw;
        if (name.endsWith(QLatin1Char('/')))
            name.chop(1);   // a folder entry
        if (!isSafePackageName(name) || seen.contains(name)) {
            qWarning("marlo: the data package %s holds an unsafe or repeated entry", qPrintable(m_tpkPath));
            finish(dec, QStringLiteral("1"));
            return;
        }
        seen.insert(name);
    }
    m_entryCount = names.size();
    // Then the sizes the package claims, before anything is written.
    runUnzip({QStringLiteral("-Zl"), QStringLiteral("-T"), m_tpkPath}, &Decompression::slotSized);
}

void Decompression::slotSized(int exitCode, QProcess::ExitStatus status)
{
    m_timer.stop();
    m_process.disconnect(SIGNAL(finished(int,QProcess::ExitStatus)));
    if (m_done)
        return;
    QList<qint64> sizes;
    if (status != QProcess::NormalExit || exitCode != 0
        || !readListedSizes(m_process.readAllStandardOutput(), &sizes) || sizes.size() != m_entryCount) {
        STUDECOMPRESSION dec;
        dec.unpackDir = m_unpackDir;
        finish(dec, QStringLiteral("1"));
        return;
    }
    // A disk whose free space cannot be read is taken to hold the cap.
    const QStorageInfo disk(QFileInfo(m_tpkPath).absolutePath());
    const qint64 maxBytes = unpackLimits().maxBytes;
    const qint64 freeBytes = disk.isValid() && disk.bytesAvailable() >= 0 ? disk.bytesAvailable() : maxBytes;
    const QString refusal = sizeRefusal(sizes, maxBytes, freeBytes);
    if (!refusal.isEmpty()) {
        refuse(refusal);
        return;
    }
    m_listedTotal = 0;
    qint64 largest = 0;
    for (const qint64 size : sizes) {
        m_listedTotal += size;
        largest = qMax(largest, size);
    }
    // A file can hold no more than the largest entry claims: the kernel stops unzip's writes there.
    m_process.setFileSizeLimit(qMax<qint64>(largest, 1));
    // "-n": never overwrite and so never ask; the input is closed as well.
    runUnzip({QStringLiteral("-qq"), QStringLiteral("-n"), m_tpkPath, QStringLiteral("-d"), m_unpackDir},
             &Decompression::slotFinishDecompressionFile);
    m_growthTimer.start();
}

void Decompression::slotCheckGrowth()
{
    if (m_done || folderBytes(m_unpackDir) <= m_listedTotal)
        return;
    m_growthTimer.stop();
    m_timer.stop();
    m_process.disconnect(SIGNAL(finished(int,QProcess::ExitStatus)));
    m_process.kill();
    m_process.waitForFinished(1000);
    refuse(txtTpkGrew);
}

void Decompression::refuse(const QString &refusal)
{
    qWarning("marlo: the data package %s is not unpacked: %s", qPrintable(m_tpkPath), qPrintable(refusal));
    STUDECOMPRESSION dec;
    dec.unpackDir = m_unpackDir;
    dec.refusal = refusal;
    finish(dec, QStringLiteral("1"));
}

void Decompression::slotFinishDecompressionFile(int exitCode, QProcess::ExitStatus status)
{
    m_timer.stop();
    m_growthTimer.stop();
    STUDECOMPRESSION dec;
    dec.unpackDir = m_unpackDir;
    if (m_done)
        return;
    // The folder is measured once more: it may have grown since the last look.
    if (folderBytes(m_unpackDir) > m_listedTotal) {
        refuse(txtTpkGrew);
        return;
    }
    // unzip ends with 1 when it had to rewrite a name: such a package is not taken. A write past
    // the file size limit ends it too (killed, or a write error it reports as a full disk), with
    // the file cut at the limit.
    if (status != QProcess::NormalExit || exitCode != 0) {
        const QList<qint64> written = fileSizes(m_unpackDir);
        const bool cutAtLimit = status == QProcess::NormalExit && exitCode == unzipWriteError
            && std::any_of(written.cbegin(), written.cend(), [this](qint64 size) { return size >= m_process.fileSizeLimit(); });
        if (m_process.stoppedAtFileSizeLimit() || cutAtLimit)
            refuse(txtTpkGrew);
        else
            finish(dec, QStringLiteral("1"));
        return;
    }
    const QString result = readUnpacked(m_unpackDir, &dec);
    finish(dec, result);
}

QString Decompression::readUnpacked(const QString &unpackDir, STUDECOMPRESSION *dec)
{
    dec->unpackDir = unpackDir;
    // No links at all: unzip makes them from the package, and a link can lead anywhere.
    QDirIterator walk(unpackDir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                      QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        walk.next();
        if (walk.fileInfo().isSymLink())
            return QStringLiteral("1");
    }
    const QDir folder(unpackDir);
    QString manifest;
    for (const QFileInfo &entry : folder.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase)) {
        const QString name = entry.fileName();
        if (name.count(QLatin1Char('.')) == name.size())
            continue;
        if (entry.suffix().toUpper().contains(QLatin1String("XML"))) {
            manifest = entry.filePath();
            break;
        }
    }
    if (manifest.isEmpty())
        return QStringLiteral("1");
    QFile file(manifest);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QStringLiteral("1");
    QDomDocument document;
    if (!document.setContent(&file))
        return QStringLiteral("1");
    const QDomElement root = document.documentElement();
    if (root.tagName() != QLatin1String("tpk"))
        return QStringLiteral("1");
    const QDomNodeList dataNodes = root.elementsByTagName(QStringLiteral("data"));
    if (dataNodes.isEmpty())
        return QStringLiteral("1");
    for (int i = 0; i < dataNodes.size(); ++i) {
        const QDomElement data = dataNodes.at(i).toElement();
        const QString name = data.attribute(QStringLiteral("name"));
        QString destination;
        const QDomNodeList destinations = data.elementsByTagName(QStringLiteral("destination"));
        for (int d = 0; d < destinations.size(); ++d) {
            if (destinations.at(d).parentNode() == data)
                destination = destinations.at(d).toElement().text();
        }
        if (name.isEmpty() || destination.isEmpty())
            continue;
        // The file must be ours to push, and its destination one absolute phone path.
        if (!isUnpackedFile(unpackDir, name) || !destination.startsWith(QLatin1Char('/'))
            || destination.contains(QLatin1Char('\n')))
            return QStringLiteral("1");
        dec->dataItems << STUDATAITEM{name, unpackDir + QLatin1Char('/') + name, destination};
    }
    if (dec->dataItems.isEmpty())
        return QStringLiteral("1");
    const QDomNodeList apkNames = root.elementsByTagName(QStringLiteral("apkName"));
    if (apkNames.isEmpty())
        return QStringLiteral("1");
    const QString apkName = apkNames.at(apkNames.size() - 1).toElement().text();
    dec->apkPath = unpackDir + QLatin1Char('/') + apkName;
    // An empty name leaves the folder itself, which the install then fails on.
    if (!apkName.isEmpty() && !isUnpackedFile(unpackDir, apkName)) {
        dec->apkPath.clear();
        return QStringLiteral("1");
    }
    return dec->apkPath.isEmpty() ? QStringLiteral("1") : QStringLiteral("0");
}

void Decompression::slotTimedOut()
{
    qWarning("marlo: unzip did not end in time; stopping it");
    m_growthTimer.stop();
    m_process.disconnect(SIGNAL(finished(int,QProcess::ExitStatus)));
    m_process.kill();
    m_process.waitForFinished(1000);
    STUDECOMPRESSION dec;
    dec.unpackDir = m_unpackDir;
    finish(dec, QStringLiteral("1"));
}

void Decompression::finish(const STUDECOMPRESSION &dec, const QString &result)
{
    if (m_done)
        return;
    m_done = true;
    emit signalDecompressionReturn(m_task, dec, m_tpkPath, m_tag, result);
}
