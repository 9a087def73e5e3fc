/*
 * Counts market downloads in a small XML log and uploads the counts. RecordDownLoadInfo::record
 * adds one per download and creates the log when needed. LogCollection reads the log, posts it as
 * tab-separated lines and, after a successful upload, takes the posted counts off again, so that
 * downloads made meanwhile stay for the next upload. Values are tied to their market by position
 * alone: the entries table, the list from readDownLogValues and the numbers in the posted lines
 * share one order.
 */
#include "market/downloadlog.h"

#include "core/appenv.h"
#include "core/filehelpers.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QTextStream>

std::array<qint64, 9> downloadCounters{};

namespace {

// Guards androidRelease, which is handed out and replaced as a whole string through the two
// functions below.
QMutex releaseMutex;
QString androidRelease;

// One macos element of the log, written as <macos root="..."><attrib
// number="...">initial</attrib></macos>.
struct Entry
{
    const char *root;
    const char *number;
    const char *initial;
};

// The order is part of the format: the first nine are counts, posted under numbers 0001 to 0009,
// and index 9 is the Android release. Moving an entry would assign the values of existing logs to
// other markets.
const std::array<Entry, 10> entries{{{"tarnmarket", "downcount", "0"},
                                     {"wosearchmarket", "downcount", "0"},
                                     {"fpwapmarket", "downcount", "0"},
                                     {"borpmarket", "downcount", "0"},
                                     {"aibizhi", "downcount", "0"},
                                     {"fpwallpaper", "downcount", "0"},
                                     {"apkol", "downcount", "0"},
                                     {"sevenxz", "downcount", "0"},
                                     {"mumayi", "downcount", "0"},
                                     {"androidphonetype", "android", "2.1.0"}}};

bool writeDocument(const QString &path, const QDomDocument &document)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QTextStream out(&file);
    out.setCodec("UTF-8");
    document.save(out, 4);
    // The stream buffers its text, so a failed write shows in file.error() only after the flush.
    out.flush();
    return file.error() == QFileDevice::NoError;
}

bool createDownLog(const QString &path)
{
    QDomDocument document;
    document.appendChild(document.createProcessingInstruction(QStringLiteral("xml"),
                                                              QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));
    QDomElement archive = document.createElement(QStringLiteral("archive"));
    document.appendChild(archive);
    for (const Entry &entry : entries) {
        QDomElement macos = document.createElement(QStringLiteral("macos"));
        macos.setAttribute(QStringLiteral("root"), QString::fromLatin1(entry.root));
        QDomElement attrib = document.createElement(QStringLiteral("attrib"));
        attrib.setAttribute(QStringLiteral("number"), QString::fromLatin1(entry.number));
        attrib.appendChild(document.createTextNode(QString::fromLatin1(entry.initial)));
        macos.appendChild(attrib);
        archive.appendChild(macos);
    }
    return writeDocument(path, document);
}

// A count as the log writes it: leading zeros dropped, anything not a number is 0.
qint64 countOf(const QString &value)
{
    bool ok = false;
    // " 007 " gives 7; an empty text, "abc" or a number too large for 64 bits gives 0.
    const qint64 count = value.trimmed().toLongLong(&ok, 10);
    return ok ? count : 0;
}

} // namespace

QString phoneAndroidRelease()
{
    QMutexLocker lock(&releaseMutex);
    return androidRelease;
}

void setPhoneAndroidRelease(const QString &release)
{
    QString cleaned = release;
    // The release becomes one field of a posted line, and a line break in it would split that line
    // in two.
    cleaned.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    QMutexLocker lock(&releaseMutex);
    androidRelease = cleaned;
}

QString downLogPath()
{
    return traceFolder() + QStringLiteral("/downlog/downlog.xml");
}

// A missing, unreadable or malformed file gives an empty list, so callers compare the size with
// the table before they trust positions.
QStringList readDownLogValues(const QString &path)
{
    QStringList values;
    QFile file(path);
    QDomDocument document;
    if (!file.open(QIODevice::ReadOnly) || !document.setContent(&file))
        return values;
    const QDomNodeList list = document.elementsByTagName(QStringLiteral("macos"));
    // Elements come in document order, and one without a child still adds an empty string, which
    // keeps the later values at their index.
    for (int i = 0; i < list.size(); ++i)
        values << list.at(i).firstChildElement().text();
    return values;
}

void RecordDownLoadInfo::record(qint64 marketKind)
{
    Q_UNUSED(marketKind);   // every market's download counts for the first entry
    const QString path = downLogPath();
    // Without the log's folder nothing is counted; the folder is not created here.
    if (!QFileInfo(QFileInfo(path).absolutePath()).isDir())
        return;
    if (!QFile::exists(path) && !createDownLog(path))
        return;
    const QString release = phoneAndroidRelease();
    // While no release is known, the one already in the log stays, which in a new log is the
    // table's initial value.
    if (!release.isEmpty())
        setValue(path, QStringLiteral("androidphonetype"), release);
    ++downloadCounters[0];
    // Counts of an earlier run that were not uploaded yet are added to, never replaced.
    const qint64 stored = countOf(readDownLogValues(path).value(0));
    // A stored 4 becomes 5. A log that cannot be read gives an empty value and so a stored count
    // of 0.
    setValue(path, QStringLiteral("tarnmarket"), QString::number(stored + 1));
}

bool RecordDownLoadInfo::setValue(const QString &path, const QString &key, const QString &value)
{
    QDomDocument document;
    {
        // The inner block closes the file before writeDocument opens the same path again and
        // truncates it.
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly) || !document.setContent(&file))
            return false;
    }
    const QDomNodeList list = document.elementsByTagName(QStringLiteral("macos"));
    for (int i = 0; i < list.size(); ++i) {
        QDomElement macos = list.at(i).toElement();
        if (macos.attribute(QStringLiteral("root")) != key || !macos.hasChildNodes())
            continue;
        QDomElement chosen;
        for (QDomElement child = macos.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
            const QString number = child.attribute(QStringLiteral("number"));
            if (number == QLatin1String("downcount") || number == QLatin1String("android")) {
                chosen = child;
                break;
            }
        }
        // Without a child numbered downcount or android, the last child element takes the value.
        if (chosen.isNull())
            chosen = macos.lastChildElement();
        if (chosen.isNull())
            continue;
        QDomNode text = chosen.firstChild();
        if (text.isText())
            text.setNodeValue(value);
        // Only the first entry with this key is changed. The whole document is written back, so
        // the other entries keep their values.
        return writeDocument(path, document);
    }
    return false;
}

LogCollection::LogCollection() : m_macAddress(macAddress())
{
    connect(&m_poster, &LogPoster::finished, this, [this](bool error) { slotReadServerInfo(error); });
}

QString LogCollection::logText(const QStringList &values) const
{
    const QString release = phoneAndroidRelease();
    // The release of the phone known now goes before the one stored in the log.
    const QString version = release.isEmpty() ? values.value(9) : release;
    QString text;
    for (int i = 0; i < 9; ++i) {
        // Markets without downloads get no line, so a log with nine zeros gives an empty text.
        if (values.value(i) == QLatin1String("0"))
            continue;
        // With 12 at index 0, the line starts with the start time, 0001 and 12. The fields are
        // told apart by position, so an empty one still keeps its tab.
        const QStringList fields{m_startTime,
                                 QStringLiteral("%1").arg(i + 1, 4, 10, QLatin1Char('0')),
                                 QString::number(countOf(values.value(i))),
                                 QStringLiteral("vellumar"),
                                 QStringLiteral("vellumar"),
                                 QStringLiteral("00001"),
                                 m_macAddress,
                                 m_empty,
                                 version,
                                 programVersionText()};
        text += fields.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    return text;
}

// Keeps the values it posts in m_values, because slotReadServerInfo needs them to work out what
// was counted since. When there is nothing to post, end() is queued, so finished() comes only
// after start() has returned.
void LogCollection::start()
{
    m_macAddress = macAddress();
    m_values = readDownLogValues(downLogPath());
    if (m_values.size() != int(entries.size())) {
        // Not a file this program wrote: it is neither posted nor removed.
        QMetaObject::invokeMethod(this, [this] { end(); }, Qt::QueuedConnection);
        return;
    }
    m_poster.post(QStringLiteral("market_download"), logText(m_values));
}

void LogCollection::slotReadServerInfo(bool error)
{
    // After a failed upload the log stays as it is, and its counts go out with the next one.
    if (!error) {
        downloadCounters.fill(0);
        // Downloads counted while the upload was under way are kept for the next one.
        const QString path = downLogPath();
        const QStringList now = readDownLogValues(path);
        bool countedSince = false;
        for (int i = 0; i < 9 && now.size() == int(entries.size()); ++i) {
            // With 5 posted and 7 in the log now, 2 are left and stay for the next upload.
            const qint64 left = countOf(now.at(i)) - countOf(m_values.value(i));
            if (left > 0) {
                countedSince = true;
                RecordDownLoadInfo::setValue(path, QString::fromLatin1(entries[size_t(i)].root), QString::number(left));
            } else if (now.at(i) != QLatin1String("0")) {
                RecordDownLoadInfo::setValue(path, QString::fromLatin1(entries[size_t(i)].root), QStringLiteral("0"));
            }
        }
        // With nothing new counted the log can go; the next record() creates it again with the
        // initial values.
        if (!countedSince)
            QFile::remove(path);
    }
    end();
}

// Successful, failed and skipped uploads all end here. The object deletes itself, so it must be
// created with new and not be used once control is back in the event loop after finished().
void LogCollection::end()
{
    emit finished();
    deleteLater();
}
