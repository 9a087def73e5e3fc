// The confirmation box: its table of questions, what OK, cancel and close pass on, and the
// "do not ask again" and delete-files answers it stores.
#include "app/operationtipbox.h"
#include "core/appenv.h"
#include "core/commandcode.h"
#include "core/constants.h"
#include "core/syscfg.h"
#include "widgets/ibutton.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QSignalSpy>
#include <QtTest>

using namespace CommandCode;

// Drives one real OperationTipBox through showTip and its buttons, then reads the outcome from its
// widgets, its signals and the stored settings. The box is built once, after the settings are
// loaded, and kept for the whole run, so its last question outlives the test that asked it. The
// settings outlive it too, which is why init puts three stored answers back before every test
// function and data row. The tests therefore ask their own question first and count signals with
// spies created locally, which start at zero.
class OperationTipBoxTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void questions_data();
    void questions();
    void okPassesOn_data();
    void okPassesOn();
    void dontRemindStoredOnOkOnly();
    void taskDeletionWithFiles();
    void emptySmsReportsBothWays();
    void groupEditOfAnotherKindLeavesTheBox();
    void codeWithoutQuestionNeverReplays();

private:
    // Emits the button's signals directly, with no mouse event, so it works even while the box is
    // hidden.
    void press(Ibutton *button);
    // Declared before the box, so it is destroyed after it: members go in reverse order.
    std::unique_ptr<testsupport::AppFolder> m_folder;
    std::unique_ptr<OperationTipBox> m_box;
};

void OperationTipBoxTest::initTestCase()
{
    // The order matters: the environment is set on the folder's path before the settings are
    // initialised and loaded, and the box comes last. A failed QCOMPARE returns at once, and
    // QtTest then skips the tests, so none of them meets a null m_box.
    m_folder = std::make_unique<testsupport::AppFolder>();
    QCOMPARE(setupAppEnvironment(m_folder->path()), 0);
    QCOMPARE(AppSysInit("marlo"), 0);
    QCOMPARE(loadSysCfgValues(), 0);
    m_box = std::make_unique<OperationTipBox>();
}

void OperationTipBoxTest::init()
{
    // Pairs a setting's key with the SettingValues member that mirrors it. Without this reset, the
    // "1" that dontRemindStoredOnOkOnly or taskDeletionWithFiles leaves behind would reach the
    // tests after it.
    for (auto key : {std::make_pair("DELCONTACT", &SettingValues::delContact),
                     std::make_pair("DELDOWNLOADSIG", &SettingValues::delDownloadSig),
                     std::make_pair("DELSIGNALLLOCAL", &SettingValues::delSignalLocal)})
        changeSetting(key.first, key.second, QStringLiteral("0"));
}

void OperationTipBoxTest::press(Ibutton *button)
{
    emit button->iclicked();
    emit button->ireleased();
}

void OperationTipBoxTest::questions_data()
{
    // QTest checks a streamed value against its column's type, hence the casts to int and QString
    // in the rows. The three bool columns say which optional widgets must be visible.
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("dontRemind");
    QTest::addColumn<bool>("deleteFiles");
    QTest::addColumn<bool>("cancel");
    QTest::newRow("delete contacts") << int(TRADE_PHONE_ANDROID_CONTACT_DELETE) << QStringList{"1"}
        << QString(txtDeleteContact) << QString(txtDeleteContactsQuestion) << true << false << true;
    QTest::newRow("delete conversations") << int(TRADE_PHONE_ANDROID_SMS_DEL_CONVERSATION) << QStringList{"1"}
        << QString(txtDeleteSms) << QString(txtDeleteThreadsQuestion) << true << false << true;
    QTest::newRow("empty message") << int(TRADE_PHONE_ANDROID_SMS_SEND) << QStringList{"1"}
        << QString(txtSendSms) << QString(txtSendEmptySmsQuestion) << false << false << true;
    QTest::newRow("busy notice is OK-only") << int(MENTIONS_UI_OPERATION_NOTICE) << QStringList()
        << QString(txtSendSms) << QString(txtSmsBusy) << false << false << false;
    QTest::newRow("group exists") << int(TRADE_VL_POPUPEDIT_DIALOG_ISGROUPREPEAT) << QStringList{"x", "G"}
        << QString(txtAddGroup) << QString(txtGroupExistsQuestion) << false << false << true;
    QTest::newRow("delete one task") << int(MENTIONS_UI_DEL_DOWNLOAD_SIGNAL) << QStringList{"l"}
        << QString(txtDeleteTask) << QString(txtDeleteTaskQuestion) << true << true << true;
    // The first argument selects the question here: "18" asks about deleting the group, while "17"
    // with the same code asks nothing, as groupEditOfAnotherKindLeavesTheBox checks.
    QTest::newRow("delete group") << int(MENTIONS_UI_SENDDATATO_POPUPEDITDIALOG) << QStringList{"18", "4"}
        << QString(txtDeleteGroup) << QString(txtDeleteGroupQuestion) << false << false << true;
}

void OperationTipBoxTest::questions()
{
    QFETCH(int, code);
    QFETCH(QStringList, args);
    QFETCH(QString, title);
    QFETCH(QString, message);
    QFETCH(bool, dontRemind);
    QFETCH(bool, deleteFiles);
    QFETCH(bool, cancel);
    // A child widget counts as visible only while its parents are, so the box must be shown for
    // the true rows to pass.
    m_box->show();
    m_box->showTip(code, args);
    QCOMPARE(m_box->currentCode(), code);
    QCOMPARE(m_box->currentArgs(), args);
    QCOMPARE(m_box->titleText(), title);
    QCOMPARE(m_box->messageText(), message);
    QCOMPARE(m_box->dontRemindBox()->isVisible(), dontRemind);
    QCOMPARE(m_box->deleteFilesBox()->isVisible(), deleteFiles);
    QCOMPARE(m_box->cancelButton()->isVisible(), cancel);
    // Without a cancel button, OK sits 70 pixels further right, at x 270 instead of 200.
    QCOMPARE(m_box->okButton()->pos(), cancel ? QPoint(200, 170) : QPoint(270, 170));
    // The position is checked only when the tick box is in use. It moves up from y 180 to 160 when
    // the delete-files box is shown as well.
    if (dontRemind)
        QCOMPARE(m_box->dontRemindBox()->pos(), deleteFiles ? QPoint(29, 160) : QPoint(29, 180));
    m_box->hide();
}

void OperationTipBoxTest::okPassesOn_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("args");
    // A sentCode of 0 marks a row where OK must send no request.
    QTest::addColumn<int>("sentCode");
    QTest::addColumn<QStringList>("sentArgs");
    QTest::newRow("delete messages") << int(TRADE_PHONE_ANDROID_SMS_DELETE) << QStringList{"9"}
        << int(TRADE_PHONE_ANDROID_SMS_DELETE) << QStringList{"9"};
    // Both the code and the arguments change on the way out: of {"x", "G"} only "G" is sent, under
    // the insert code.
    QTest::newRow("group exists inserts by name") << int(TRADE_VL_POPUPEDIT_DIALOG_ISGROUPREPEAT)
        << QStringList{"x", "G"} << int(GROUPS_DATA_INSERT) << QStringList{"G"};
    QTest::newRow("delete group by id") << int(MENTIONS_UI_SENDDATATO_POPUPEDITDIALOG) << QStringList{"18", "4"}
        << int(TRADE_PHONE_ANDROID_GROUPS_DELETE) << QStringList{"4"};
    QTest::newRow("busy notice sends nothing") << int(MENTIONS_UI_OPERATION_NOTICE) << QStringList{"z"} << 0
        << QStringList();
}

void OperationTipBoxTest::okPassesOn()
{
    QFETCH(int, code);
    QFETCH(QStringList, args);
    QFETCH(int, sentCode);
    QFETCH(QStringList, sentArgs);
    QSignalSpy requests(m_box.get(), &OperationTipBox::signalOperateToRequestData);
    m_box->show();
    m_box->showTip(code, args);
    press(m_box->okButton());
    QVERIFY(!m_box->isVisible());
    // Returns here because the spy's list is empty and at(0) would be out of range.
    if (!sentCode) {
        QCOMPARE(requests.count(), 0);
        return;
    }
    QCOMPARE(requests.count(), 1);
    QCOMPARE(requests.at(0).at(0).toInt(), sentCode);
    QCOMPARE(requests.at(0).at(1).toStringList(), sentArgs);
}

void OperationTipBoxTest::dontRemindStoredOnOkOnly()
{
    m_box->showTip(TRADE_PHONE_ANDROID_CONTACT_DELETE, {"1"});
    m_box->dontRemindBox()->setChecked(true);
    // The tick is set but the question is cancelled, so the stored "0" must survive.
    press(m_box->cancelButton());
    QCOMPARE(settingValues().delContact, QStringLiteral("0"));

    m_box->showTip(TRADE_PHONE_ANDROID_CONTACT_DELETE, {"1"});
    QVERIFY(!m_box->dontRemindBox()->isChecked());  // every question starts unticked
    m_box->dontRemindBox()->setChecked(true);
    press(m_box->okButton());
    QCOMPARE(settingValues().delContact, QStringLiteral("1"));
    QCOMPARE(ReadSysCfg(), 0);
    QCOMPARE(loadSysCfgValues(), 0);
    QCOMPARE(settingValues().delContact, QStringLiteral("1"));  // written to the file
}

void OperationTipBoxTest::taskDeletionWithFiles()
{
    QSignalSpy sent(m_box.get(), &OperationTipBox::signalOperationTipBoxSend);
    m_box->showTip(MENTIONS_UI_DEL_DOWNLOAD_SIGNAL, {"task"});
    QVERIFY(!m_box->deleteFilesBox()->isChecked());  // DELSIGNALLLOCAL "0"
    m_box->deleteFilesBox()->setChecked(true);
    press(m_box->okButton());
    QCOMPARE(sent.count(), 1);
    QCOMPARE(sent.at(0).at(0).toBool(), false);
    // With the files box ticked, OK reports the _LOCAL code instead of the code that was asked.
    QCOMPARE(sent.at(0).at(1).toInt(), int(MENTIONS_UI_DEL_DOWNLOAD_SIGNAL_LOCAL));
    QCOMPARE(settingValues().delSignalLocal, QStringLiteral("1"));
    // The next single deletion starts with the box ticked.
    m_box->deleteFilesBox()->setChecked(false);
    // The tick was cleared by hand just before, so only the stored "1" can bring it back. The "do
    // not ask again" box differs: it starts unticked each time.
    m_box->showTip(MENTIONS_UI_DEL_DOWNLOAD_SIGNAL, {"task"});
    QVERIFY(m_box->deleteFilesBox()->isChecked());
}

void OperationTipBoxTest::emptySmsReportsBothWays()
{
    QSignalSpy choice(m_box.get(), &OperationTipBox::signalOperationConcel);
    QSignalSpy requests(m_box.get(), &OperationTipBox::signalOperateToRequestData);
    m_box->showTip(TRADE_PHONE_ANDROID_SMS_SEND, {"m"});
    press(m_box->okButton());
    m_box->showTip(TRADE_PHONE_ANDROID_SMS_SEND, {"m"});
    press(m_box->cancelButton());
    m_box->showTip(TRADE_PHONE_ANDROID_SMS_SEND, {"m"});
    press(m_box->closeButton());
    QCOMPARE(choice.count(), 3);
    // The flag is true for a refusal: OK gives false, cancel and close both give true.
    QCOMPARE(choice.at(0).at(0).toBool(), false);
    QCOMPARE(choice.at(1).at(0).toBool(), true);
    QCOMPARE(choice.at(2).at(0).toBool(), true);
    for (const auto &c : choice)
        QCOMPARE(c.at(1).toInt(), int(TraDE_VL_SMSSEND_CANCEL));
    // Three answers, but only OK also sends the request.
    QCOMPARE(requests.count(), 1);
}

void OperationTipBoxTest::groupEditOfAnotherKindLeavesTheBox()
{
    m_box->showTip(TRADE_PHONE_ANDROID_SMS_DELETE, {"9"});
    // The "17" must leave both the code and the text of the earlier question in place.
    m_box->showTip(MENTIONS_UI_SENDDATATO_POPUPEDITDIALOG, {"17", "4"});
    QCOMPARE(m_box->currentCode(), int(TRADE_PHONE_ANDROID_SMS_DELETE));
    QCOMPARE(m_box->messageText(), QString(txtDeleteSmsQuestion));
}

void OperationTipBoxTest::codeWithoutQuestionNeverReplays()
{
    // A deletion was asked last; a code without a question of its own must not delete again on OK.
    QSignalSpy requests(m_box.get(), &OperationTipBox::signalOperateToRequestData);
    QSignalSpy sent(m_box.get(), &OperationTipBox::signalOperationTipBoxSend);
    m_box->showTip(TRADE_PHONE_ANDROID_CONTACT_DELETE, {"1"});
    // Shown on purpose: in a hidden box the two isVisible checks below would pass whatever showTip
    // did.
    m_box->show();
    m_box->showTip(MENTIONS_UI_AFTER_RESTORE, {"r"});
    QVERIFY(!m_box->cancelButton()->isVisible());
    QVERIFY(!m_box->dontRemindBox()->isVisible());
    // OK still closes the box, but neither signal may carry the earlier contact deletion.
    press(m_box->okButton());
    QCOMPARE(requests.count(), 0);
    QCOMPARE(sent.count(), 0);
    QVERIFY(!m_box->isVisible());
}

// Supplies main and runs the private slots in declaration order. The .moc include is needed
// because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(OperationTipBoxTest)
#include "tst_operationtipbox.moc"
