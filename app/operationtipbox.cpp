/*
 * Asks the user to confirm an operation, or shows a notice, and reports the answer by signals.
 * operationTipFor turns a code and its arguments into an OperationTip, which holds the texts, the
 * visible controls, the setting keys and the outcome of OK. The show functions store the code in
 * m_code, set m_hasTip and let applyTip fill the widgets; they do not call show(), so the caller
 * has to make the box visible. On OK the tip is worked out again from m_code and m_args, the check
 * boxes are saved and the outcome selects the signal. With m_hasTip false, the buttons only close
 * the box.
 */
#include "app/operationtipbox.h"
#include "widgets/popupframe.h"

#include "core/appenv.h"
#include "core/commandcode.h"
#include "core/constants.h"
#include "widgets/ibutton.h"

#include <QCheckBox>
#include <QLabel>
#include <QMouseEvent>
#include <QTextEdit>

using namespace CommandCode;

namespace {

const QString buttonNormal = QStringLiteral("border-image: url(:/Image/backup/backup_btn_cancle_n.png)");
const QString buttonPressed = QStringLiteral("border-image: url(:/Image/backup/backup_btn_cancle_p.png)");
const QString buttonHover = QStringLiteral("border-image: url(:/Image/backup/backup_btn_cancle_h.png)");
const QString cancelNormal = QStringLiteral("border-image: url(:/Image/backup/backup_btn_cancle_n)");
const QString closeNormal = QStringLiteral(":/Image/backup/backup_btnclose_n.png");
const QString closePressed = QStringLiteral(":/Image/backup/backup_btnclose_p.png");
const QString closeHover = QStringLiteral(":/Image/backup/backup_btnclose_h.png");

const QString checkBoxStyle = QStringLiteral(
    "QCheckBox { color: grey; background: transparent; }"
    "QCheckBox::indicator:unchecked { image: url(:/Image/backup/backup_itemselect_nomal); }"
    "QCheckBox::indicator:unchecked:hover { image: url(:/Image/backup/backup_itemselect_h); }"
    "QCheckBox::indicator:checked { image: url(:/Image/backup/backup_itemselect_on); }");

QFont uiFont(int points)
{
    QFont font(uiFontFamily);
    font.setPointSize(points);
    return font;
}

// The text serves as its own translation key, in the context of OperationTipBox, and comes back
// unchanged if it has no translation.
QString uiText(const QString &text)
{
    return OperationTipBox::tr(text.toUtf8().constData());
}

} // namespace

// Depends only on its code and arguments apart from the translation, so showTip and
// slotBtnOkReleased get the same tip for the same input. The result is built in a local and copied
// out at the end, so on false the caller's tip is unchanged. A new question needs a case here, and
// a new outcome also needs one in slotBtnOkReleased.
bool operationTipFor(int code, const QStringList &args, OperationTip *tip)
{
    OperationTip t;
    switch (code) {
    case TRADE_PHONE_ANDROID_CONTACT_DELETE:
        t = {uiText(txtDeleteContact), uiText(txtDeleteContactsQuestion), true, false, true, "DELCONTACT", nullptr,
             OperationTip::Dispatch};
        break;
    case TRADE_PHONE_ANDROID_SMS_DEL_CONVERSATION:
        t = {uiText(txtDeleteSms), uiText(txtDeleteThreadsQuestion), true, false, true, "DELSMSTHREAD", nullptr,
             OperationTip::Dispatch};
        break;
    case TRADE_PHONE_ANDROID_SMS_DELETE:
        t = {uiText(txtDeleteSms), uiText(txtDeleteSmsQuestion), true, false, true, "DELSMSRECORD", nullptr,
             OperationTip::Dispatch};
        break;
    case TRADE_PHONE_ANDROID_SMS_SEND:
        t = {uiText(txtSendSms), uiText(txtSendEmptySmsQuestion), false, false, true, nullptr, nullptr, OperationTip::SendSms};
        break;
    case TRADE_PHONE_ANDROID_APP_UNINSTALL:
        t = {uiText(txtDeleteSoft), uiText(txtDeleteSoftQuestion), true, false, true, "DELSOFT", nullptr,
             OperationTip::Dispatch};
        break;
    // A notice among the questions: it has no check boxes and no Cancel, and OK just closes the
    // box.
    case MENTIONS_UI_OPERATION_NOTICE:
        t = {uiText(txtSendSms), uiText(txtSmsBusy), false, false, false, nullptr, nullptr, OperationTip::Nothing};
        break;
    case TRADE_VL_POPUPEDIT_DIALOG_ISGROUPREPEAT:
        t = {uiText(txtAddGroup), uiText(txtGroupExistsQuestion), false, false, true, nullptr, nullptr,
             OperationTip::InsertGroup};
        break;
    case MENTIONS_UI_DEL_DOWNLOAD_ALL:
        t = {uiText(txtDeleteTask), uiText(txtDeleteDoneTasksQuestion), true, true, true, "DELDOWNLOADALL", "DELALLLOCAL",
             OperationTip::TaskDeletion};
        break;
    case MENTIONS_UI_DEL_DOWNLOAD_SIGNAL:
        t = {uiText(txtDeleteTask), uiText(txtDeleteTaskQuestion), true, true, true, "DELDOWNLOADSIG", "DELSIGNALLLOCAL",
             OperationTip::TaskDeletion};
        break;
    // Shares both setting keys with MENTIONS_UI_DEL_DOWNLOAD_ALL, so a choice saved under one of
    // these two questions also applies to the other. The single-task question has its own keys.
    case MENTIONS_UI_DEL_DOWNLOAD_ALL_GOING:
        t = {uiText(txtDeleteTask), uiText(txtDeleteAllTasksQuestion), true, true, true, "DELDOWNLOADALL", "DELALLLOCAL",
             OperationTip::TaskDeletion};
        break;
    case MENTIONS_UI_SENDDATATO_POPUPEDITDIALOG:
        // This code is shared by several kinds of edit dialog, and the first argument tells them
        // apart. value(0) yields an empty string for an empty list, which is refused here too.
        if (args.value(0) != QLatin1String("18"))
            return false;
        t = {uiText(txtDeleteGroup), uiText(txtDeleteGroupQuestion), false, false, true, nullptr, nullptr,
             OperationTip::DeleteGroup};
        break;
    case apkAssociationTipCode:
        t = {uiText(txtAssociateApk), uiText(txtAssociateApkQuestion), true, false, true, "FILEASSATIONS", nullptr,
             OperationTip::AssociateApk};
        break;
    default:
        return false;
    }
    *tip = t;
    return true;
}

OperationTipBox::OperationTipBox(const QString &windowTitle)
    : QWidget(nullptr)
{
    // Without a system frame the box has to supply its own border, close button and dragging.
    // Being application modal, it blocks the program's other windows while it is visible.
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowSystemMenuHint);
    setWindowModality(Qt::ApplicationModal);
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowTitle(windowTitle.isEmpty() ? QString(mainWindowTitle) : windowTitle);
    setFixedSize(366, 228);

    m_centre = layPopupFrame(this, m_frame);
    m_titleBackground = new QLabel(this);
    m_titleBackground->setGeometry(15, 15, 336, 38);
    m_titleBackground->setStyleSheet(QStringLiteral("background-image: url(:/Image/backup/backup_title_bg.png)"));
    m_title = new QLabel(this);
    m_title->setGeometry(37, 15, 100, 38);
    m_title->setFont(uiFont(11));
    m_title->setStyleSheet(QStringLiteral("background: transparent; color: #2b2b2b"));
    m_close = new Ibutton(this);
    m_close->setGeometry(325, 29, 8, 8);
    m_close->setStyleSheet(QStringLiteral("background: transparent"));
    m_close->setPixmap(QPixmap(closeNormal));
    m_icon = new QLabel(this);
    m_icon->setGeometry(35, 70, 36, 36);
    m_icon->setPixmap(QPixmap(QStringLiteral(":/Image/backup/backup_.warn_icon.png")));
    m_message = new QTextEdit(this);
    // The message area has a fixed size; a text too long for it scrolls in the QTextEdit, whereas
    // MentionDialog grows.
    m_message->setGeometry(80, 70, 250, 80);
    m_message->setReadOnly(true);
    m_message->setFrameShape(QFrame::NoFrame);
    m_message->setStyleSheet(QStringLiteral("background: #F7F7F7"));
    m_message->setFont(uiFont(11));
    m_ok = new Ibutton(this);
    m_ok->setGeometry(200, 170, 65, 30);
    m_cancel = new Ibutton(this);
    m_cancel->setGeometry(270, 170, 65, 30);
    for (Ibutton *button : {m_ok, m_cancel}) {
        button->setText(button == m_ok ? uiText(txtOk) : uiText(txtCancel));
        button->setAlignment(Qt::AlignCenter);
        button->setFont(uiFont(11));
        button->setStyleSheet(button == m_ok ? buttonNormal : cancelNormal);
    }
    m_dontRemind = new QCheckBox(uiText(txtDontRemind), this);
    m_dontRemind->setGeometry(29, 180, 150, 20);
    m_deleteFiles = new QCheckBox(uiText(txtAlsoDeleteLocal), this);
    // Both check boxes start at the same place. applyTip and setDeleteLocalVisible move the first
    // one up by 20 pixels when both are needed.
    m_deleteFiles->setGeometry(29, 180, 150, 20);
    m_deleteFiles->hide();
    for (QCheckBox *box : {m_dontRemind, m_deleteFiles}) {
        box->setFont(uiFont(9));
        box->setStyleSheet(checkBoxStyle);
    }

    // For all three buttons iclicked only switches to the pressed picture, and the action runs on
    // ireleased.
    connect(m_close, &Ibutton::iclicked, this, &OperationTipBox::slotCloseBtnClicked);
    connect(m_close, &Ibutton::ireleased, this, &OperationTipBox::slotCloseBtnReleased);
    connect(m_close, &Ibutton::ienterd, this, &OperationTipBox::slotCloseBtnEntered);
    connect(m_close, &Ibutton::iexited, this, &OperationTipBox::slotCloseBtnExited);
    connect(m_ok, &Ibutton::iclicked, this, &OperationTipBox::slotBtnokClicked);
    connect(m_ok, &Ibutton::ireleased, this, &OperationTipBox::slotBtnOkReleased);
    connect(m_ok, &Ibutton::ienterd, this, &OperationTipBox::slotBtnOkEntered);
    connect(m_ok, &Ibutton::iexited, this, &OperationTipBox::slotBtnOkExited);
    connect(m_cancel, &Ibutton::iclicked, this, &OperationTipBox::slotCancelClicked);
    connect(m_cancel, &Ibutton::ireleased, this, &OperationTipBox::slotBtncancelReleased);
    connect(m_cancel, &Ibutton::ienterd, this, &OperationTipBox::slotBtncancelEntered);
    connect(m_cancel, &Ibutton::iexited, this, &OperationTipBox::slotBtncancelExited);
    hide();
}

QString OperationTipBox::titleText() const { return m_titleText; }
QString OperationTipBox::messageText() const { return m_messageText; }

// Changes the layout only: the ticks and the stored settings stay as they are. With both boxes
// visible they stand at y 160 and y 180; otherwise m_dontRemind takes the lower place.
void OperationTipBox::setDeleteLocalVisible(bool visible)
{
    m_dontRemind->move(29, visible ? 160 : 180);
    m_deleteFiles->move(29, 180);
    m_deleteFiles->setVisible(visible);
}

void OperationTipBox::applyTip(const OperationTip &tip)
{
    // The texts are also kept in members because showTip reuses them for a code that has no
    // question.
    m_titleText = tip.title;
    m_messageText = tip.message;
    // Plain text keeps any markup characters in the message visible as typed instead of having
    // them read as HTML.
    m_title->setText(m_titleText);
    m_message->setPlainText(m_messageText);
    // Cleared for each tip, so a tick left from an earlier question cannot be saved under the next
    // one's key.
    m_dontRemind->setChecked(false);
    m_dontRemind->setVisible(tip.dontRemind);
    m_deleteFiles->setVisible(tip.deleteFiles);
    m_dontRemind->move(29, tip.deleteFiles ? 160 : 180);
    m_deleteFiles->move(29, 180);
    m_cancel->setVisible(tip.cancel);
    // Without Cancel, OK moves from x 200 into Cancel's place at x 270.
    m_ok->move(tip.cancel ? 200 : 270, 170);
    // Restores the last answer to the local-files question, which slotBtnOkReleased saves as "1"
    // or "0". Any other stored value leaves the check box as it was.
    if (tip.deleteFilesKey) {
        const SettingValues s = settingValues();
        const QString local = qstrcmp(tip.deleteFilesKey, "DELALLLOCAL") == 0 ? s.delAllLocal : s.delSignalLocal;
        if (local == QLatin1String("1"))
            m_deleteFiles->setChecked(true);
        else if (local == QLatin1String("0"))
            m_deleteFiles->setChecked(false);
    }
}

void OperationTipBox::showTip(int code, QStringList args)
{
    OperationTip tip;
    if (!operationTipFor(code, args, &tip)) {
        if (code == MENTIONS_UI_SENDDATATO_POPUPEDITDIALOG)
            return;  // another edit-dialog kind: the box stays as it was
        // A code without a question of its own shows the last text as a notice; OK sends nothing,
        // so an earlier operation is never carried out again under another code.
        showOkOnly(code, args, m_titleText, m_messageText);
        return;
    }
    // The code and arguments are stored only once a tip has been found, because OK and Cancel act
    // on them later.
    m_code = code;
    m_args = args;
    m_hasTip = true;
    applyTip(tip);
}

void OperationTipBox::showAssociationTip()
{
    OperationTip tip;
    // The result needs no check, since this code has a case that does not look at the arguments.
    // m_args is not set because the AssociateApk outcome sends none.
    operationTipFor(apkAssociationTipCode, {}, &tip);
    m_code = apkAssociationTipCode;
    m_hasTip = true;
    applyTip(tip);
}

void OperationTipBox::showNotice(const QString &title, const QString &message)
{
    showOkOnly(startupNoticeTipCode, {}, title, message);
}

// Clearing m_hasTip is what makes OK harmless here: slotBtnOkReleased then hides the box before it
// reaches any signal. The code is still recorded. title and message may refer to m_titleText and
// m_messageText, as they do when called from showTip; they are copied into the notice before
// applyTip assigns those members.
void OperationTipBox::showOkOnly(int code, const QStringList &args, const QString &title, const QString &message)
{
    m_code = code;
    m_args = args;
    m_hasTip = false;
    OperationTip notice;
    notice.title = title;
    notice.message = message;
    notice.cancel = false;
    applyTip(notice);
}

// Maps a key name to its member of SettingValues, so one changeSetting call serves all the keys. A
// key that is null or not in the table is ignored, so a new key used in operationTipFor must be
// added here as well.
void OperationTipBox::storeKey(const char *key, const QString &value)
{
    // The in-memory value always changes; the file is rewritten only when the key could be set.
    static const struct { const char *key; QString SettingValues::*field; } fields[] = {
        {"DELCONTACT", &SettingValues::delContact},         {"DELSMSTHREAD", &SettingValues::delSmsThread},
        {"DELSMSRECORD", &SettingValues::delSmsRecord},     {"DELSOFT", &SettingValues::delSoft},
        {"DELDOWNLOADALL", &SettingValues::delDownloadAll}, {"DELDOWNLOADSIG", &SettingValues::delDownloadSig},
        {"DELALLLOCAL", &SettingValues::delAllLocal},       {"DELSIGNALLLOCAL", &SettingValues::delSignalLocal},
        {"FILEASSATIONS", &SettingValues::fileAssations}};
    for (const auto &entry : fields) {
        if (qstrcmp(entry.key, key) == 0) {
            changeSetting(entry.key, entry.field, value);
            return;
        }
    }
}

void OperationTipBox::slotBtnOkReleased()
{
    m_ok->setStyleSheet(buttonNormal);
    OperationTip tip;
    // The tip is looked up again rather than stored, so m_code and m_args must still be those of
    // the question on screen.
    if (!m_hasTip || !operationTipFor(m_code, m_args, &tip)) {
        hide();
        return;
    }
    // Saved only on OK; closing the box with Cancel or the close button drops the tick.
    if (tip.dontRemind && m_dontRemind->isChecked() && tip.dontRemindKey)
        storeKey(tip.dontRemindKey, QStringLiteral("1"));
    // The signals carry this copy, so a directly connected slot that shows another tip and
    // replaces m_args does not change the list being delivered.
    const QStringList args = m_args;
    switch (tip.outcome) {
    case OperationTip::Dispatch:
        emit signalOperateToRequestData(m_code, args);
        break;
    case OperationTip::SendSms:
        // false reports that the sending was not cancelled, and it goes out before the request
        // itself. Cancel and the close button send the same signal with true.
        emit signalOperationConcel(false, TraDE_VL_SMSSEND_CANCEL, args);
        emit signalOperateToRequestData(m_code, args);
        break;
    case OperationTip::InsertGroup:
        // Only the second argument is passed on. With fewer than two arguments nothing is sent,
        // and the box just closes.
        if (args.size() >= 2)
            emit signalOperateToRequestData(GROUPS_DATA_INSERT, {args.at(1)});
        break;
    case OperationTip::DeleteGroup:
        if (args.size() >= 2)
            emit signalOperateToRequestData(TRADE_PHONE_ANDROID_GROUPS_DELETE, {args.at(1)});
        break;
    case OperationTip::TaskDeletion: {
        const bool withFiles = m_deleteFiles->isChecked();
        // The unticked state is stored too, as "0", so that applyTip can clear the box next time.
        storeKey(tip.deleteFilesKey, withFiles ? QStringLiteral("1") : QStringLiteral("0"));
        // The code plus one stands for deleting the files as well, so the number after each
        // task-deletion code must keep that meaning for the receiver.
        emit signalOperationTipBoxSend(false, withFiles ? m_code + 1 : m_code, args);
        break;
    }
    case OperationTip::AssociateApk:
        emit signalOperationTipToFileAssociations();
        break;
    case OperationTip::Nothing:
        break;
    }
    hide();
}

void OperationTipBox::slotBtncancelReleased()
{
    m_cancel->setStyleSheet(cancelNormal);
    // Sending a message is the one question whose refusal is reported; for the others, Cancel just
    // hides the box.
    if (m_hasTip && m_code == TRADE_PHONE_ANDROID_SMS_SEND)
        emit signalOperationConcel(true, TraDE_VL_SMSSEND_CANCEL, m_args);
    hide();
}

void OperationTipBox::slotCloseBtnReleased()
{
    m_close->setPixmap(QPixmap(closeNormal));
    // Has to match slotBtncancelReleased, so that the close button also counts as a refusal to
    // send.
    if (m_hasTip && m_code == TRADE_PHONE_ANDROID_SMS_SEND)
        emit signalOperationConcel(true, TraDE_VL_SMSSEND_CANCEL, m_args);
    close();
}

// The slots from here to slotBtncancelExited change only the look of a button: the close button
// swaps its pixmap, while OK and Cancel swap their style sheets.
void OperationTipBox::slotCloseBtnClicked() { m_close->setPixmap(QPixmap(closePressed)); }
void OperationTipBox::slotCloseBtnEntered() { m_close->setPixmap(QPixmap(closeHover)); }
void OperationTipBox::slotCloseBtnExited() { m_close->setPixmap(QPixmap(closeNormal)); }
void OperationTipBox::slotBtnokClicked() { m_ok->setStyleSheet(buttonPressed); }
void OperationTipBox::slotBtnOkEntered() { m_ok->setStyleSheet(buttonHover); }
void OperationTipBox::slotBtnOkExited() { m_ok->setStyleSheet(buttonNormal); }
void OperationTipBox::slotCancelClicked() { m_cancel->setStyleSheet(buttonPressed); }
void OperationTipBox::slotBtncancelEntered() { m_cancel->setStyleSheet(buttonHover); }
void OperationTipBox::slotBtncancelExited() { m_cancel->setStyleSheet(buttonNormal); }

void OperationTipBox::mousePressEvent(QMouseEvent *event)
{
    // The press point is kept relative to the window. Unlike MentionDialog, a press outside the
    // title strip can start a drag too.
    m_pressX = event->pos().x();
    m_pressY = event->pos().y();
    event->accept();
}

void OperationTipBox::mouseMoveEvent(QMouseEvent *event)
{
    // Without mouse tracking, which is off by default in Qt, move events arrive only while a
    // button is held, so no dragging flag is needed.
    move(event->globalPos() - QPoint(m_pressX, m_pressY));
    event->accept();
}
