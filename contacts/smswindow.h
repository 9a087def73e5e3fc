// The widget SMS window: a frameless window with the contact pane on the left (search and the
// contact list), and on the right the recipient chips, the conversation with a single recipient
// and the editor that sends through the phone's agent, with its progress pop-up and SIM choice.
#pragma once

#include "contacts/smscontactlist.h"
#include "store/replyrecords.h"

#include <QLabel>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QWidget>

class ContactFollowWidget;
class ContactNumberMessageWidget;
class ContentsWidget;
class MLabel;
class Mbutton;
class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QTimer;
class ScrollWidget;

// One search of the contact pane, run on the shared thread pool over a copy of the contacts. The
// object belongs to the pane: a result that ends after the window closed reaches nobody.
class SmsSearchContact : public QObject
{
    Q_OBJECT
public:
    explicit SmsSearchContact(QObject *parent = nullptr);

    void setParameters(const QString &key);
    void start();

    // Every entry of the contacts whose name, or whose own number, the key matches.
    static QList<STUTACONTACTLIST> search(const QList<STUTACONTACTDATA> &contacts, const QString &key);
    // One entry per phone number of a contact (the default photo when it has none).
    static STUTACONTACTLIST entryOf(const STUTACONTACTDATA &contact, const QString &number);

signals:
    void signalSearchContactEnd(QList<STUTACONTACTLIST> hits, QString key);

private:
    QString m_key;
};

class MessageLeft : public QWidget
{
    Q_OBJECT
public:
    explicit MessageLeft(QWidget *parent = nullptr);

    void setWindowId(int id) { m_windowId = id; }
    void selectNumbers(const QStringList &numbers);
    void showContacts(const QList<STUTACONTACTLIST> &contacts);

    ContentsWidget *contactList() const { return m_contactList; }
    QCheckBox *selectAllBox() const { return m_selectAllBox; }
    QLineEdit *searchEdit() const { return m_searchEdit; }
    ScrollWidget *scrollArea() const { return m_scrollArea; }
    QString countText() const;

public slots:
    void slotbtnSearchClicked();
    void slotSearchContentsChanged(const QString &text);
    void slotSetSearchContacts(const QList<STUTACONTACTLIST> &hits, const QString &key);

signals:
    void signalContactClicked(STUTACONTACTLIST contact);
    void signalContactEdited(STUTACONTACTLIST contact);
    void signalSelectAll(QList<STUTACONTACTLIST> contacts);
    // A search was started for this text (the window's tests follow the searches).
    void signalSearchStarted(QString key);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void setupUi();
    void loadContacts();

    int m_windowId = -1;
    QString m_searchKey;
    QCheckBox *m_selectAllBox = nullptr;
    QLineEdit *m_searchEdit = nullptr;
    ContentsWidget *m_contactList = nullptr;
    ScrollWidget *m_scrollArea = nullptr;
    QList<STUTACONTACTLIST> m_contacts;
};

class MessageRightTop : public QWidget
{
    Q_OBJECT
public:
    explicit MessageRightTop(QWidget *parent = nullptr);

    ContactFollowWidget *recipients() const { return m_recipients; }
    QLabel *countLabel() const { return m_countLabel; }

public slots:
    void slotsetContactClicked(const STUTACONTACTLIST &contact);
    void slotRequstContactList();
    void slotContactListChanged(int count);

signals:
    void signalContactEdited(STUTACONTACTLIST contact);
    void signalSelectAll(QList<STUTACONTACTLIST> contacts);
    void signalResponseContactList(QList<STUTACONTACTLIST> contacts);
    void signalRequestSmsList(QString number);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QLabel *m_countLabel = nullptr;
    QLabel *m_titleLabel = nullptr;
    ContactFollowWidget *m_recipients = nullptr;
    ScrollWidget *m_recipientScroll = nullptr;
};

class MessageRightCenter : public QWidget
{
    Q_OBJECT
public:
    explicit MessageRightCenter(QWidget *parent = nullptr);

    ContactNumberMessageWidget *messages() const { return m_messages; }
    ScrollWidget *messageScroll() const { return m_messageScroll; }

signals:
    void signalRequestSmsList(QString number);
    void signalResponseDataReady(bool error, int code, QStringList data);
    void signalrefreshSmsList();
    void signalAddMultiSmsSend(STUSMSQUERY message);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    ScrollWidget *m_messageScroll = nullptr;
    ContactNumberMessageWidget *m_messages = nullptr;
};

// The pop-up above the SIM button: the two cards, C on top and G below.
class SimCardSelectLabel : public QLabel
{
    Q_OBJECT
public:
    explicit SimCardSelectLabel(QWidget *parent = nullptr);

    QString selectedSim() const { return m_selectedSim; }
    int hoveredRow() const { return m_hoveredRow; }

signals:
    void signalSelectSimTypeByUser(QString sim);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_selectedSim = QStringLiteral("0");
    int m_hoveredRow = -1;
};

// The pop-up in the middle of the window while a send is under way: "sent/total".
class MessageSendProcess : public QLabel
{
    Q_OBJECT
public:
    explicit MessageSendProcess(QWidget *parent = nullptr);

    int total() const { return m_total; }
    int sent() const { return m_sent; }
    QString progressText() const;
    // The failure notice is up in place of the progress (a click or a few seconds take it away).
    bool showsFailure() const { return m_failed; }

public slots:
    void slotStartSendMessage(int total);
    void slotSendMessageProcess(int sent);
    void slotEndSendMessage();
    void slotSendFailed();

signals:
    void signalEndSendMessage();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    int m_total = 0;
    int m_sent = 0;
    bool m_failed = false;
    QTimer *m_failureTimer = nullptr;   // child: hides the failure notice
};

class MessageRightBottom : public QWidget
{
    Q_OBJECT
public:
    explicit MessageRightBottom(QWidget *parent = nullptr);

    void setWindowId(int id) { m_windowId = id; }
    void setText(const QString &text);

    QPlainTextEdit *editor() const { return m_editor; }
    Mbutton *sendButton() const { return m_sendButton; }
    Mbutton *simButton() const { return m_simButton; }
    MLabel *sendLabel() const { return m_sendLabel; }
    SimCardSelectLabel *simPopup() const { return m_simPopup; }
    bool singleSim() const { return m_singleSim; }
    QString simChoice() const { return m_simChoice; }
    int textLength() const { return m_textLength; }
    QString countText() const;

public slots:
    void slotSendBtnClicked();
    void slotEditChanged();
    void slotBtnSelectSimClicked();
    void slotSelectSimByUser(const QString &sim);
    void slotResponseContactList(const QList<STUTACONTACTLIST> &contacts);
    void slotResponseDataReady(bool error, int code, const QStringList &data);
    void slotNotifyUi(bool error, int code, const QStringList &data);

signals:
    void signalRequstContactList();
    void signalStartSendMessage(int count);
    void signalSendMessageProcess(int sent);
    void signalEndSendMessage();
    // The phone did not send the message; the text stays in the editor.
    void signalSendFailed();
    void signalrefreshSmsList();
    void signalAddMultiSmsSend(STUSMSQUERY message);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void initSimInfo();
    void updateSimLabel();
    void handleSendReply(bool error, const QStringList &data);

    int m_windowId = 0;
    int m_recipientCount = 0;
    SimCardSelectLabel *m_simPopup = nullptr;
    QPlainTextEdit *m_editor = nullptr;
    Mbutton *m_sendButton = nullptr;
    Mbutton *m_simButton = nullptr;
    MLabel *m_sendLabel = nullptr;
    STUSMSQUERY m_pendingSms;
    bool m_multipleRecipients = false;
    int m_textLength = 0;
    bool m_singleSim = true;
    QString m_simChoice = QStringLiteral("-1");
    QString m_simTypeOne;
    QString m_simTypeTwo;
};

class MessageMain : public QWidget
{
    Q_OBJECT
public:
    static constexpr int initialWidth = 620;
    static constexpr int initialHeight = 505;

    explicit MessageMain(QWidget *parent = nullptr);

    void setWindowId(int id);
    int windowId() const { return m_windowId; }
    void openWith(const QStringList &arguments);

    MessageLeft *contactPane() const { return m_contactPane; }
    MessageRightTop *header() const { return m_header; }
    MessageRightCenter *conversationPane() const { return m_conversationPane; }
    MessageRightBottom *editorPane() const { return m_editorPane; }
    MessageSendProcess *sendProgress() const { return m_sendProgress; }
    Mbutton *minimizeButton() const { return m_minimizeButton; }
    Mbutton *closeButton() const { return m_closeButton; }

signals:
    void signalResponseDataReady(bool error, int code, QStringList data);
    void signalWindowClosed(int windowId);

public slots:
    void slotBtnColse();
    void slotBtnMin();
    void slotStartSend(int count);
    void SlotEndSend();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void setupUi();
    void setPanesEnabled(bool enabled);

    int m_windowId = 0;
    bool m_dragging = false;
    MessageLeft *m_contactPane = nullptr;
    MessageRightTop *m_header = nullptr;
    MessageRightCenter *m_conversationPane = nullptr;
    MessageRightBottom *m_editorPane = nullptr;
    MessageSendProcess *m_sendProgress = nullptr;
    int m_pressX = 0;
    int m_pressY = 0;
    Mbutton *m_minimizeButton = nullptr;
    Mbutton *m_closeButton = nullptr;
};

// The shadowed frame of the window and its pop-ups: eight pictures with 19 × 19 corners.
void paintSmsWindowFrame(QPainter &painter, int width, int height);
