/*
 * Shows contact rows with check boxes and remembers which contact numbers are checked.
 * ContentsWidget holds the entries and is as high as all of them together, while syncRows gives
 * row widgets just to the part in the viewport. A click in a row travels as signalItemChecked to
 * slotOneContactClicked, which stores the new state in the entry, adjusts the count in m_checked
 * and signals the change. setContacts leaves m_checked alone, so setSearchResult can tick entries
 * again that were checked in an earlier list.
 */
#include "contacts/smscontactlist.h"

#include <QCheckBox>
#include <QEvent>
#include <QPainter>
#include <QPixmapCache>

namespace {

const QString checkBoxStyle = QStringLiteral(
    "QCheckBox{color: gray;}"
    "QCheckBox::indicator:unchecked:hover{image: url(:/Image/backup/backup_itemselect_h);}"
    "QCheckBox::indicator:checked{image: url(:/Image/backup/backup_itemselect_on);}"
    "QCheckBox::indicator:unchecked{image: url(:/Image/backup/backup_itemselect_nomal);}");

constexpr int rowX = 9;
// Without a viewport (a list not yet in its scroll widget) this many rows count as shown.
constexpr int rowsWithoutViewport = 12;

// The separator keeps the two parts apart: id "1" with number "23" and id "12" with number "3"
// would otherwise give the same key.
QString checkKey(const QString &id, const QString &number)
{
    return id + QChar(0x1f) + number;
}

// Rows repaint on every hover and scroll, so the photo is read from its path only when the cache
// does not hold it.
QPixmap cachedPixmap(const QString &path)
{
    QPixmap pixmap;
    if (!QPixmapCache::find(path, &pixmap)) {
        pixmap.load(path);
        QPixmapCache::insert(path, pixmap);
    }
    return pixmap;
}

} // namespace

// One prefix at most is dropped, after the separators: "+86 138-0013" becomes "1380013". "+86" is
// tested first because a key starting with "+" can't match "86".
QString stripNumberForMatch(const QString &number)
{
    QString key = number;
    key.remove(QLatin1Char('_')).remove(QLatin1Char('-')).remove(QLatin1Char(' '));
    if (key.startsWith(QLatin1String("+86")))
        key.remove(0, 3);
    else if (key.startsWith(QLatin1String("86")))
        key.remove(0, 2);
    return key;
}

// --- MessageContactItem --------------------------------------------------------------------------

MessageContactItem::MessageContactItem(QWidget *parent)
    : QWidget(parent)
{
}

// Called again each time a row widget is reused or its entry changes, so the check box is made
// once and then only updated. setChecked does not emit clicked, so filling a row reports nothing
// back to the list.
void MessageContactItem::setContact(const STUTACONTACTLIST &contact)
{
    m_contact = contact;
    m_filled = true;
    if (!m_checkBox) {
        m_checkBox = new QCheckBox(this);
        m_checkBox->setStyleSheet(checkBoxStyle);
        connect(m_checkBox, &QCheckBox::clicked, this, &MessageContactItem::slotCheckBoxClicked);
    }
    m_checkBox->setChecked(contact.selected != QLatin1String("0"));
    setFixedSize(rowWidth, rowHeight);
    placeCheckBox();
    update();
}

void MessageContactItem::slotCheckBoxClicked()
{
    emit signalItemChecked(m_checkBox->isChecked(), m_contact.contactId, m_contact.number);
}

// A release outside the check box toggles it too. As setChecked emits no clicked, the signal is
// sent by hand here.
void MessageContactItem::mouseReleaseEvent(QMouseEvent *)
{
    if (!m_checkBox)
        return;
    m_checkBox->setChecked(!m_checkBox->isChecked());
    emit signalItemChecked(m_checkBox->isChecked(), m_contact.contactId, m_contact.number);
}

void MessageContactItem::enterEvent(QEvent *)
{
    m_hovered = true;
    update();
}

void MessageContactItem::leaveEvent(QEvent *)
{
    m_hovered = false;
    update();
}

// Centres the box by its current height: 16 pixels high, it lies at 21 - 8 = 13. Painting and
// resizing call this again in case that height has changed.
void MessageContactItem::placeCheckBox()
{
    if (m_checkBox)
        m_checkBox->move(0, rowHeight / 2 - m_checkBox->height() / 2);
}

void MessageContactItem::resizeEvent(QResizeEvent *)
{
    // Holds the row at its fixed size. The nested resize event finds the size right, which ends
    // the recursion.
    if (size() != QSize(rowWidth, rowHeight))
        resize(rowWidth, rowHeight);
    placeCheckBox();
}

void MessageContactItem::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(QFont(QStringLiteral("微软雅黑"), 9));
    painter.fillRect(rect(), QColor(m_hovered ? "#e1eaf1" : "#F9F9F9"));
    if (m_filled) {
        painter.drawPixmap(QRect(20, 5, 30, 30), cachedPixmap(m_contact.photoUrl));
        painter.setPen(Qt::black);
        // Lines of a CJK font are taller than their 15 pixels: centred on their places, unclipped.
        const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip;
        painter.drawText(QRect(60, 4, 80, 15), flags, m_contact.name);
        painter.setPen(QColor(121, 121, 121));
        painter.drawText(QRect(60, 22, 100, 15), flags, m_contact.number);
        painter.setPen(QColor(234, 238, 241));
        painter.drawLine(0, height() - 1, width(), height() - 1);
    }
    placeCheckBox();
}

// --- ContentsWidget ------------------------------------------------------------------------------

ContentsWidget::ContentsWidget(QWidget *parent)
    : AbstractContentsWidget(parent)
{
    // The parent serves as the viewport: syncRows measures its height, and the filter passes its
    // events through this object.
    if (parent) {
        m_viewport = parent;
        parent->installEventFilter(this);
    }
}

ContentsWidget::~ContentsWidget() = default;

bool ContentsWidget::isChecked(const STUTACONTACTLIST &entry) const
{
    return m_checked.value(checkKey(entry.contactId, entry.number)) > 0;
}

void ContentsWidget::setContacts(const QList<STUTACONTACTLIST> &contacts)
{
    // m_rows is keyed by entry index, so the old rows must be given up before syncRows fills
    // widgets from the new entries.
    m_entries = contacts;
    clearItems();
    setFixedSize(MessageContactItem::rowWidth, m_entries.size() * MessageContactItem::rowHeight);
    syncRows();
}

void ContentsWidget::clearItems()
{
    // The widgets are kept for the next rows; only their places are given up.
    for (MessageContactItem *row : qAsConst(m_rows)) {
        row->hide();
        m_spare << row;
    }
    m_rows.clear();
    setFixedHeight(0);
}

// Rows that stay in range are not refilled here. Whoever changes an entry must refill its row, as
// setEntryChecked does, or call clearItems first.
void ContentsWidget::syncRows()
{
    const int h = MessageContactItem::rowHeight;
    int first = 0;
    // With no entries the range 0 to -1 is empty, so all rows become spare and none is made.
    int last = -1;
    if (!m_entries.isEmpty()) {
        // Scrolling moves this widget up, so -y() is the first visible pixel. With y = -100 and a
        // viewport 200 high, first is 100 / 42 = 2 and last is 299 / 42 = 7. The -1 leaves out a
        // row that would start exactly at the lower edge.
        const int top = m_viewport ? -y() : 0;
        const int viewHeight = m_viewport ? m_viewport->height() : rowsWithoutViewport * h;
        first = std::max(0, top / h);
        last = std::min(int(m_entries.size()) - 1, (top + viewHeight - 1) / h);
    }
    // Rows out of range are freed before new ones are needed, so scrolling reuses them instead of
    // making more widgets.
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        if (it.key() < first || it.key() > last) {
            it.value()->hide();
            m_spare << it.value();
            it = m_rows.erase(it);
        } else {
            ++it;
        }
    }
    for (int i = first; i <= last; ++i) {
        if (m_rows.contains(i))
            continue;
        MessageContactItem *row;
        if (!m_spare.isEmpty()) {
            row = m_spare.takeLast();
        } else {
            row = new MessageContactItem(this);
            connect(row, &MessageContactItem::signalItemChecked, this, &ContentsWidget::slotOneContactClicked);
        }
        STUTACONTACTLIST shown = m_entries.at(i);
        row->setContact(shown);
        row->move(rowX, i * h);
        row->show();
        m_rows.insert(i, row);
    }
}

// The result is taken by value because the entries are marked in it. Entries not recorded as
// checked keep the state they came with.
void ContentsWidget::setSearchResult(QList<STUTACONTACTLIST> result)
{
    if (!m_checked.isEmpty()) {
        for (STUTACONTACTLIST &entry : result) {
            if (isChecked(entry))
                entry.selected = QStringLiteral("1");
        }
    }
    setContacts(result);
}

// Reads the state already stored in the entry, so setEntryChecked must run first. Two entries with
// the same id and number, both ticked by selectAllVisible, count 2, and the key goes when both are
// unticked.
void ContentsWidget::updateChecked(const STUTACONTACTLIST &entry)
{
    const QString key = checkKey(entry.contactId, entry.number);
    if (entry.selected == QLatin1String("1")) {
        ++m_checked[key];
    } else {
        auto it = m_checked.find(key);
        if (it != m_checked.end() && --it.value() <= 0)
            m_checked.erase(it);
    }
}

// Changes the entry and its row, if it has one; a row made later reads the state from the entry.
// The count in m_checked and the signals are left to the caller, and i must be a valid index.
void ContentsWidget::setEntryChecked(int i, bool checked)
{
    m_entries[i].selected = checked ? QStringLiteral("1") : QStringLiteral("0");
    if (MessageContactItem *row = m_rows.value(i))
        row->setContact(m_entries.at(i));
}

void ContentsWidget::slotOneContactClicked(bool checked, const QString &id, const QString &number)
{
    for (int i = 0; i < m_entries.size(); ++i) {
        if (m_entries.at(i).contactId == id && m_entries.at(i).number == number) {
            setEntryChecked(i, checked);
            updateChecked(m_entries.at(i));
            emit signalContactClicked(m_entries.at(i));
            return;
        }
    }
}

// Covers the whole current list, including entries scrolled out of view. Only entries at "0"
// change and join the batch, so none is counted twice, and the batch is empty when all were
// ticked.
void ContentsWidget::selectAllVisible()
{
    if (m_entries.isEmpty())
        return;
    QList<STUTACONTACTLIST> batch;
    for (int i = 0; i < m_entries.size(); ++i) {
        if (m_entries.at(i).selected == QLatin1String("0")) {
            setEntryChecked(i, true);
            batch << m_entries.at(i);
            updateChecked(m_entries.at(i));
        }
    }
    emit signalSelectAll(batch);
}

void ContentsWidget::deselectAllVisible()
{
    if (m_entries.isEmpty())
        return;
    QList<STUTACONTACTLIST> batch;
    for (int i = 0; i < m_entries.size(); ++i) {
        if (m_entries.at(i).selected != QLatin1String("0")) {
            setEntryChecked(i, false);
            // Copied after the change, so the batch carries "0", by which
            // ContactFollowWidget::slotSelectAll tells a removal from an addition.
            batch << m_entries.at(i);
            updateChecked(m_entries.at(i));
        }
    }
    emit signalSelectAll(batch);
}

void ContentsWidget::selectByNumbers(const QStringList &numbers)
{
    QStringList left = numbers;
    QList<STUTACONTACTLIST> batch;
    // Keys stand at the same index as their entries and are worked out once, not again for each
    // number. indexOf takes the first entry that matches.
    QList<QString> keys;
    keys.reserve(m_entries.size());
    for (const STUTACONTACTLIST &entry : qAsConst(m_entries))
        keys << stripNumberForMatch(entry.number);
    for (const QString &number : numbers) {
        const int at = keys.indexOf(stripNumberForMatch(number));
        if (at < 0)
            continue;
        setEntryChecked(at, true);
        batch << m_entries.at(at);
        updateChecked(m_entries.at(at));
        left.removeOne(number);
    }
    // Numbers without an entry are passed on as they were given, under id "0". They get no row and
    // no count in m_checked.
    for (const QString &number : qAsConst(left)) {
        STUTACONTACTLIST typed;
        typed.contactId = QStringLiteral("0");
        typed.number = number;
        typed.selected = QStringLiteral("1");
        batch << typed;
    }
    emit signalSelectAll(batch);
}

// Unticks each entry with this id and number and emits nothing, so the change is not reported back
// as a new click.
void ContentsWidget::slotContactEdited(const STUTACONTACTLIST &contact)
{
    for (int i = 0; i < m_entries.size(); ++i) {
        if (m_entries.at(i).contactId == contact.contactId && m_entries.at(i).number == contact.number) {
            setEntryChecked(i, false);
            updateChecked(m_entries.at(i));
        }
    }
}
