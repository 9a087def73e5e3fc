// Tip pop-ups: the table of tips, replacing a shown tip, the countdown and dragging by the title.
#include "app/mentions.h"
#include "core/commandcode.h"
#include "core/constants.h"

#include <QtTest>

using namespace CommandCode;

class MentionsTest : public QObject
{
    Q_OBJECT
private slots:
    void tipTable_data();
    void tipTable();
    void unknownCodeShowsNothing();
    void secondTipReplacesTheFirst();
    void hidesOnTheSecondTick();
    void dragOnlyByTheTitle();
};

void MentionsTest::tipTable_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::newRow("no SD card") << int(TRADE_MENTIONSDIALOG) << QString(txtFtpTool) << QString(txtCheckSdCard);
    QTest::newRow("no contact") << int(MENTIONS_NOCONTACT_SELECT) << QString(txtSelectContact)
                                << QString(txtNoContactSelected);
    QTest::newRow("nothing to move") << int(MENTIONS_NO_CAN_MOVE_APP) << QString(txtAppMove)
                                     << QString(txtAppAlreadyThere);
    QTest::newRow("WLAN lost") << int(MENTIONS_WLAN_DISCONNECTED) << QString(txtNetworkState) << QString(txtWlanLost);
    QTest::newRow("USB debugging") << int(MENTIONS_USB_DEBUG_OFF) << QString(txtDebugMode) << QString(txtUsbDebugOff);
    QTest::newRow("invalid code") << int(MENTIONS_WLAN_INVALID_CODE) << QString(txtInvalidCode)
                                  << QString(txtCheckCode);
}

void MentionsTest::tipTable()
{
    QFETCH(int, code);
    QFETCH(QString, title);
    QFETCH(QString, text);
    MentionsManager manager;
    manager.showMention(code, {"ignored"});
    QVERIFY(manager.dialog());
    QVERIFY(manager.dialog()->isVisible());
    QCOMPARE(manager.dialog()->titleText(), title);
    QCOMPARE(manager.dialog()->bodyText(), text);
}

void MentionsTest::unknownCodeShowsNothing()
{
    MentionsManager manager;
    manager.showMention(160007, {});
    QVERIFY(!manager.dialog());
    manager.showMention(MENTIONS_NOPIC_SELECT, {});
    manager.showMention(160007, {});
    QCOMPARE(manager.dialog()->bodyText(), QString(txtNoPictureSelected));
    QVERIFY(manager.dialog()->isVisible());
}

void MentionsTest::secondTipReplacesTheFirst()
{
    MentionsManager manager;
    manager.showMention(MENTIONS_NOMUSIC_SELECT, {});
    MentionDialog *first = manager.dialog();
    manager.showMention(MENTIONS_NOCALLS_SELECT, {});
    QCOMPARE(manager.dialog(), first);  // one dialog, reused
    QCOMPARE(first->bodyText(), QString(txtNoCallLogSelected));
}

void MentionsTest::hidesOnTheSecondTick()
{
    MentionDialog dialog;
    dialog.showTexts({"t", "x"});
    dialog.slotsettimerSteps();
    QVERIFY(dialog.isVisible());
    dialog.slotsettimerSteps();
    QVERIFY(!dialog.isVisible());
    // A new tip restarts the countdown.
    dialog.showTexts({"t", "y"});
    dialog.slotsettimerSteps();
    QVERIFY(dialog.isVisible());

    // And the timer drives it on its own.
    dialog.setTimerInterval(5);
    dialog.showTexts({"t", "z"});
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), 2000);
}

void MentionsTest::dragOnlyByTheTitle()
{
    MentionDialog dialog;
    dialog.showTexts({"t", "x"});
    dialog.move(100, 100);
    const QPoint start = dialog.pos();
    QTest::mousePress(&dialog, Qt::LeftButton, {}, QPoint(100, 90));  // the text area
    QTest::mouseMove(&dialog, QPoint(130, 120));
    QTest::mouseRelease(&dialog, Qt::LeftButton, {}, QPoint(130, 120));
    QCOMPARE(dialog.pos(), start);
    QTest::mousePress(&dialog, Qt::LeftButton, {}, QPoint(40, 30));  // the title strip
    QMouseEvent move(QEvent::MouseMove, QPoint(60, 50), dialog.mapToGlobal(QPoint(60, 50)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&dialog, &move);
    QCOMPARE(dialog.pos(), start + QPoint(20, 20));
}

QTEST_MAIN(MentionsTest)
#include "tst_mentions.moc"
