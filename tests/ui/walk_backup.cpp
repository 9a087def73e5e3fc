// Walk-through of backup and restore with mouse and keys only: the home page's "备份" opens the
// backup window, its folder button and row boxes, "开始备份" writes the three files into a fresh
// folder, and "还原" opens the restore window on that folder, which sends the files back to the
// phone; both windows close with their crosses.
#include "core/appenv.h"

#include "walktestsupport.h"

#include <QDir>

using namespace CommandCode;
using testsupport::clickAt;

namespace {

// The agent's backup: its total, its progress, then the data once asked to finish.
FakeAgentScript backupScript(int total, const QByteArray &data)
{
    FakeAgentScript script;
    script.followUps.insert(QStringLiteral("finish"), {FakeAgentReply::message(data)});
    script.steps << FakeAgentReply::message("{\"total\":" + QByteArray::number(total) + "}");
    script.followUps.insert(QStringLiteral("progress_query"),
                            {FakeAgentReply::message("{\"current\":" + QByteArray::number(total) + "}"),
                             FakeAgentReply::message("{\"current\":-1}")});
    return script;
}

FakeAgentScript importScript(int total)
{
    FakeAgentScript script;
    script.steps << FakeAgentReply::ready() << FakeAgentReply::message("{\"current\":" + QByteArray::number(total) + "}");
    script.followUps.insert(QStringLiteral("progress_query"), {FakeAgentReply::message("{\"current\":-1}")});
    return script;
}

} // namespace

class WalkBackupTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void backupWindow();
    void restoreWindow();

private:
    QQuickItem *shown(const char *name, QQuickItem *under = nullptr)
    {
        return m_program.one(QLatin1String(name), under);
    }

    testsupport::WalkProgram m_program;
    QString m_chosen;        // the folder the folder dialogs answer
    QString m_backupFolder;  // the folder the backup made
};

void WalkBackupTest::initTestCase()
{
    FakePhoneAgent &agent = m_program.agent();
    // The phone's nine messages and four calls, as its counts said.
    agent.setScript(QStringLiteral("sms_backup"),
                    backupScript(9, "[{\"body\":\"hi $1\",\"address\":\"13800000001\",\"date\":\"1700000000000\",\"type\":\"1\"}]"));
    agent.setScript(QStringLiteral("calllogs_backup"),
                    backupScript(4, "[{\"number\":\"13900000001\",\"date\":\"1700000000000\",\"duration\":\"5\",\"type\":\"1\"}]"));
    m_chosen = m_program.env().home() + QStringLiteral("/backups");
    QVERIFY(QDir().mkpath(m_chosen));
    MARLO::setFolderChooser([this](const QString &, const QString &) { return m_chosen; });
    m_program.start();
    m_program.connectByClick();
}

void WalkBackupTest::cleanupTestCase()
{
    MARLO::setFolderChooser({});
    m_program.stop();
}

void WalkBackupTest::backupWindow()
{
    WALK_CLICK(shown("backupButton"));
    QQuickItem *window = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((window = m_program.popup(MARLO::BackupView)) != nullptr, 10000);
    QVERIFY(QTest::qWaitForWindowExposed(window->window()));
    m_program.shoot(window, QStringLiteral("walk-backup-1-window"));

    // The folder button: the chosen folder is shown.
    WALK_CLICK(shown("folderButton", window));
    QTRY_COMPARE(QDir::cleanPath(shown("backupPath", window)->property("text").toString()), QDir::cleanPath(m_chosen));

    // Each row's box unticks and ticks it again.
    for (const char *row : {"contactsRow", "messagesRow", "callsRow"}) {
        QQuickItem *box = shown("checkBox", shown(row, window));
        QVERIFY2(box, row);
        const bool before = shown(row, window)->property("checked").toBool();
        clickAt(box);
        QTRY_COMPARE(shown(row, window)->property("checked").toBool(), !before);
        if (!before) {
            clickAt(box);
            QTRY_VERIFY(shown(row, window)->property("checked").toBool());
        } else {
            clickAt(box);
            QTRY_VERIFY(shown(row, window)->property("checked").toBool());
        }
    }

    // "开始备份": three files in a fresh folder under the chosen one.
    WALK_CLICK(shown("mainButton", window));
    QTRY_VERIFY_WITH_TIMEOUT(shown("mainButton", window)->property("text").toString() == QStringLiteral("完成"), 30000);
    m_program.shoot(window, QStringLiteral("walk-backup-2-done"));
    const QStringList made = QDir(m_chosen).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCOMPARE(made.size(), 1);
    m_backupFolder = m_chosen + QLatin1Char('/') + made.first();
    for (const char *file : {"contact.bak", "msg.bak", "calllog.bak"})
        QVERIFY2(QFileInfo(m_backupFolder + QLatin1Char('/') + QLatin1String(file)).size() > 0, file);

    // "完成" closes the window; opened again, its cross closes it.
    WALK_CLICK(shown("mainButton", window));
    QTRY_VERIFY(!m_program.popup(MARLO::BackupView));
    WALK_CLICK(shown("backupButton"));
    QTRY_VERIFY((window = m_program.popup(MARLO::BackupView)) != nullptr);
    WALK_CLICK(shown("closeButton", window));
    QTRY_VERIFY(!m_program.popup(MARLO::BackupView));
}

void WalkBackupTest::restoreWindow()
{
    QVERIFY(!m_backupFolder.isEmpty());
    FakePhoneAgent &agent = m_program.agent();
    agent.setScript(QStringLiteral("sms_import"), importScript(9));
    agent.setScript(QStringLiteral("calllogs_import"), importScript(4));
    agent.setScript(QStringLiteral("contact_import"), importScript(3));
    agent.clearRecord();
    m_chosen = m_backupFolder;

    WALK_CLICK(shown("restoreButton"));
    QQuickItem *window = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((window = m_program.popup(MARLO::RestoreView)) != nullptr, 10000);
    QVERIFY(QTest::qWaitForWindowExposed(window->window()));
    // The folder button: the backup's folder and its three files.
    WALK_CLICK(shown("folderButton", window));
    QTRY_COMPARE(QDir::cleanPath(shown("restorePath", window)->property("text").toString()), QDir::cleanPath(m_backupFolder));
    QTRY_VERIFY(shown("contactsRow", window) && shown("messagesRow", window) && shown("callsRow", window));
    m_program.shoot(window, QStringLiteral("walk-backup-3-restore"));

    WALK_CLICK(shown("mainButton", window));
    QVERIFY(agent.waitForCommand(QStringLiteral("sms_import"), 1, 20000));
    QVERIFY(agent.waitForCommand(QStringLiteral("calllogs_import"), 1, 20000));
    QVERIFY(agent.waitForCommand(QStringLiteral("contact_import"), 1, 20000));
    QTRY_VERIFY_WITH_TIMEOUT(shown("mainButton", window)->property("text").toString() == QStringLiteral("完成"), 30000);
    m_program.shoot(window, QStringLiteral("walk-backup-4-restored"));
    WALK_CLICK(shown("mainButton", window));
    QTRY_VERIFY(!m_program.popup(MARLO::RestoreView));

    // The phone's data is read again after a restore; then the window opens again, and its cross
    // closes it.
    QTRY_VERIFY_WITH_TIMEOUT(shown("homeBottom") && shown("homeBottom")->property("loadsFinished").toBool(), 60000);
    WALK_CLICK(shown("restoreButton"));
    QTRY_VERIFY((window = m_program.popup(MARLO::RestoreView)) != nullptr);
    WALK_CLICK(shown("closeButton", window));
    QTRY_VERIFY(!m_program.popup(MARLO::RestoreView));
}

QTEST_MAIN(WalkBackupTest)
#include "walk_backup.moc"
