// Walk-through of the top bar with mouse and keys only, the phone connected: every navigation
// button, the search box with its call and message buttons, the window buttons and the close
// prompt, the feedback letter (ticks, words, send) and the settings window (its pages, choices,
// folder buttons, restore defaults, save and cancel).
#include "core/appenv.h"
#include "fakes/fakewebservice.h"

#include "walktestsupport.h"
#include "weblogform.h"

#include <QApplication>
#include <QSignalSpy>

using namespace CommandCode;
using testsupport::clickAt;
using testsupport::isShown;

class WalkTopMenuTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void navigationButtons();
    void searchBox();
    void windowButtonsAndClosePrompt();
    void feedbackLetter();
    void settingsWindow();

private:
    QQuickItem *shown(const char *name, QQuickItem *under = nullptr)
    {
        return m_program.one(QLatin1String(name), under);
    }
    QQuickItem *openPopupWith(const QString &barText, MARLO::PopupView which);
    // The feedback forms the log service received (the run's and the phone's logs go there too).
    QList<QMap<QByteArray, QString>> feedbackForms() const
    {
        QList<QMap<QByteArray, QString>> forms;
        for (const auto &request : m_web.requests()) {
            const QMap<QByteArray, QString> form = testsupport::logForm(request.body);
            if (form.value("type") == QLatin1String("user_feedback"))
                forms << form;
        }
        return forms;
    }

    testsupport::WalkProgram m_program;
    FakeWebService m_web;
    QStringList m_chosenFolders;
};

void WalkTopMenuTest::initTestCase()
{
    QVERIFY(m_web.listen() != 0);
    FakeWebRoute route;
    route.path = "/log.php";
    route.status = 200;
    route.body = "T";
    m_web.addRoute(route);
    MARLO::setFolderChooser([this](const QString &, const QString &start) {
        m_chosenFolders << start;
        const QString chosen = QDir::tempPath() + QStringLiteral("/walk-chosen");
        QDir().mkpath(chosen);
        return chosen;
    });
    m_program.start();
    QCOMPARE(SetSysCfgString("SYSTEM", "SYSINFO", "LOGHOST", m_web.hostAndPort()), 0);
    m_program.connectByClick();
}

void WalkTopMenuTest::cleanupTestCase()
{
    MARLO::setFolderChooser({});
    m_program.stop();
}

// Each button shows its page; the home button comes back to the connected home page.
void WalkTopMenuTest::navigationButtons()
{
    QQuickItem *center = shown("centerContent");
    QVERIFY(center);
    const QList<QPair<QString, int>> buttons{{"通讯", 1}, {"短信", 2}, {"软件", 3}, {"音乐", 6}, {"壁纸", 5}, {"主页", 0}};
    for (const auto &button : buttons) {
        WALK_CLICK(m_program.text(button.first));
        QTRY_COMPARE(center->property("currentIndex").toInt(), button.second);
        m_program.shoot(m_program.root(), QStringLiteral("walk-topmenu-page-%1").arg(button.second));
    }
    QVERIFY(shown("homeBottom"));
}

// A name typed into the search box: the pop-up lists the contact; its message button opens an SMS
// window to the number, its call button asks the phone to call it.
void WalkTopMenuTest::searchBox()
{
    WALK_CLICK(m_program.text(QStringLiteral("搜索您想要的内容...")));
    testsupport::typeInto(m_program.root(), QStringLiteral("Lee"));
    QQuickItem *row = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((row = shown("searchRow")) != nullptr, 10000);
    m_program.shoot(m_program.root(), QStringLiteral("walk-topmenu-search"));

    m_program.agent().clearRecord();
    WALK_CLICK(shown("callButton", row));
    QVERIFY(m_program.agent().waitForCommand(QStringLiteral("call"), 1, 10000));

    QTRY_VERIFY((row = shown("searchRow")) != nullptr);
    WALK_CLICK(shown("msgButton", row));
    // The SMS window: a frameless top-level window of its own.
    QTRY_VERIFY_WITH_TIMEOUT(testsupport::shownSmsWindow(), 10000);
    testsupport::closeSmsWindows();

    // The row itself opens the contact's page.
    QQuickItem *center = shown("centerContent");
    WALK_CLICK(m_program.text(QStringLiteral("Lee")));
    testsupport::keyInto(m_program.root(), Qt::Key_End);
    testsupport::keyInto(m_program.root(), Qt::Key_Backspace);
    QTRY_VERIFY_WITH_TIMEOUT((row = shown("searchRow")) != nullptr, 10000);
    clickAt(row);
    QTRY_COMPARE(center->property("currentIndex").toInt(), 1);
    QTRY_VERIFY(!shown("searchRow"));
}

void WalkTopMenuTest::windowButtonsAndClosePrompt()
{
    MARLO *window = m_program.window();
    const QSize normal = window->size();
    WALK_CLICK(shown("windowMaxButton"));
    QTRY_COMPARE(window->size(), QGuiApplication::primaryScreen()->availableGeometry().size());
    WALK_CLICK(shown("windowMaxButton"));
    QTRY_COMPARE(window->size(), normal);

    WALK_CLICK(shown("windowMinButton"));
    QTRY_VERIFY(window->isMinimized() || !window->isVisible());
    // The desktop's task bar brings it back.
    window->showNormal();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    window->activateWindow();

    // The cross asks first; "取消" keeps the program, "确定" with the tray choice hides it there.
    WALK_CLICK(shown("windowCloseButton"));
    QQuickItem *prompt = nullptr;
    QTRY_VERIFY((prompt = m_program.popup(MARLO::ClosePromptView)) != nullptr);
    m_program.shoot(prompt, QStringLiteral("walk-topmenu-close-prompt"));
    WALK_CLICK(shown("cancelButton", prompt));
    QTRY_VERIFY(!m_program.popup(MARLO::ClosePromptView));
    QVERIFY(window->isVisible());

    WALK_CLICK(shown("windowCloseButton"));
    QTRY_VERIFY((prompt = m_program.popup(MARLO::ClosePromptView)) != nullptr);
    WALK_CLICK(shown("quitChoice", prompt));
    QTRY_VERIFY(shown("quitChoice", prompt)->property("selected").toBool());
    WALK_CLICK(shown("trayChoice", prompt));
    QTRY_VERIFY(shown("trayChoice", prompt)->property("selected").toBool());
    QVERIFY(!shown("quitChoice", prompt)->property("selected").toBool());
    WALK_CLICK(shown("noTips", prompt));
    QTRY_VERIFY(shown("noTips", prompt)->property("isChecked").toBool());
    WALK_CLICK(shown("noTips", prompt));
    QTRY_VERIFY(!shown("noTips", prompt)->property("isChecked").toBool());
    WALK_CLICK(shown("okButton", prompt));
    QTRY_VERIFY(!m_program.popup(MARLO::ClosePromptView));
    QTRY_VERIFY(window->isMinimized() || !window->isVisible());
    // The tray icon brings it back.
    window->showNormal();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
}

QQuickItem *WalkTopMenuTest::openPopupWith(const QString &barText, MARLO::PopupView which)
{
    QQuickItem *button = m_program.text(barText);
    if (!button)
        return nullptr;
    clickAt(button);
    QQuickItem *popup = nullptr;
    if (!QTest::qWaitFor([&] { return (popup = m_program.popup(which)) != nullptr; }, 5000))
        return nullptr;
    if (!QTest::qWaitForWindowExposed(popup->window()))
        qWarning("walk: the pop-up's window was never exposed; clicks on it may go astray");
    return popup;
}

void WalkTopMenuTest::feedbackLetter()
{
    QQuickItem *letter = openPopupWith(QStringLiteral("反馈"), MARLO::FeedbackView);
    QVERIFY(letter);
    QTRY_VERIFY(!letter->property("busy").toBool());

    // An empty letter is not sent.
    WALK_CLICK(shown("feedbackSend", letter));
    QTest::qWait(300);  // room for a request that must not come
    QVERIFY(feedbackForms().isEmpty());

    // Two ticks, a wish and a comment, typed.
    WALK_CLICK(m_program.text(QStringLiteral("连接不稳定"), letter));
    WALK_CLICK(m_program.text(QStringLiteral("资源太少"), letter));
    WALK_CLICK(m_program.text(QStringLiteral("界面不好看"), letter));
    WALK_CLICK(m_program.text(QStringLiteral("界面不好看"), letter));  // and untick it again
    WALK_CLICK(shown("feedbackWish", letter));
    testsupport::typeInto(letter, QStringLiteral("more songs"));
    WALK_CLICK(shown("feedbackComment", letter));
    testsupport::typeInto(letter, QStringLiteral("line one"));
    testsupport::keyInto(letter, Qt::Key_Return);
    testsupport::typeInto(letter, QStringLiteral("line two"));
    m_program.shoot(letter, QStringLiteral("walk-topmenu-feedback"));
    WALK_CLICK(shown("feedbackSend", letter));
    QTRY_COMPARE_WITH_TIMEOUT(feedbackForms().size(), 1, 10000);
    const QString log = feedbackForms().first().value("log");
    QVERIFY2(log.contains(QStringLiteral("连接不稳定")) && log.contains(QStringLiteral("资源太少"))
                 && !log.contains(QStringLiteral("界面不好看")),
             qPrintable(log));
    QVERIFY2(log.contains(QStringLiteral("more songs")) && log.contains(QStringLiteral("line one"))
                 && log.contains(QStringLiteral("line two")),
             qPrintable(log));
    // Taken: the letter goes back into its envelope and the window closes.
    QTRY_VERIFY_WITH_TIMEOUT(!m_program.popup(MARLO::FeedbackView), 10000);

    // Opened again and closed with its own button: nothing is sent.
    letter = openPopupWith(QStringLiteral("反馈"), MARLO::FeedbackView);
    QVERIFY(letter);
    QTRY_VERIFY(!letter->property("busy").toBool());
    WALK_CLICK(shown("feedbackClose", letter));
    QTRY_VERIFY_WITH_TIMEOUT(!m_program.popup(MARLO::FeedbackView), 10000);
    QCOMPARE(feedbackForms().size(), 1);
}

void WalkTopMenuTest::settingsWindow()
{
    QQuickItem *settings = openPopupWith(QStringLiteral("设置"), MARLO::SettingsView);
    QVERIFY(settings);

    // The system page: the close choice, the three ticks.
    QVERIFY(shown("systemPage", settings));
    WALK_CLICK(shown("quitChoice", settings));
    QTRY_VERIFY(shown("quitChoice", settings)->property("selected").toBool());
    QVERIFY(!shown("minimiseChoice", settings)->property("selected").toBool());
    WALK_CLICK(shown("minimiseChoice", settings));
    QTRY_VERIFY(shown("minimiseChoice", settings)->property("selected").toBool());
    QVERIFY(!shown("quitChoice", settings)->property("selected").toBool());
    for (const char *box : {"noCloseTips", "associateBox", "bootBox"}) {
        const bool before = shown(box, settings)->property("isChecked").toBool();
        WALK_CLICK(shown(box, settings));
        QTRY_COMPARE(shown(box, settings)->property("isChecked").toBool(), !before);
    }
    m_program.shoot(settings, QStringLiteral("walk-topmenu-settings-system"));

    // The folder page: "浏览" fills the field with the chosen folder, "打开" opens it.
    WALK_CLICK(shown("pageButton_pathSetting", settings));
    QTRY_VERIFY(shown("folderPage", settings));
    const QList<QQuickItem *> browse = testsupport::shownWithText(settings, QStringLiteral("浏览"));
    const QList<QQuickItem *> open = testsupport::shownWithText(settings, QStringLiteral("打开"));
    QCOMPARE(browse.size(), 4);
    QCOMPARE(open.size(), 4);
    const QString chosen = QDir::tempPath() + QStringLiteral("/walk-chosen");
    for (int row = 0; row < 4; ++row) {
        clickAt(browse.at(row));
        QTRY_COMPARE(m_chosenFolders.size(), row + 1);
        QTRY_COMPARE(shown(qPrintable(QStringLiteral("folderField%1").arg(row)), settings)->property("text").toString(),
                     chosen);
        m_program.opened().clear();
        clickAt(open.at(row));
        QTRY_COMPARE(m_program.opened().size(), 1);
    }
    m_program.shoot(settings, QStringLiteral("walk-topmenu-settings-folders"));

    // The confirmation page: the contact row set to "不再提醒".
    WALK_CLICK(shown("pageButton_mention", settings));
    QTRY_VERIFY(shown("mentionPage", settings));
    const QList<QQuickItem *> never = testsupport::shownWithText(settings, QStringLiteral("不再提醒"));
    const QList<QQuickItem *> ask = testsupport::shownWithText(settings, QStringLiteral("默认设置"));
    QCOMPARE(never.size(), 7);
    QCOMPARE(ask.size(), 7);
    for (int row = 0; row < 7; ++row) {
        clickAt(never.at(row));
        clickAt(ask.at(row));
    }
    clickAt(never.at(2));
    m_program.shoot(settings, QStringLiteral("walk-topmenu-settings-confirmations"));

    // "保存设置" stores them and closes the window.
    WALK_CLICK(shown("saveButton", settings));
    QTRY_VERIFY(!m_program.popup(MARLO::SettingsView));
    QTRY_COMPARE(settingValues().delContact, QStringLiteral("1"));
    QCOMPARE(settingValues().delSmsThread, QStringLiteral("0"));
    QCOMPARE(QDir::cleanPath(settingValues().dlAppDir), QDir::cleanPath(chosen));
    QCOMPARE(QDir::cleanPath(settingValues().screenshotDir), QDir::cleanPath(chosen));

    // Opened again: "恢复默认设置" puts every row back to asking, on screen and in the settings at
    // once; "取消" closes the window.
    settings = openPopupWith(QStringLiteral("设置"), MARLO::SettingsView);
    QVERIFY(settings);
    WALK_CLICK(shown("pageButton_mention", settings));
    QTRY_VERIFY(shown("mentionPage", settings));
    WALK_CLICK(shown("restoreButton", settings));
    QTRY_VERIFY(testsupport::shownWithText(settings, QStringLiteral("不再提醒")).size() == 7);
    for (QQuickItem *choice : testsupport::shownWithText(settings, QStringLiteral("不再提醒")))
        QTRY_VERIFY(!choice->property("selected").toBool());
    for (QQuickItem *choice : testsupport::shownWithText(settings, QStringLiteral("默认设置")))
        QTRY_VERIFY(choice->property("selected").toBool());
    m_program.shoot(settings, QStringLiteral("walk-topmenu-settings-restored"));
    QTRY_COMPARE(settingValues().delContact, QStringLiteral("0"));
    WALK_CLICK(shown("cancelButton", settings));
    QTRY_VERIFY(!m_program.popup(MARLO::SettingsView));

    // The window's cross closes it too.
    settings = openPopupWith(QStringLiteral("设置"), MARLO::SettingsView);
    QVERIFY(settings);
    WALK_CLICK(shown("popupCloseButton", settings));
    QTRY_VERIFY(!m_program.popup(MARLO::SettingsView));
}

QTEST_MAIN(WalkTopMenuTest)
#include "walk_topmenu.moc"
