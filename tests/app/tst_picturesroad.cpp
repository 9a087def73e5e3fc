// The pictures page's road through the window, the bulk channel and the fake phone agent: the
// start-up's picture list reaches the screens as a camera batch and a library batch, the ids the
// screens name come back as thumbnails each paired with its own id, the viewer gets an original,
// deleting three pictures sends their three paths, and a refresh lists the pictures again. An
// export counts a file it could not write as failed, and a WLAN uninstall's answer reaches the
// window's result signal.
#include "roadtestsupport.h"
#include "agent/reply/resultstores.h"
#include "app/businessmonitor.h"
#include "app/marlo.h"
#include "core/appenv.h"
#include "core/commandcode.h"
#include "core/filehelpers.h"
#include "core/phonestate.h"
#include "device/winmessageproc.h"
#include "fakes/fakeagent.h"
#include "fakes/phonetestenv.h"

#include "mirrorlistsphone.h"
#include "testsupport.h"
#include "qmlerrors.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <memory>

using namespace CommandCode;
using testsupport::Note;

namespace {

const QString serial = QStringLiteral("0123456789ABCDEF");

struct Picture
{
    QString id;
    QString path;
};

// Three in the camera folder, two in the phone's Pictures folder.
const QList<Picture> pictures{{"5", "/sdcard/DCIM/Camera/c 1.jpg"},
                              {"6", "/sdcard/DCIM/Camera/c2.jpg"},
                              {"7", "/sdcard/DCIM/Camera/照片.jpg"},
                              {"21", "/sdcard/Pictures/p1.jpg"},
                              {"22", "/sdcard/Pictures/p2.jpg"}};

// A JPEG whose width tells which picture it belongs to.
QByteArray jpegOf(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

QByteArray pictureListText()
{
    QJsonArray list;
    int stamp = 1000;
    for (const Picture &p : pictures) {
        const QString name = p.path.mid(p.path.lastIndexOf('/') + 1);
        list.append(QJsonObject{{"id", p.id}, {"path", p.path}, {"displayName", name}, {"title", name},
                                {"size", "100"}, {"dateModified", QString::number(stamp--)}});
    }
    return QJsonDocument(list).toJson(QJsonDocument::Compact);
}

QStringList idsOf(const QString &json)
{
    QStringList ids;
    for (const QJsonValue &item : QJsonDocument::fromJson(json.toUtf8()).array()) {
        const QJsonValue id = item.toObject().value("id");
        ids << (id.isString() ? id.toString() : QString::number(id.toInt()));
    }
    return ids;
}

} // namespace

class PicturesRoadTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void startupListsCameraAndLibrary();
    void thumbnailsComePairedWithTheirIds();
    void originalForTheViewer();
    void deletingThreeSendsTheirPaths();
    void refreshListsThePicturesAgain();
    void exportCountsAnUnwritableFileAsFailed();
    void wlanUninstallResultReachesTheWindow();

private:
    QList<Note> notesOf(int code, bool response) const { return testsupport::notesOf(m_notes, code, response); }

    std::unique_ptr<testsupport::PhoneTestEnv> m_env;
    FakePhoneAgent m_agent;
    WinMessageProc m_proc;
    MARLO *m_window = nullptr;
    QList<Note> m_notes;
    QHash<QString, QByteArray> m_thumbnails;   // by phone path
};

void PicturesRoadTest::initTestCase()
{
    testsupport::failOnQmlErrors();
    m_env = std::make_unique<testsupport::PhoneTestEnv>(QStringLiteral("27"));
    m_env->shipPackages();
    QVERIFY(m_agent.listen() != 0);
    QVERIFY(m_agent.loadCannedPhone(testsupport::fixturePath(QStringLiteral("fakephone"))) > 0);
    testsupport::serveMirrorListsPhone(m_agent);
    m_agent.answer(QStringLiteral("image_data"), FakeAgentReply::message(pictureListText()));
    for (const Picture &p : pictures)
        m_thumbnails.insert(p.path, jpegOf(10 + p.id.toInt(), 12));
    m_agent.setItems(QStringLiteral("getThumbnail"), m_thumbnails);
    QVERIFY(testsupport::pointRoadAtAgent(m_env->home(), m_agent.port()));

    m_window = testsupport::startRoadSession(*m_env, m_proc);
    testsupport::recordNotes(m_window, this, &m_notes);
}

void PicturesRoadTest::cleanupTestCase()
{
    QVERIFY(testsupport::endRoadSession(m_window));
}

void PicturesRoadTest::startupListsCameraAndLibrary()
{
    testsupport::connectMirrorPhoneAndCheckLists(*m_env, m_window, m_notes, serial);
    QTRY_VERIFY_WITH_TIMEOUT(notesOf(TRADE_PHONE_ANDROID_IMAGE_DATA, true).size() >= 2, 10000);
    const QList<Note> batches = notesOf(TRADE_PHONE_ANDROID_IMAGE_DATA, true);
    QCOMPARE(batches.size(), 2);
    // The screens route a batch by its folder: upper-cased, the camera's holds DCIM and CAMERA.
    const QString camera = batches.at(0).data.value(0).toUpper();
    QVERIFY(camera.contains("DCIM") && camera.contains("CAMERA"));
    QCOMPARE(idsOf(batches.at(0).data.value(1)), (QStringList{"5", "6", "7"}));
    const QString library = batches.at(1).data.value(0).toUpper();
    QVERIFY(!(library.contains("DCIM") && library.contains("CAMERA")));
    QCOMPARE(idsOf(batches.at(1).data.value(1)), (QStringList{"21", "22"}));
}

void PicturesRoadTest::thumbnailsComePairedWithTheirIds()
{
    QVERIFY(hasCurrentDevice());
    m_notes.clear();
    // The album and the library name their pictures; the loader starts once both have.
    m_window->responseNotifyUI(false, TRADE_IMAGE_GETPHOTOS, {"5", "6", "7"});
    m_window->responseNotifyUI(false, TRADE_IMAGE_GETIMGLIB, {"21", "22"});
    QTRY_VERIFY_WITH_TIMEOUT(notesOf(TRADE_IMAGE_GETPHOTOS, false).size() >= 5, 15000);
    QVERIFY(m_agent.waitForCommand(QStringLiteral("getThumbnail"), 2, 2000));

    QHash<QString, QString> fileById;
    for (const Note &note : notesOf(TRADE_IMAGE_GETPHOTOS, false)) {
        QVERIFY(!note.error);
        QCOMPARE(note.data.size(), 2);
        QVERIFY2(!fileById.contains(note.data.at(0)), qPrintable(note.data.at(0)));
        fileById.insert(note.data.at(0), note.data.at(1));
    }
    QCOMPARE(fileById.size(), 5);
    QSet<QString> files;
    for (const Picture &p : pictures) {
        const QString file = fileById.value(p.id);
        QVERIFY2(!file.isEmpty(), qPrintable(p.id));
        QCOMPARE(QFileInfo(file).absolutePath(), QFileInfo(sysInfoPaths().tmpDir).absoluteFilePath());
        // Each id's file holds that picture's own thumbnail.
        QCOMPARE(QImage(file).width(), 10 + p.id.toInt());
        files.insert(file);
    }
    QCOMPARE(files.size(), 5);
}

void PicturesRoadTest::originalForTheViewer()
{
    m_notes.clear();
    const QByteArray original = jpegOf(640, 480);
    m_agent.setItems(QStringLiteral("media_backup"), {{pictures.at(3).path, original}});
    m_window->requestData(TRADE_PHONE_ANDROID_GETPIC_ORIGINAL, {pictures.at(3).path, pictures.at(3).id});
    QTRY_VERIFY_WITH_TIMEOUT(!notesOf(TRADE_PHONE_ANDROID_GETPIC_ORIGINAL, true).isEmpty(), 10000);
    const Note answer = notesOf(TRADE_PHONE_ANDROID_GETPIC_ORIGINAL, true).first();
    QVERIFY(!answer.error);
    QCOMPARE(answer.data.value(0), pictures.at(3).id);
    QFile file(answer.data.value(1));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), original);
    QCOMPARE(m_agent.messagesFor(QStringLiteral("media_backup")).last().fields.value("path").toString(),
             pictures.at(3).path);
}

void PicturesRoadTest::deletingThreeSendsTheirPaths()
{
    m_notes.clear();
    const QStringList paths{pictures.at(0).path, pictures.at(2).path, pictures.at(4).path};
    m_window->requestData(TRADE_PHONE_ANDROID_DELETEPICFILE, paths);
    QTRY_VERIFY_WITH_TIMEOUT(!notesOf(TRADE_PHONE_ANDROID_DELETEPICFILE, true).isEmpty(), 10000);
    const Note answer = notesOf(TRADE_PHONE_ANDROID_DELETEPICFILE, true).first();
    QVERIFY(!answer.error);
    QCOMPARE(answer.data, paths);   // the screens drop the cells of these paths
    const QString sent = QString::fromUtf8(m_agent.messagesFor(QStringLiteral("deleteFile")).last().unescaped);
    for (const QString &path : paths)
        QVERIFY2(sent.contains(path), qPrintable(sent));
}

void PicturesRoadTest::refreshListsThePicturesAgain()
{
    m_notes.clear();
    const int asked = m_agent.messagesFor(QStringLiteral("image_data")).size();
    m_window->requestData(TRADE_VL_REQUEST_PICTURE, {"0"});
    // The screens hear the page's reload (they empty both lists), then the batches again.
    QTRY_VERIFY_WITH_TIMEOUT(notesOf(TRADE_PHONE_ANDROID_IMAGE_DATA, true).size() >= 2, 10000);
    QVERIFY(!notesOf(TRADE_VL_REQUEST_PICTURE, false).isEmpty());
    QCOMPARE(m_agent.messagesFor(QStringLiteral("image_data")).size(), asked + 1);
    const QList<Note> batches = notesOf(TRADE_PHONE_ANDROID_IMAGE_DATA, true);
    QCOMPARE(idsOf(batches.at(0).data.value(1)), (QStringList{"5", "6", "7"}));
    QCOMPARE(idsOf(batches.at(1).data.value(1)), (QStringList{"21", "22"}));
}

// Three pictures exported to a folder where the second one's name is taken by a folder: the two
// others arrive with the phone's bytes, and the export ends with two of three.
void PicturesRoadTest::exportCountsAnUnwritableFileAsFailed()
{
    const QString target = m_env->home() + "/exported";
    QVERIFY(QDir().mkpath(target + "/c2.jpg"));
    QHash<QString, QByteArray> files;
    for (int i : {0, 1, 2})
        files.insert(pictures.at(i).path, jpegOf(30 + i, 20));
    m_agent.setItems(QStringLiteral("media_backup"), files);
    MARLO::setFolderChooser([&target](const QString &, const QString &) { return target; });
    m_notes.clear();
    m_window->responseNotifyUI(false, TRADE_IMAGE_PHOTOEXPORT,
                               {pictures.at(0).path, pictures.at(1).path, pictures.at(2).path});
    QTRY_VERIFY_WITH_TIMEOUT(!notesOf(TRADE_IMAGE_PHOTOEXPORT, false).isEmpty()
                                 && notesOf(TRADE_IMAGE_PHOTOEXPORT, false).last().data.value(0) == "-1", 15000);
    MARLO::setFolderChooser(nullptr);
    QCOMPARE(notesOf(TRADE_IMAGE_PHOTOEXPORT, false).last().data, (QStringList{"-1", "2", "3"}));
    for (int i : {0, 2}) {
        QFile file(target + "/" + extractFileName(pictures.at(i).path));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        QCOMPARE(file.readAll(), files.value(pictures.at(i).path));
    }
    QVERIFY(QFileInfo(target + "/c2.jpg").isDir());
}

// An uninstall over the WLAN: the agent's answer becomes the window's result signal, which the
// task manager listens to; a failing agent gives the failure code.
void PicturesRoadTest::wlanUninstallResultReachesTheWindow()
{
    QList<QVariantList> results;
    QMetaObject::Connection c = connect(m_window, &MARLO::signalWifiUnInstallResult, this,
                                        [&results](const QStringList &task, bool ok, const QString &text) {
                                            results << QVariantList{task, ok, text};
                                        });
    m_agent.answer(QStringLiteral("uninstallation"), FakeAgentReply::message(R"({"state":"success"})"));
    m_window->requestData(TRADE_PHONE_ANDROID_WIFI_UNINSTALL_APP, {"com.example.game"});
    QTRY_COMPARE_WITH_TIMEOUT(results.size(), 1, 10000);
    m_agent.answer(QStringLiteral("uninstallation"), FakeAgentReply::error());
    m_window->requestData(TRADE_PHONE_ANDROID_WIFI_UNINSTALL_APP, {"com.example.other"});
    QTRY_COMPARE_WITH_TIMEOUT(results.size(), 2, 10000);
    disconnect(c);
    QCOMPARE(results.at(0), (QVariantList{QStringList{"com.example.game"}, true, "0"}));
    QCOMPARE(results.at(1), (QVariantList{QStringList{"com.example.other"}, false, "5"}));
}

QTEST_MAIN(PicturesRoadTest)
#include "tst_picturesroad.moc"
