// Every #include "..." of the program's folders against the layer graph the build declares
// (generated/layers.txt, one "<folder>: <lower folders>" line per layer): a file includes headers of
// its own layer and of the layers below it, never of a layer above or of one beside it.

#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

namespace {

// Reads a table of layers and checks the quoted includes of the source tree against it. LayerGraph
// holds the table and decides whether a folder may include a header; LayersTest loads it once in
// initTestCase, and the other tests depend on that. The graph is first checked for loops, and the
// rule is tried on known pairs of folder and header. Then each layer's folder is scanned, with the
// same refusal method judging the real includes.
class LayerGraph
{
public:
    // Stops at the first bad line, with the path and line number in error; layers read before it
    // stay in the table. A second line for the same folder replaces the first.
    bool read(const QString &path, QString *error)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            *error = path + QLatin1String(": ") + file.errorString();
            return false;
        }
        int lineNo = 0;
        while (!file.atEnd()) {
            const QString line = QString::fromUtf8(file.readLine()).trimmed();
            // Counted before blank lines are skipped, so the number in an error matches the file.
            ++lineNo;
            if (line.isEmpty())
                continue;
            const int colon = line.indexOf(QLatin1Char(':'));
            // Covers a missing colon (-1) and an empty folder name (0). An empty name therefore
            // never becomes a layer, which refusal relies on.
            if (colon <= 0) {
                *error = QStringLiteral("%1:%2: no \"<folder>:\"").arg(path).arg(lineNo);
                return false;
            }
            // "core: platform" is stored as core with the one entry platform. Skipping empty parts
            // drops the blank after the colon, and a layer with nothing below it gets an empty
            // list.
            m_below.insert(line.left(colon),
                           line.mid(colon + 1).split(QLatin1Char(' '), Qt::SkipEmptyParts));
        }
        return true;
    }

    // The order is that of a hash, so callers must not rely on it.
    QStringList folders() const { return m_below.keys(); }
    bool isLayer(const QString &folder) const { return m_below.contains(folder); }

    // The folder and every layer it stands on, directly or through others.
    QSet<QString> reachable(const QString &folder) const
    {
        // Besides collecting the result, this set ends the walk when layers stand on each other,
        // so graphHasNoLoop can call this method on a looping graph.
        QSet<QString> seen;
        QStringList pending{folder};
        while (!pending.isEmpty()) {
            const QString next = pending.takeLast();
            if (seen.contains(next))
                continue;
            seen.insert(next);
            // A folder that has no line in the table adds nothing here.
            pending += m_below.value(next);
        }
        return seen;
    }

    // Empty when a file of folder may include the header; otherwise why not.
    QString refusal(const QString &folder, const QString &header) const
    {
        // "core/syscfg.h" gives core. A header without a folder gives an empty target, which is
        // never a layer, so it is accepted.
        const int slash = header.indexOf(QLatin1Char('/'));
        const QString target = slash > 0 ? header.left(slash) : QString();
        if (!isLayer(target))
            return QString();  // not a program header (a library's or a generated one's own path)
        // The set contains the folder itself, so this also admits headers of the file's own layer.
        if (reachable(folder).contains(target))
            return QString();
        // The target is not below the folder, so the question is turned round: app reaches core,
        // which makes app/marlo.h a higher layer for core. When neither reaches the other, they
        // stand side by side.
        return reachable(target).contains(folder) ? QStringLiteral("a higher layer")
                                                   : QStringLiteral("a layer beside it");
    }

private:
    QHash<QString, QStringList> m_below;
};

} // namespace

class LayersTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void graphHasNoLoop();
    void rule_data();
    void rule();
    void programFolder_data();
    void programFolder();

private:
    // Filled by initTestCase before any data function runs, so programFolder_data can take its
    // rows from it.
    LayerGraph m_graph;
};

void LayersTest::initTestCase()
{
    QString error;
    QVERIFY2(m_graph.read(QStringLiteral(MARLO_LAYER_TABLE), &error), qPrintable(error));
    // refusal accepts headers of folders it does not know. A layer missing from the table would
    // thus let its headers pass everywhere, so the expected names are required here.
    for (const char *folder : {"platform", "core", "device", "store", "widgets", "agent", "processors",
                               "contacts", "market", "media", "app", "ui", "apktool"})
        QVERIFY2(m_graph.isLayer(QLatin1String(folder)), folder);
}

void LayersTest::graphHasNoLoop()
{
    for (const QString &folder : m_graph.folders()) {
        for (const QString &lower : m_graph.reachable(folder)) {
            // A layer always reaches itself, so that pair says nothing and is left out. For two
            // different layers, reaching each other in both directions is a loop, and the message
            // names both.
            if (lower != folder)
                QVERIFY2(!m_graph.reachable(lower).contains(folder),
                         qPrintable(folder + QLatin1String(" and ") + lower + QLatin1String(" stand on each other")));
        }
    }
}

// The order the program is built in, read through the rule itself.
void LayersTest::rule_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("refusal");

    // A null string, which QCOMPARE treats as equal to the empty one that refusal returns for an
    // allowed include.
    const QString ok;
    const QString higher = QStringLiteral("a higher layer");
    const QString beside = QStringLiteral("a layer beside it");
    QTest::newRow("own layer") << "core" << "core/syscfg.h" << ok;
    QTest::newRow("core on platform") << "core" << "platform/winsysteminfo.h" << ok;
    QTest::newRow("the generated codes") << "store" << "core/commandcode.h" << ok;
    QTest::newRow("two layers down") << "processors" << "core/constants.h" << ok;
    QTest::newRow("agent's two halves") << "agent" << "agent/reply/jsonreader.h" << ok;
    QTest::newRow("SMS window on widgets") << "contacts" << "widgets/ibutton.h" << ok;
    QTest::newRow("installer on adb") << "apktool" << "device/adbclient.h" << ok;
    QTest::newRow("shell on features") << "app" << "market/taskmanager.h" << ok;
    QTest::newRow("library header") << "core" << "rapidjson/document.h" << ok;
    QTest::newRow("core up to the shell") << "core" << "app/marlo.h" << higher;
    QTest::newRow("platform up to core") << "platform" << "core/syscfg.h" << higher;
    QTest::newRow("store up to its processors") << "store" << "processors/contactprocessors.h" << higher;
    QTest::newRow("agent up to processors") << "agent" << "processors/abstractdatamanager.h" << higher;
    QTest::newRow("feature up to the shell") << "media" << "app/datainterface.h" << higher;
    QTest::newRow("widgets up to a feature") << "widgets" << "contacts/smswindow.h" << higher;
    QTest::newRow("store beside device") << "store" << "device/adbclient.h" << beside;
    QTest::newRow("contacts beside market") << "contacts" << "market/taskmanager.h" << beside;
    QTest::newRow("media beside contacts") << "media" << "contacts/pinyinmatcher.h" << beside;
    QTest::newRow("installer beside the shell") << "apktool" << "app/marlo.h" << beside;
}

void LayersTest::rule()
{
    QFETCH(QString, folder);
    QFETCH(QString, header);
    QFETCH(QString, refusal);
    QCOMPARE(m_graph.refusal(folder, header), refusal);
}

// One row per layer of the table, so a layer added there is scanned without a change here.
void LayersTest::programFolder_data()
{
    QTest::addColumn<QString>("folder");
    for (const QString &folder : m_graph.folders())
        QTest::newRow(qPrintable(folder)) << folder;
}

void LayersTest::programFolder()
{
    QFETCH(QString, folder);
    // Takes only quoted includes; those in angle brackets do not match. Blanks around the # are
    // allowed, but the line must start with the directive, so one behind // is passed over.
    static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s*\"([^\"]+)\""));
    QStringList faults;
    int files = 0;
    // Subfolders belong to their layer: a file in agent/reply is judged as agent.
    QDirIterator it(QStringLiteral(MARLO_SOURCE_DIR "/") + folder, {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        QVERIFY2(file.open(QIODevice::ReadOnly | QIODevice::Text), qPrintable(path));
        ++files;
        int lineNo = 0;
        while (!file.atEnd()) {
            const QString line = QString::fromUtf8(file.readLine());
            ++lineNo;
            const QRegularExpressionMatch match = include.match(line);
            if (!match.hasMatch())
                continue;
            const QString why = m_graph.refusal(folder, match.captured(1));
            // Faults are gathered and reported together at the end, so one run shows every
            // forbidden include of the layer.
            if (!why.isEmpty())
                faults << QStringLiteral("%1:%2 includes \"%3\", %4")
                              .arg(QDir(QStringLiteral(MARLO_SOURCE_DIR)).relativeFilePath(path))
                              .arg(lineNo)
                              .arg(match.captured(1), why);
        }
    }
    // A wrong source path would yield no files and therefore no faults, so an empty scan has to
    // fail.
    if (folder != QLatin1String("ui"))  // the screens are QML; every other layer is C++
        QVERIFY2(files > 0, qPrintable(folder + QLatin1String("/ holds no sources")));
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

// Only files are read, so an application object without a GUI is enough.
QTEST_GUILESS_MAIN(LayersTest)
#include "tst_layers.moc"
