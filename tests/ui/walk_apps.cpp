// Walk-through of the app screens and the task list with mouse and keys only: the market menu's
// entries (installed, updatable, the market's web sections), the installed list (sort, check, a
// row's details), its toolbar (install a local package, uninstall after the question, refresh),
// and the task list's band with its tabs and buttons, the tasks those clicks made in it.
#include "app/mentions.h"
#include "app/operationtipbox.h"
#include "widgets/ibutton.h"

#include "walktestsupport.h"

#include <QAbstractItemModel>
#include <QFile>
#include <QQmlContext>
#include <QSignalSpy>

using namespace CommandCode;
using testsupport::clickAt;

class WalkAppsTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void marketMenu();
    void installedList();
    void toolbar();
    void taskList();

private:
    QQuickItem *shown(const char *name, QQuickItem *under = nullptr)
    {
        return m_program.one(QLatin1String(name), under);
    }
    QQuickItem *softPage() { return shown("softPage"); }
    // Whether the fake adb was run with that word among its arguments.
    bool adbCalled(const QString &word)
    {
        for (const QStringList &call : m_program.env().adb().calls()) {
            if (call.contains(word))
                return true;
        }
        return false;
    }

    testsupport::WalkProgram m_program;
    QString m_package;
};

void WalkAppsTest::initTestCase()
{
    // The local package the install button's dialog picks.
    m_package = m_program.env().home() + QStringLiteral("/walk.apk");
    QFile package(m_package);
    QVERIFY(package.open(QIODevice::WriteOnly));
    package.write("PK\x03\x04 not really a package");
    package.close();
    MARLO::setFilesChooser([this](const QString &, const QString &, const QString &) { return QStringList{m_package}; });
    m_program.start();
    m_program.connectByClick();
    WALK_CLICK(m_program.text(QStringLiteral("软件")));
    QTRY_VERIFY(shown("marketUI"));
}

void WalkAppsTest::cleanupTestCase()
{
    MARLO::setFilesChooser({});
    m_program.stop();
}

void WalkAppsTest::marketMenu()
{
    // The web sections: each entry shows its page (the market host is not there: its failure page).
    for (const char *entry : {"entry_market", "entry_tarn", "entry_motou", "entry_borpo", "entry_apkol", "entry_7xz"}) {
        if (QQuickItem *item = shown(entry))
            clickAt(item);
    }
    m_program.shoot(m_program.root(), QStringLiteral("walk-apps-1-web-section"));
    // The updatable apps: none for this phone.
    WALK_CLICK(shown("entry_softUpdate"));
    QTRY_VERIFY(shown("upSoftPage"));
    m_program.shoot(m_program.root(), QStringLiteral("walk-apps-2-updatable"));
    WALK_CLICK(shown("entry_softTotal"));
    QTRY_VERIFY(softPage());
}

void WalkAppsTest::installedList()
{
    QQuickItem *page = softPage();
    QVERIFY(page);
    QQuickItem *list = nullptr;
    QTRY_VERIFY((list = shown("marketListView", page)) != nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(!testsupport::shownNamed(list, QStringLiteral("rowName")).isEmpty(), 10000);
    m_program.shoot(m_program.root(), QStringLiteral("walk-apps-3-installed"));
    WALK_CLICK(shown("nameSort", page));
    WALK_CLICK(shown("sizeSort", page));
    // A row's click shows its details pane.
    clickAt(testsupport::shownNamed(list, QStringLiteral("rowName")).first());
    QTRY_VERIFY(shown("installedDetailsPane", page) || shown("installedNoDetails", page));
    m_program.shoot(m_program.root(), QStringLiteral("walk-apps-4-details"));
    // The header's box checks every row, and unchecks them.
    WALK_CLICK(shown("headerCheck", page));
    WALK_CLICK(shown("headerCheck", page));
}

void WalkAppsTest::toolbar()
{
    QQuickItem *page = softPage();
    // Nothing checked: "卸载" says so.
    WALK_CLICK(shown("btnUninstall", page));
    MentionDialog *tip = m_program.window()->mentionsManager()->dialog();
    QTRY_VERIFY(tip && tip->isVisible());
    QTest::mouseClick(tip->okButton(), Qt::LeftButton);
    QTRY_VERIFY(!tip->isVisible());

    // "安装": the chosen file is no package; the status strip says so.
    WALK_CLICK(shown("btnInstall", page));
    QTRY_VERIFY_WITH_TIMEOUT(m_program.text(QStringLiteral("安装失败，错误的安装包！")), 10000);

    // A checked row uninstalled after the question: adb is asked to uninstall its package.
    QQuickItem *list = shown("marketListView", page);
    clickAt(testsupport::shownNamed(list, QStringLiteral("rowCheck")).first());
    m_program.env().adb().clearCalls();
    m_program.env().adb().addRule(testsupport::FakeAdb::uninstallSucceeds());
    WALK_CLICK(shown("btnUninstall", page));
    OperationTipBox *box = m_program.window()->operationTipBox();
    QTRY_VERIFY(box->isVisible());
    QTest::mouseClick(box->okButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(adbCalled(QStringLiteral("uninstall")),
                             20000);

    // "刷新" reads the list again.
    QAbstractItemModel *apps = qobject_cast<QAbstractItemModel *>(
        m_program.window()->mainView()->rootContext()->contextProperty(QStringLiteral("MyMarketModel")).value<QObject *>());
    if (apps) {
        QSignalSpy reset(apps, &QAbstractItemModel::modelReset);
        WALK_CLICK(shown("btnRefresh", page));
        QTRY_VERIFY(!reset.isEmpty());
    } else {
        WALK_CLICK(shown("btnRefresh", page));
    }
    QTRY_VERIFY_WITH_TIMEOUT(!testsupport::shownNamed(shown("marketListView", page), QStringLiteral("rowName")).isEmpty(), 10000);
}

void WalkAppsTest::taskList()
{
    // One more uninstall, which the phone refuses: a failed task beside the done one.
    QQuickItem *page = softPage();
    QQuickItem *list = shown("marketListView", page);
    QTRY_VERIFY(!testsupport::shownNamed(list, QStringLiteral("rowCheck")).isEmpty());
    clickAt(testsupport::shownNamed(list, QStringLiteral("rowCheck")).first());
    m_program.env().adb().setRules({});
    m_program.env().adb().addRule(testsupport::FakeAdb::uninstallFails());
    m_program.env().adb().clearCalls();
    WALK_CLICK(shown("btnUninstall", page));
    OperationTipBox *box = m_program.window()->operationTipBox();
    QTRY_VERIFY(box->isVisible());
    QTest::mouseClick(box->okButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(adbCalled(QStringLiteral("uninstall")), 20000);

    // The header opens the band: the failed task with its retry, the done one on its tab.
    WALK_CLICK(shown("taskHeader"));
    QQuickItem *band = nullptr;
    QTRY_VERIFY((band = shown("taskBand")) != nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(shown("taskTileRetry", band), 20000);
    m_program.shoot(m_program.root(), QStringLiteral("walk-apps-5-tasks"));
    m_program.env().adb().clearCalls();
    WALK_CLICK(shown("taskTileRetry", band));
    QTRY_VERIFY_WITH_TIMEOUT(adbCalled(QStringLiteral("uninstall")), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(shown("taskTileRetry", band), 20000);
    m_program.env().adb().clearCalls();
    WALK_CLICK(shown("taskRetryAll"));
    QTRY_VERIFY_WITH_TIMEOUT(adbCalled(QStringLiteral("uninstall")), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(shown("taskTileRetry", band), 20000);

    WALK_CLICK(shown("taskTabDone"));
    QTRY_VERIFY(!testsupport::shownNamed(band, QStringLiteral("taskTileFinished")).isEmpty()
                || !testsupport::shownNamed(band, QStringLiteral("taskTileContent")).isEmpty());
    m_program.shoot(m_program.root(), QStringLiteral("walk-apps-6-done"));
    WALK_CLICK(shown("taskTabGoing"));

    // The download folder opens in the file manager.
    m_program.opened().clear();
    WALK_CLICK(shown("taskOpenFolder"));
    QTRY_COMPARE(m_program.opened().size(), 1);

    // The failed tile's delete, then "全部删除" (asking first) on the done tab.
    WALK_CLICK(shown("taskTileDelete", band));
    QTRY_VERIFY(box->isVisible());
    QTest::mouseClick(box->okButton(), Qt::LeftButton);
    QTRY_VERIFY(!shown("taskTileRetry", band));
    WALK_CLICK(shown("taskTabDone"));
    WALK_CLICK(shown("taskDeleteAll"));
    QTRY_VERIFY(box->isVisible());
    QTest::mouseClick(box->okButton(), Qt::LeftButton);
    QTRY_VERIFY(testsupport::shownNamed(band, QStringLiteral("taskTileContent")).isEmpty());

    // The header closes the band again.
    WALK_CLICK(shown("taskHeader"));
    QTRY_VERIFY(!shown("taskBand"));
}

QTEST_MAIN(WalkAppsTest)
#include "walk_apps.moc"
