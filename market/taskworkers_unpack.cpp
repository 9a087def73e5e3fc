// The unpacking of a data package (.tpk) with unzip into a folder beside it: the package's listing
// is checked before anything is written, then its manifest names the .apk and the data files that
// are pushed after the install.
#include "market/taskworkers.h"

#include "core/apktools.h"
#include "core/appenv.h"
#include "core/toolprocess.h"

#include <QDir>
#include <QDirIterator>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QSet>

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

} // namespace

Decompression::Decompression(QObject *parent)
    : UnpackWorker(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &Decompression::slotTimedOut);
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

void Decompression::slotDecompressionFile()
{
    clearUnpackFolder(m_unpackDir);
    // First the list of names: anything that would land outside the folder, or twice, stops here.
    m_process.disconnect(SIGNAL(finished(int,QProcess::ExitStatus)));
    connect(&m_process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            &Decompression::slotListed);
    m_process.setProgram(unzipToolPath());
    m_process.setArguments({QStringLiteral("-Z1"), m_tpkPath});
    m_process.setStandardInputFile(QProcess::nullDevice());
    m_timer.start(taskTimeouts().unzipMs);
    m_process.start();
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
    connect(&m_process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            &Decompression::slotFinishDecompressionFile);
    // "-n": never overwrite and so never ask; the input is closed as well.
    m_process.setArguments({QStringLiteral("-qq"), QStringLiteral("-n"), m_tpkPath, QStringLiteral("-d"), m_unpackDir});
    m_timer.start(taskTimeouts().unzipMs);
    m_process.start();
}

void Decompression::slotFinishDecompressionFile(int exitCode, QProcess::ExitStatus status)
{
    m_timer.stop();
    STUDECOMPRESSION dec;
    dec.unpackDir = m_unpackDir;
    if (m_done)
        return;
    // unzip ends with 1 when it had to rewrite a name: such a package is not taken.
    if (status != QProcess::NormalExit || exitCode != 0) {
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
