// The device cache file: lookups, changes, damaged files and concurrent writers.
#include "device/xmloperation.h"
#include "testsupport.h"

#include <QDomDocument>
#include <QTemporaryDir>
#include <QtConcurrent>
#include <QtTest>

namespace {

// Values of the flag attribute. The same device may be stored once under each flag.
const QString android = QStringLiteral("AndroidXml");
const QString unknown = QStringLiteral("UnknowCommitXml");

// Gives an empty array for a file that is missing, so callers cannot tell that from an empty file.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns nothing because QVERIFY leaves the function with a plain return. The file is closed at
// the end, so the data is on its way to the disk before a cache reads it.
void writeAll(const QString &path, const QByteArray &data)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
}

// The starting file of several tests. Its device name is in lower case, so that ABC123 can show
// which operations ignore case.
const QByteArray oneEntry = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DeviceInfo>\n"
                            "    <DeviceInfoItem flag=\"AndroidXml\">\n        <Pid>4ee7</Pid>\n"
                            "        <Vid>18d1</Vid>\n        <Device>abc123</Device>\n"
                            "        <Model>Nexus 5</Model>\n    </DeviceInfoItem>\n</DeviceInfo>\n";

} // namespace

class XmlOperationTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void createsGoldenFile();
    void lookups_data();
    void lookups();
    void addDevice_data();
    void addDevice();
    void removeComparesExactly();
    void addOrReplace();
    void updateKeepsIdsAndPassedDevice();
    void attributeNotNamedFlag();
    void otherRootIsLeftAlone();
    void damagedFileIsReplaced();
    void unwritableFolderIsReported();
    void twoThreadsAdding();

private:
    // Valid only after init() has made the folder.
    QString path() const { return m_dir->path() + QStringLiteral("/vellumar.xml"); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

// A new folder for each test and data row. Replacing the pointer also deletes the previous folder
// with its files.
void XmlOperationTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
}

void XmlOperationTest::createsGoldenFile()
{
    // The driver folder is made when the first entry is written.
    XmlOperation cache(m_dir->path() + QStringLiteral("/driver/vellumar.xml"), nullptr);
    QVERIFY(cache.addDevice("4EE7", "18D1", "0123456789ABCDEF", "", android));
    // Same device, other flag: this adds a second entry instead of changing the first.
    QVERIFY(cache.addDevice("4EE7", "18D1", "0123456789ABCDEF", "Nexus 5", "3"));
    // Compared byte by byte, so order, indentation and line ends of the written file are fixed
    // too.
    QCOMPARE(readAll(cache.path()), testsupport::readFixture(QStringLiteral("devicecache/two-entries.xml")));
}

void XmlOperationTest::lookups_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("flag");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("model");
    QTest::newRow("exact") << "abc123" << android << true << "Nexus 5";
    QTest::newRow("device case ignored") << "ABC123" << android << true << "Nexus 5";
    // The flag is part of the match, so the same device under another flag is not found.
    QTest::newRow("other flag") << "abc123" << unknown << false << "";
    QTest::newRow("other device") << "abc124" << android << false << "";
}

void XmlOperationTest::lookups()
{
    QFETCH(QString, device);
    QFETCH(QString, flag);
    QFETCH(bool, found);
    QFETCH(QString, model);
    writeAll(path(), oneEntry);
    XmlOperation cache(path(), nullptr);
    // The ids play no part in a lookup.
    QCOMPARE(cache.hasDevice("ffff", "0000", device, flag), found);
    // A lookup that finds nothing gives an empty model, as the last two rows expect.
    QCOMPARE(cache.deviceModel("ffff", "0000", device, flag), model);
}

void XmlOperationTest::addDevice_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("flag");
    QTest::addColumn<int>("entries");
    // Device and flag identify an entry. ABC123 matches abc123 here, so the count stays 1 although
    // the ids passed in differ.
    QTest::newRow("same device other case") << "ABC123" << android << 1;
    QTest::newRow("same device other flag") << "abc123" << "3" << 2;
    QTest::newRow("new device") << "def456" << android << 2;
}

void XmlOperationTest::addDevice()
{
    QFETCH(QString, device);
    QFETCH(QString, flag);
    QFETCH(int, entries);
    writeAll(path(), oneEntry);
    XmlOperation cache(path(), nullptr);
    // Adding a device that is already there also returns true.
    QVERIFY(cache.addDevice("1111", "2222", device, "", flag));
    QDomDocument document;
    QVERIFY(document.setContent(readAll(path())));
    QCOMPARE(document.documentElement().elementsByTagName("DeviceInfoItem").count(), entries);
}

void XmlOperationTest::removeComparesExactly()
{
    writeAll(path(), oneEntry);
    XmlOperation cache(path(), nullptr);
    // Removal heeds case, unlike the lookups: ABC123 leaves the entry for abc123 alone, and only
    // the exact spelling below takes it out.
    cache.removeDevice("4ee7", "18d1", "ABC123", android);
    QVERIFY(cache.hasDevice("", "", "abc123", android));
    cache.removeDevice("4ee7", "18d1", "abc123", android);
    QVERIFY(!cache.hasDevice("", "", "abc123", android));
}

void XmlOperationTest::addOrReplace()
{
    XmlOperation cache(path(), nullptr);
    // Missing file: created with the new entry.
    QVERIFY(cache.addOrReplaceDevice("4ee7", "18d1", "abc123", "Nexus 5", unknown, android));
    // The last two arguments are the flag to look for and the flag to write. The new entry
    // therefore stands under the Android flag, not the unknown one.
    QCOMPARE(cache.deviceModel("", "", "abc123", android), QStringLiteral("Nexus 5"));
    // No exact match: nothing changes.
    const QByteArray before = readAll(path());
    // Finding nothing to replace still returns true. Only a missing file leads to a new entry.
    QVERIFY(cache.addOrReplaceDevice("4ee7", "18d1", "zzz", "Other", android, android));
    QCOMPARE(readAll(path()), before);
    // A match is replaced in place.
    QVERIFY(cache.addOrReplaceDevice("4ee7", "18d1", "abc123", "Nexus 5X", android, "3"));
    // The old flag is gone because the entry itself was changed, with the new flag and model now
    // on it.
    QVERIFY(!cache.hasDevice("", "", "abc123", android));
    QCOMPARE(cache.deviceModel("", "", "abc123", "3"), QStringLiteral("Nexus 5X"));
}

void XmlOperationTest::updateKeepsIdsAndPassedDevice()
{
    writeAll(path(), oneEntry);
    XmlOperation cache(path(), nullptr);
    // The entry is found regardless of case. The passed spelling is then written, so abc123
    // becomes ABC123, while both ids stay as they were.
    QVERIFY(cache.updateDevice("ABC123", android, "Pixel"));
    const QByteArray text = readAll(path());
    QVERIFY(text.contains("<Pid>4ee7</Pid>"));
    QVERIFY(text.contains("<Vid>18d1</Vid>"));
    QVERIFY(text.contains("<Device>ABC123</Device>"));
    QVERIFY(text.contains("<Model>Pixel</Model>"));
}

void XmlOperationTest::attributeNotNamedFlag()
{
    writeAll(path(), "<?xml version=\"1.0\"?><DeviceInfo><DeviceInfoItem kind=\"AndroidXml\">"
                     "<Pid/><Vid/><Device>abc</Device><Model/></DeviceInfoItem></DeviceInfo>");
    XmlOperation cache(path(), nullptr);
    // The value fits, but it stands in an attribute called kind. Only one named flag is compared.
    QVERIFY(!cache.hasDevice("", "", "abc", android));
}

void XmlOperationTest::otherRootIsLeftAlone()
{
    const QByteArray other = "<?xml version=\"1.0\"?><Devices><DeviceInfoItem flag=\"AndroidXml\"><Pid/><Vid/>"
                             "<Device>abc</Device><Model/></DeviceInfoItem></Devices>";
    writeAll(path(), other);
    XmlOperation cache(path(), nullptr);
    // The entry inside would match, but it does not lie under a DeviceInfo root.
    QVERIFY(!cache.hasDevice("", "", "abc", android));
    cache.removeDevice("", "", "abc", android);
    cache.updateDevice("abc", android, "x");
    cache.addOrReplaceDevice("", "", "abc", "x", android, android);
    // The file is sound XML, just not a device cache, so none of the three changes above may write
    // to it.
    QCOMPARE(readAll(path()), other);
}

void XmlOperationTest::damagedFileIsReplaced()
{
    writeAll(path(), "<DeviceInfo><DeviceInfoItem flag=");
    XmlOperation cache(path(), nullptr);
    // Reading a damaged file finds nothing and is not an error.
    QVERIFY(!cache.hasDevice("", "", "abc", android));
    QVERIFY(cache.addDevice("4ee7", "18d1", "abc", "", android));
    QVERIFY(cache.hasDevice("", "", "abc", android));
    // Adding starts a new file, and the unreadable content is kept beside it byte for byte.
    QCOMPARE(readAll(path() + QStringLiteral(".damaged")), QByteArray("<DeviceInfo><DeviceInfoItem flag="));
}

void XmlOperationTest::unwritableFolderIsReported()
{
    // The driver folder's place is taken by a file: nothing can be written there.
    writeAll(m_dir->path() + QStringLiteral("/driver"), "not a folder");
    XmlOperation cache(m_dir->path() + QStringLiteral("/driver/vellumar.xml"), nullptr);
    // Has to come before the call that warns. QtTest also fails the test if the expected warning
    // does not appear.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot write the device cache"));
    QVERIFY(!cache.addDevice("4ee7", "18d1", "abc", "", android));
}

void XmlOperationTest::twoThreadsAdding()
{
    const int perThread = 40;
    const auto addMany = [this](const QString &prefix) {
        // Each thread has its own object on the same path, so a lock inside one object would not
        // be enough to keep the writers apart.
        XmlOperation cache(path(), nullptr);
        for (int i = 0; i < perThread; ++i)
            cache.addDevice("4ee7", "18d1", prefix + QString::number(i), "", android);
    };
    // The prefixes keep the names apart, A0 to A39 and B0 to B39. Equal names would be stored once
    // and spoil the count.
    QFuture<void> first = QtConcurrent::run(addMany, QStringLiteral("A"));
    QFuture<void> second = QtConcurrent::run(addMany, QStringLiteral("B"));
    first.waitForFinished();
    second.waitForFinished();
    QDomDocument document;
    QVERIFY(document.setContent(readAll(path())));
    // Each add reads the file, changes it and writes it back. If two of them overlapped, one entry
    // would be lost and the count would fall below 80.
    QCOMPARE(document.documentElement().elementsByTagName("DeviceInfoItem").count(), 2 * perThread);
}

QTEST_GUILESS_MAIN(XmlOperationTest)
#include "tst_xmloperation.moc"
