// The market download counters: each finished download is counted in downlog/downlog.xml under
// the trace folder, and the counts go to the maker's log service as a "market_download" log at
// start-up and at quit. The file stays until an upload is taken, so counts survive failed uploads
// and later runs.
//
// downlog.xml:
//   <archive>
//       <macos root="tarnmarket"><attrib number="downcount">3</attrib></macos>      counts 1..9
//       ...
//       <macos root="androidphonetype"><attrib number="android">4.1.2</attrib></macos>
//   </archive>
// One log line per market whose count is not "0":
//   stamp \t 0001 \t 3 \t vellumar \t vellumar \t 00001 \t mac \t \t android version \t program version \n
#pragma once

#include "market/loguploads.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <array>

// The counts of this run, one per market entry of the file, touched in the GUI thread only.
extern std::array<qint64, 9> downloadCounters;

// The selected phone's Android version ("ro.build.version.release"); empty while no phone was seen.
QString phoneAndroidRelease();
void setPhoneAndroidRelease(const QString &release);

// trace folder + "/downlog/downlog.xml"
QString downLogPath();

// The file's ten values in file order (the first child's text of each entry); empty when the file
// cannot be read.
QStringList readDownLogValues(const QString &path);

class RecordDownLoadInfo : public QObject
{
    Q_OBJECT
public:
    // Counts one finished download (every market counts as the first, "tarnmarket"). Nothing is
    // counted while the downlog folder does not exist.
    void record(qint64 marketKind);
    // Stores a value under the entry with the key; false when the file cannot be read or written
    // or has no such entry.
    static bool setValue(const QString &path, const QString &key, const QString &value);
};

// Posts the file's counts once and deletes itself. Runs in the GUI thread, where the counts are
// written too, so the file is never read half-written.
class LogCollection : public QObject
{
    Q_OBJECT
public:
    LogCollection();

    void setStartTime(const QString &stamp) { m_startTime = stamp; }
    // Reads the file and posts it; finished() follows (at once when there is nothing to post).
    void start();

    // The log text for the file's values (ten of them).
    QString logText(const QStringList &values) const;

signals:
    void finished();

public slots:
    void slotReadServerInfo(bool error);

private:
    void end();

    LogPoster m_poster;
    QString m_startTime;
    QStringList m_values;   // what was posted
    QString m_macAddress;
    QString m_empty;        // the log's always-empty field
};
