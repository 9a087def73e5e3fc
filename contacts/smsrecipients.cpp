/*
 * Lays out the chosen recipients as chips in rows, with an add button after the last one, and
 * reports each change of the list. ContactFollowWidget keeps m_recipients and m_chips in step, so
 * index i means the same recipient in both. Recipients arrive through contactToggled and
 * slotSelectAll, or are typed into a chip that the add button makes. A chip never removes itself:
 * it signals, and the widget finds the recipient, changes both lists and calls relayout.
 * emitListChanged then gives the new count and the number whose conversation is to be shown.
 */
#include "contacts/smsrecipients.h"

#include "widgets/mbutton.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>

namespace {
// Each chip bears this object name, and ContactFollowWidget::eventFilter knows the chips by it.
const QString chipName = QStringLiteral("followitem");
constexpr int addButtonSize = 20;
constexpr int minHeight = 50;
}

// --- ContactFollowItem ---------------------------------------------------------------------------

ContactFollowItem::ContactFollowItem(QWidget *parent)
    : QLabel(parent)
{
    setFixedHeight(chipHeight);
    setObjectName(chipName);
}

// Each blank counts 10 pixels on top of its own advance. The clamp keeps an empty text at 20 and a
// long one at 110.
int ContactFollowItem::textWidthFor(const QString &text)
{
    const QFontMetrics metrics(QFont(QStringLiteral("微软雅黑"), 10));
    const int width = 10 * int(text.count(QLatin1Char(' '))) + metrics.horizontalAdvance(text);
    return std::clamp(width, 20, 110);
}

// The 28 pixels are 8 before the text, 2 after it, 16 for the delete button and 2 at the right
// edge. A text of 50 gives a chip of 78, with the button at 60.
int ContactFollowItem::chipWidthFor(const QString &text)
{
    return textWidthFor(text) + 28;
}

// Sets the width painted for the text together with the chip's width. The 28 must stay equal to
// the one in chipWidthFor.
void ContactFollowItem::updateWidth(const QString &text)
{
    m_textWidth = textWidthFor(text);
    setFixedWidth(m_textWidth + 28);
}

// To be called once per chip, as addContact does, because each call makes a new button and, for a
// typed recipient, a new field.
void ContactFollowItem::setContact(const STUTACONTACTLIST &contact)
{
    m_contact = contact;
    m_displayText = contact.name.isEmpty() ? contact.number : contact.name;
    updateWidth(m_displayText);
    // A negative id marks a recipient whose number is typed by hand. The field ends at 2 + 88 =
    // 90, and in a chip 110 wide the delete button starts at 92, so they don't overlap.
    if (contact.contactId.toInt() < 0) {
        m_numberField = new QLineEdit(this);
        m_numberField->installEventFilter(this);
        m_numberField->setEnabled(true);
        m_numberField->setFocus(Qt::OtherFocusReason);
        m_numberField->move(2, 2);
        m_numberField->setFixedSize(88, 17);
        setFixedWidth(110);
    }
    m_deleteButton = new Mbutton(this);
    m_deleteButton->setHoverPixmap(QStringLiteral(":/Image/message/message_contactItem_del_p.png"));
    m_deleteButton->setPressedPixmap(QStringLiteral(":/Image/message/message_contactItem_del_p.png"));
    m_deleteButton->setNormalPixmap(QStringLiteral(":/Image/message/message_contactItem_del_n.png"));
    m_deleteButton->setFixedSize(16, 16);
    m_deleteButton->move(width() - 18, 2);
    connect(m_deleteButton, &Mbutton::clicked, this, &ContactFollowItem::slotBtnClicked);
    update();
}

void ContactFollowItem::slotBtnClicked()
{
    emit signalContactEdited(m_contact);
}

void ContactFollowItem::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    // updateWidth can resize the chip in setContact before the button exists.
    if (m_deleteButton)
        m_deleteButton->setGeometry(width() - 18, 2, 16, 16);
}

void ContactFollowItem::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const bool focus = hasFocus();
    // The gradient runs over 100 pixels, so a lower chip shows only its upper part. The focus
    // colours follow the chip's own focus, not that of the number field inside it.
    QLinearGradient gradient(0, 0, 0, 100);
    gradient.setColorAt(0, focus ? QColor(254, 226, 176) : QColor(255, 255, 255));
    gradient.setColorAt(1, focus ? QColor(252, 209, 107) : QColor(230, 230, 230));
    painter.fillRect(QRect(3, 3, width() - 6, height() - 6), gradient);
    painter.setPen(focus ? QColor(215, 142, 1) : QColor(179, 179, 179));
    painter.drawRoundedRect(QRect(2, 2, width() - 4, height() - 4), 3, 3, Qt::AbsoluteSize);
    painter.setPen(QColor(111, 111, 111));
    // The name's line is taller than the 12 pixels of its place with a CJK font: centred on it, unclipped.
    painter.drawText(QRect(8, 5, m_textWidth, 12), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, m_displayText);
}

void ContactFollowItem::mousePressEvent(QMouseEvent *)
{
    // Focus marks the chip and lets Backspace reach keyPressEvent.
    setFocus(Qt::OtherFocusReason);
}

// Opens the number field of a typed recipient again; other chips have none. The painted text is
// cleared so that it does not show around the field.
void ContactFollowItem::mouseDoubleClickEvent(QMouseEvent *)
{
    if (!m_numberField)
        return;
    m_displayText.clear();
    update();
    m_numberField->show();
    m_numberField->setEnabled(true);
    m_numberField->setFocus(Qt::OtherFocusReason);
}

// Backspace on a focused chip sends the same signal as its delete button.
void ContactFollowItem::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Backspace)
        emit signalContactEdited(m_contact);
}

// Losing the focus ends the typing. The number is stored in the chip before the signal, so that
// the widget can copy it and later lookups by id and number still match. Disabling the field also
// tells contacts() that this number is already stored.
bool ContactFollowItem::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_numberField && event->type() == QEvent::FocusOut) {
        m_numberField->setEnabled(false);
        m_numberField->hide();
        const QString typed = m_numberField->text();
        m_contact.number = typed;
        m_displayText = typed;
        updateWidth(typed);
        // slotContactMotified removes a chip with an empty number, so later events of this field
        // must not report it again.
        if (typed.isEmpty())
            m_numberField->removeEventFilter(this);
        update();
        emit signalContactMotified(m_contact);
    }
    return QLabel::eventFilter(watched, event);
}

// --- ContactFollowWidget -------------------------------------------------------------------------

ContactFollowWidget::ContactFollowWidget(QWidget *parent)
    : AbstractContentsWidget(parent)
{
    setFixedWidth(flowWidth);
    m_addButton = new Mbutton(this);
    m_addButton->setHoverPixmap(QStringLiteral(":/Image/contact/contact_edit_item_add_h.png"));
    m_addButton->setPressedPixmap(QStringLiteral(":/Image/contact/contact_edit_item_add_p.png"));
    m_addButton->setNormalPixmap(QStringLiteral(":/Image/contact/contact_edit_item_add_n.png"));
    m_addButton->setFixedSize(addButtonSize, addButtonSize);
    // The button must accept focus, as contacts() moves the focus here to end the typing in a
    // chip.
    m_addButton->setFocusPolicy(Qt::StrongFocus);
    connect(m_addButton, &Mbutton::clicked, this, &ContactFollowWidget::slotAddOneUnknownContact);
    relayout();
}

// Both id and number must match: one contact can have several numbers, and numbers without a
// contact share the id "0". Gives -1 when there is no match.
int ContactFollowWidget::indexOf(const STUTACONTACTLIST &contact) const
{
    for (int i = 0; i < m_recipients.size(); ++i) {
        if (m_recipients.at(i).contactId == contact.contactId && m_recipients.at(i).number == contact.number)
            return i;
    }
    return -1;
}

// Appends to both lists without looking for duplicates or placing the chip; callers check with
// indexOf where needed and call relayout afterwards.
void ContactFollowWidget::addContact(const STUTACONTACTLIST &contact)
{
    m_recipients << contact;
    auto *chip = new ContactFollowItem(this);
    chip->installEventFilter(this);
    connect(chip, &ContactFollowItem::signalContactEdited, this, &ContactFollowWidget::slotContactEdited);
    connect(chip, &ContactFollowItem::signalContactMotified, this, &ContactFollowWidget::slotContactMotified);
    chip->setContact(contact);
    chip->show();
    m_chips << chip;
}

// Takes the recipient and its chip out of both lists at the same index. Pass later = true when the
// chip's own signal led here: deleting it at once would destroy an object whose event handler is
// still running.
void ContactFollowWidget::removeAt(int i, bool later)
{
    m_recipients.removeAt(i);
    ContactFollowItem *chip = m_chips.takeAt(i);
    chip->removeEventFilter(this);
    if (later) {
        chip->hide();
        chip->deleteLater();
    } else {
        delete chip;
    }
}

// Places the chips from left to right and starts a new row when the next one would pass flowWidth;
// one that ends exactly there still fits. Needed after each change of the list or of a chip's
// width.
void ContactFollowWidget::relayout()
{
    int x = 0;
    int row = 0;
    for (ContactFollowItem *chip : qAsConst(m_chips)) {
        const int w = chip->width();
        if (x + w > flowWidth) {
            ++row;
            chip->move(0, row * ContactFollowItem::chipHeight);
            x = w;
        } else {
            chip->move(x, row * ContactFollowItem::chipHeight);
            x += w;
        }
    }
    int y = row * ContactFollowItem::chipHeight;
    // The add button wraps like a chip. Its row, not the last chip's, sets the height, which is
    // never under minHeight.
    if (x + addButtonSize > flowWidth) {
        y = (row + 1) * ContactFollowItem::chipHeight;
        m_addButton->move(0, y);
    } else {
        m_addButton->move(x, y);
    }
    setFixedHeight(std::max(minHeight, y + ContactFollowItem::chipHeight));
    update();
}

// A conversation belongs to exactly one recipient, so with none or several the requested number is
// empty.
void ContactFollowWidget::emitListChanged()
{
    emit signalContactListChanged(m_recipients.size());
    emit signalRequestSmsList(m_recipients.size() == 1 ? m_recipients.first().number : QString());
}

// A recipient already present is left alone without any signal, while a removal that finds nothing
// still reports the list.
void ContactFollowWidget::contactToggled(const STUTACONTACTLIST &contact)
{
    const int at = indexOf(contact);
    if (contact.selected == QLatin1String("0")) {
        if (at >= 0) {
            removeAt(at, false);
            relayout();
            emitListChanged();
            emit signalScrollToEnd();
        } else {
            emitListChanged();
        }
        return;
    }
    if (at >= 0)
        return;
    addContact(contact);
    relayout();
    emit signalScrollToEnd();
    emitListChanged();
}

QList<STUTACONTACTLIST> ContactFollowWidget::contacts()
{
    // Taking the focus ends the typing of a number: the chip stores it before this returns. A
    // window that is not active moves no focus, so a field still being typed in is ended by hand.
    m_addButton->setFocus(Qt::OtherFocusReason);
    // Works on a copy, because ending an empty field removes its chip from m_chips during the
    // loop. The removed chip is deleted later, so its pointer stays valid here.
    const QList<ContactFollowItem *> chips = m_chips;
    for (ContactFollowItem *chip : chips) {
        QLineEdit *field = chip->numberField();
        if (field && field->isEnabled()) {
            QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
            QCoreApplication::sendEvent(field, &out);
        }
    }
    return m_recipients;
}

// Typed recipients count downwards, so each has its own id, which slotContactMotified relies on.
// The list change is reported once the number has been typed, not here.
void ContactFollowWidget::slotAddOneUnknownContact()
{
    STUTACONTACTLIST typed;
    typed.contactId = QString::number(m_nextTypedId--);
    typed.selected = QStringLiteral("1");
    addContact(typed);
    relayout();
}

void ContactFollowWidget::slotSelectAll(const QList<STUTACONTACTLIST> &contacts)
{
    if (contacts.isEmpty())
        return;
    // The first entry decides for the whole batch, so a batch must not mix checked and unchecked
    // entries. ContentsWidget sends them uniform.
    if (contacts.first().selected == QLatin1String("0"))
        removeContacts(contacts);
    else
        addContacts(contacts);
    emitListChanged();
}

// Leaves out recipients already in the list; if none is new, there is no layout and no scrolling.
void ContactFollowWidget::addContacts(const QList<STUTACONTACTLIST> &contacts)
{
    QList<STUTACONTACTLIST> fresh;
    for (const STUTACONTACTLIST &contact : contacts) {
        if (indexOf(contact) < 0)
            fresh << contact;
    }
    if (fresh.isEmpty())
        return;
    for (const STUTACONTACTLIST &contact : qAsConst(fresh))
        addContact(contact);
    relayout();
    emit signalScrollToEnd();
}

// Looks up each index anew, because every removal shifts the ones behind it. One relayout at the
// end is enough.
void ContactFollowWidget::removeContacts(const QList<STUTACONTACTLIST> &contacts)
{
    for (const STUTACONTACTLIST &contact : contacts) {
        const int at = indexOf(contact);
        if (at >= 0)
            removeAt(at, false);
    }
    relayout();
}

void ContactFollowWidget::slotContactEdited(const STUTACONTACTLIST &contact)
{
    const int at = indexOf(contact);
    if (at < 0)
        return;
    // A copy, since removeAt drops the list's element and the signal below still needs it.
    const STUTACONTACTLIST removed = m_recipients.at(at);
    // The chip asked from inside its own event handling: let it finish first.
    removeAt(at, true);
    relayout();
    // Typed recipients have negative ids and no row in the contact list, so there is nothing to
    // untick for them.
    if (removed.contactId.toInt() >= 0)
        emit signalContactEdited(removed);
    emitListChanged();
}

// Matches by id alone, because the number has just changed and the list still holds the old one.
// An empty number drops the recipient, deleted later as its field is still handling the focus
// event.
void ContactFollowWidget::slotContactMotified(const STUTACONTACTLIST &contact)
{
    int at = -1;
    for (int i = 0; i < m_recipients.size(); ++i) {
        if (m_recipients.at(i).contactId == contact.contactId) {
            at = i;
            break;
        }
    }
    if (at >= 0) {
        if (contact.number.isEmpty())
            removeAt(at, true);
        else
            m_recipients[at].number = contact.number;
    }
    emitListChanged();
    // Needed even when no chip was removed, as the typed number has changed the chip's width.
    relayout();
}

void ContactFollowWidget::resizeEvent(QResizeEvent *event)
{
    AbstractContentsWidget::resizeEvent(event);
    // relayout sets the height, so wrapping into a new row is reported from here.
    emit signalContentsHeightChanged(height());
}

bool ContactFollowWidget::eventFilter(QObject *watched, QEvent *event)
{
    // A chip's colours depend on its focus, so it is repainted when that comes or goes. The event
    // itself is passed on.
    if (watched->objectName() == chipName
        && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        static_cast<QWidget *>(watched)->update();
    return AbstractContentsWidget::eventFilter(watched, event);
}
