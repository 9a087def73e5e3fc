/*
 * Keeps a small XML cache of known devices, each entry holding pid, vid, device, model and a flag.
 * Each public operation takes one process-wide lock, loads the whole file, searches it, and
 * rewrites it if something changed; no document is kept between calls. The lock is not recursive,
 * so load(), write(), create() and the find functions expect the caller to hold it, and a public
 * operation must not call another one. Two calls in a row are not one atomic step.
 */
#include "device/xmloperation.h"

#include "core/appenv.h"

#include <QDir>
#include <QDomDocument>
#include <QFileInfo>
#include <QFile>
#include <QLoggingCategory>
#include <QMutex>
#include <QSaveFile>
#include <QTextStream>

Q_LOGGING_CATEGORY(lcDeviceCache, "marlo.devicecache")

namespace {

// One lock for the file, whichever object works on it.
QMutex cacheFileMutex;

const QString rootTag = QStringLiteral("DeviceInfo");
const QString itemTag = QStringLiteral("DeviceInfoItem");

// A missing or empty child gives a null string, which compares equal to an empty one. An entry
// stored without a pid is therefore matched by QString().
QString childText(const QDomElement &item, const QString &tag)
{
    return item.firstChildElement(tag).firstChild().nodeValue();
}

// An entry carries a flag only through an attribute named "flag" (the DOM keeps no attribute order).
bool hasFlag(const QDomElement &item, const QString &flag)
{
    return item.hasAttribute(QStringLiteral("flag")) && item.attribute(QStringLiteral("flag")) == flag;
}

// The element belongs to document but is not yet in its tree; the caller must append it or put it
// in place of another.
QDomElement makeItem(QDomDocument &document, const QString &pid, const QString &vid, const QString &device,
                     const QString &model, const QString &flag)
{
    QDomElement item = document.createElement(itemTag);
    item.setAttribute(QStringLiteral("flag"), flag);
    const QString tags[] = {QStringLiteral("Pid"), QStringLiteral("Vid"), QStringLiteral("Device"),
                            QStringLiteral("Model")};
    const QString values[] = {pid, vid, device, model};
    for (int i = 0; i < 4; ++i) {
        QDomElement child = document.createElement(tags[i]);
        child.appendChild(document.createTextNode(values[i]));
        item.appendChild(child);
    }
    return item;
}

} // namespace

XmlOperation::XmlOperation(QObject *parent)
    : QObject(parent), m_path(sysInfoPaths().driverDir + QStringLiteral("/vellumar.xml"))
{
}

XmlOperation::XmlOperation(const QString &path, QObject *parent) : QObject(parent), m_path(path) {}

// Damaged covers a file that cannot be opened, does not parse, or has another root element. The
// document may be used only after Loaded.
XmlOperation::Load XmlOperation::load(QDomDocument &document) const
{
    QFile file(m_path);
    if (!file.exists())
        return Load::Missing;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return Load::Damaged;
    const bool parsed = document.setContent(&file, false);
    file.close();
    if (!parsed || document.documentElement().tagName() != rootTag)
        return Load::Damaged;
    return Load::Loaded;
}

bool XmlOperation::write(QDomDocument &document) const
{
    // Written to a temporary file and renamed, so a failed write never leaves half a cache behind.
    QSaveFile file(m_path);
    // Returning before commit() discards the temporary file, and the old cache stays as it was.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        qCWarning(lcDeviceCache) << "cannot write the device cache" << m_path << file.errorString();
        return false;
    }
    // The parser rewrites the declaration with single quotes; write it the way the file began.
    QDomNode declaration = document.firstChild();
    if (declaration.isProcessingInstruction() && declaration.nodeName() == QLatin1String("xml"))
        declaration.setNodeValue(QStringLiteral("version=\"1.0\" encoding=\"UTF-8\""));
    QTextStream stream(&file);
    // Set before any output, so that the bytes agree with the encoding named in the declaration.
    stream.setCodec("UTF-8");
    document.save(stream, 4);
    // The stream buffers its text; without the flush, commit() could put an incomplete file in
    // place.
    stream.flush();
    if (!file.commit()) {
        qCWarning(lcDeviceCache) << "cannot write the device cache" << m_path << file.errorString();
        return false;
    }
    return true;
}

// Writes a file holding this single entry, replacing whatever is at the path, so it is for a cache
// that is missing or has been set aside. The folder is created first because QSaveFile does not
// create it.
bool XmlOperation::create(const QString &pid, const QString &vid, const QString &device, const QString &model,
                          const QString &flag)
{
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QDomDocument document;
    document.appendChild(document.createProcessingInstruction(QStringLiteral("xml"),
                                                              QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));
    QDomElement root = document.createElement(rootTag);
    document.appendChild(root);
    root.appendChild(makeItem(document, pid, vid, device, model, flag));
    return write(document);
}

// Matches the flag exactly and the device without regard to case, and takes the first match in the
// file. A match also fills m_pid, m_vid, m_device and m_model, which updateDevice() relies on;
// without one they keep their earlier values. The returned element shares its node with the
// document, so changes made through it reach the document.
QDomElement XmlOperation::findByDevice(const QDomDocument &document, const QString &device, const QString &flag)
{
    const QString wanted = device.toUpper();
    const QDomNodeList items = document.documentElement().elementsByTagName(itemTag);
    for (int i = 0; i < items.count(); ++i) {
        const QDomElement item = items.at(i).toElement();
        if (!hasFlag(item, flag) || childText(item, QStringLiteral("Device")).toUpper() != wanted)
            continue;
        m_pid = childText(item, QStringLiteral("Pid"));
        m_vid = childText(item, QStringLiteral("Vid"));
        m_device = childText(item, QStringLiteral("Device"));
        m_model = childText(item, QStringLiteral("Model"));
        return item;
    }
    return QDomElement();
}

// Stricter than findByDevice(): pid, vid and the letter case of device must match too. An entry
// that hasDevice() reports may therefore not be found here. The member fields are left alone.
QDomElement XmlOperation::findExactly(const QDomDocument &document, const QString &pid, const QString &vid,
                                      const QString &device, const QString &flag) const
{
    const QDomNodeList items = document.documentElement().elementsByTagName(itemTag);
    for (int i = 0; i < items.count(); ++i) {
        const QDomElement item = items.at(i).toElement();
        if (hasFlag(item, flag) && childText(item, QStringLiteral("Pid")) == pid
            && childText(item, QStringLiteral("Vid")) == vid && childText(item, QStringLiteral("Device")) == device)
            return item;
    }
    return QDomElement();
}

bool XmlOperation::hasDevice(const QString &pid, const QString &vid, const QString &device, const QString &flag)
{
    // Pid and vid play no part in the lookup, so callers may pass empty strings for them.
    Q_UNUSED(pid);
    Q_UNUSED(vid);
    QMutexLocker lock(&cacheFileMutex);
    QDomDocument document;
    if (load(document) != Load::Loaded)
        return false;
    return !findByDevice(document, device, flag).isNull();
}

// An empty result can mean no cache, no entry, or an entry whose model is not known yet.
QString XmlOperation::deviceModel(const QString &pid, const QString &vid, const QString &device, const QString &flag)
{
    Q_UNUSED(pid);
    Q_UNUSED(vid);
    QMutexLocker lock(&cacheFileMutex);
    QDomDocument document;
    if (load(document) != Load::Loaded)
        return QString();
    const QDomElement item = findByDevice(document, device, flag);
    return item.isNull() ? QString() : childText(item, QStringLiteral("Model"));
}

// An existing entry with the same device and flag is success and is left unchanged, even if pid,
// vid or model differ; updateDevice() changes the model. The same device may have a second entry
// under another flag.
bool XmlOperation::addDevice(const QString &pid, const QString &vid, const QString &device, const QString &model,
                             const QString &flag)
{
    QMutexLocker lock(&cacheFileMutex);
    QDomDocument document;
    switch (load(document)) {
    case Load::Missing:
        return create(pid, vid, device, model, flag);
    case Load::Damaged:
        // A damaged cache would block every later entry: keep it aside and start a fresh one.
        qCWarning(lcDeviceCache) << "the device cache" << m_path << "is damaged; starting a new one";
        // rename() does not overwrite, so an older copy must go first; one damaged file is kept at
        // most.
        QFile::remove(m_path + QStringLiteral(".damaged"));
        QFile::rename(m_path, m_path + QStringLiteral(".damaged"));
        return create(pid, vid, device, model, flag);
    case Load::Loaded:
        break;
    }
    // Looks again under this lock, so an entry added after the caller's own hasDevice() check is
    // not doubled.
    if (!findByDevice(document, device, flag).isNull())
        return true;
    document.documentElement().appendChild(makeItem(document, pid, vid, device, model, flag));
    return write(document);
}

// True means there is nothing left to do, which includes a cache that is missing or cannot be
// loaded; false means the write failed. One matching entry is removed per call.
bool XmlOperation::removeDevice(const QString &pid, const QString &vid, const QString &device, const QString &flag)
{
    QMutexLocker lock(&cacheFileMutex);
    QDomDocument document;
    if (load(document) != Load::Loaded)
        return true;
    QDomElement item = findExactly(document, pid, vid, device, flag);
    if (item.isNull())
        return true;
    document.documentElement().removeChild(item);
    return write(document);
}

// Adds an entry only when the file is missing. With a loaded cache it swaps the entry found under
// oldFlag for one under newFlag; if none matches, or the cache is damaged, it changes nothing and
// returns true.
bool XmlOperation::addOrReplaceDevice(const QString &pid, const QString &vid, const QString &device,
                                      const QString &model, const QString &oldFlag, const QString &newFlag)
{
    QMutexLocker lock(&cacheFileMutex);
    QDomDocument document;
    const Load state = load(document);
    if (state == Load::Missing)
        return create(pid, vid, device, model, newFlag);
    if (state != Load::Loaded)
        return true;
    QDomElement item = findExactly(document, pid, vid, device, oldFlag);
    if (item.isNull())
        return true;
    item.parentNode().replaceChild(makeItem(document, pid, vid, device, model, newFlag), item);
    return write(document);
}

// Changes the model of an entry found by device and flag, for callers that do not know its pid and
// vid.
bool XmlOperation::updateDevice(const QString &device, const QString &flag, const QString &model)
{
    QMutexLocker lock(&cacheFileMutex);
    QDomDocument document;
    if (load(document) != Load::Loaded)
        return true;
    QDomElement item = findByDevice(document, device, flag);
    if (item.isNull())
        return true;
    // findByDevice() has just set m_pid and m_vid from this entry, so the rebuilt one keeps them.
    // The device is written as the caller spells it: "0123abc" replaces a stored "0123ABC".
    item.parentNode().replaceChild(makeItem(document, m_pid, m_vid, device, model, flag), item);
    return write(document);
}
