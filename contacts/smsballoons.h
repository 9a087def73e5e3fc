// The SMS window's conversation: one balloon per message of the single recipient's conversation,
// newest first, sent messages on the right. The messages are read from the phone's local database
// off the GUI thread; the latest number asked for wins. Balloons are widgets only where the
// viewport shows them; every balloon's height comes from its laid-out text.
#pragma once

#include "contacts/smswindowcontrols.h"
#include "store/replyrecords.h"

#include <QHash>
#include <QList>
#include <QVector>

class Mbutton;
class QTextBrowser;
class QTextDocument;

// The height of a balloon's text laid out at the balloon's width in the given font.
int balloonTextHeight(const QString &body, const QFont &font);

// Whether a message of this type went out from the phone (sent, outbox, failed, queued): it is
// drawn green at the right.
bool isOutgoingSms(const QString &type);

// Where a balloon lies in its item for a text of that height: the one rounded box, the text inside
// it, and the item's size (with the gap to the next balloon).
struct BalloonGeometry
{
    QRect box;
    QRect text;
    QSize item;
};
BalloonGeometry balloonGeometry(bool sent, int textHeight);

class ContactNumberMessageItem : public QLabel
{
    Q_OBJECT
public:
    static constexpr int itemWidth = 390;
    static constexpr int textWidth = 241;

    explicit ContactNumberMessageItem(QWidget *parent = nullptr);

    // textHeight: the body's laid-out height when known (-1: lay it out here).
    void setMessage(const STUSMSQUERY &message, int textHeight = -1);
    void setBody(const QString &body);
    void select();

    const STUSMSQUERY &message() const { return m_message; }
    bool isSent() const { return m_sent; }
    bool isSelected() const { return m_selected; }
    int balloonX() const { return m_x; }
    QTextBrowser *textView() const { return m_textView; }
    Mbutton *deleteButton() const { return m_deleteButton; }
    Mbutton *forwardButton() const { return m_forwardButton; }
    Mbutton *copyButton() const { return m_copyButton; }

signals:
    void signalSelected(bool selected);

public slots:
    void slotBtnDelClicked();
    void slotBtnSendClicked();
    void slotBtnCpyClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Mbutton *makeButton(const char *hover, const char *pressed, const char *normal);

    STUSMSQUERY m_message;
    int m_x = 16;
    int m_y = 12;
    int m_textHeight = 0;
    int m_knownHeight = -1;
    bool m_sent = false;
    QTextBrowser *m_textView = nullptr;
    QTextDocument *m_document = nullptr;
    Mbutton *m_deleteButton = nullptr;
    Mbutton *m_forwardButton = nullptr;
    Mbutton *m_copyButton = nullptr;
    bool m_selected = false;
};

class ContactNumberMessageWidget : public AbstractContentsWidget
{
    Q_OBJECT
public:
    // What one read of a conversation gives: the thread found and its messages with their heights.
    struct Conversation
    {
        QString threadId;
        QList<STUSMSQUERY> messages;
        QVector<int> heights;
    };

    explicit ContactNumberMessageWidget(QWidget *parent = nullptr);

    // The number key of the conversation lookup: blanks and "-" dropped, then a leading "86" or "+86".
    static QString numberKey(const QString &number);
    // Reads the single-recipient conversation of the number from the local database (any thread).
    static Conversation smsOfNumber(const QString &number, const QFont &font);

    const QList<STUSMSQUERY> &messages() const { return m_messages; }
    QString currentNumber() const { return m_currentNumber; }
    QString threadId() const { return m_threadId; }
    // The balloon of message i while the viewport shows it, else null.
    ContactNumberMessageItem *balloonAt(int i) const { return m_items.value(i); }
    int balloonWidgetCount() const { return m_items.size(); }
    int balloonTop(int i) const { return m_tops.value(i); }

public slots:
    void slotRequestSmsList(const QString &number);
    void slotRefreshSmsList();
    void slotAddMultiSmsSend(const STUSMSQUERY &message);
    void slotResponseDataReady(bool error, int code, const QStringList &data);

signals:
    // A load or a removal has been shown.
    void signalMessagesShown();

protected:
    void syncVisible() override { syncItems(); }

private:
    void load(const QString &number);
    void setMessages(const Conversation &conversation);
    void clearMessages();
    void updateHeight();
    void removeMessageById(const QString &id);
    void dropItems();
    void syncItems();

    QList<STUSMSQUERY> m_messages;
    QVector<int> m_heights;
    QVector<int> m_tops;
    QString m_currentNumber;
    QString m_threadId;
    quint64 m_generation = 0;
    int m_selectedIndex = -1;
    QHash<int, ContactNumberMessageItem *> m_items;
};
