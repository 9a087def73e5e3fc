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
#include <QPixmapCache>
#include <QTextBrowser>
#include <QTextDocument>
#include <QtConcurrent>

namespace {

constexpr int topEdge = 12;
constexpr int sentX = 100;
constexpr int receivedX = 16;
constexpr int balloonWidth = 269;
constexpr int itemExtra = 72;
// Without a viewport this many pixels count as shown.
constexpr int heightWithoutViewport = 600;

QPixmap cachedPicture(const QString &path)
{
    QPixmap pixmap;
    if (!QPixmapCache::find(path, &pixmap)) {
        pixmap.load(path);
        QPixmapCache::insert(path, pixmap);
    }
    return pixmap;
}

QString piece(const char *edge, bool selected, bool sent)
{
    return QStringLiteral(":/Image/message/message_listItem_%1_%2.png")
        .arg(QLatin1String(edge), selected ? QStringLiteral("blue") : sent ? QStringLiteral("green") : QStringLiteral("white"));
}

QFont balloonFont()
{
    return QApplication::font("QTextBrowser");
}

} // namespace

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
    m_textView->setEnabled(false);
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

void ContactNumberMessageItem::setMessage(const STUSMSQUERY &message, int textHeight)
{
    m_knownHeight = textHeight;
    m_message = message;
    m_sent = message.type == QLatin1String("2") || message.type == QLatin1String("5");
    m_y = topEdge;
    m_x = m_sent ? sentX : receivedX;
    setBody(message.body);
    m_textView->move(m_x + 11, m_y + 24);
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
    delete m_document;  // the view deletes only the document it made itself
    m_document = document;
    // The column laid the text out already when it read the conversation; its height holds.
    m_textHeight = m_knownHeight >= 0 ? m_knownHeight : balloonTextHeight(body, m_textView->font());
    m_knownHeight = -1;
    m_textView->setFixedHeight(m_textHeight);
    resize(itemWidth, m_textHeight + itemExtra);
}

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
    const QSize wanted(itemWidth, m_textHeight + itemExtra);
    if (size() != wanted)
        setFixedSize(wanted);
}

void ContactNumberMessageItem::enterEvent(QEvent *)
{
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
    QPainter painter(this);
    const int x = m_x;
    const int y = m_y;
    const int h = m_textHeight;
    painter.drawPixmap(QRect(x, y, balloonWidth, 24), cachedPicture(piece("top", m_selected, m_sent)));
    painter.drawPixmap(QRect(x, y + 24, 11, h), cachedPicture(piece("left", m_selected, m_sent)));
    painter.drawPixmap(QRect(x + 258, y + 24, 11, h), cachedPicture(piece("right", m_selected, m_sent)));
    QString bottom;
    if (m_selected)
        bottom = m_sent ? QStringLiteral("bottom_blue_right") : QStringLiteral("bottom_blue_left");
    else
        bottom = m_sent ? QStringLiteral("bottom_green") : QStringLiteral("bottom_white");
    painter.drawPixmap(QRect(x, y + h + 24, balloonWidth, 24),
                       cachedPicture(QStringLiteral(":/Image/message/message_listItem_%1.png").arg(bottom)));
    QLinearGradient gradient(0, 0, 0, 100);
    if (m_selected) {
        gradient.setColorAt(0, QColor("#d1ebf5"));
        gradient.setColorAt(1, QColor("#eaf7fc"));
    } else if (m_sent) {
        gradient.setColorAt(0, QColor("#dff1dc"));
        gradient.setColorAt(1, QColor("#ebfae9"));
    } else {
        gradient.setColorAt(0, QColor("#E7E7E7"));
        gradient.setColorAt(1, QColor("#F4F4F4"));
    }
    painter.fillRect(QRect(x + 11, y + 24, 247, h), gradient);

    const int buttonY = y + h + 18;
    const int copyX = x + 244;
    const int forwardX = copyX - (m_copyButton->width() - 1) - 4;
    m_copyButton->move(copyX, buttonY);
    m_forwardButton->move(forwardX, buttonY);
    m_deleteButton->move(forwardX - (m_forwardButton->width() - 1) - 4, buttonY);
}

void ContactNumberMessageItem::slotBtnDelClicked()
{
    if (m_message.id == QLatin1String("-1"))
        return;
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
        m_viewport = parent;
        parent->installEventFilter(this);
    }
}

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
    watcher->setFuture(QtConcurrent::run([number, font]() { return smsOfNumber(number, font); }));
}

void ContactNumberMessageWidget::slotAddMultiSmsSend(const STUSMSQUERY &message)
{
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
        item->deleteLater();
    }
    m_items.clear();
}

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

void ContactNumberMessageWidget::syncItems()
{
    int first = 0;
    int last = -1;
    if (!m_messages.isEmpty()) {
        const int top = m_viewport ? -y() : 0;
        const int bottom = top + (m_viewport ? m_viewport->height() : heightWithoutViewport);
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
            const int index = m_items.key(item, -1);
            if (selected)
                m_selectedIndex = index;
            else if (m_selectedIndex == index)
                m_selectedIndex = -1;
        });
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

void ContactNumberMessageWidget::removeMessageById(const QString &id)
{
    for (int i = 0; i < m_messages.size(); ++i) {
        if (m_messages.at(i).id != id)
            continue;
        m_messages.removeAt(i);
        m_heights.remove(i);
        if (m_selectedIndex == i)
            m_selectedIndex = -1;
        else if (m_selectedIndex > i)
            --m_selectedIndex;
        // The balloons below move up, and the column is as high as what is left.
        dropItems();
        updateHeight();
        emit signalMessagesShown();
        return;
    }
}
