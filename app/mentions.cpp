/*
 * Picks the title and text for a tip code and shows them in one small pop-up window that closes by
 * itself. MentionsManager looks the code up through mentionTexts, keeps the resulting pair in
 * m_texts and hands it to a MentionDialog that it creates on first use and then reuses.
 * MentionDialog::showTexts fits the window to the text, places it and starts a timer whose ticks
 * run m_countdown down until the window hides. OK hides it sooner, and the title strip can be
 * dragged with the mouse.
 */
#include "app/mentions.h"
#include "widgets/popupframe.h"

#include "app/marlo.h"
#include "core/commandcode.h"
#include "core/constants.h"
#include "widgets/ibutton.h"

#include <QLabel>
#include <QMouseEvent>
#include <QTimer>

using namespace CommandCode;

namespace {

// The text itself is the key for the translation, looked up in MentionDialog's context. tr() takes
// a char pointer, hence the UTF-8 step, and it returns the text unchanged when no translation is
// found.
QString uiText(const QString &text)
{
    return MentionDialog::tr(text.toUtf8().constData());
}

QFont uiFont(int points)
{
    QFont font(uiFontFamily);
    font.setPointSize(points);
    return font;
}

// Room for three lines of the tip's text beside the icon, above the OK button.
const QRect textArea(85, 60, 250, 72);

const QString okNormal = QStringLiteral("border-image: url(:/Image/backup/backup_btn_cancle_n.png)");

} // namespace

// The special case for the unreachable song must come before the table, which holds the same code
// with the wrong-format text. On false, title and text are left as the caller had them.
bool mentionTexts(int code, const QStringList &args, QString *title, QString *text)
{
    // A song whose copy from the phone failed is not a song of the wrong format.
    if (code == MENTIONS_MUSIC_PLAY_ERROR && args.value(0) == QLatin1String(musicUnreachableArg)) {
        *title = uiText(txtPlayMusic);
        *text = uiText(txtPhoneFilesUnreachable);
        return true;
    }
    // A plain entry is shown as it stands, while the others go through uiText at lookup time, so
    // the static table holds untranslated texts.
    struct Tip { int code; const QString &title; const QString &text; bool plain; };
    static const Tip tips[] = {
        {TRADE_MENTIONSDIALOG, txtFtpTool, txtCheckSdCard, false},
        {TRADE_MENTIONSDCARDIALOG, txtFtpTool, txtLoadingData, false},
        {MENTIONS_NOCONTACT_SELECT, txtSelectContact, txtNoContactSelected, false},
        {MENTIONS_NOCALLS_SELECT, txtSelectCallLog, txtNoCallLogSelected, false},
        {MENTIONS_NOMESSAGE_SELECT, txtSelectSms, txtNoSmsSelected, false},
        {MENTIONS_NOSOFT_SELECT, txtSelectApp, txtNoAppSelected, false},
        {MENTIONS_NOMUSIC_SELECT, txtSelectMusic, txtNoMusicSelected, false},
        {MENTIONS_NOPIC_SELECT, txtSelectPicture, txtNoPictureSelected, false},
        {MENTIONS_NOCONTACT_FOR_SENDMESSAGE_SELECT, txtFillRecipient, txtNoRecipient, false},
        {MENTIONS_NOSOFT_SELECT_FORSOFTMOVE, txtAppMove, txtNoAppToMove, false},
        {MENTIONS_NO_CAN_MOVE_APP, txtAppMove, txtAppAlreadyThere, false},
        {MENTIONS_WLAN_DISCONNECTED, txtNetworkState, txtWlanLost, false},
        {MENTIONS_USB_DEBUG_OFF, txtDebugMode, txtUsbDebugOff, false},
        {MENTIONS_BACKUP_IMPORT_OPTION, txtNotice, txtBackupBusy, false},
        {MENTIONS_MUSIC_PLAY_ERROR, txtMusicUnsupported, txtMusicFormatUnsupported, false},
        {MENTIONS_WLAN_INVALID_CODE, txtInvalidCode, txtCheckCode, true},
    };
    for (const Tip &tip : tips) {
        if (tip.code == code) {
            *title = tip.plain ? tip.title : uiText(tip.title);
            *text = tip.plain ? tip.text : uiText(tip.text);
            return true;
        }
    }
    return false;
}

// --- MentionDialog -------------------------------------------------------------------------------

MentionDialog::MentionDialog()
    : QWidget(nullptr)
{
    // The window has no system frame and a translucent background, so its visible border comes
    // from the pop-up frame laid below. While shown, it blocks input to the program's other
    // windows.
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowStaysOnTopHint);
    setWindowModality(Qt::ApplicationModal);
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowTitle(mainWindowTitle);
    setFixedSize(366, 193);

    m_timer = new QTimer(this);
    m_timer->setInterval(2000);
    connect(m_timer, &QTimer::timeout, this, &MentionDialog::slotsettimerSteps);

    m_centre = layPopupFrame(this, m_frame);
    m_titleBackground = new QLabel(this);
    m_titleBackground->setGeometry(16, 19, 334, 38);
    m_titleBackground->setStyleSheet(QStringLiteral("background-image: url(:/Image/backup/backup_title_bg.png)"));
    m_title = new QLabel(this);
    m_title->setGeometry(25, 15, 300, 38);
    m_title->setStyleSheet(QStringLiteral("background: transparent; color: #2b2b2b"));
    m_title->setFont(uiFont(11));
    m_icon = new QLabel(this);
    m_icon->setGeometry(35, 70, 36, 36);
    m_icon->setPixmap(QPixmap(QStringLiteral(":/Image/backup/backup_.warn_icon.png")));
    m_text = new QLabel(this);
    m_text->setGeometry(textArea);
    m_text->setWordWrap(true);
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_text->setStyleSheet(QStringLiteral("color: #037CA9"));
    m_text->setFont(uiFont(11));
    m_ok = new Ibutton(this);
    m_ok->setGeometry(248, 137, 68, 28);
    m_ok->setText(uiText(txtOk));
    m_ok->setAlignment(Qt::AlignCenter);
    m_ok->setFont(uiFont(11));
    m_ok->setStyleSheet(okNormal);
    connect(m_ok, &Ibutton::iclicked, this, &MentionDialog::slotbuttonClicked);
    connect(m_ok, &Ibutton::ienterd, this, &MentionDialog::slotbuttonEntered);
    connect(m_ok, &Ibutton::ireleased, this, &MentionDialog::slotbuttonReleaseed);
    connect(m_ok, &Ibutton::iexited, this, &MentionDialog::slotbuttonLeaved);
    hide();
}

QString MentionDialog::titleText() const { return m_title->text(); }
QString MentionDialog::bodyText() const { return m_text->text(); }
QLabel *MentionDialog::textLabel() const { return m_text; }

void MentionDialog::setTimerInterval(int milliseconds)
{
    m_timer->setInterval(milliseconds);
}

void MentionDialog::showTexts(QStringList texts)
{
    m_title->setText(texts.value(0));
    m_text->setText(texts.value(1));
    // A text longer than three lines makes the pop-up taller rather than being cut.
    const int extra = qMax(0, m_text->heightForWidth(textArea.width()) - textArea.height());
    // For example, a text that needs 96 pixels at width 250 gives extra = 96 - 72 = 24: the window
    // becomes 217 high, the label 96, and OK moves to y 161. A shorter text gives 0, which brings
    // back the normal size after a tall notice. The resize must precede the centring, which uses
    // size().
    setFixedSize(366, 193 + extra);
    placePopupFrame(this, m_centre, m_frame);
    m_text->setGeometry(textArea.adjusted(0, 0, 0, extra));
    m_ok->move(248, 137 + extra);
    if (MARLO *window = MARLO::existingInstance())
        move(window->centredOverWindow(size()));
    show();
    // With 1 here, the first tick lowers the count to 0 and the second hides the window, so it
    // stays for two intervals. start() restarts a running timer, which gives a new notice its full
    // time.
    m_countdown = 1;
    m_timer->start();
}

void MentionDialog::slotsettimerSteps()
{
    if (m_countdown < 1)
        hide();
    else
        --m_countdown;
}

// Unlike the buttons of OperationTipBox, this one acts on iclicked. Stopping the timer ends the
// countdown along with the notice.
void MentionDialog::slotbuttonClicked()
{
    m_ok->setStyleSheet(QStringLiteral("border-image: url(:/Image/backup/backup_btn_cancle_p.png)"));
    m_timer->stop();
    m_countdown = 0;
    hide();
}

void MentionDialog::slotbuttonEntered()
{
    m_ok->setStyleSheet(QStringLiteral("border-image: url(:/Image/backup/backup_btn_cancle_h.png)"));
}

void MentionDialog::slotbuttonReleaseed()
{
    m_ok->setStyleSheet(QStringLiteral("border-image: url(:/Image/backup/backup_btn_cancle_h)"));
}

void MentionDialog::slotbuttonLeaved()
{
    m_ok->setStyleSheet(okNormal);
}

void MentionDialog::mousePressEvent(QMouseEvent *event)
{
    m_pressX = event->pos().x();
    m_pressY = event->pos().y();
    // Only a press in the title strip starts a drag: at the normal width of 366 that is x 17 to
    // 348 and y 17 to 54.
    m_dragging = m_pressX >= 17 && m_pressX <= width() - 18 && m_pressY >= 17 && m_pressY <= 54;
    event->accept();
}

void MentionDialog::mouseMoveEvent(QMouseEvent *event)
{
    // Subtracting the press point keeps the same spot of the window under the cursor. This works
    // because a frameless window's client area starts at its outer corner.
    if (m_dragging)
        move(event->globalPos() - QPoint(m_pressX, m_pressY));
    event->accept();
}

void MentionDialog::mouseReleaseEvent(QMouseEvent *event)
{
    m_dragging = false;
    event->accept();
}

// --- MentionsManager -----------------------------------------------------------------------------

MentionsManager::MentionsManager(QObject *parent)
    : QObject(parent)
{
}

// The dialog is a top-level widget without a parent, so Qt would not delete it with the manager.
// Deleting a null pointer is harmless if no notice was ever shown.
MentionsManager::~MentionsManager()
{
    delete m_dialog;
}

void MentionsManager::showMention(int code, QStringList args)
{
    // The code and arguments are recorded even when the code has no tip, so lastCode() reports it
    // although no pop-up appears.
    m_code = code;
    m_texts = args;
    QString title;
    QString text;
    if (!mentionTexts(code, args, &title, &text))
        return;
    m_texts = QStringList{title, text};
    showDialog();
}

void MentionsManager::showTexts(const QString &title, const QString &text)
{
    // 0 marks a notice that came without a tip code.
    m_code = 0;
    m_texts = QStringList{title, text};
    showDialog();
}

void MentionsManager::showDialog()
{
    // Later notices reuse this window, so a new one replaces the text of one still on screen.
    if (!m_dialog)
        m_dialog = new MentionDialog;
    m_dialog->showTexts(m_texts);
}
