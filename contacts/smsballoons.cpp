/*
 * Shows the messages exchanged with one phone number as a column of balloons, with widgets only
 * for the messages near the visible part. A number is matched to a thread and its messages are
 * read and measured on a pool thread; the GUI thread then stores messages and heights, works out
 * the top of each item and creates the balloons in view. Messages, heights and tops share one
 * index, which is also the key of the live balloons, so a change to one list has to be carried
 * through to the others. A generation counter discards loads that were overtaken. A balloon's
 * buttons pass commands to the window host, and a deleted message leaves the column when the
 * response for it arrives.
 */
#include "contacts/smsballoons.h"

#include "agent/reply/resultstores.h"
#include "contacts/smswindowhost.h"
#include "core/commandcode.h"
#include "store/messagedb.h"
#include "store/phonedatabase.h"
#include "widgets/mbutton.h"

#include <QApplication>
#include <QFutureWatcher>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QTextBrowser>
#include <QTextDocument>
#include <QtConcurrent>

namespace {

constexpr int topEdge = 12;
constexpr int sentX = 100;
constexpr int receivedX = 16;
constexpr int balloonWidth = 269;
constexpr int textPadding = 12;     // above the text and beside it
constexpr int toolsHeight = 24;     // under the text: the delete, forward and copy buttons
constexpr int bottomGap = 12;       // between a balloon and the next
// What an item adds to its text height: 12 + 12 + 24 + 12 = 60, so a text 40 high makes an item of
// 100. It must agree with the item size in balloonGeometry, because the column stacks items by
// text height plus this and subtracts it again to hand a balloon its text height.
constexpr int itemExtra = topEdge + textPadding + toolsHeight + bottomGap;
constexpr qreal balloonRadius = 6;
// Without a viewport this many pixels count as shown.
constexpr int heightWithoutViewport = 600;

// Measuring and display have to use the same font, or a height worked out ahead by the column
// would not fit the text in the view.
QFont balloonFont()
{
    return QApplication::font("QTextBrowser");
}

// The balloon's border and its fill from top to bottom: chosen, sent, received.
struct BalloonColours
{
    QColor border, top, bottom;
};

// Being chosen wins over the direction, so a chosen balloon looks the same whether it was sent or
// received.
BalloonColours coloursOf(bool selected, bool sent)
{
    if (selected)
        return {QColor("#a9cfe0"), QColor("#d1ebf5"), QColor("#eaf7fc")};
    if (sent)
        return {QColor("#b7d9b0"), QColor("#dff1dc"), QColor("#ebfae9")};
    return {QColor("#cccccc"), QColor("#E7E7E7"), QColor("#F4F4F4")};
}

} // namespace

// A draft ("3") is not in the list, so it is placed and coloured like a received message, as is an
// empty or unknown type.
bool isOutgoingSms(const QString &type)
{
    // Android's types: 1 inbox, 2 sent, 3 draft, 4 outbox, 5 failed, 6 queued.
    static const QStringList outgoing{QStringLiteral("2"), QStringLiteral("4"), QStringLiteral("5"),
                                      QStringLiteral("6")};
    return outgoing.contains(type);
}

// The one source of a balloon's layout: sizing, text placement and painting all take their
// rectangles from here. The box starts below the top edge and ends with the tools strip, so for a
// text 40 high it is 12 + 40 + 24 = 76 high. A negative text height counts as 0.
BalloonGeometry balloonGeometry(bool sent, int textHeight)
{
    BalloonGeometry g;
    const int height = textPadding + qMax(0, textHeight) + toolsHeight;
    g.box = QRect(sent ? sentX : receivedX, topEdge, balloonWidth, height);
    g.text = QRect(g.box.x() + textPadding, g.box.y() + textPadding, ContactNumberMessageItem::textWidth,
                   qMax(0, textHeight));
    g.item = QSize(ContactNumberMessageItem::itemWidth, topEdge + height + bottomGap);
    return g;
}

// Lays the text out in a document of its own, without a widget, so the column can measure a whole
// conversation on a pool thread. Font, plain text and width must match what setBody gives the
// view. The fraction of the height is cut off.
int balloonTextHeight(const QString &body, const QFont &font)
{
    QTextDocument document;
    document.setDefaultFont(font);
    document.setPlainText(body);
    document.setTextWidth(ContactNumberMessageItem::textWidth);
    return int(document.size().height());
}

// --- ContactNumberMessageItem --------------------------------------------------------------------

ContactNumberMessageItem::ContactNumberMessageItem(QWidget *parent)
    : QLabel(parent)
{
    m_textView = new QTextBrowser(this);
    m_textView->setFrameShape(QFrame::NoFrame);
    // The text lies on the balloon in the normal text colour; presses go through to the balloon.
    m_textView->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_textView->viewport()->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_textView->setFocusPolicy(Qt::NoFocus);
    // Together with the transparent base colour this lets the gradient painted by the balloon show
    // behind the text.
    m_textView->viewport()->setAutoFillBackground(false);
    QPalette palette = m_textView->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, QColor("#333333"));
    m_textView->setPalette(palette);
    m_textView->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_textView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_textView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_textView->setOpenLinks(false);
    m_textView->setFont(balloonFont());
    m_deleteButton = makeButton(":/Image/main_task/task_del_h.png", ":/Image/main_task/task_del_gray.png",
                                ":/Image/main_task/task_del_n.png");
    m_forwardButton = makeButton(":/Image/message/message_body_transmit_gray.png",
                                 ":/Image/message/message_body_transmit_p.png",
                                 ":/Image/message/message_body_transmit_n.png");
    m_copyButton = makeButton(":/Image/message/message_body_copy_gray.png", ":/Image/message/message_body_copy_p.png",
                              ":/Image/message/message_body_copy_n.png");
    connect(m_deleteButton, &Mbutton::clicked, this, &ContactNumberMessageItem::slotBtnDelClicked);
    connect(m_forwardButton, &Mbutton::clicked, this, &ContactNumberMessageItem::slotBtnSendClicked);
    connect(m_copyButton, &Mbutton::clicked, this, &ContactNumberMessageItem::slotBtnCpyClicked);
    // The balloon watches its own events: eventFilter clears the chosen state when the focus
    // leaves.
    installEventFilter(this);
}

Mbutton *ContactNumberMessageItem::makeButton(const char *hover, const char *pressed, const char *normal)
{
    auto *button = new Mbutton(this);
    button->setHoverPixmap(QLatin1String(hover));
    button->setPressedPixmap(QLatin1String(pressed));
    button->setNormalPixmap(QLatin1String(normal));
    button->setFixedSize(16, 16);
    button->hide();
    return button;
}

// Takes a text height measured earlier, or a negative one to have setBody measure. setBody has to
// run before balloonGeometry is asked, since it sets m_textHeight.
void ContactNumberMessageItem::setMessage(const STUSMSQUERY &message, int textHeight)
{
    m_knownHeight = textHeight;
    m_message = message;
    m_sent = isOutgoingSms(message.type);
    setBody(message.body);
    const BalloonGeometry geometry = balloonGeometry(m_sent, m_textHeight);
    m_x = geometry.box.x();
    m_y = geometry.box.y();
    m_textView->move(geometry.text.topLeft());
    update();
}

void ContactNumberMessageItem::setBody(const QString &body)
{
    m_textView->setFixedWidth(textWidth);
    // The phone's text is shown as typed: markup stays text and nothing is loaded.
    auto *document = new QTextDocument(m_textView);
    document->setDefaultFont(m_textView->font());
    document->setPlainText(body);
    m_textView->setDocument(document);
    // Deleted only after setDocument has moved the view to the new document, so the view never
    // points at a freed one.
    delete m_document;  // the view deletes only the document it made itself
    m_document = document;
    // The column laid the text out already when it read the conversation; its height holds.
    m_textHeight = m_knownHeight >= 0 ? m_knownHeight : balloonTextHeight(body, m_textView->font());
    // The known height holds for one body only; with -1 the next setBody measures its own text.
    m_knownHeight = -1;
    m_textView->setFixedHeight(m_textHeight);
    resize(balloonGeometry(m_sent, m_textHeight).item);
}

// Taking the focus is what ends the previous choice: the balloon that loses it clears its mark in
// eventFilter and reports signalSelected(false).
void ContactNumberMessageItem::select()
{
    setFocus(Qt::OtherFocusReason);
    m_selected = true;
    update();
    emit signalSelected(true);
}

void ContactNumberMessageItem::mousePressEvent(QMouseEvent *event)
{
    select();
    event->accept();
}

bool ContactNumberMessageItem::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == this && event->type() == QEvent::FocusOut && m_selected) {
        m_selected = false;
        update();
        emit signalSelected(false);
    }
    return QLabel::eventFilter(watched, event);
}

void ContactNumberMessageItem::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    const QSize wanted = balloonGeometry(m_sent, m_textHeight).item;
    // Setting the size resizes the widget and leads back here; the comparison ends that loop once
    // the size is right.
    if (size() != wanted)
        setFixedSize(wanted);
}

void ContactNumberMessageItem::enterEvent(QEvent *)
{
    // A message with the id "-1" gets no delete button; slotBtnDelClicked makes the same test
    // before it sends anything.
    if (m_message.id != QLatin1String("-1"))
        m_deleteButton->setVisible(true);
    m_forwardButton->setVisible(true);
    m_copyButton->setVisible(true);
}

void ContactNumberMessageItem::leaveEvent(QEvent *)
{
    m_deleteButton->hide();
    m_forwardButton->hide();
    m_copyButton->hide();
}

void ContactNumberMessageItem::paintEvent(QPaintEvent *)
{
    // One rounded box with its border, filled from top to bottom, around the text and the tools.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect box = balloonGeometry(m_sent, m_textHeight).box;
    const BalloonColours colours = coloursOf(m_selected, m_sent);
    QLinearGradient fill(box.topLeft(), box.bottomLeft());
    fill.setColorAt(0, colours.top);
    fill.setColorAt(1, colours.bottom);
    painter.setPen(QPen(colours.border, 1));
    painter.setBrush(fill);
    // Half a pixel inwards on each side puts the middle of the one-pixel border on pixel centres,
    // which keeps it sharp and inside the box.
    painter.drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), balloonRadius, balloonRadius);

    // The buttons are placed while painting because their row depends on the text height. QRect's
    // right() and bottom() are the last pixels inside, hence the + 1 and - 1. For a sent text 40
    // high the box ends at x 368 and y 87, so the 16-pixel buttons stand at y 67, with copy at x
    // 341, forward at 322 and delete at 303.
    const int buttonY = box.bottom() - toolsHeight + (toolsHeight - m_copyButton->height()) / 2;
    const int copyX = box.right() - textPadding - m_copyButton->width() + 1;
    const int forwardX = copyX - (m_copyButton->width() - 1) - 4;
    m_copyButton->move(copyX, buttonY);
    m_forwardButton->move(forwardX, buttonY);
    m_deleteButton->move(forwardX - (m_forwardButton->width() - 1) - 4, buttonY);
}

void ContactNumberMessageItem::slotBtnDelClicked()
{
    if (m_message.id == QLatin1String("-1"))
        return;
    // The balloon stays for now; the column removes it in slotResponseDataReady when a successful
    // response names this id.
    SmsWindowHost::instance()->respondUi(false, CommandCode::TRADE_PHONE_ANDROID_SMS_DELETE, {m_message.id});
}

void ContactNumberMessageItem::slotBtnSendClicked()
{
    SmsWindowHost::instance()->respondUi(false, CommandCode::TRADE_MESSAGE_WINDOWS_NEW,
                                         {QStringLiteral("1"), m_message.body});
}

void ContactNumberMessageItem::slotBtnCpyClicked()
{
    SmsWindowHost::instance()->respondUi(false, CommandCode::TRADE_MESSAGE_COPY_ONCLIPBOARD,
                                         {QStringLiteral("0"), m_message.body});
}

// --- ContactNumberMessageWidget ------------------------------------------------------------------

ContactNumberMessageWidget::ContactNumberMessageWidget(QWidget *parent)
    : AbstractContentsWidget(parent)
{
    if (parent) {
        // The parent is taken as the visible window onto the column: syncItems uses its height and
        // the column's own y to find which messages show.
        m_viewport = parent;
        parent->installEventFilter(this);
    }
}

// Brings a number to the form in which two spellings compare equal: "+86 10-123", "8610123" and
// "10123" all give "10123". Spaces and dashes go first, so that they cannot hide the prefix, and
// one prefix at most is removed. Both sides of a comparison must pass through here.
QString ContactNumberMessageWidget::numberKey(const QString &number)
{
    QString key = number;
    key.remove(QLatin1Char(' ')).remove(QLatin1Char('-'));
    if (key.startsWith(QLatin1String("86")))
        key.remove(0, 2);
    else if (key.startsWith(QLatin1String("+86")))
        key.remove(0, 3);
    return key;
}

// Runs on a pool thread, so it uses its arguments and a snapshot of the thread list and touches no
// widget. Threads with several recipients are passed over, and the first one that matches is
// taken. Without a match the result is empty; if reading fails it has the thread id but no
// messages.
ContactNumberMessageWidget::Conversation ContactNumberMessageWidget::smsOfNumber(const QString &number,
                                                                                const QFont &font)
{
    Conversation found;
    const QString key = numberKey(number);
    const QList<STUTATHREAD> threads = allThreads.snapshot();
    for (const STUTATHREAD &thread : threads) {
        if (thread.recipients.size() != 1)
            continue;
        if (numberKey(thread.recipients.first().number) == key) {
            found.threadId = thread.threadId;
            break;
        }
    }
    if (found.threadId.isEmpty())
        return found;
    QList<STUSMSQUERY> messages;
    if (g_getSmsByThreadId(phoneDatabasePath(), found.threadId, &messages) != 0)
        return found;
    found.messages = messages;
    found.heights.reserve(messages.size());
    // Laying out the texts is the slow part, so it is done here, once per message. The stored
    // heights are those of whole items, not of the texts alone.
    for (const STUSMSQUERY &message : qAsConst(found.messages))
        found.heights << balloonTextHeight(message.body, font) + itemExtra;
    return found;
}

void ContactNumberMessageWidget::slotRequestSmsList(const QString &number)
{
    m_currentNumber = number;
    if (number.isEmpty()) {
        ++m_generation;  // a load still running is not shown
        m_threadId.clear();
        clearMessages();
        emit signalMessagesShown();
        return;
    }
    load(number);
}

void ContactNumberMessageWidget::slotRefreshSmsList()
{
    if (!m_currentNumber.isEmpty())
        load(m_currentNumber);
}

void ContactNumberMessageWidget::load(const QString &number)
{
    // Each load takes a new number and its result is shown only if that number is still the
    // latest. If load 5 ends after load 6 was started, 5 is dropped, whichever of the two reads
    // finishes first.
    const quint64 generation = ++m_generation;
    const QFont font = balloonFont();
    // The watcher dies with the widget: a read that ends after the window closed reaches nobody.
    auto *watcher = new QFutureWatcher<Conversation>(this);
    connect(watcher, &QFutureWatcher<Conversation>::finished, this, [this, watcher, generation]() {
        watcher->deleteLater();
        if (generation != m_generation)
            return;  // a newer number was asked for meanwhile
        const Conversation conversation = watcher->result();
        m_threadId = conversation.threadId;
        setMessages(conversation);
        emit signalMessagesShown();
    });
    // Set after the connection, so that even a read that ends at once is reported. The job owns
    // copies of the number and the font, which the GUI thread has already fetched, and does not
    // need the widget to stay alive.
    watcher->setFuture(QtConcurrent::run([number, font]() { return smsOfNumber(number, font); }));
}

void ContactNumberMessageWidget::slotAddMultiSmsSend(const STUSMSQUERY &message)
{
    // A conversation still loading must not replace this message when it arrives. The message
    // takes the place of the whole column rather than being appended.
    ++m_generation;
    Conversation one;
    one.messages << message;
    one.heights << balloonTextHeight(message.body, balloonFont()) + itemExtra;
    setMessages(one);
    emit signalMessagesShown();
}

void ContactNumberMessageWidget::setMessages(const Conversation &conversation)
{
    clearMessages();
    m_messages = conversation.messages;
    m_heights = conversation.heights;
    // Set before updateHeight, because syncItems chooses the balloon with this index as it creates
    // it.
    m_selectedIndex = m_messages.isEmpty() ? -1 : 0;
    updateHeight();
    if (ContactNumberMessageItem *first = m_items.value(0))
        first->select();
}

void ContactNumberMessageWidget::clearMessages()
{
    m_messages.clear();
    m_heights.clear();
    m_selectedIndex = -1;
    dropItems();
    updateHeight();
}

void ContactNumberMessageWidget::dropItems()
{
    for (ContactNumberMessageItem *item : qAsConst(m_items)) {
        item->hide();
        // Deletion waits for the event loop, so a balloon still handling an event or signal of its
        // own is not destroyed under it. Hiding it first takes it off the screen at once.
        item->deleteLater();
    }
    m_items.clear();
}

// Rebuilds the tops as running sums: heights 100, 80 and 120 give tops 0, 100 and 180 and a column
// of 300. To be called after every change of m_heights; the tops must be ready before syncItems
// searches them.
void ContactNumberMessageWidget::updateHeight()
{
    m_tops.resize(m_heights.size());
    int total = 0;
    for (int i = 0; i < m_heights.size(); ++i) {
        m_tops[i] = total;
        total += m_heights.at(i);
    }
    setFixedHeight(total);
    syncItems();
}

// Makes the live balloons match the visible stretch: those outside it are dropped, missing ones
// are created and the rest are kept. Without messages the range stays 0 to -1, which drops every
// balloon and creates none.
void ContactNumberMessageWidget::syncItems()
{
    int first = 0;
    int last = -1;
    if (!m_messages.isEmpty()) {
        // Scrolled down, the column has a negative y inside its viewport, so -y() is the first
        // visible pixel of the column.
        const int top = m_viewport ? -y() : 0;
        const int bottom = top + (m_viewport ? m_viewport->height() : heightWithoutViewport);
        // The first message shown is the last one whose top is not below the visible edge. With
        // tops 0, 100 and 180 and an edge at 120, upper_bound finds index 2, so message 1 is
        // first; a window 50 high ends at 170 and message 1 is also the last. An edge above the
        // column would give -1, which the next line raises to 0.
        first = int(std::upper_bound(m_tops.cbegin(), m_tops.cend(), top) - m_tops.cbegin()) - 1;
        first = std::max(0, first);
        last = first;
        while (last + 1 < m_messages.size() && m_tops.at(last + 1) < bottom)
            ++last;
    }
    for (auto it = m_items.begin(); it != m_items.end();) {
        if (it.key() < first || it.key() > last) {
            it.value()->hide();
            it.value()->deleteLater();
            it = m_items.erase(it);
        } else {
            ++it;
        }
    }
    for (int i = first; i <= last; ++i) {
        if (m_items.contains(i))
            continue;
        auto *item = new ContactNumberMessageItem(this);
        item->setMessage(m_messages.at(i), m_heights.at(i) - itemExtra);
        item->move(0, m_tops.at(i));
        item->show();
        connect(item, &ContactNumberMessageItem::signalSelected, this, [this, item](bool selected) {
            // The index is looked up when the signal comes, not captured. A balloon that loses the
            // choice clears the index only if it still holds it, so it cannot undo a newer choice.
            const int index = m_items.key(item, -1);
            if (selected)
                m_selectedIndex = index;
            else if (m_selectedIndex == index)
                m_selectedIndex = -1;
        });
        // Must come before select(), whose signal makes the handler above look the balloon up in
        // this map.
        m_items.insert(i, item);
        if (i == m_selectedIndex)
            item->select();
    }
}

void ContactNumberMessageWidget::slotResponseDataReady(bool error, int code, const QStringList &data)
{
    if (code != CommandCode::TRADE_PHONE_ANDROID_SMS_DELETE || error || data.size() != 1)
        return;
    removeMessageById(data.first());
}

// Removes the first message with this id; an unknown id changes nothing and emits nothing.
void ContactNumberMessageWidget::removeMessageById(const QString &id)
{
    for (int i = 0; i < m_messages.size(); ++i) {
        if (m_messages.at(i).id != id)
            continue;
        m_messages.removeAt(i);
        m_heights.remove(i);
        // Keeps the choice on the same message: with 5 chosen, removing 2 makes it 4. If the
        // chosen message itself goes, nothing is chosen.
        if (m_selectedIndex == i)
            m_selectedIndex = -1;
        else if (m_selectedIndex > i)
            --m_selectedIndex;
        // The balloons below move up, and the column is as high as what is left.
        dropItems();
        // The balloons had to be dropped first: they are keyed by index, and syncItems would
        // otherwise keep old ones under indexes that now belong to other messages.
        updateHeight();
        emit signalMessagesShown();
        return;
    }
}
