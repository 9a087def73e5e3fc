// Walk-through of a phone paired over the WLAN, with mouse and keys only: a code of the right form
// that no phone answers is refused with a tip, the phone's own code typed into the field pairs it,
// and the home page shows the loaded phone with the note that screenshots need a cable; an app link
// of the market's page installs its package through the agent; the market pages' WLAN hint, whose
// switch goes back to the connection choice; the code typed again and sent with the Enter key pairs
// the phone once more, and the hint closes with its cross.
// The PC stands at 127.1.0.1 and the fake phone agent at 127.1.1.5 (code n1n5), both on loopback.
#include "app/mentions.h"
#include "widgets/ibutton.h"
#include "device/wifipairing.h"

#include "partnermarket.h"
#include "walktestsupport.h"

using testsupport::clickAt;
using testsupport::isShown;
using testsupport::PartnerMarket;

namespace {

const QHostAddress phoneAddress(QStringLiteral("127.1.1.5"));

} // namespace

class WalkWlanTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void codeNoPhoneAnswersIsRefused();
    void phonesCodePairs();
    void marketAppInstalledByTheAgent();
    void marketHintSwitchesToUsb();
    void pairedAgainWithTheEnterKey();

private:
    QQuickItem *shown(const char *name, QQuickItem *under = nullptr)
    {
        return m_program.one(QLatin1String(name), under);
    }
    QString homeState() { return m_program.root()->findChild<QQuickItem *>("homeUi")->property("state").toString(); }
    // Puts the cursor into the code field with a click on the WLAN card, deletes what the field
    // holds and types the code.
    void typeCode(const QString &code);
    // Waits until the home page shows the paired phone, loaded.
    void waitForThePhone();
    void openPartnerMarket();

    testsupport::WalkProgram m_program{phoneAddress};
    PartnerMarket m_market;
};

void WalkWlanTest::initTestCase()
{
    // This PC's own address on the network, from which a code's phone address is made.
    WifiKeyToIp::setLocalAddressSource([] { return QStringLiteral("127.1.0.1"); });
    m_market.setUp(m_program.env());
    if (QTest::currentTestFailed())
        return;
    m_program.start();
}

void WalkWlanTest::cleanupTestCase()
{
    m_program.stop();
    WifiKeyToIp::setLocalAddressSource(nullptr);
}

void WalkWlanTest::typeCode(const QString &code)
{
    WALK_CLICK(shown("wifiIcon"));
    // The card's click empties a refused code from the field and puts the cursor there.
    QTRY_VERIFY(!m_program.text(QStringLiteral("验证码错误或已过期")));
    QTRY_VERIFY(!m_program.text(QStringLiteral("请输入验证码")));
    // A code typed before stays in the field until it is deleted.
    testsupport::keyInto(shown("wifiIcon"), Qt::Key_End);
    for (int i = 0; i < 4; ++i)
        testsupport::keyInto(shown("wifiIcon"), Qt::Key_Backspace);
    testsupport::typeInto(shown("wifiIcon"), code);
    QTRY_VERIFY(m_program.text(code));
}

void WalkWlanTest::codeNoPhoneAnswersIsRefused()
{
    QCOMPARE(homeState(), QStringLiteral("noDevices"));
    // 110a is 127.1.17.10, where nothing listens: a tip after the pairing's time limit at most.
    typeCode(QStringLiteral("110a"));
    testsupport::keyInto(shown("wifiIcon"), Qt::Key_Return);
    MentionDialog *tip = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((tip = m_program.window()->mentionsManager()->dialog()) && tip->isVisible(), 20000);
    m_program.shoot(m_program.root(), QStringLiteral("walk-wlan-1-no-phone"));
    QVERIFY2(tip->bodyText().contains(QStringLiteral("验证码")), qPrintable(tip->bodyText()));
    QTest::mouseClick(tip->okButton(), Qt::LeftButton);
    QTRY_VERIFY(!tip->isVisible());
    QCOMPARE(homeState(), QStringLiteral("noDevices"));
    QVERIFY(m_program.agent().messages().isEmpty());
}

void WalkWlanTest::waitForThePhone()
{
    QQuickItem *bottom = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((bottom = shown("homeBottom")) && bottom->property("loadsFinished").toBool(), 60000);
    QTRY_COMPARE(homeState(), QStringLiteral("connected"));
    QVERIFY(!bottom->property("phoneGauge").toMap().value("text").toString().isEmpty());
    QQuickItem *name = shown("currentDeviceName");
    QVERIFY(isShown(name));
    QVERIFY(!name->property("text").toString().isEmpty());
    // Screenshots need the cable: the panel under the phone says so instead of its buttons.
    QTRY_VERIFY(shown("shotWlanNote"));
    QVERIFY(!shown("shotTake"));
}

void WalkWlanTest::openPartnerMarket()
{
    WALK_CLICK(m_program.text(QStringLiteral("软件")));
    QTRY_VERIFY(shown("marketUI"));
    WALK_CLICK(shown("entry_tarn"));
}

void WalkWlanTest::phonesCodePairs()
{
    // The phone's agent shows n1n5 (a leading 0 typed as n): 127.1.1.5. The connect button pairs.
    typeCode(QStringLiteral("n1n5"));
    WALK_CLICK(shown("wifiConnectButton"));
    waitForThePhone();
    // The phone's data came from the agent at its WLAN address; adb set up no forward for it.
    QVERIFY(!m_program.agent().messages().isEmpty());
    for (const QStringList &call : m_program.env().adb().calls())
        QVERIFY2(!call.contains(QStringLiteral("forward")), qPrintable(call.join(' ')));
    m_program.shoot(m_program.root(), QStringLiteral("walk-wlan-2-paired"));
}

void WalkWlanTest::marketAppInstalledByTheAgent()
{
    // Over the WLAN there is no adb: a package the market page's link fetched goes to the phone
    // through its agent.
    openPartnerMarket();
    MarketWebView *page = nullptr;
    QTRY_VERIFY((page = PartnerMarket::view(m_program.root())) != nullptr);
    QTRY_COMPARE_WITH_TIMEOUT(page->loadState(), int(MarketWebView::Ready), 30000);
    m_program.env().adb().clearCalls();
    clickAt(page, PartnerMarket::goodLink);
    QTRY_VERIFY_WITH_TIMEOUT(m_market.requestsFor(PartnerMarket::goodPackagePath) > 0, 30000);
    QVERIFY(m_program.agent().waitForCommand(QStringLiteral("installation"), 1, 60000));
    QTRY_COMPARE_WITH_TIMEOUT(PartnerMarket::shownState(page, PartnerMarket::goodItem), QStringLiteral("33"), 30000);
    for (const QStringList &call : m_program.env().adb().calls())
        QVERIFY2(!call.contains(QStringLiteral("install")), qPrintable(call.join(' ')));
    // The task band names the installed app on its done tab.
    WALK_CLICK(shown("taskHeader"));
    QQuickItem *band = nullptr;
    QTRY_VERIFY((band = shown("taskBand")) != nullptr);
    WALK_CLICK(shown("taskTabDone"));
    QTRY_VERIFY_WITH_TIMEOUT(m_program.text(QStringLiteral("Walk Game"), band), 10000);
    WALK_CLICK(shown("taskHeader"));
    QTRY_VERIFY(!shown("taskBand"));
}

void WalkWlanTest::marketHintSwitchesToUsb()
{
    openPartnerMarket();
    QQuickItem *hint = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((hint = shown("wlanTips")) != nullptr, 10000);
    m_program.shoot(m_program.root(), QStringLiteral("walk-wlan-3-market-hint"));
    // "切换至USB连接" ends the WLAN session and shows the connection choice.
    WALK_CLICK(shown("wlanTipSwitch", hint));
    QTRY_VERIFY(!shown("wlanTips"));
    WALK_CLICK(m_program.text(QStringLiteral("主页")));
    QTRY_COMPARE_WITH_TIMEOUT(homeState(), QStringLiteral("noDevices"), 10000);
    QVERIFY(shown("wifiConnectButton"));
}

void WalkWlanTest::pairedAgainWithTheEnterKey()
{
    typeCode(QStringLiteral("0105"));
    testsupport::keyInto(shown("wifiIcon"), Qt::Key_Return);
    waitForThePhone();
    // The hint over the market pages closes with its cross.
    openPartnerMarket();
    QQuickItem *hint = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((hint = shown("wlanTips")) != nullptr, 10000);
    WALK_CLICK(shown("wlanTipClose", hint));
    QTRY_VERIFY(!shown("wlanTips"));
    WALK_CLICK(m_program.text(QStringLiteral("主页")));
    QTRY_VERIFY(shown("homeBottom"));
}

QTEST_MAIN(WalkWlanTest)
#include "walk_wlan.moc"
