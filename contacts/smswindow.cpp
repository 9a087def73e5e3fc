/*
 * Builds the SMS window from a contact pane, a recipient header, a conversation pane and an
 * editor, which know nothing of each other and are joined by signal connections in
 * MessageMain::setupUi. A click on a contact toggles a recipient in the header; a click on send
 * makes the editor ask the header for its recipients and then hand the request to SmsWindowHost.
 * Starting a send locks the panes and shows the progress panel, and a failed reply or a progress
 * value of -1 unlocks them. Replies are matched to their window by id, so setWindowId has to come
 * before the first send.
 */
#include "contacts/smswindow.h"

#include "agent/reply/jsonreader.h"
#include "agent/reply/resultstores.h"
#include "contacts/pinyinmatcher.h"
#include "contacts/smsballoons.h"
#include "contacts/smscontactlist.h"
#include "contacts/smsrecipients.h"
#include "contacts/smswindowcontrols.h"
#include "contacts/smswindowhost.h"
#include "core/agenttext.h"
#include "core/commandcode.h"
#include "core/constants.h"
#include "widgets/mbutton.h"

#include <QCheckBox>
#include <QDate>
#include <QFutureWatcher>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmapCache>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent>

using namespace CommandCode;

namespace {

const QString defaultPhoto = QStringLiteral(":/Image/contact/contact_head_def_s.png");
const QString checkBoxStyle = QStringLiteral(
    "QCheckBox{color: gray;}"
    "QCheckBox::indicator:unchecked:hover{image: url(:/Image/backup/backup_itemselect_h);}"
    "QCheckBox::indicator:checked{image: url(:/Image/backup/backup_itemselect_on);}"
    "QCheckBox::indicator:unchecked{image: url(:/Image/backup/backup_itemselect_nomal);}");
const QString windowFont = QStringLiteral("微软雅黑");

// Loads a picture on first use and serves it from the application-wide QPixmapCache afterwards.
// The cache may drop entries at any time, so the load path can run again for the same picture. It
// belongs to the GUI thread, so call this from painting code and not from the search worker.
QPixmap cachedPicture(const QString &path)
{
    QPixmap pixmap;
    if (!QPixmapCache::find(path, &pixmap)) {
        pixmap.load(path);
        QPixmapCache::insert(path, pixmap);
    }
    return pixmap;
}

void setButtonPictures(Mbutton *button, const QString &hover, const QString &pressed, const QString &normal)
{
    button->setHoverPixmap(hover);
    button->setPressedPixmap(pressed);
    button->setNormalPixmap(normal);
}

bool keyMatches(PinyinMatcher &matcher, const QString &text, const QString &key)
{
    // An empty key matches every text, so clearing the search field brings back all the numbers.
    if (key.isEmpty())
        return true;
    // Texts of 32768 characters or more bypass the matcher and get a plain, case-sensitive
    // substring test.
    if (text.size() >= 32768)
        return text.contains(key);
    // The matcher answers with a position, and 0 is a hit at the start of the text, hence the test
    // against zero and not for a true value.
    return matcher.find(text.constData(), text.size(), key.constData(), key.size(), true) >= 0;
}

} // namespace

// Draws the corners at their fixed 19 pixels and stretches the edge strips between them. A panel
// of 318 by 98 gets horizontal strips 280 wide and vertical strips 60 high. Callers fill the
// inside afterwards from 17 to w - 18, which covers the innermost two pixels of the frame, so the
// fill has to follow this call.
void paintSmsWindowFrame(QPainter &painter, int w, int h)
{
    const QString pop = QStringLiteral(":/Image/pop/");
    painter.drawPixmap(QRect(0, 0, 19, 19), cachedPicture(pop + QLatin1String("pop_top_left.png")));
    painter.drawPixmap(QRect(w - 19, 0, 19, 19), cachedPicture(pop + QLatin1String("pop_top_right.png")));
    painter.drawPixmap(QRect(0, h - 19, 19, 19), cachedPicture(pop + QLatin1String("pop_bottom_left.png")));
    painter.drawPixmap(QRect(w - 19, h - 19, 19, 19), cachedPicture(pop + QLatin1String("pop_bottom_right.png")));
    painter.drawPixmap(QRect(19, 0, w - 38, 19), cachedPicture(pop + QLatin1String("pop_top_mid.png")));
    painter.drawPixmap(QRect(19, h - 19, w - 38, 19), cachedPicture(pop + QLatin1String("pop_bottom_mid.png")));
    painter.drawPixmap(QRect(0, 19, 19, h - 38), cachedPicture(pop + QLatin1String("pop_left_mid.png")));
    painter.drawPixmap(QRect(w - 19, 19, 19, h - 38), cachedPicture(pop + QLatin1String("pop_right_mid.png")));
}

// --- SmsSearchContact ----------------------------------------------------------------------------

SmsSearchContact::SmsSearchContact(QObject *parent)
    : QObject(parent)
{
}

void SmsSearchContact::setParameters(const QString &key)
{
    m_key = key;
}

// Makes the list entry for one number of a contact. A contact is thus spread over as many entries
// as it has numbers, all with the same contactId, and each starts unselected with "0".
STUTACONTACTLIST SmsSearchContact::entryOf(const STUTACONTACTDATA &contact, const QString &number)
{
    STUTACONTACTLIST entry;
    entry.contactId = contact.id;
    entry.name = contact.name;
    entry.number = number;
    entry.pinyin = contact.firstLetter;
    // The photo path is never left empty, so users of the entry need no fallback of their own.
    entry.photoUrl = contact.photoUrl.isEmpty() ? defaultPhoto : contact.photoUrl;
    entry.selected = QStringLiteral("0");
    return entry;
}

// Static and fed only by its arguments, so it can run on a worker thread without touching the
// object. The matcher is local for the same reason: two searches that overlap don't share one.
QList<STUTACONTACTLIST> SmsSearchContact::search(const QList<STUTACONTACTDATA> &contacts, const QString &key)
{
    QList<STUTACONTACTLIST> hits;
    PinyinMatcher matcher;
    for (const STUTACONTACTDATA &contact : contacts) {
        if (keyMatches(matcher, contact.name, key)) {
            // A hit on the name takes all numbers of the contact, and the continue keeps the loop
            // below from adding them a second time. Without a name hit only the matching numbers
            // count, so a contact with two numbers gives two, one or no entries. A contact without
            // numbers gives none.
            for (const QString &number : contact.addresses)
                hits << entryOf(contact, number);
            continue;
        }
        for (const QString &number : contact.addresses) {
            if (keyMatches(matcher, number, key))
                hits << entryOf(contact, number);
        }
    }
    return hits;
}

// Runs one search and then deletes the object, so it must be created with new and started once.
// Key and contacts are copied before the worker starts, so later changes to either don't reach a
// running search.
void SmsSearchContact::start()
{
    const QString key = m_key;
    const QList<STUTACONTACTDATA> contacts = allContacts.snapshot();
    auto *watcher = new QFutureWatcher<QList<STUTACONTACTLIST>>(this);
    // Connected before setFuture, so that a search that ends at once is not missed. The watcher is
    // a child of this object: if the window goes away during a search, both go with it and no
    // result is delivered, while the worker finishes on its own copies.
    connect(watcher, &QFutureWatcher<QList<STUTACONTACTLIST>>::finished, this, [this, watcher, key]() {
        // The key travels with the hits so that the receiver can tell an outdated result from the
        // current one.
        emit signalSearchContactEnd(watcher->result(), key);
        deleteLater();
    });
    watcher->setFuture(QtConcurrent::run([contacts, key]() { return search(contacts, key); }));
}

// --- MessageLeft ---------------------------------------------------------------------------------

MessageLeft::MessageLeft(QWidget *parent)
    : QWidget(parent)
{
    // The widgets must exist first, because loadContacts fills m_contactList.
    setupUi();
    loadContacts();
    // Registering the types by name lets them be carried as arguments of queued signals.
    qRegisterMetaType<STUTACONTACTLIST>("STUTACONTACTLIST");
    qRegisterMetaType<QList<STUTACONTACTLIST>>("QList<STUTACONTACTLIST>");
}

void MessageLeft::setupUi()
{
    m_windowId = -1;
    m_contactList = new ContentsWidget;
    connect(m_contactList, &ContentsWidget::signalContactClicked, this, &MessageLeft::signalContactClicked);
    connect(this, &MessageLeft::signalContactEdited, m_contactList, &ContentsWidget::slotContactEdited);
    connect(m_contactList, &ContentsWidget::signalSelectAll, this, &MessageLeft::signalSelectAll);
    auto *layout = new QVBoxLayout;
    layout->setSpacing(0);
    m_contactList->setLayout(layout);

    m_scrollArea = new ScrollWidget(this);
    m_scrollArea->setContents(m_contactList);

    m_searchEdit = new QLineEdit(this);
    m_searchEdit->setContextMenuPolicy(Qt::NoContextMenu);
    m_searchEdit->setFrame(false);
    m_searchEdit->setFixedSize(163, 22);
    m_searchEdit->move(12, 3);
    connect(m_searchEdit, &QLineEdit::textChanged, this, &MessageLeft::slotSearchContentsChanged);

    m_selectAllBox = new QCheckBox(this);
    m_selectAllBox->setStyleSheet(checkBoxStyle);
    // Uses clicked because it fires for the user's clicks only. The setChecked(false) at the start
    // of a search must not deselect the entries, which a connection to toggled would do.
    connect(m_selectAllBox, &QCheckBox::clicked, this, &MessageLeft::slotbtnSearchClicked);
}

// Flattens a snapshot of the contact store into one entry per number: a contact with three numbers
// gives three entries, one without numbers gives none. The repaint is needed because the count is
// painted by this pane and not held in a label.
void MessageLeft::loadContacts()
{
    const QList<STUTACONTACTDATA> all = allContacts.snapshot();
    m_contacts.clear();
    for (const STUTACONTACTDATA &contact : all) {
        for (const QString &number : contact.addresses)
            m_contacts << SmsSearchContact::entryOf(contact, number);
    }
    showContacts(m_contacts);
    update();
}

void MessageLeft::selectNumbers(const QStringList &numbers)
{
    m_contactList->selectByNumbers(numbers);
}

void MessageLeft::showContacts(const QList<STUTACONTACTLIST> &contacts)
{
    m_contactList->setContacts(contacts);
}

// Counts the entries of the list, which are numbers and not persons. A contact with two numbers
// adds two.
QString MessageLeft::countText() const
{
    return txtAllContacts + QStringLiteral(" (") + QString::number(m_contactList->entries().size())
           + QLatin1Char(')');
}

void MessageLeft::slotbtnSearchClicked()
{
    if (m_selectAllBox->isChecked())
        m_contactList->selectAllVisible();
    else
        m_contactList->deselectAllVisible();
}

// Runs at each change of the field and starts a new search without stopping the earlier ones.
// m_searchKey is set before the start, because slotSetSearchContacts compares each result with it.
void MessageLeft::slotSearchContentsChanged(const QString &text)
{
    m_selectAllBox->setChecked(false);
    m_searchKey = text;
    auto *search = new SmsSearchContact(this);
    connect(search, &SmsSearchContact::signalSearchContactEnd, this, &MessageLeft::slotSetSearchContacts);
    search->setParameters(text);
    search->start();
    emit signalSearchStarted(text);
}

void MessageLeft::slotSetSearchContacts(const QList<STUTACONTACTLIST> &hits, const QString &key)
{
    // Searches may finish out of order. After typing "a" and then "ab", a late result for "a" no
    // longer equals m_searchKey and is dropped, so it can't overwrite the hits for "ab".
    if (key != m_searchKey)
        return;
    m_contactList->setSearchResult(hits);
    update();
}

void MessageLeft::resizeEvent(QResizeEvent *)
{
    // The top 50 pixels hold the search field and the select-all row, and 3 stay free below. A
    // pane 430 high leaves 377 for the list.
    m_scrollArea->setGeometry(0, 50, width(), height() - 53);
    m_selectAllBox->move(9, 32);
}

void MessageLeft::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const int w = width();
    const int h = height();
    painter.setPen(QColor(199, 210, 213));
    painter.drawLine(7, 28, w - 2, 28);
    painter.drawLine(7, 48, w - 2, 48);
    painter.drawLine(w - 1, 0, w - 1, h);
    QLinearGradient gradient(0, 29, 0, 47);
    gradient.setColorAt(0, QColor(232, 232, 232));
    gradient.setColorAt(1, QColor(246, 246, 246));
    painter.fillRect(QRect(QPoint(7, 30), QPoint(w - 2, 45)), gradient);
    painter.setPen(QColor(187, 187, 187));
    // The border of the search field is painted here because the edit itself is frameless. It
    // encloses the edit's place at (12, 3), so the two must be moved together.
    painter.drawRoundedRect(QRect(11, 2, 168, 24), 5, 5);
    painter.setPen(QColor(121, 121, 121));
    painter.drawText(QPoint(33, 42), countText());
}

// --- MessageRightTop -----------------------------------------------------------------------------

MessageRightTop::MessageRightTop(QWidget *parent)
    : QWidget(parent)
{
    m_countLabel = new QLabel(this);
    m_countLabel->setFont(QFont(windowFont, 8));
    m_countLabel->setFixedWidth(50);
    m_countLabel->setText(QStringLiteral("(0)"));
    m_titleLabel = new QLabel(this);
    m_titleLabel->setFont(QFont(windowFont, 9));
    m_titleLabel->setText(txtRecipientLabel);
    m_titleLabel->adjustSize();
    // The title label is created later and would lie above the count where the two overlap.
    m_countLabel->raise();
    m_recipients = new ContactFollowWidget(this);
    m_recipients->setFixedWidth(320);
    m_recipients->resize(320, 50);
    m_recipientScroll = new ScrollWidget(this);
    m_recipientScroll->setFixedSize(330, 55);
    m_recipientScroll->move(70, 5);
    m_recipientScroll->setContents(m_recipients);
    m_recipients->setFixedWidth(320);

    // The header passes these signals through, so the window can connect to it without reaching
    // into the recipient widget.
    connect(m_recipients, &ContactFollowWidget::signalContactEdited, this, &MessageRightTop::signalContactEdited);
    connect(this, &MessageRightTop::signalSelectAll, m_recipients, &ContactFollowWidget::slotSelectAll);
    connect(m_recipients, &ContactFollowWidget::signalRequestSmsList, this, &MessageRightTop::signalRequestSmsList);
    connect(m_recipients, &ContactFollowWidget::signalContactListChanged, this,
            &MessageRightTop::slotContactListChanged);
}

void MessageRightTop::slotsetContactClicked(const STUTACONTACTLIST &contact)
{
    m_recipients->contactToggled(contact);
}

// Answers the editor's request. All objects live in the GUI thread, so the connections are direct
// and the whole exchange is finished before the editor's emit returns.
void MessageRightTop::slotRequstContactList()
{
    emit signalResponseContactList(m_recipients->contacts());
}

void MessageRightTop::slotContactListChanged(int count)
{
    m_countLabel->setText(QStringLiteral("(%1)").arg(count));
}

void MessageRightTop::resizeEvent(QResizeEvent *)
{
    m_titleLabel->move(12, 12);
    m_countLabel->move(12, 27);
}

void MessageRightTop::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(QColor(199, 210, 213));
    painter.drawLine(0, height() - 1, width(), height() - 1);
    // Drawn one pixel outside the left and top of the scroll area at (70, 5), so it has to follow
    // any change to that position or size.
    painter.drawRect(QRect(69, 4, 332, 57));
}

// --- MessageRightCenter --------------------------------------------------------------------------

MessageRightCenter::MessageRightCenter(QWidget *parent)
    : QWidget(parent)
{
    m_messageScroll = new ScrollWidget(this);
    m_messages = new ContactNumberMessageWidget;
    m_messageScroll->setContents(m_messages);
    // The pane's own signals serve as inputs: the window emits into them by connection, and they
    // lead straight to the message widget.
    connect(this, &MessageRightCenter::signalRequestSmsList, m_messages, &ContactNumberMessageWidget::slotRequestSmsList);
    connect(this, &MessageRightCenter::signalResponseDataReady, m_messages,
            &ContactNumberMessageWidget::slotResponseDataReady);
    connect(this, &MessageRightCenter::signalrefreshSmsList, m_messages, &ContactNumberMessageWidget::slotRefreshSmsList);
    connect(this, &MessageRightCenter::signalAddMultiSmsSend, m_messages,
            &ContactNumberMessageWidget::slotAddMultiSmsSend);
}

void MessageRightCenter::resizeEvent(QResizeEvent *)
{
    m_messageScroll->setGeometry(0, 0, width(), height());
}

// --- SimCardSelectLabel --------------------------------------------------------------------------

SimCardSelectLabel::SimCardSelectLabel(QWidget *parent)
    : QLabel(parent)
{
    setFixedSize(100, 85);
    // Without tracking, Qt reports moves only while a button is held, and the rows could not react
    // to a hovering pointer.
    setMouseTracking(true);
}

void SimCardSelectLabel::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF at = event->localPos();
    if (QRectF(17, 17, 66, 25.5).contains(at)) {
        // Repaints only when the row changes, not at each move. Over the frame neither branch
        // applies and the last row stays marked until the pointer leaves the label.
        if (m_hoveredRow != 0) {
            m_hoveredRow = 0;
            update();
        }
    } else if (QRectF(17, 40.5, 66, 25).contains(at)) {
        if (m_hoveredRow != 1) {
            m_hoveredRow = 1;
            update();
        }
    }
}

void SimCardSelectLabel::mousePressEvent(QMouseEvent *event)
{
    // The label is split at its integer half: with a height of 85 that is 42, so a press at y 41
    // chooses "0" and one at y 42 chooses "1". The choice does not close the popup; leaving it
    // does.
    m_selectedSim = event->pos().y() < height() / 2 ? QStringLiteral("0") : QStringLiteral("1");
    emit signalSelectSimTypeByUser(m_selectedSim);
    update();
}

void SimCardSelectLabel::enterEvent(QEvent *)
{
}

// Forgets the hovered row before hiding, so the popup doesn't open with a grey row the next time.
void SimCardSelectLabel::leaveEvent(QEvent *)
{
    m_hoveredRow = -1;
    hide();
}

void SimCardSelectLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const int w = width();
    const int h = height();
    paintSmsWindowFrame(painter, w, h);
    painter.fillRect(QRect(QPoint(17, 17), QPoint(w - 18, h - 18)), QColor("#E3EAEE"));
    painter.drawPixmap(QRect(QPoint(17, h / 2 + 1), QPoint(w - 18, h / 2 + 2)),
                       cachedPicture(QStringLiteral(":/Image/pop/pop_devisionsline.png")));
    painter.setFont(QFont(windowFont, 10));
    const QPen normal = painter.pen();
    painter.setPen(m_hoveredRow == 0 ? QPen(Qt::gray) : normal);
    painter.drawText(QPoint(40, 34), txtCardC);
    painter.setPen(m_hoveredRow == 1 ? QPen(Qt::gray) : normal);
    painter.drawText(QPoint(40, 62), txtCardG);
    // A selection other than "0" puts the mark at the second row.
    painter.drawPixmap(QPoint(21, m_selectedSim == QLatin1String("0") ? 24 : 52),
                       cachedPicture(QStringLiteral(":/Image/pop/pop_itemselect_icon.png")));
}

// --- MessageSendProcess --------------------------------------------------------------------------

MessageSendProcess::MessageSendProcess(QWidget *parent)
    : QLabel(parent)
{
    setFixedSize(318, 98);
    m_failureTimer = new QTimer(this);
    m_failureTimer->setSingleShot(true);
    m_failureTimer->setInterval(4000);
    // Clears the flag along with hiding, or the next paint would still show the failure text.
    connect(m_failureTimer, &QTimer::timeout, this, [this] {
        m_failed = false;
        hide();
    });
    hide();
}

// Builds the part after the label as sent over total: 3 of 10 reads "3/10".
QString MessageSendProcess::progressText() const
{
    return txtSend + QString::number(m_sent) + QLatin1Char('/') + QString::number(m_total);
}

void MessageSendProcess::slotStartSendMessage(int total)
{
    // A failure shown just before may still have its timer running, and its timeout would hide the
    // new progress.
    m_failureTimer->stop();
    m_failed = false;
    m_total = total;
    update();
    show();
    raise();
}

void MessageSendProcess::slotSendMessageProcess(int sent)
{
    // The value -1 marks the end of the send. The counters go back to zero for the next one, and
    // signalEndSendMessage lets the window unlock its panes.
    if (sent == -1) {
        hide();
        m_total = m_sent = 0;
        emit signalEndSendMessage();
        return;
    }
    m_sent = sent;
    update();
}

void MessageSendProcess::slotEndSendMessage()
{
    hide();
    m_total = m_sent = 0;
}

// Has to run after slotEndSendMessage, which hides the panel. handleSendReply emits the two
// signals in that order. The panes are already usable again while the failure is on show.
void MessageSendProcess::slotSendFailed()
{
    m_total = m_sent = 0;
    m_failed = true;
    update();
    show();
    raise();
    m_failureTimer->start();
}

void MessageSendProcess::mousePressEvent(QMouseEvent *event)
{
    if (m_failed) {
        m_failureTimer->stop();
        m_failed = false;
        hide();
    }
    // Accepted in either state, so the press isn't passed on to the window behind, which would
    // treat it as a possible start of a drag.
    event->accept();
}

void MessageSendProcess::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintSmsWindowFrame(painter, width(), height());
    painter.fillRect(QRect(QPoint(17, 17), QPoint(width() - 18, height() - 18)), QColor("#F9F9F9"));
    painter.setFont(font());
    if (m_failed) {
        painter.setPen(QColor("#C0392B"));
        painter.drawText(QRectF(30, 25, width() - 60, height() - 50), Qt::AlignCenter | Qt::TextWordWrap,
                         txtSmsNotSent);
        return;
    }
    painter.drawText(QRectF(100, 37, 200, 30), progressText(), QTextOption());
}

// --- MessageRightBottom --------------------------------------------------------------------------

MessageRightBottom::MessageRightBottom(QWidget *parent)
    : QWidget(parent)
{
    m_editor = new QPlainTextEdit(this);
    m_editor->setFrameShape(QFrame::NoFrame);
    m_editor->setContextMenuPolicy(Qt::NoContextMenu);
    connect(m_editor, &QPlainTextEdit::textChanged, this, &MessageRightBottom::slotEditChanged);

    m_sendButton = new Mbutton(this);
    m_sendButton->setFixedSize(90, 28);
    connect(m_sendButton, &Mbutton::clicked, this, &MessageRightBottom::slotSendBtnClicked);

    // The label has the size and place of the button and is created after it, so it lies on top
    // and receives the mouse. Its events are forwarded to keep the button informed, and its
    // release starts the send.
    m_sendLabel = new MLabel(this);
    m_sendLabel->setFixedSize(90, 28);
    connect(m_sendLabel, &MLabel::signalMouseEnter, m_sendButton, &Mbutton::slotMouseEnter);
    connect(m_sendLabel, &MLabel::signalMouseLeave, m_sendButton, &Mbutton::slotMouseLeave);
    connect(m_sendLabel, &MLabel::signalMousePress, m_sendButton, &Mbutton::slotMousePress);
    connect(m_sendLabel, &MLabel::signalMouseRelease, m_sendButton, &Mbutton::slotMouseRelease);
    connect(m_sendLabel, &MLabel::signalMouseRelease, this, &MessageRightBottom::slotSendBtnClicked);

    // The host is shared by the windows, so slotNotifyUi has to check which window a notice is
    // meant for.
    connect(SmsWindowHost::instance(), &SmsWindowHost::signalNotifyUI, this, &MessageRightBottom::slotNotifyUi);

    m_simButton = new Mbutton(this);
    m_simButton->setFixedSize(18, 28);
    connect(m_simButton, &Mbutton::clicked, this, &MessageRightBottom::slotBtnSelectSimClicked);
    m_simButton->hide();

    m_simPopup = new SimCardSelectLabel(this);
    connect(m_simPopup, &SimCardSelectLabel::signalSelectSimTypeByUser, this, &MessageRightBottom::slotSelectSimByUser);
    m_simPopup->hide();

    // Runs last because it sets pictures and text on the widgets above, and may show the SIM
    // button that was hidden a moment ago.
    initSimInfo();
}

// Starts from one card with the choice "-1" and switches to two cards with the choice "0" only if
// the reply names both types. An empty reply, unreadable text, or a missing, null or empty type
// leaves the single-card state.
void MessageRightBottom::initSimInfo()
{
    m_singleSim = true;
    m_simChoice = QStringLiteral("-1");
    m_simTypeOne.clear();
    m_simTypeTwo.clear();
    const QString info = simGeminiText.snapshot();
    if (!info.isEmpty() && !info.contains(QLatin1String("{\"sim_gemini\":false}"))) {
        // The reply is read as data; a text that is no JSON object means one card.
        JsonDocument document;
        if (document.parse(info) && document.root().isObject()) {
            document.root().forEachMember([this](const JsonMember &member) {
                const JsonValue value = member.valueOf();
                // A null value becomes an empty string, so it counts as a missing type in the test
                // below.
                const QString text = value.isNull() ? QString() : value.text();
                if (member.nameIs("simTypeOne"))
                    m_simTypeOne = text;
                else if (member.nameIs("simTypeTwo"))
                    m_simTypeTwo = text;
            });
        }
        if (!m_simTypeOne.isEmpty() && !m_simTypeTwo.isEmpty()) {
            m_singleSim = false;
            m_simChoice = QStringLiteral("0");
        }
    }
    const QString contact = QStringLiteral(":/Image/contact/");
    if (m_singleSim) {
        setButtonPictures(m_sendButton, contact + QLatin1String("contact_rightdetail_msgsend_signal_h.png"),
                          contact + QLatin1String("contact_rightdetail_msgsend_signal_p.png"),
                          contact + QLatin1String("contact_rightdetail_msgsend_signal_n.png"));
    } else {
        setButtonPictures(m_sendButton, contact + QLatin1String("contact_rightdetail_msgsend_h.png"),
                          contact + QLatin1String("contact_rightdetail_msgsend_p.png"),
                          contact + QLatin1String("contact_rightdetail_msgsend_n.png"));
        setButtonPictures(m_simButton, contact + QLatin1String("contact_btn_simchoisce_h.png"),
                          contact + QLatin1String("contact_btn_simchoisce_p.png"),
                          contact + QLatin1String("contact_btn_simchoisce_n.png"));
        m_simButton->setVisible(true);
    }
    updateSimLabel();
}

// Must follow each change of m_simChoice or m_singleSim, since the label keeps its text until it
// is set again. With two cards, a choice other than "0" shows the second text.
void MessageRightBottom::updateSimLabel()
{
    if (m_singleSim)
        m_sendLabel->setText(txtSendSmsOneSim);
    else
        m_sendLabel->setText(m_simChoice == QLatin1String("0") ? txtSendCardC : txtSendCardG);
}

void MessageRightBottom::setText(const QString &text)
{
    m_editor->setPlainText(text);
}

QString MessageRightBottom::countText() const
{
    return txtTyped + QString::number(m_textLength) + txtCharacters;
}

void MessageRightBottom::slotBtnSelectSimClicked()
{
    if (m_simPopup->isHidden()) {
        m_simPopup->show();
        m_simPopup->raise();
    } else {
        m_simPopup->hide();
    }
}

void MessageRightBottom::slotSelectSimByUser(const QString &sim)
{
    m_simChoice = sim;
    updateSimLabel();
}

void MessageRightBottom::slotEditChanged()
{
    // The size is in UTF-16 units, so a character outside the basic plane, such as most emoji,
    // counts as two. The number is painted by this pane, hence the update.
    m_textLength = m_editor->toPlainText().size();
    update();
}

// Does not send by itself: it asks for the recipients, and slotResponseContactList goes on with
// the answer.
void MessageRightBottom::slotSendBtnClicked()
{
    emit signalRequstContactList();
}

// Second half of a send. It stores what later replies need, namely the recipient count, whether
// there are several recipients, and the message itself, and then passes the request to the host.
// The editor keeps its text until the reply reports success.
void MessageRightBottom::slotResponseContactList(const QList<STUTACONTACTLIST> &contacts)
{
    m_recipientCount = contacts.size();
    // Without recipients the user interface gets a notice instead, and the window is not locked
    // because no start signal was sent.
    if (contacts.isEmpty()) {
        SmsWindowHost::instance()->respondUi(false, MENTIONS_NOCONTACT_FOR_SENDMESSAGE_SELECT, {QString()});
        return;
    }
    m_multipleRecipients = contacts.size() > 1;
    const QString body = m_editor->toPlainText();
    QStringList numbers, ids, names, pinyins, photos;
    // Fills five lists in step, so that the same position in each belongs to the same recipient.
    // An empty name or photo is still added, because leaving it out would shift all later ones.
    for (const STUTACONTACTLIST &contact : contacts) {
        numbers << contact.number;
        ids << contact.contactId;
        names << contact.name;
        pinyins << contact.pinyin;
        photos << contact.photoUrl;
    }
    // Kept for the reply: after a send to several recipients, this record is what handleSendReply
    // passes to the conversation pane. It is rebuilt from defaults each time so nothing is left
    // from an earlier message.
    m_pendingSms = STUSMSQUERY();
    m_pendingSms.sim = m_simChoice;
    m_pendingSms.id = QStringLiteral("-1");
    m_pendingSms.date = QDate::currentDate().toString(Qt::TextDate);
    m_pendingSms.read = QStringLiteral("1");
    m_pendingSms.status = QStringLiteral("0");
    m_pendingSms.type = QStringLiteral("4");
    m_pendingSms.body = body;
    m_pendingSms.threadId = QStringLiteral("-1");
    m_pendingSms.contactId = QStringLiteral("-1");

    const QChar semicolon(QLatin1Char(';'));
    // The order is fixed: body, numbers, SIM choice, ids, names, pinyins, photos, window id.
    // slotNotifyUi relies on eight items with the window id at index 7, so a new argument means
    // changing both places.
    const QStringList arguments{body,
                                numbers.join(semicolon),
                                m_simChoice,
                                ids.join(semicolon),
                                names.join(semicolon),
                                pinyins.join(semicolon),
                                photos.join(semicolon),
                                QString::number(m_windowId)};
    // An empty body goes to the user interface with the same arguments and is not requested. The
    // return comes before the start signal, so the panes stay usable.
    if (body.isEmpty()) {
        SmsWindowHost::instance()->respondUi(false, TRADE_PHONE_ANDROID_SMS_SEND, arguments);
        return;
    }
    // Emitted before the request, so the panel is up and the panes are locked before a reply can
    // arrive.
    emit signalStartSendMessage(m_recipientCount);
    SmsWindowHost::instance()->request(TRADE_PHONE_ANDROID_SMS_SEND, arguments);
}

void MessageRightBottom::slotNotifyUi(bool error, int code, const QStringList &data)
{
    // Eight items is the shape of the argument list built in slotResponseContactList. Checking the
    // size first makes the access to index 7 valid.
    if (code != TraDE_VL_SMSSEND_CANCEL || data.size() != 8 || error)
        return;
    bool ok = false;
    // toInt gives 0 for text that is no number, which could equal a real window id, so ok is
    // tested as well. It is read after the conversion because && evaluates from left to right.
    if (data.at(7).toInt(&ok, 10) == m_windowId && ok)
        emit signalStartSendMessage(m_recipientCount);
}

void MessageRightBottom::slotResponseDataReady(bool error, int code, const QStringList &data)
{
    if (code == TRADE_PHONE_ANDROID_SMS_SEND)
        handleSendReply(error, data);
}

// Sorts replies by their number of items, the first being the window id. Two items carry progress
// and one item means the message is done. A failure is handled before either, whatever the count,
// and longer lists without an error are ignored.
void MessageRightBottom::handleSendReply(bool error, const QStringList &data)
{
    if (data.isEmpty())
        return;
    bool ok = false;
    if (data.first().toInt(&ok, 10) != m_windowId || !ok)
        return;  // another window's send
    if (error) {
        // The send failed: the text stays for another try, nothing was sent to show, and the
        // user is told.
        emit signalEndSendMessage();
        emit signalSendFailed();
        return;
    }
    if (data.size() == 2) {
        const QString text = data.at(1);
        // A cheap text test before parsing. A reply that also contains "date" is not taken for
        // progress.
        if (!text.contains(QLatin1String("{\"current\":")) || text.contains(QLatin1String("date")))
            return;
        JsonDocument document;
        // Tries the agent's reply form first and plain JSON second. If neither can be read, the
        // panel keeps its last state.
        if (!document.parseAgentReply(text) && !document.parse(text))
            return;
        const JsonValue current = document.root().member("current");
        // The count may come as a number or as a string. For {"current":3} the panel shows 3 over
        // the total, and a value of -1 reaches it as the end of the send.
        if (current.isNumber() || current.isString())
            emit signalSendMessageProcess(current.toInt32());
        return;
    }
    if (data.size() == 1) {
        // Only now is the text given up. A send to several recipients adds the stored record to
        // the conversation pane, while a send to one asks that pane to refresh.
        m_editor->clear();
        if (m_multipleRecipients)
            emit signalAddMultiSmsSend(m_pendingSms);
        else
            emit signalrefreshSmsList();
    }
}

void MessageRightBottom::resizeEvent(QResizeEvent *)
{
    const int w = width();
    const int h = height();
    m_simButton->move(w - 35, h - 37);
    m_sendButton->move(w - 35 - m_sendButton->width(), h - 37);
    m_sendLabel->move(m_sendButton->pos());
    // Places the popup above the SIM button, overlapping it by 9 pixels so the pointer can pass
    // from one to the other without a gap. In a pane 120 high the button is at y 83 and the popup
    // at 83 - 85 + 9 = 7.
    m_simPopup->move(m_simButton->x() - m_simPopup->width() + 17, m_simButton->y() - m_simPopup->height() + 9);
    m_editor->move(10, 20);
    m_editor->setFixedSize(382, 55);
}

void MessageRightBottom::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const int w = width();
    const int h = height();
    painter.drawPixmap(QRect(0, 0, w, 7), cachedPicture(QStringLiteral(":/Image/message/message_msgedit_topbg.png")));
    painter.fillRect(QRect(QPoint(0, 8), QPoint(w - 1, h - 1)), QColor(239, 239, 239));
    painter.setPen(QColor(187, 187, 187));
    painter.drawRect(QRect(9, 19, 382, 57));
    painter.fillRect(QRect(QPoint(10, 20), QPoint(390, 75)), Qt::white);
    painter.setPen(Qt::darkGray);
    painter.drawText(QPoint(7, 110), countText());
}

// --- MessageMain ---------------------------------------------------------------------------------

MessageMain::MessageMain(QWidget *parent)
    : QWidget(parent)
{
    // Resizing before the children exist is fine: Qt holds back the resize event of a hidden
    // widget until it is shown, and by then setupUi has created everything resizeEvent uses.
    resize(initialWidth, initialHeight);
    setupUi();
}

void MessageMain::setupUi()
{
    m_dragging = false;
    m_minimizeButton = new Mbutton(this);
    m_minimizeButton->setFixedSize(28, 22);
    setButtonPictures(m_minimizeButton, QStringLiteral(":/Image/ftp/ftp_min_h"), QStringLiteral(":/Image/ftp/ftp_min_n"),
                      QStringLiteral(":/Image/ftp/ftp_min_n"));
    m_closeButton = new Mbutton(this);
    m_closeButton->setFixedSize(28, 22);
    setButtonPictures(m_closeButton, QStringLiteral(":/Image/backup/backup_btnclose_h.png"),
                      QStringLiteral(":/Image/backup/backup_btnclose_p.png"),
                      QStringLiteral(":/Image/backup/backup_btnclose_n.png"));

    m_contactPane = new MessageLeft(this);
    m_contactPane->show();
    m_conversationPane = new MessageRightCenter(this);
    m_conversationPane->show();
    m_editorPane = new MessageRightBottom(this);
    m_editorPane->show();
    m_header = new MessageRightTop(this);
    m_header->setFixedHeight(75);
    m_header->show();
    // Created after the panes so that it lies above them. It is the window's child and not a
    // pane's, so locking the panes leaves it able to take clicks.
    m_sendProgress = new MessageSendProcess(this);
    m_sendProgress->hide();

    connect(m_closeButton, &Mbutton::clicked, this, &MessageMain::slotBtnColse);
    connect(m_minimizeButton, &Mbutton::clicked, this, &MessageMain::slotBtnMin);
    connect(m_contactPane, &MessageLeft::signalContactClicked, m_header, &MessageRightTop::slotsetContactClicked);
    connect(m_header, &MessageRightTop::signalContactEdited, m_contactPane, &MessageLeft::signalContactEdited);
    connect(m_contactPane, &MessageLeft::signalSelectAll, m_header, &MessageRightTop::signalSelectAll);
    connect(m_header, &MessageRightTop::signalRequestSmsList, m_conversationPane, &MessageRightCenter::signalRequestSmsList);
    // This connection and the next form the round trip of a send: the editor asks, the header
    // answers with its recipients.
    connect(m_editorPane, &MessageRightBottom::signalRequstContactList, m_header, &MessageRightTop::slotRequstContactList);
    connect(m_header, &MessageRightTop::signalResponseContactList, m_editorPane,
            &MessageRightBottom::slotResponseContactList);
    // Agent replies go to both the editor and the conversation pane, and each picks out what
    // concerns it.
    connect(this, &MessageMain::signalResponseDataReady, m_editorPane, &MessageRightBottom::slotResponseDataReady);
    connect(m_editorPane, &MessageRightBottom::signalStartSendMessage, m_sendProgress,
            &MessageSendProcess::slotStartSendMessage);
    connect(m_editorPane, &MessageRightBottom::signalStartSendMessage, this, &MessageMain::slotStartSend);
    connect(m_editorPane, &MessageRightBottom::signalSendMessageProcess, m_sendProgress,
            &MessageSendProcess::slotSendMessageProcess);
    connect(m_editorPane, &MessageRightBottom::signalEndSendMessage, m_sendProgress,
            &MessageSendProcess::slotEndSendMessage);
    connect(m_editorPane, &MessageRightBottom::signalEndSendMessage, this, &MessageMain::SlotEndSend);
    connect(m_editorPane, &MessageRightBottom::signalSendFailed, m_sendProgress, &MessageSendProcess::slotSendFailed);
    connect(this, &MessageMain::signalResponseDataReady, m_conversationPane, &MessageRightCenter::signalResponseDataReady);
    connect(m_editorPane, &MessageRightBottom::signalrefreshSmsList, m_conversationPane,
            &MessageRightCenter::signalrefreshSmsList);
    connect(m_editorPane, &MessageRightBottom::signalAddMultiSmsSend, m_conversationPane,
            &MessageRightCenter::signalAddMultiSmsSend);
    // Second way to unlock: the editor reports the end on a failure, the panel when progress
    // reaches -1. Without this connection a completed send would leave the panes locked.
    connect(m_sendProgress, &MessageSendProcess::signalEndSendMessage, this, &MessageMain::SlotEndSend);
}

// The editor sends this id with its request and compares replies with it, so changing it during a
// send would make the replies look like those of another window.
void MessageMain::setWindowId(int id)
{
    m_windowId = id;
    m_contactPane->setWindowId(id);
    m_editorPane->setWindowId(id);
}

// The first argument chooses the mode. {"0", "101", "102"} selects those two numbers in the
// contact pane, and {"1", "Hello"} puts the text into the editor. Mode "1" needs exactly two
// items; other modes and empty lists do nothing.
void MessageMain::openWith(const QStringList &arguments)
{
    if (arguments.isEmpty())
        return;
    const QString mode = arguments.first();
    if (mode == QLatin1String("0")) {
        if (arguments.size() >= 2)
            m_contactPane->selectNumbers(arguments.mid(1));
    } else if (mode == QLatin1String("1")) {
        if (arguments.size() == 2)
            m_editorPane->setText(arguments.at(1));
    }
}

void MessageMain::slotBtnColse()
{
    close();
    emit signalWindowClosed(m_windowId);
    // Deferred because this runs inside the click signal of a child button, which an immediate
    // delete would destroy while it is still emitting. The window also stays valid for direct
    // receivers of signalWindowClosed.
    deleteLater();
}

void MessageMain::slotBtnMin()
{
    showMinimized();
}

// Covers the four panes only, so the close and minimize buttons still work during a send.
void MessageMain::setPanesEnabled(bool enabled)
{
    m_contactPane->setEnabled(enabled);
    m_header->setEnabled(enabled);
    m_conversationPane->setEnabled(enabled);
    m_editorPane->setEnabled(enabled);
}

void MessageMain::slotStartSend(int)
{
    setPanesEnabled(false);
}

void MessageMain::SlotEndSend()
{
    setPanesEnabled(true);
}

void MessageMain::mousePressEvent(QMouseEvent *event)
{
    m_pressX = event->pos().x();
    m_pressY = event->pos().y();
    // A drag starts only in the title band, y 17 to 54 inside the frame. Presses elsewhere are
    // accepted but don't move the window.
    m_dragging = m_pressX >= 17 && m_pressX <= width() - 18 && m_pressY >= 17 && m_pressY <= 54;
    event->accept();
}

void MessageMain::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging)
        move(event->globalPos() - QPoint(m_pressX, m_pressY));
    event->accept();
}

void MessageMain::mouseReleaseEvent(QMouseEvent *)
{
    m_dragging = false;
}

// Header and editor are placed before the conversation pane, which takes the height left between
// them. In a window 500 high the header ends at 57 + 75 = 132 and the editor starts at 363, so the
// conversation gets 231.
void MessageMain::resizeEvent(QResizeEvent *)
{
    const int w = width();
    const int h = height();
    m_sendProgress->move((w - m_sendProgress->width()) / 2, (h - m_sendProgress->height()) / 2);
    m_closeButton->move(w - m_closeButton->width() - 3, 13);
    m_minimizeButton->move(w - m_closeButton->width() - m_minimizeButton->width() - 3, 13);
    m_contactPane->setGeometry(8, 55, 185, h - 70);
    m_header->setGeometry(194, 57, w - 209, 75);
    m_editorPane->setGeometry(194, h - 137, w - 210, 120);
    const int top = m_header->y() + m_header->height();
    m_conversationPane->setGeometry(m_header->x(), top, m_header->width(), m_editorPane->y() - top);
}

void MessageMain::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const int w = width();
    const int h = height();
    // Painted from back to front: frame, background, title strip, title text. The later parts
    // overlap the earlier ones, so the order matters.
    paintSmsWindowFrame(painter, w, h);
    painter.fillRect(QRect(QPoint(17, 17), QPoint(w - 18, h - 18)), QColor("#F9F9F9"));
    painter.drawPixmap(QRect(QPoint(15, 19), QPoint(w - 16, 58)), cachedPicture(QStringLiteral(":/Image/backup/backup_title_bg.png")));
    painter.setFont(QFont(windowFont, 10));
    painter.drawText(QPoint(25, 38), txtNewSms);
}
