// The self-update against the fake web service in TLS mode: a certificate made for 127.0.0.1 at
// test time and trusted by this process alone, and a signing key pair made at test time. A newer
// version with a good signature is kept and announced; anything else leaves the installed
// descriptor and the program's folder as they were and keeps no package.
#include "app/webservices.h"
#include "core/appenv.h"
#include "core/filehelpers.h"
#include "core/syscfg.h"
#include "fakes/fakewebservice.h"
#include "market/packagesignature.h"
#include "market/selfupdate.h"
#include "platform/desktopopen.h"
#include "testsupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// One builder serves both the installed and the offered descriptor, so the two differ only in the
// values passed in. The three-argument arg() fills all places in one pass, so a percent sign
// inside a value is not taken for a place marker.
QByteArray descriptor(const QString &base, const QString &version, const QString &name = QStringLiteral("marlou.xml"))
{
    return QStringLiteral("<?xml version=\"1.0\"?>\n<update>\n    <win root=\"vellumar\">\n"
                          "        <item number=\"url\">%1</item>\n        <item number=\"version\">%2</item>\n"
                          "        <item number=\"note\"></item>\n        <item number=\"name\">%3</item>\n"
                          "    </win>\n</update>\n")
        .arg(base, version, name)
        .toUtf8();
}

// False when the tool does not start within 10 s, does not end within 30 s, crashes or exits with
// a non-zero code. The output is filled as soon as the process has ended, so it counts only when
// the result is true.
bool runOpenssl(const QStringList &args, const QByteArray &input = QByteArray(), QByteArray *output = nullptr)
{
    QProcess process;
    process.start(QStringLiteral("openssl"), args);
    if (!process.waitForStarted(10000))
        return false;
    process.write(input);
    // Gives a command that reads standard input its end of file; without this it could wait for
    // more until the 30 s limit.
    process.closeWriteChannel();
    if (!process.waitForFinished(30000))
        return false;
    if (output)
        *output = process.readAllStandardOutput();
    // The exit code means something only after a normal exit, so the status is asked first.
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// A missing file and an empty one both give an empty array, so callers that care check for
// existence separately.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The folder must already exist. A failed QVERIFY marks the test as failed but returns only from
// this helper, so the caller goes on. The file is flushed and closed on return, which lets openssl
// read it right afterwards.
void writeAll(const QString &path, const QByteArray &data)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(data);
}

// A hash of every file below the folder, to see that nothing in it changed.
QByteArray folderPrint(const QString &folder)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    QStringList files;
    while (it.hasNext())
        files << it.next();
    // The iterator promises no order, and the hash depends on it, so the paths are sorted first.
    files.sort();
    // The path is hashed along with the contents, so a renamed file shows as well. The zero byte
    // marks where the path ends: otherwise "ab" holding "c" would hash like "a" holding "bc".
    // Empty folders do not show.
    for (const QString &file : files)
        hash.addData(file.toUtf8() + '\0' + readAll(file));
    return hash.result();
}

} // namespace

// The environment, the server and the keys are made once and shared by all tests, while init()
// clears what a test or data row left behind. A test that changes a setting has to put it back
// itself, as init() does not.
class SelfUpdateTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void compareVersions_data();
    void compareVersions();
    void signatureCheck();
    void update_data();
    void update();
    void httpBaseMakesNoRequest();
    void noKeyAcceptsNothing();
    void folderOperations();
    void announcementOpensTheFolder();

private:
    // An empty base stands for this server's own https address.
    void installDescriptor(const QString &version, const QString &base = QString());
    // Runs one check; returns the announced versions.
    QStringList runCheck();
    // Valid only once the server listens, since the port comes from it. The host must stay the
    // address named in the certificate made by initTestCase().
    QString base() const { return QStringLiteral("https://127.0.0.1:%1/marlo/").arg(m_web.port()); }

    testsupport::AppFolder m_folder;
    QTemporaryDir m_keys;
    QTemporaryDir m_data;   // the user's data folders, apart from the program's folder
    FakeWebService m_web;
    QByteArray m_publicKey;
    // Kept as a path because openssl reads the key from a file for each signature.
    QString m_privateKeyPath;
};

void SelfUpdateTest::initTestCase()
{
    QVERIFY(m_folder.isValid() && m_keys.isValid());
    QCOMPARE(setupAppEnvironment(m_folder.path()), 0);
    QCOMPARE(AppSysInit("tst_selfupdate"), 0);
    QVERIFY(m_data.isValid());
    const QString data = m_data.path();
    QCOMPARE(SetSysCfgString("SYSTEM", "SYSINFO", "TMPDIR", data + QStringLiteral("/tmp")), 0);
    QCOMPARE(SetSysCfgString("SYSTEM", "SYSINFO", "DOWNLOADDIR", data + QStringLiteral("/download")), 0);
    QCOMPARE(SetSysCfgString("SYSTEM", "SYSINFO", "WEBTIMEOUT", QStringLiteral("1500")), 0);
    QCOMPARE(loadSysCfgValues(), 0);
    // Made the program's way: the scratch folder is marked as its own, so it may be emptied.
    QVERIFY(createWorkingFolders());

    // The server's certificate, for 127.0.0.1, trusted by this process only.
    const QString certPath = m_keys.filePath(QStringLiteral("server.crt"));
    const QString keyPath = m_keys.filePath(QStringLiteral("server.key"));
    // The key is left unencrypted so that QSslKey can read it without a passphrase. The address
    // stands in the subject alternative name because the client compares the host of the URL with
    // the certificate.
    QVERIFY(runOpenssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                        "-keyout", keyPath, "-out", certPath, "-days", "2", "-subj", "/CN=127.0.0.1",
                        "-addext", "subjectAltName=IP:127.0.0.1"}));
    const QList<QSslCertificate> certificates = QSslCertificate::fromPath(certPath);
    QCOMPARE(certificates.size(), 1);
    // The algorithm has to match the "ec" key made above; with another one the key would come out
    // null.
    const QSslKey serverKey(readAll(keyPath), QSsl::Ec);
    QVERIFY(!serverKey.isNull());
    QSslConfiguration trusted = QSslConfiguration::defaultConfiguration();
    // This replaces the list of authorities instead of adding to it, so connections using the
    // default configuration accept this one certificate and none of the system's.
    trusted.setCaCertificates({certificates.first()});
    QSslConfiguration::setDefaultConfiguration(trusted);
    m_web.useTls(certificates.first(), serverKey);
    QVERIFY(m_web.listen() != 0);

    // The maker's signing key pair; the public half lies in ETCDIR under the configured name.
    m_privateKeyPath = m_keys.filePath(QStringLiteral("signing.pem"));
    QVERIFY(runOpenssl({"genpkey", "-algorithm", "ed25519", "-out", m_privateKeyPath}));
    // The public half is taken from standard output as PEM text, the form in which both the key
    // file and verifyEd25519() get it.
    QVERIFY(runOpenssl({"pkey", "-in", m_privateKeyPath, "-pubout"}, QByteArray(), &m_publicKey));
    writeAll(sysInfoPaths().etcDir + QStringLiteral("/marlou.pub"), m_publicKey);
    QCOMPARE(SetSysCfgString("SYSTEM", "SYSINFO", "UPDATEKEY", QStringLiteral("marlou.pub")), 0);
}

void SelfUpdateTest::init()
{
    m_web.clearRoutes();
    m_web.clearRequests();
    QDir(sysInfoPaths().tmpDir).removeRecursively();
    QVERIFY(createWorkingFolders());
    QDir(VellumarOS::keptFolder()).removeRecursively();
}

void SelfUpdateTest::installDescriptor(const QString &version, const QString &baseAddress)
{
    writeAll(sysInfoPaths().etcDir + QStringLiteral("/marlou.xml"),
             descriptor(baseAddress.isEmpty() ? base() : baseAddress, version));
}

// The result holds one entry per announcement, so a version announced twice fails the comparison
// in update().
QStringList SelfUpdateTest::runCheck()
{
    VellumarOS update;
    QStringList announced;
    connect(&update, &VellumarOS::signalUpdateReady, this,
            [&announced](const QString &version, const QString &folder) {
                // Noted before the check, because a failing QCOMPARE leaves the lambda at once.
                announced << version;
                QCOMPARE(folder, VellumarOS::keptFolder());
            });
    // The spy is set up before the check starts, as the signal may come from within checkUpdate()
    // itself. In that case wait() is skipped: it looks for a further signal and would idle for the
    // full 10 s.
    QSignalSpy finished(&update, &VellumarOS::signalFinished);
    update.checkUpdate();
    if (finished.isEmpty())
        finished.wait(10000);
    return announced;
}

void SelfUpdateTest::compareVersions_data()
{
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    QTest::addColumn<int>("order");
    QTest::newRow("last part") << "v1.6.0.1" << "v1.6.0.2" << -1;
    QTest::newRow("equal") << "v1.6.0.2" << "v1.6.0.2" << 0;
    // Digits simply joined would give 12100 against 1300 and the wrong order. Part by part, 1
    // equals 1 and then 2 against 3 decides, before the 10 is reached.
    QTest::newRow("a two-digit part") << "v1.2.10.0" << "v1.3.0.0" << -1;
    QTest::newRow("the other way") << "v1.3.0.0" << "v1.2.10.0" << 1;
    QTest::newRow("missing parts are zero") << "v1.3" << "v1.3.0.0" << 0;
    // Text that is no version ranks below even the lowest real one, and two such texts rank equal,
    // as the next row shows.
    QTest::newRow("capital V is no number") << "V2.0" << "v0.0.0.1" << -1;
    QTest::newRow("two non-numbers") << "beta" << "V9" << 0;
    QTest::newRow("empty against a version") << "" << "v1" << -1;
}

void SelfUpdateTest::compareVersions()
{
    QFETCH(QString, left);
    QFETCH(QString, right);
    QFETCH(int, order);
    const int result = VellumarOS::compareVersions(left, right);
    // Only the sign of the result matters, so it is reduced to -1, 0 or 1 before comparing.
    QCOMPARE(result < 0 ? -1 : (result > 0 ? 1 : 0), order);
}

void SelfUpdateTest::signatureCheck()
{
    const QByteArray data = "package bytes";
    const QString dataPath = m_keys.filePath(QStringLiteral("data.bin"));
    writeAll(dataPath, data);
    QByteArray signature;
    // Ed25519 signs the message itself and not a digest made beforehand, hence -rawin. The output
    // is the bare 64-byte signature.
    QVERIFY(runOpenssl({"pkeyutl", "-sign", "-rawin", "-inkey", m_privateKeyPath, "-in", dataPath}, QByteArray(),
                       &signature));
    QCOMPARE(signature.size(), 64);
    QVERIFY(verifyEd25519(m_publicKey, data, signature));
    QVERIFY(!verifyEd25519(m_publicKey, data + "x", signature));
    QByteArray flipped = signature;
    // Flipping one bit keeps the length at 64, so the refusal has to come from the verification;
    // the 63-byte case below covers the length.
    flipped[10] = char(flipped[10] ^ 1);
    QVERIFY(!verifyEd25519(m_publicKey, data, flipped));
    QVERIFY(!verifyEd25519(m_publicKey, data, signature.left(63)));
    QVERIFY(!verifyEd25519("not a key", data, signature));
}

void SelfUpdateTest::update_data()
{
    QTest::addColumn<QString>("installed");
    QTest::addColumn<QString>("offered");
    QTest::addColumn<QString>("fault");        // "", "badsig", "nosig", "404", "cut", "silent"
    // Tells whether the package itself was requested. It is false where the offered version is
    // equal or older, since the check must then end after the descriptor.
    QTest::addColumn<bool>("packageAsked");
    QTest::addColumn<bool>("kept");

    QTest::newRow("newer, good signature") << "v1.6.0.1" << "v1.6.0.2" << "" << true << true;
    QTest::newRow("equal versions") << "v1.6.0.2" << "v1.6.0.2" << "" << false << false;
    QTest::newRow("1.2.10.0 to 1.3.0.0") << "v1.2.10.0" << "v1.3.0.0" << "" << true << true;
    QTest::newRow("1.3.0.0 to 1.2.10.0") << "v1.3.0.0" << "v1.2.10.0" << "" << false << false;
    QTest::newRow("bad signature") << "v1.6.0.1" << "v1.6.0.2" << "badsig" << true << false;
    QTest::newRow("missing signature") << "v1.6.0.1" << "v1.6.0.2" << "nosig" << true << false;
    QTest::newRow("package not found") << "v1.6.0.1" << "v1.6.0.2" << "404" << true << false;
    QTest::newRow("cut download") << "v1.6.0.1" << "v1.6.0.2" << "cut" << true << false;
    QTest::newRow("silent download") << "v1.6.0.1" << "v1.6.0.2" << "silent" << true << false;
}

void SelfUpdateTest::update()
{
    QFETCH(QString, installed);
    QFETCH(QString, offered);
    QFETCH(QString, fault);
    QFETCH(bool, packageAsked);
    QFETCH(bool, kept);

    installDescriptor(installed);
    const QString installedPath = sysInfoPaths().etcDir + QStringLiteral("/marlou.xml");
    const QByteArray before = readAll(installedPath);
    // Taken after the descriptor is installed, so the same descriptor must be back in place before
    // the second print at the end.
    const QByteArray programBefore = folderPrint(appHomeDir());

    const QByteArray package = "PK\x03\x04 a new marlo " + offered.toUtf8();
    const QString packagePath = m_keys.filePath(QStringLiteral("package.zip"));
    writeAll(packagePath, package);
    QByteArray signature;
    QVERIFY(runOpenssl({"pkeyutl", "-sign", "-rawin", "-inkey", m_privateKeyPath, "-in", packagePath}, QByteArray(),
                       &signature));
    // XOR with a non-zero value is sure to change the byte, and the length stays right.
    if (fault == QLatin1String("badsig"))
        signature[0] = char(signature[0] ^ 0x55);

    const QByteArray offeredDescriptor = descriptor(base(), offered);
    // One route object is filled again for each path, so a field keeps its value until it is set
    // anew. A file that should be missing simply gets no route.
    FakeWebRoute route;
    route.method = "GET";
    route.path = "/marlo/marlou.xml";
    route.body = offeredDescriptor;
    m_web.addRoute(route);
    const QByteArray packageUrlPath = "/marlo/" + offered.toUtf8() + ".zip";
    if (fault != QLatin1String("404")) {
        route.path = packageUrlPath;
        route.body = package;
        route.cutAfter = fault == QLatin1String("cut") ? 8 : -1;
        route.silent = fault == QLatin1String("silent");
        m_web.addRoute(route);
    }
    // Reset so that the faults meant for the package do not carry over to the signature's route.
    route.cutAfter = -1;
    route.silent = false;
    if (fault != QLatin1String("nosig")) {
        route.path = packageUrlPath + ".sig";
        route.body = signature;
        m_web.addRoute(route);
    }

    const QStringList announced = runCheck();

    QList<QByteArray> paths;
    for (const FakeWebRequest &request : m_web.requests())
        paths << request.path();
    // value(0) gives an empty array when nothing was requested, so the comparison fails cleanly
    // instead of reading past the end.
    QCOMPARE(paths.value(0), QByteArray("/marlo/marlou.xml"));
    // Whole paths are compared, so a request for the .sig file does not count as one for the
    // package.
    QCOMPARE(paths.contains(packageUrlPath), packageAsked);

    const QString keptPath = VellumarOS::keptFolder() + QLatin1Char('/') + offered + QStringLiteral(".zip");
    QCOMPARE(QFile::exists(keptPath), kept);
    // Nothing is left in the temporary folder but the downloaded descriptor.
    QCOMPARE(QDir(sysInfoPaths().tmpDir).entryList(QDir::Files), QStringList{"marlou.xml"});
    if (kept) {
        QCOMPARE(readAll(keptPath), package);
        QCOMPARE(announced, QStringList{offered});
        // The offered descriptor takes the installed one's place byte for byte, so the next check
        // compares against the new version.
        QCOMPARE(readAll(installedPath), offeredDescriptor);
        // The mask covers the group and other bits; none may be set, which leaves the folder to
        // its owner.
        QCOMPARE(QFile::permissions(VellumarOS::keptFolder()) & 0x0077, QFileDevice::Permissions());
    } else {
        QVERIFY(announced.isEmpty());
        QCOMPARE(readAll(installedPath), before);
    }
    // The program's own folder is never touched (the descriptor aside).
    QFile::remove(installedPath);
    // A kept update has changed the descriptor, so the old bytes go back before the folder is
    // hashed again.
    writeAll(installedPath, before);
    QCOMPARE(folderPrint(appHomeDir()), programBefore);
}

void SelfUpdateTest::httpBaseMakesNoRequest()
{
    installDescriptor(QStringLiteral("v1.0"), QStringLiteral("http://127.0.0.1:%1/marlo/").arg(m_web.port()));
    runCheck();
    // Lets the event loop run a little longer, so that a request sent late would still be
    // recorded.
    QTest::qWait(100);
    QVERIFY(m_web.requests().isEmpty());
}

void SelfUpdateTest::noKeyAcceptsNothing()
{
    QCOMPARE(SetSysCfgString("SYSTEM", "SYSINFO", "UPDATEKEY", QStringLiteral("missing.pub")), 0);
    installDescriptor(QStringLiteral("v1.0"));
    FakeWebRoute route;
    route.method = "GET";
    route.path = "/marlo/marlou.xml";
    route.body = descriptor(base(), QStringLiteral("v2.0"));
    m_web.addRoute(route);
    route.path = "/marlo/v2.0.zip";
    route.body = "PK";
    m_web.addRoute(route);
    route.path = "/marlo/v2.0.zip.sig";
    // The right length but no real signature; with v2.0 offered over v1.0 and all three files
    // served, the check gets as far as the key.
    route.body = QByteArray(64, 'x');
    m_web.addRoute(route);
    QVERIFY(runCheck().isEmpty());
    QCOMPARE(SetSysCfgString("SYSTEM", "SYSINFO", "UPDATEKEY", QStringLiteral("marlou.pub")), 0);
    QVERIFY(!QFile::exists(VellumarOS::keptFolder() + QStringLiteral("/v2.0.zip")));
    QVERIFY(!QFile::exists(sysInfoPaths().tmpDir + QStringLiteral("/v2.0.zip")));
}

void SelfUpdateTest::folderOperations()
{
    const QString tmp = sysInfoPaths().tmpDir;
    // The differing tail shows that the output is complete to its last byte, 5003 in all.
    const QByteArray text = QByteArray(5000, 'a') + "end";
    writeAll(tmp + QStringLiteral("/packed"), qCompress(text));
    QVERIFY(VellumarOS::decompressFile(tmp + QStringLiteral("/packed"), tmp + QStringLiteral("/plain")));
    QCOMPARE(readAll(tmp + QStringLiteral("/plain")), text);

    QVERIFY(VellumarOS::emptyFolder(tmp));
    QCOMPARE(QDir(tmp).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QLatin1String(ownFolderMarker)});   // only the program's own mark stays
    // A folder that does not exist counts as emptied.
    QVERIFY(VellumarOS::emptyFolder(tmp + QStringLiteral("/absent")));
    // Only the program's own data folders are emptied.
    QVERIFY(!VellumarOS::emptyFolder(sysInfoPaths().etcDir));
    // The refusal must come before anything is deleted, so a file known to lie there is looked
    // for.
    QVERIFY(QFile::exists(sysInfoPaths().etcDir + QStringLiteral("/marlo.cfg")));
}

void SelfUpdateTest::announcementOpensTheFolder()
{
    QList<QUrl> opened;
    // Stands in for the desktop, so the test records the address and no file manager opens.
    setLocalPathOpener([&opened](const QUrl &url) {
        opened << url;
        return true;
    });
    QSystemTrayIcon tray;
    announceUpdateReady(&tray, QStringLiteral("v1.6.0.2"), VellumarOS::keptFolder());
    // The signal is emitted by hand, so no message has to be shown or clicked. Two clicks must
    // give exactly one opened folder.
    emit tray.messageClicked();
    emit tray.messageClicked();   // a later message's click is not this one's
    // The opener holds a reference to the local list, so it must be gone before this function
    // returns.
    setLocalPathOpener({});
    QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(VellumarOS::keptFolder())});
}

// QSystemTrayIcon needs a full QApplication, so the guiless main will not do here.
QTEST_MAIN(SelfUpdateTest)
#include "tst_selfupdate.moc"
