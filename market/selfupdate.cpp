/*
 * Fetches a descriptor, a package and its signature one after the other, and keeps the package
 * only when the signature matches. checkUpdate starts the chain; each reply enters
 * SlotDownloadFinished, and handle saves it and requests the next file. The kind of a reply
 * travels as a property on the reply itself, while the addresses and paths the later steps need
 * lie in members. Every way out of the chain goes through finish, which emits signalFinished once.
 */
#include "market/selfupdate.h"

#include "core/appenv.h"
#include "core/filehelpers.h"
#include "core/syscfg.h"
#include "core/webexchange.h"
#include "market/packagesignature.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

const char kindProperty[] = "vellumar.kind";
const QString descriptorName = QStringLiteral("marlou.xml");
// 512 MiB, that is 536,870,912 bytes, for each single download.
constexpr qint64 maximumDownloadBytes = 512LL * 1024 * 1024;

void trace(const QString &message)
{
    AppTrace(1, __FILE__, __LINE__, 0, QStringLiteral("self-update: ") + message);
}

// The numbers of a version text; empty when a part is not a number.
QList<qint64> versionNumbers(const QString &text)
{
    QString digits = text;
    digits.remove(QLatin1Char('v'));
    QList<qint64> numbers;
    for (const QString &part : digits.split(QLatin1Char('.'))) {
        bool ok = false;
        const qint64 number = part.toLongLong(&ok, 10);
        if (!ok)
            return {};
        numbers << number;
    }
    return numbers;
}

// The public key the packages are signed for: the file UPDATEKEY of group SYSINFO names in ETCDIR.
QByteArray updatePublicKey()
{
    QString name;
    if (GetSysCfgString("SYSTEM", "SYSINFO", "UPDATEKEY", name) != SysCfgOk)
        return QByteArray();
    // Only the last part of the configured path is used, so "../other/key.pem" is looked up as
    // "key.pem" in the ETCDIR folder.
    name = QFileInfo(name.trimmed()).fileName();
    if (name.isEmpty())
        return QByteArray();
    QFile file(sysInfoPaths().etcDir + QLatin1Char('/') + name);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    // At most 64 KiB are read. Each failure above returns an empty array, which installPackage
    // takes as a reason to refuse the package.
    return file.read(64 * 1024);
}

} // namespace

VellumarOS::VellumarOS() : m_network(new QNetworkAccessManager(this))
{
    // The manager's signal covers all replies, so downloadFile need not connect each one's end.
    connect(m_network, &QNetworkAccessManager::finished, this, &VellumarOS::SlotDownloadFinished);
}

VellumarOS::~VellumarOS()
{
    // Replies aborted here report nothing back to a half-destroyed object.
    m_network->disconnect(this);
    // abort() makes a reply finish at once. With the signals disconnected, SlotDownloadFinished
    // does not run and m_pending does not change under this loop.
    for (QNetworkReply *reply : qAsConst(m_pending)) {
        reply->disconnect(this);
        reply->abort();
    }
}

QString VellumarOS::keptFolder()
{
    return sysInfoPaths().downloadDir + QStringLiteral("/update");
}

void VellumarOS::checkUpdate()
{
    localItems = readIdListXml(sysInfoPaths().etcDir + QLatin1Char('/') + descriptorName);
    // The items are read by position: 0 is the base address, 1 the version, 3 the descriptor's
    // name. Without an installed version there is nothing to compare with, so the check ends here.
    if (localItems.size() < 4 || localItems.at(1).isEmpty()) {
        finish();
        return;
    }
    const QUrl base(localItems.at(0));
    if (base.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0 || base.host().isEmpty()) {
        // Code is fetched over a channel that proves the server, or not at all.
        trace(QStringLiteral("the base address is not https; no check"));
        finish();
        return;
    }
    // Plain text joining: the base address has to end in "/" for the name to become its own path
    // part.
    downloadFile(QUrl(localItems.at(0) + localItems.at(3)), Descriptor);
}

void VellumarOS::downloadFile(const QUrl &url, Kind kind)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(webTransferLimitMs());
    QNetworkReply *reply = m_network->get(request);
    // SlotDownloadFinished reads this back to tell which of the three downloads has ended.
    reply->setProperty(kindProperty, int(kind));
    // An oversized download is aborted while it runs. The abort ends the reply with an error, so
    // it takes the normal failure path.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > maximumDownloadBytes)
            reply->abort();
    });
    m_pending.append(reply);
}

void VellumarOS::SlotDownloadFinished(QNetworkReply *reply)
{
    m_pending.removeOne(reply);
    // The reply is still emitting its signal here, so it must not be deleted directly.
    reply->deleteLater();
    const Kind kind = Kind(reply->property(kindProperty).toInt());
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A reply without an HTTP status reads as 0 and fails too, as does a 404.
    if (reply->error() != QNetworkReply::NoError || status < 200 || status > 299) {
        trace(QStringLiteral("download %1 failed: %2").arg(reply->url().toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery),
                                                           reply->errorString()));
        // When the signature cannot be fetched, the package already saved is deleted. For a failed
        // package download m_packagePath is still empty and the call does nothing.
        if (kind != Descriptor)
            dropPackage();
        finish();
        return;
    }
    handle(kind, reply->url(), reply->readAll());
}

// Moves the chain on by one step. A signature is used straight from memory; a descriptor or
// package is first saved in the temporary folder, and then the next download starts or the check
// ends.
void VellumarOS::handle(Kind kind, const QUrl &url, const QByteArray &body)
{
    if (kind == Signature) {
        installPackage(m_packagePath, body);
        finish();
        return;
    }
    // One name inside the temporary folder, whatever the address's path holds.
    QString name = safeFileName(QFileInfo(url.path()).fileName());
    // A name with a leading dot, ".." included, is replaced by a fixed one.
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
        name = kind == Descriptor ? descriptorName : QStringLiteral("update.zip");
    const QString target = sysInfoPaths().tmpDir + QLatin1Char('/') + name;
    // Removing first means that a new file is created, rather than an old one of that name being
    // written through with its permissions.
    QFile::remove(target);
    QFile file(target);
    // A short write, for example on a full disk, counts as a failure, and the partial file is
    // removed.
    if (!file.open(QIODevice::WriteOnly) || file.write(body) != body.size()) {
        file.remove();
        trace(QStringLiteral("cannot save %1").arg(name));
        finish();
        return;
    }
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.close();
    m_savedPath = target;

    if (kind == Descriptor) {
        remoteItems = readIdListXml(target);
        if (!isNewerVersion(target)) {
            finish();
            return;
        }
        m_descriptorPath = target;
        m_packageUrl = QUrl(localItems.at(0) + remoteItems.value(1) + QStringLiteral(".zip"));
        downloadFile(m_packageUrl, Package);
        return;
    }
    // Set before the signature is requested, because dropPackage finds the file through it if that
    // request fails.
    m_packagePath = target;
    downloadFile(QUrl(m_packageUrl.toString() + QStringLiteral(".sig")), Signature);
}

int VellumarOS::compareVersions(const QString &left, const QString &right)
{
    QList<qint64> a = versionNumbers(left);
    QList<qint64> b = versionNumbers(right);
    while (a.size() < b.size())
        a << 0;
    while (b.size() < a.size())
        b << 0;
    for (int i = 0; i < a.size(); ++i) {
        if (a.at(i) != b.at(i))
            return a.at(i) < b.at(i) ? -1 : 1;
    }
    return 0;
}

// Compares with localItems, so checkUpdate must have read the installed descriptor before. A
// downloaded descriptor without a readable version compares as 0 and is therefore not newer than a
// normal installed version.
bool VellumarOS::isNewerVersion(const QString &descriptorPath)
{
    remoteItems = readIdListXml(descriptorPath);
    return compareVersions(localItems.value(1), remoteItems.value(1)) < 0;
}

bool VellumarOS::installPackage(const QString &zipPath, const QByteArray &signature)
{
    const QByteArray key = updatePublicKey();
    QFile package(zipPath);
    const bool readable = package.open(QIODevice::ReadOnly);
    const QByteArray data = readable ? package.readAll() : QByteArray();
    package.close();
    // A missing key, an unreadable package and a wrong signature all end the same way: the package
    // is dropped and nothing is announced.
    if (key.isEmpty() || !readable || !verifyEd25519(key, data, signature)) {
        trace(key.isEmpty() ? QStringLiteral("no public key; the package is refused")
                            : QStringLiteral("the package does not match its signature; it is deleted"));
        dropPackage();
        return false;
    }
    const QString folder = keptFolder();
    ensureDir(folder);
    // Only the owner may list, enter or change the folder.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString kept = folder + QLatin1Char('/') + QFileInfo(zipPath).fileName();
    if (!replaceFile(zipPath, kept)) {
        trace(QStringLiteral("cannot keep the package"));
        dropPackage();
        return false;
    }
    QFile::remove(zipPath);
    // Cleared so that a later dropPackage has no path left to act on.
    m_packagePath.clear();
    // Only now does the installed descriptor name the new version: a failed download is tried
    // again at the next start.
    replaceFile(m_descriptorPath, sysInfoPaths().etcDir + QLatin1Char('/') + descriptorName);
    trace(QStringLiteral("version %1 is ready").arg(remoteItems.value(1)));
    emit signalUpdateReady(remoteItems.value(1), folder);
    return true;
}

void VellumarOS::dropPackage()
{
    if (!m_packagePath.isEmpty())
        QFile::remove(m_packagePath);
    m_packagePath.clear();
}

// QFile::copy does not overwrite, so an existing target has to go first.
bool VellumarOS::replaceFile(const QString &from, const QString &to)
{
    if (QFile::exists(to))
        QFile::remove(to);
    return QFile::copy(from, to);
}

bool VellumarOS::decompressFile(const QString &from, const QString &to)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = qUncompress(source.readAll());
    QFile target(to);
    if (!target.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return target.write(data) == data.size();
}

bool VellumarOS::emptyFolder(const QString &folder)
{
    if (!QFileInfo(folder).isDir())
        return true;
    return emptyConfiguredFolder(folder);
}

// m_finished is never reset, so one object serves one check: a second one would not emit
// signalFinished.
void VellumarOS::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    emit signalFinished();
}
