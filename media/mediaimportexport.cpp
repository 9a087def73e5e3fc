/*
 * Sends a queue of files to the phone or fetches them from it, one agent request at a time.
 * dispatchHead() asks for the first file and starts the timer; the matching answer or the timeout
 * then leads to nextFile(), which drops that file and dispatches again until the queue is empty
 * and finish() emits finished(). Call setRequest() before start(), as the code it stores decides
 * how the list is read and which answers count. After finish(), m_done turns late answers and
 * timeouts away.
 */
#include "media/mediaimportexport.h"

#include "core/commandcode.h"
#include "core/filehelpers.h"
#include "core/jsontext.h"
#include "core/phonestate.h"
#include "core/syscfg.h"
#include "core/uinotifier.h"

#include <QDateTime>
#include <QFileInfo>
#include <QTimer>

using namespace CommandCode;

namespace {

int configuredFileSeconds()
{
    QString value;
    if (GetSysCfgString("SYSTEM", "SETTING", "MEDIAFILESECS", value) == SysCfgOk) {
        bool ok = false;
        const int seconds = value.trimmed().toInt(&ok);
        // Text that is not a number, zero and negatives count as not configured.
        if (ok && seconds > 0)
            return seconds;
    }
    return 120;
}

bool isExport(int code)
{
    return code == TRADE_IMAGE_PHOTOEXPORT || code == TRADE_AUDIO_EXPORT;
}

} // namespace

MediaImportAndExportByAp::MediaImportAndExportByAp(const Dispatch &dispatch, QObject *parent)
    : QObject(parent)
    , m_dispatch(dispatch)
{
    m_fileTimer = new QTimer(this);
    m_fileTimer->setSingleShot(true);
    m_fileTimer->setInterval(configuredFileSeconds() * 1000);
    connect(m_fileTimer, &QTimer::timeout, this, &MediaImportAndExportByAp::fileTimedOut);
}

MediaImportAndExportByAp::~MediaImportAndExportByAp() = default;

void MediaImportAndExportByAp::setFileTimeLimit(int ms)
{
    m_fileTimer->setInterval(ms);
}

void MediaImportAndExportByAp::setRequest(int code, const QStringList &list)
{
    m_code = code;
    m_files = list;
    m_done = false;
    if (isExport(code)) {
        // The folder comes off before counting, so [folder, a, b] gives a total of 2.
        m_targetFolder = m_files.isEmpty() ? QString() : m_files.takeFirst();
        m_total = m_files.size();
    }
}

void MediaImportAndExportByAp::start()
{
    dispatchHead();
}

// {"path":"/sdcard/image/a.jpg","id":101502123,"dateModified":1700000000,"title":"a.jpg",
//  "thumbnailPath":"/home/u/a.jpg","displayName":"a.jpg","size":2048,"localpath":"/home/u/a.jpg",
//  "localthumbnailPath":"/home/u/a.jpg","isSelect":"0"}
QString MediaImportAndExportByAp::pictureRecord(const QString &localPath, const QString &fileName, const QString &id,
                                                const QString &phoneFolder)
{
    const QFileInfo info(localPath);
    const QString quotedName = jsonQuoted(fileName);
    const QString quotedLocal = jsonQuoted(localPath);
    // The id is a clock reading of digits only; it goes out as a number, as do the time and size.
    QString digits = id;
    digits.remove(QRegExp(QStringLiteral("[^0-9]")));
    // JSON numbers may not start with a zero: an id read at 09:05:07.123 is "090507123" and goes
    // out as 90507123. The last digit stays, so all zeros become 0.
    while (digits.size() > 1 && digits.startsWith(QLatin1Char('0')))
        digits.remove(0, 1);
    if (digits.isEmpty())
        digits = QStringLiteral("0");
    // Joined piece by piece rather than with arg(), so a "%1" in a file name stays as it is.
    return QStringLiteral("{\"path\":") + jsonQuoted(phoneFolder + fileName)
           + QStringLiteral(",\"id\":") + digits
           + QStringLiteral(",\"dateModified\":") + QString::number(info.lastModified().toSecsSinceEpoch())
           + QStringLiteral(",\"title\":") + quotedName + QStringLiteral(",\"thumbnailPath\":") + quotedLocal
           + QStringLiteral(",\"displayName\":") + quotedName + QStringLiteral(",\"size\":") + QString::number(info.size())
           + QStringLiteral(",\"localpath\":") + quotedLocal + QStringLiteral(",\"localthumbnailPath\":") + quotedLocal
           + QStringLiteral(",\"isSelect\":\"0\"}");
}

void MediaImportAndExportByAp::dispatchHead()
{
    if (m_done)
        return;
    if (m_files.isEmpty()) {
        // The closing "-1" notice carries successes and total: three files with one failure give
        // -1, 2, 3. Imports end without a notice here.
        if (isExport(m_code))
            UiNotifier::instance()->notify(false, m_code, {QStringLiteral("-1"), QString::number(m_total - m_failed),
                                                           QString::number(m_total)});
        finish();
        return;
    }
    const QString head = m_files.first();
    switch (m_code) {
    case TRADE_IMAGE_PHOTOIMPORT:
    case TRADE_AUDIO_IMPORT: {
        if (!hasCurrentDevice()) {
            finish();
            return;
        }
        const bool picture = m_code == TRADE_IMAGE_PHOTOIMPORT;
        const QString folder = picture ? QStringLiteral("sdcard/image/") : QStringLiteral("sdcard/music/");
        // Started before the dispatch, so that an answer arriving within the call finds the timer
        // running and stops it; started afterwards, it would run on for a file already done.
        m_fileTimer->start();
        m_dispatch(TRADE_PHONE_ANDROID_MEDIA_RESUME,
                   {folder + extractFileName(head), head, QStringLiteral("false"), QString::number(m_code), QStringLiteral("-1")});
        break;
    }
    case TRADE_IMAGE_PHOTOEXPORT:
    case TRADE_AUDIO_EXPORT:
        // The count is of files already dealt with: for three files the notices show 0, 1 and 2 of
        // 3.
        UiNotifier::instance()->notify(false, m_code, {QStringLiteral("1"), QString::number(m_total - m_files.size()),
                                                       QString::number(m_total)});
        m_fileTimer->start();
        m_dispatch(TRADE_PHONE_ANDROID_MEDIA_BACKUP, {head, m_targetFolder, QString::number(m_code)});
        break;
    default:
        finish();
        break;
    }
}

void MediaImportAndExportByAp::slotResponseDataReady(bool error, int code, QStringList data)
{
    if (m_done)
        return;
    if (code != m_code) {
        // A cancel code ends only the export of its own kind, and without the closing notice.
        if ((code == TRADE_PHONE_ANDROID_EXPORT_IMAGE_CANCEL && m_code == TRADE_IMAGE_PHOTOEXPORT)
            || (code == TRADE_PHONE_ANDROID_EXPORT_MUSIC_CANCEL && m_code == TRADE_AUDIO_EXPORT))
            finish();
        return;
    }
    if (m_files.isEmpty()) {
        finish();
        return;
    }
    // An answer naming another phone file is a late one for a file that already timed out.
    if (!data.isEmpty() && data.first().contains(QLatin1Char('/'))) {
        // Imports queue local paths while the answer may name the phone's, so only the file names
        // are compared; exports compare the whole path. An answer without a slash is taken as the
        // current file's.
        const bool imports = m_code == TRADE_IMAGE_PHOTOIMPORT || m_code == TRADE_AUDIO_IMPORT;
        const QString expected = imports ? extractFileName(m_files.first()) : m_files.first();
        if (imports ? extractFileName(data.first()) != expected : data.first() != expected)
            return;
    }
    // Stopped only after the check above, as a late answer must not lift the current file's time
    // limit.
    m_fileTimer->stop();
    switch (m_code) {
    case TRADE_IMAGE_PHOTOIMPORT:
        if (error) {
            ++m_failed;
        } else {
            m_dispatch(TRADE_PHONE_ANDROID_INITSDCARD, {QStringLiteral("1")});
            const QString local = m_files.first();
            const QString id = QTime::currentTime().toString(QStringLiteral("hhmmsszzz"));
            emit signalAdbImExportMediaStep(false, TRADE_IMAGE_PHOTOIMPORT,
                                            {QStringLiteral("/sdcard/image/"), pictureRecord(local, extractFileName(local), id)});
        }
        break;
    case TRADE_IMAGE_PHOTOEXPORT:
    case TRADE_AUDIO_EXPORT:
        if (error)
            ++m_failed;
        break;
    default:
        break;
    }
    nextFile();
}

void MediaImportAndExportByAp::nextFile()
{
    if (!m_files.isEmpty())
        m_files.removeFirst();
    dispatchHead();
}

void MediaImportAndExportByAp::fileTimedOut()
{
    if (m_done)
        return;
    // Song imports are not counted here, nor in the answer handler; the count shows only in an
    // export's closing notice.
    if (m_code != TRADE_AUDIO_IMPORT)
        ++m_failed;
    nextFile();
}

void MediaImportAndExportByAp::slotCurrentDevicesChanged()
{
    finish();
}

void MediaImportAndExportByAp::finish()
{
    // Cancel, device change and an emptied queue can all lead here; only the first one emits
    // finished().
    if (m_done)
        return;
    m_done = true;
    m_fileTimer->stop();
    emit finished();
}
