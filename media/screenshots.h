// The selected phone's screenshots: the folder they go to, one screenshot file of ours kept there at
// a time, and the capture through the adb server whose result path goes to the home page.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class AdbClient;

// The folder the screenshots are written to (set by initScreenshotPaths).
QString screenshotFolder();
// The user's folder (SETTING/SCREENSHOTDIR), or the default one (SYSINFO/SCREENSHOTDIR) when the
// user chose none ("-1").
void initScreenshotPaths();

// Asks the adb server for one frame of a phone and hands on the client's result.
class Screenshots : public QObject
{
    Q_OBJECT
public:
    explicit Screenshots(QObject *parent = nullptr);
    // serial empty: whichever phone the adb server has (it refuses when it has several).
    void requestFrame(const QString &serial, const QString &path);
    AdbClient *client() const { return m_client; }

signals:
    // The written BMP's path, empty when the capture failed.
    void SignalReceiveImg(QString path);

private:
    AdbClient *m_client;  // child
};

class ScreenShotReturn : public QObject
{
    Q_OBJECT
public:
    explicit ScreenShotReturn(QObject *parent = nullptr);
    // The program's one, made on first use (by the window's set-up) and kept to the end.
    static ScreenShotReturn *instance();

    // True while no capture is outstanding.
    bool captureIdle() const { return m_captureIdle; }
    void setCaptureIdle(bool idle) { m_captureIdle = idle; }
    Screenshots *screenshots() const { return m_screenshots; }

    // The folders read again, a new capture allowed, and one started.
    void capture();

public slots:
    // Clears our earlier screenshots and, with a phone selected and no capture outstanding, starts
    // one; its result comes through SignalReceivePic.
    void GetImg();

signals:
    void SignalReceivePic(QString path);

private:
    Screenshots *m_screenshots;  // child
    bool m_captureIdle = true;
};

// The file name of a screenshot: "vellumar_" + the model made safe as one name + "_" + the stamp
// + ".bmp".
QString screenshotFileName(const QString &model, const QString &stamp);

// --- small text helpers on "/"-separated paths and file patterns ------------------------------------

// "/a/b/c.bmp" -> "/a/b"; "/c" -> "/"; a path without "/" stays as it is.
QString dirPartOf(const QString &path);
// "/a/b/c.bmp" -> "c.bmp"; a path without "/" stays as it is.
QString fileNameOf(const QString &path);
// The program's folder.
QString appDirString();
// Makes the folder and any missing parents; false when it cannot be made.
bool makePathRecursive(const QString &path);
// "a*?b<c" on "*?<>" -> a, *?, b, <, c: text segments with each run of delimiters as one piece.
QStringList splitOnAny(const QString &text, const QString &delimiters);

struct PatternSegment
{
    int offset = 0;
    int length = 0;
    QString pattern;
    bool operator==(const PatternSegment &o) const
    {
        return offset == o.offset && length == o.length && pattern == o.pattern;
    }
};
// Both split on "*?<>": a pattern of one piece gives one entry (0, 0, the pattern); pieces that
// line up give an entry (offset and length in the text, the pattern's piece) for each position
// where they differ; otherwise nothing.
QList<PatternSegment> diffPatternSegments(const QString &text, const QString &pattern);
