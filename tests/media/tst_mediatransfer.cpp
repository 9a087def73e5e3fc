// Media imports and exports through the agent, driven by recorded answers: the notices of an
// export, failures, cancels, a silent agent, a phone change, and the picture record of an import.
#include "core/commandcode.h"
#include "core/phonestate.h"
#include "core/uinotifier.h"
#include "media/mediaimportexport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace CommandCode;

namespace {
// One request the worker made to the agent, kept in place of sending it.
struct Sent
{
    int code;
    QStringList args;
};

// The notifier is one object shared by all workers, so the notices are picked by their code, the
// second argument, and only their data is returned.
QList<QStringList> noticesOf(const QSignalSpy &spy, int code)
{
    QList<QStringList> out;
    for (const QList<QVariant> &args : spy) {
        if (args.at(1).toInt() == code)
            out << args.at(2).toStringList();
    }
    return out;
}
} // namespace

class MediaTransferTest : public QObject
{
    Q_OBJECT
private slots:
    void exportCountsFailuresAndEnds();
    void emptyExportEndsAtOnce();
    void cancelStopsAfterTheCurrentFile_data();
    void cancelStopsAfterTheCurrentFile();
    void silentAgentFailsTheFileAfterTheLimit();
    void phoneChangeEndsAtOnce();
    void songImportWithoutAPhoneEndsAtOnce();
    void pictureImportReportsARecordJsonCanRead_data();
    void pictureImportReportsARecordJsonCanRead();

private:
    // A worker whose requests are recorded in `sent`.
    static MediaImportAndExportByAp *worker(QList<Sent> *sent)
    {
        // The caller owns the worker. The lambda keeps the bare pointer, so the list must outlive
        // the worker; the tests declare it first for that reason.
        return new MediaImportAndExportByAp([sent](int code, const QStringList &args) { sent->append({code, args}); });
    }
};

void MediaTransferTest::exportCountsFailuresAndEnds()
{
    QList<Sent> sent;
    std::unique_ptr<MediaImportAndExportByAp> w(worker(&sent));
    QSignalSpy notices(UiNotifier::instance(), &UiNotifier::signalNotifyUI);
    QSignalSpy finished(w.get(), &MediaImportAndExportByAp::finished);
    // The first entry is the folder on the PC, and the files on the phone follow it.
    w->setRequest(TRADE_AUDIO_EXPORT, {"/home/u/out", "/sdcard/m/1.mp3", "/sdcard/m/2.mp3", "/sdcard/m/3.mp3"});
    w->start();
    // Only the first file is asked for at the start. Each further request waits for the answer to
    // the one before.
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.at(0).code, int(TRADE_PHONE_ANDROID_MEDIA_BACKUP));
    QCOMPARE(sent.at(0).args, (QStringList{"/sdcard/m/1.mp3", "/home/u/out", "60033"}));
    // Other codes' answers are not this worker's.
    w->slotResponseDataReady(false, TRADE_IMAGE_PHOTOEXPORT, {"/sdcard/m/1.mp3", "/home/u/out"});
    QCOMPARE(sent.size(), 1);
    w->slotResponseDataReady(false, TRADE_AUDIO_EXPORT, {"/sdcard/m/1.mp3", "/home/u/out"});
    // A failed answer names no file, so it counts against the one in hand, 2.mp3, and the export
    // goes on with the third.
    w->slotResponseDataReady(true, TRADE_AUDIO_EXPORT, {"true"});
    w->slotResponseDataReady(false, TRADE_AUDIO_EXPORT, {"/sdcard/m/3.mp3", "/home/u/out"});
    QCOMPARE(sent.size(), 3);
    QCOMPARE(sent.at(2).args.at(0), QStringLiteral("/sdcard/m/3.mp3"));
    // The first value is 1 while the export runs and -1 at its end. The final notice counts the
    // files that arrived and not those tried: 2 of 3.
    QCOMPARE(noticesOf(notices, TRADE_AUDIO_EXPORT),
             (QList<QStringList>{{"1", "0", "3"}, {"1", "1", "3"}, {"1", "2", "3"}, {"-1", "2", "3"}}));
    QCOMPARE(finished.count(), 1);
}

void MediaTransferTest::emptyExportEndsAtOnce()
{
    QList<Sent> sent;
    std::unique_ptr<MediaImportAndExportByAp> w(worker(&sent));
    QSignalSpy notices(UiNotifier::instance(), &UiNotifier::signalNotifyUI);
    // A folder and no files: the total is 0, so start() itself sends the final notice and no
    // answer is awaited.
    w->setRequest(TRADE_IMAGE_PHOTOEXPORT, {"/home/u/out"});
    w->start();
    QVERIFY(sent.isEmpty());
    QCOMPARE(noticesOf(notices, TRADE_IMAGE_PHOTOEXPORT), (QList<QStringList>{{"-1", "0", "0"}}));
    QVERIFY(w->isDone());
}

void MediaTransferTest::cancelStopsAfterTheCurrentFile_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("cancel");
    QTest::addColumn<bool>("stops");
    // The casts make each code an int, the type the column was declared with; newRow() checks the
    // types of its values.
    QTest::newRow("songs, music cancel") << int(TRADE_AUDIO_EXPORT) << int(TRADE_PHONE_ANDROID_EXPORT_MUSIC_CANCEL) << true;
    QTest::newRow("pictures, picture cancel") << int(TRADE_IMAGE_PHOTOEXPORT) << int(TRADE_PHONE_ANDROID_EXPORT_IMAGE_CANCEL) << true;
    // A cancel for the other kind of media must leave the export running.
    QTest::newRow("songs, picture cancel") << int(TRADE_AUDIO_EXPORT) << int(TRADE_PHONE_ANDROID_EXPORT_IMAGE_CANCEL) << false;
}

void MediaTransferTest::cancelStopsAfterTheCurrentFile()
{
    QFETCH(int, code);
    QFETCH(int, cancel);
    QFETCH(bool, stops);
    QList<Sent> sent;
    std::unique_ptr<MediaImportAndExportByAp> w(worker(&sent));
    QSignalSpy notices(UiNotifier::instance(), &UiNotifier::signalNotifyUI);
    w->setRequest(code, {"/out", "/sdcard/a", "/sdcard/b"});
    w->start();
    // A cancel arrives through the same slot as the agent's answers and is told apart by its code.
    // The worker is done at once, without waiting for the file in hand.
    w->slotResponseDataReady(false, cancel, {"0"});
    QCOMPARE(w->isDone(), stops);
    w->slotResponseDataReady(false, code, {"/sdcard/a", "/out"});
    // After a cancel the answer for the first file starts nothing more. In the row where the
    // cancel does not apply, the same answer brings the request for the second file.
    QCOMPARE(sent.size(), stops ? 1 : 2);
    const QList<QStringList> seen = noticesOf(notices, code);
    QCOMPARE(seen.last().first(), QStringLiteral("1"));   // no final notice after a cancel
}

void MediaTransferTest::silentAgentFailsTheFileAfterTheLimit()
{
    QList<Sent> sent;
    // The lambda has to reach the worker it is passed to, which does not exist yet. The pointer is
    // filled in before start(), and it is used only from the second request on.
    MediaImportAndExportByAp *running = nullptr;
    std::unique_ptr<MediaImportAndExportByAp> w(new MediaImportAndExportByAp([&](int code, const QStringList &args) {
        sent.append({code, args});
        // The first file met the limit; the second waits as long as the test needs, however late
        // a busy machine lets the test look.
        if (sent.size() == 2)
            running->setFileTimeLimit(600000);
    }));
    running = w.get();
    w->setFileTimeLimit(30);
    QSignalSpy notices(UiNotifier::instance(), &UiNotifier::signalNotifyUI);
    QSignalSpy finished(w.get(), &MediaImportAndExportByAp::finished);
    w->setRequest(TRADE_AUDIO_EXPORT, {"/out", "/sdcard/a", "/sdcard/b"});
    w->start();
    // Runs the event loop while it checks, which the worker's time limit needs to fire.
    QTRY_COMPARE(sent.size(), 2);   // the first file timed out, the second was asked for
    // The late answer of the first file does not count for the second.
    w->slotResponseDataReady(false, TRADE_AUDIO_EXPORT, {"/sdcard/a", "/out"});
    QCOMPARE(finished.count(), 0);
    w->slotResponseDataReady(false, TRADE_AUDIO_EXPORT, {"/sdcard/b", "/out"});
    // One of two: the first file stays failed although its answer came in the end.
    QCOMPARE(noticesOf(notices, TRADE_AUDIO_EXPORT).last(), (QStringList{"-1", "1", "2"}));
    QCOMPARE(finished.count(), 1);
}

void MediaTransferTest::phoneChangeEndsAtOnce()
{
    QList<Sent> sent;
    std::unique_ptr<MediaImportAndExportByAp> w(worker(&sent));
    w->setRequest(TRADE_AUDIO_EXPORT, {"/out", "/sdcard/a", "/sdcard/b"});
    w->start();
    // Ends the export without waiting for the file in hand, and the answer that still comes for it
    // brings no further request.
    w->slotCurrentDevicesChanged();
    QVERIFY(w->isDone());
    w->slotResponseDataReady(false, TRADE_AUDIO_EXPORT, {"/sdcard/a", "/out"});
    QCOMPARE(sent.size(), 1);
}

void MediaTransferTest::songImportWithoutAPhoneEndsAtOnce()
{
    // This is state shared by the whole process and it stays changed after the test, so the
    // picture test selects a phone again for itself.
    updateCurrentDevice([](CurrentDevice &device) { device.selected = false; });
    QList<Sent> sent;
    std::unique_ptr<MediaImportAndExportByAp> w(worker(&sent));
    w->setRequest(TRADE_AUDIO_IMPORT, {"/home/u/a.mp3"});
    w->start();
    QVERIFY(sent.isEmpty());
    QVERIFY(w->isDone());
}

void MediaTransferTest::pictureImportReportsARecordJsonCanRead_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << "a.jpg";
    QTest::newRow("quote and backslash") << "my \"best\" \\ shot.jpg";
    QTest::newRow("chinese and dollar") << "照片$1.png";
}

void MediaTransferTest::pictureImportReportsARecordJsonCanRead()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    const QString local = dir.filePath(name);
    QFile file(local);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("12345");
    // Closed before the worker starts, so that the five bytes are on disk when the size is taken.
    file.close();
    updateCurrentDevice([](CurrentDevice &device) { device.selected = true; });

    QList<Sent> sent;
    std::unique_ptr<MediaImportAndExportByAp> w(worker(&sent));
    QSignalSpy steps(w.get(), &MediaImportAndExportByAp::signalAdbImExportMediaStep);
    // An import names only files on the PC; the worker chooses the place on the phone itself, as
    // the request below shows.
    w->setRequest(TRADE_IMAGE_PHOTOIMPORT, {local});
    w->start();
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.at(0).code, int(TRADE_PHONE_ANDROID_MEDIA_RESUME));
    // The request names the target without a leading slash, while the record reported afterwards
    // has one.
    QCOMPARE(sent.at(0).args, (QStringList{"sdcard/image/" + name, local, "false", "60027", "-1"}));
    w->slotResponseDataReady(false, TRADE_IMAGE_PHOTOIMPORT, {"sdcard/image/" + name, local, "-1"});
    // The answer to the last picture leads to one more request. The worker does not wait for that
    // one's answer: it is already done at the end of this test.
    QCOMPARE(sent.size(), 2);
    QCOMPARE(sent.at(1).code, int(TRADE_PHONE_ANDROID_INITSDCARD));
    QCOMPARE(steps.count(), 1);
    // The step carries the folder on the phone and then the picture's record as JSON text.
    const QStringList data = steps.at(0).at(2).toStringList();
    QCOMPARE(data.at(0), QStringLiteral("/sdcard/image/"));
    QJsonParseError error;
    // Reading the text back with a real parser shows that the name was escaped correctly, whatever
    // characters it holds.
    const QJsonObject record = QJsonDocument::fromJson(data.at(1).toUtf8(), &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(record.value("path").toString(), "/sdcard/image/" + name);
    QCOMPARE(record.value("title").toString(), name);
    QCOMPARE(record.value("localpath").toString(), local);
    QCOMPARE(record.value("size").toInt(), 5);
    // The id has to be a JSON number, while isSelect is the text "0" and not a number.
    QVERIFY(record.value("id").isDouble());
    QCOMPARE(record.value("isSelect").toString(), QStringLiteral("0"));
    // Checked on the text itself, because QJsonObject keeps its keys sorted and no longer shows
    // that path came first.
    QVERIFY(data.at(1).startsWith(QStringLiteral("{\"path\":\"")));
    QVERIFY(w->isDone());
}

QTEST_GUILESS_MAIN(MediaTransferTest)
#include "tst_mediatransfer.moc"
