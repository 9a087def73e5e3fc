// The SMS window's recipients: one chip per recipient in a flow that breaks at 300 pixels, then an
// add button that adds a chip into which a number is typed.
#pragma once

#include "contacts/smswindowcontrols.h"
#include "contacts/smscontactlist.h"
#include "store/replyrecords.h"

#include <QList>

class Mbutton;
class QLineEdit;

// A chip owns its STUTACONTACTLIST value, and its text, width and child widgets sit beside it.
// Code that changes the contact must keep those derived members in step.
class ContactFollowItem : public QLabel
{
    Q_OBJECT
public:
    static constexpr int chipHeight = 20;

    explicit ContactFollowItem(QWidget *parent = nullptr);

    void setContact(const STUTACONTACTLIST &contact);
    // Returns a reference into the chip, so copy the contact if it must outlive the chip or a
    // later setContact.
    const STUTACONTACTLIST &contact() const { return m_contact; }
    QString displayText() const { return m_displayText; }
    QLineEdit *numberField() const { return m_numberField; }
    Mbutton *deleteButton() const { return m_deleteButton; }
    // The chip width a display text gives.
    static int chipWidthFor(const QString &text);

signals:
    void signalContactEdited(STUTACONTACTLIST contact);
    void signalContactMotified(STUTACONTACTLIST contact);

public slots:
    void slotBtnClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateWidth(const QString &text);
    static int textWidthFor(const QString &text);

    STUTACONTACTLIST m_contact;
    Mbutton *m_deleteButton = nullptr;
    QLineEdit *m_numberField = nullptr;
    QString m_displayText;
    int m_textWidth = 0;
};

// The recipient header fixes this widget at 320 pixels wide, 20 more than the flow width, and
// places it in a scroll area.
class ContactFollowWidget : public AbstractContentsWidget
{
    Q_OBJECT
public:
    static constexpr int flowWidth = 300;

    explicit ContactFollowWidget(QWidget *parent = nullptr);

    // Reached when an entry of the contact pane is clicked, by way of
    // MessageRightTop::slotsetContactClicked.
    void contactToggled(const STUTACONTACTLIST &contact);
    // The answer to a send request: an empty list stops the send, and more than one entry makes it
    // a multiple send.
    QList<STUTACONTACTLIST> contacts();

    // This is the live list, not a copy. Don't add or remove chips while iterating over it.
    const QList<ContactFollowItem *> &chips() const { return m_chips; }
    Mbutton *addButton() const { return m_addButton; }

public slots:
    void slotContactEdited(const STUTACONTACTLIST &contact);
    void slotContactMotified(const STUTACONTACTLIST &contact);
    void slotSelectAll(const QList<STUTACONTACTLIST> &contacts);
    void slotAddOneUnknownContact();

signals:
    // Passed on by the header to the contact pane, where it ends in
    // ContentsWidget::slotContactEdited.
    void signalContactEdited(STUTACONTACTLIST contact);
    void signalRequestSmsList(QString number);
    // The header shows this count as it comes, so 3 appears as "(3)".
    void signalContactListChanged(int count);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void addContact(const STUTACONTACTLIST &contact);
    void addContacts(const QList<STUTACONTACTLIST> &contacts);
    void removeContacts(const QList<STUTACONTACTLIST> &contacts);
    void removeAt(int i, bool later);
    int indexOf(const STUTACONTACTLIST &contact) const;
    void relayout();
    void emitListChanged();

    QList<STUTACONTACTLIST> m_recipients;
    QList<ContactFollowItem *> m_chips;
    int m_nextTypedId = -1;
    Mbutton *m_addButton = nullptr;
};
