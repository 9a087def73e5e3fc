// Tip pop-ups: the table of tips, replacing a shown tip, the countdown and dragging by the title.
#include "app/mentions.h"
#include "core/commandcode.h"
#include "core/constants.h"
#include "widgets/ibutton.h"

#include <QLabel>
#include <QtTest>

using namespace CommandCode;

// Feeds tip codes to MentionsManager::showMention and reads the resulting title, text and
// visibility back through dialog(). The countdown, dragging and growth cases skip the manager and
// drive a MentionDialog directly, calling its tick slot or sending it mouse events. Each case
// builds its own manager or dialog, so no countdown, position or text carries over from one to the
// next.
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
    void everyTipFitsTheDialog_data();
    void everyTipFitsTheDialog();
    void unreachableSongIsNotAFormatFault();
    void longNoticeGrowsTheDialog();
};

void MentionsTest::tipTable_data()
{
    // QTest checks at run time that a streamed value has its column's type, hence the casts to int
    // and QString in every row.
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
    // The argument must leave these tips unchanged; only some codes, such as
    // MENTIONS_MUSIC_PLAY_ERROR, let their arguments pick the text.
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
    // With no earlier tip, an unknown code does not even create the dialog.
    QVERIFY(!manager.dialog());
    manager.showMention(MENTIONS_NOPIC_SELECT, {});
    // With a tip already up, the unknown code must neither hide it nor change its text.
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
    // Ticks are given by calling the slot, so the count is exact and the test does not wait for
    // the timer.
    dialog.slotsettimerSteps();
    QVERIFY(dialog.isVisible());
    dialog.slotsettimerSteps();
    QVERIFY(!dialog.isVisible());
    // A new tip restarts the countdown.
    dialog.showTexts({"t", "y"});
    // Were the count of the first tip kept, this single tick would already hide the new one.
    dialog.slotsettimerSteps();
    QVERIFY(dialog.isVisible());

    // And the timer drives it on its own.
    dialog.setTimerInterval(5);
    // The short interval is set before the tip is shown; 2000 ms is only the ceiling at which the
    // wait gives up.
    dialog.showTexts({"t", "z"});
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), 2000);
}

void MentionsTest::dragOnlyByTheTitle()
{
    MentionDialog dialog;
    dialog.showTexts({"t", "x"});
    dialog.move(100, 100);
    // The position is read back rather than taken as (100, 100), so the later comparisons hold
    // wherever the window really ended up.
    const QPoint start = dialog.pos();
    QTest::mousePress(&dialog, Qt::LeftButton, {}, QPoint(100, 90));  // the text area
    QTest::mouseMove(&dialog, QPoint(130, 120));
    QTest::mouseRelease(&dialog, Qt::LeftButton, {}, QPoint(130, 120));
    QCOMPARE(dialog.pos(), start);
    QTest::mousePress(&dialog, Qt::LeftButton, {}, QPoint(40, 30));  // the title strip
    // Built by hand so that the event carries the left button as held and a global position that
    // matches the local one. From the press at (40, 30) to (60, 50) is a drag of (20, 20), which
    // the window must follow exactly.
    QMouseEvent move(QEvent::MouseMove, QPoint(60, 50), dialog.mapToGlobal(QPoint(60, 50)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&dialog, &move);
    QCOMPARE(dialog.pos(), start + QPoint(20, 20));
}

void MentionsTest::everyTipFitsTheDialog_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("args");
    // Each row is named after its numeric code, so a failure tells which tip does not fit.
    for (int code : {TRADE_MENTIONSDIALOG, TRADE_MENTIONSDCARDIALOG, MENTIONS_NOCONTACT_SELECT,
                     MENTIONS_NOCALLS_SELECT, MENTIONS_NOMESSAGE_SELECT, MENTIONS_NOSOFT_SELECT,
                     MENTIONS_NOMUSIC_SELECT, MENTIONS_NOPIC_SELECT, MENTIONS_NOCONTACT_FOR_SENDMESSAGE_SELECT,
                     MENTIONS_NOSOFT_SELECT_FORSOFTMOVE, MENTIONS_NO_CAN_MOVE_APP, MENTIONS_WLAN_DISCONNECTED,
                     MENTIONS_USB_DEBUG_OFF, MENTIONS_BACKUP_IMPORT_OPTION, MENTIONS_MUSIC_PLAY_ERROR,
                     MENTIONS_WLAN_INVALID_CODE})
        QTest::addRow("%d", code) << code << QStringList();
    // The argument selects another text for the same code, so that text needs a fit check of its
    // own.
    QTest::newRow("song not reached") << int(MENTIONS_MUSIC_PLAY_ERROR) << QStringList{musicUnreachableArg};
}

// Every tip's title and text are drawn whole: none is cut at the label's edge ("…USB连", "…并打开").
void MentionsTest::everyTipFitsTheDialog()
{
    QFETCH(int, code);
    QFETCH(QStringList, args);
    MentionsManager manager;
    manager.showMention(code, args);
    QVERIFY(manager.dialog());
    const QLabel *text = manager.dialog()->textLabel();
    // The height of 10000 leaves room for any number of lines, so the result is the height the
    // text really needs at the label's width. The wrap flag follows the label, as an unwrapped
    // text must be measured as one line.
    const QRect needed = text->fontMetrics().boundingRect(QRect(0, 0, text->width(), 10000),
                                                          text->wordWrap() ? Qt::TextWordWrap : 0, text->text());
    // Catches an unwrapped line, or a piece that cannot be broken, running past the label's edge.
    QVERIFY2(needed.width() <= text->width(), qPrintable(text->text()));
    QVERIFY2(needed.height() <= text->height(),
             qPrintable(QStringLiteral("%1: %2 > %3").arg(text->text()).arg(needed.height()).arg(text->height())));
    QVERIFY2(text->geometry().bottom() < manager.dialog()->okButton()->geometry().top(), "above the OK button");
    const QList<QLabel *> labels = manager.dialog()->findChildren<QLabel *>();
    for (const QLabel *label : labels) {
        // The title label is picked out by its text and measured as a single line.
        if (label->text() == manager.dialog()->titleText() && !label->text().isEmpty())
            QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->width(),
                     qPrintable(label->text()));
    }
}

// A notice longer than three lines makes the pop-up taller, its OK button staying below the text.
void MentionsTest::longNoticeGrowsTheDialog()
{
    MentionDialog dialog;
    dialog.showTexts({"SD卡管理", "短"});
    // 193 is the height for a short text and the base that the growth below is measured against.
    QCOMPARE(dialog.height(), 193);
    const QString text = QStringLiteral("无法挂载手机文件，请确认手机已连接，并安装 gvfs 和 gvfs-backends"
                                        "（gio: ftp://vellumar@127.0.0.1:2121/: Operation not supported）");
    dialog.showTexts({"SD卡管理", text});
    const QLabel *label = dialog.textLabel();
    QVERIFY(dialog.height() > 193);
    // heightForWidth gives the height of the wrapped text at the label's present width, so the
    // label has to have grown along with the dialog.
    QVERIFY(label->heightForWidth(label->width()) <= label->height());
    QVERIFY(label->geometry().bottom() < dialog.okButton()->geometry().top());
    QVERIFY(dialog.okButton()->geometry().bottom() < dialog.height() - 17);
    // Going back to a short text must undo the growth, since the one dialog is reused for later
    // tips.
    dialog.showTexts({"SD卡管理", "短"});
    QCOMPARE(dialog.height(), 193);
}

void MentionsTest::unreachableSongIsNotAFormatFault()
{
    MentionsManager manager;
    // Without an argument the failure is put down to the format; with musicUnreachableArg the same
    // code names the unreachable files instead.
    manager.showMention(MENTIONS_MUSIC_PLAY_ERROR, {});
    QCOMPARE(manager.dialog()->bodyText(), QString(txtMusicFormatUnsupported));
    manager.showMention(MENTIONS_MUSIC_PLAY_ERROR, {musicUnreachableArg});
    QCOMPARE(manager.dialog()->titleText(), QString(txtPlayMusic));
    QCOMPARE(manager.dialog()->bodyText(), QString(txtPhoneFilesUnreachable));
}

QTEST_MAIN(MentionsTest)
#include "tst_mentions.moc"
