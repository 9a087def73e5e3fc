/*
 * Shows one running operation at a time over its parent, starting hidden. showOperation() stores
 * the name and brings the pop-up to the front, setProgress() then rewrites the label from that
 * name and the latest numbers, and hideOperation() clears both. The cancel button only swaps its
 * picture and emits signalCancel() on release; ending the operation and hiding the pop-up are left
 * to whoever receives it.
 */
#include "widgets/ftpoparatemsg.h"

#include "widgets/ibutton.h"
#include "widgets/popupframe.h"

#include <QLabel>

namespace {
const QString cancelNormal = QStringLiteral("border-image: url(:/Image/backup/backup_btn_cancle_n.png)");
const QString cancelPressed = QStringLiteral("border-image: url(:/Image/backup/backup_btn_cancle_p.png)");
const QString cancelHover = QStringLiteral("border-image: url(:/Image/backup/backup_btn_cancle_h.png)");
} // namespace

FtpOparateMsg::FtpOparateMsg(QWidget *parent) : QWidget(parent)
{
    setFixedSize(448, 258);
    QLabel *border[8];
    // Laid before the other children, so the title, label and button stack above the frame. The
    // border pointers need not be kept, as the size is fixed and popup owns the labels.
    layPopupFrame(this, border);

    auto *title = new QLabel(this);
    title->setGeometry(19, 19, 410, 38);
    title->setStyleSheet(QStringLiteral("background-image: url(:/Image/backup/backup_title_bg.png)"));

    m_label = new QLabel(this);
    m_label->setTextFormat(Qt::PlainText);
    m_label->resize(200, 30);
    m_label->setAlignment(Qt::AlignCenter);
    QFont font = m_label->font();
    font.setPointSize(14);
    m_label->setFont(font);

    m_cancel = new Ibutton(this);
    m_cancel->setGeometry(354, 199, 60, 30);
    m_cancel->setTextFormat(Qt::PlainText);
    m_cancel->setText(QStringLiteral("取 消"));
    m_cancel->setAlignment(Qt::AlignCenter);
    m_cancel->setStyleSheet(cancelNormal);
    connect(m_cancel, &Ibutton::iclicked, this, &FtpOparateMsg::slotCancelPressed);
    connect(m_cancel, &Ibutton::ireleased, this, &FtpOparateMsg::slotBtncancelReleased);
    connect(m_cancel, &Ibutton::ienterd, this, &FtpOparateMsg::slotBtncancelEntered);
    connect(m_cancel, &Ibutton::iexited, this, &FtpOparateMsg::slotBtncancelExited);
    hide();
}

void FtpOparateMsg::showOperation(const QString &text)
{
    m_text = text;
    m_label->setText(text);
    show();
    raise();
}

void FtpOparateMsg::hideOperation()
{
    hide();
    m_text.clear();
    m_label->clear();
}

QString FtpOparateMsg::progressText(qint64 done, qint64 total)
{
    // Multiplying as double avoids overflow of large byte counts: 50 of 200 gives 25%, 1 of 3
    // gives 33%. A total of zero or less counts as unknown.
    if (total >= 1)
        return QString::number(qRound64(double(done) * 100.0 / double(total))) + QLatin1Char('%');
    // Each limit must be exceeded, not just reached: 1536 gives 1.50KB, while exactly 1048576
    // still gives 1024.00KB.
    if (done > 1073741824)
        return QString::number(done / 1073741824.0, 'f', 2) + QLatin1Char('G');
    if (done > 1048576)
        return QString::number(done / 1048576.0, 'f', 2) + QLatin1Char('M');
    if (done > 1024)
        return QString::number(done / 1024.0, 'f', 2) + QLatin1String("KB");
    return QString::number(done) + QLatin1Char('B');
}

void FtpOparateMsg::setProgress(const QStringList &values)
{
    if (values.size() != 2)
        return;
    // Text that is not a number converts to 0, so an unreadable total shows the amount done
    // instead of a percentage.
    m_label->setText(m_text + QLatin1Char(':')
                     + progressText(values.at(0).toLongLong(), values.at(1).toLongLong()));
}

void FtpOparateMsg::clearLabel()
{
    // m_text stays, so the next setProgress() brings the operation's name back.
    m_label->clear();
}

QString FtpOparateMsg::labelText() const
{
    return m_label->text();
}

void FtpOparateMsg::slotCancelPressed()
{
    m_cancel->setStyleSheet(cancelPressed);
}

void FtpOparateMsg::slotBtncancelReleased()
{
    m_cancel->setStyleSheet(cancelNormal);
    emit signalCancel();
}

void FtpOparateMsg::slotBtncancelEntered()
{
    m_cancel->setStyleSheet(cancelHover);
}

void FtpOparateMsg::slotBtncancelExited()
{
    m_cancel->setStyleSheet(cancelNormal);
}

void FtpOparateMsg::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Centres the label, at (124, 114) for the 448 by 258 pop-up. Qt holds back the resize event
    // of a hidden widget until it is shown, by which time m_label exists.
    m_label->move((width() - m_label->width()) / 2, (height() - m_label->height()) / 2);
}
