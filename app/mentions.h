// Short notices that need no answer: a small pop-up with a title and a text that hides itself
// after about four seconds. MentionsManager maps a tip code to its texts; MentionDialog shows them.
#pragma once

#include <QObject>
#include <QStringList>
#include <QWidget>

class Ibutton;
class QLabel;
class QTimer;

// The argument of MENTIONS_MUSIC_PLAY_ERROR when the song could not be copied from the phone.
constexpr char musicUnreachableArg[] = "unreachable";

// The title and text of a tip code and its arguments; false for a code without a tip.
bool mentionTexts(int code, const QStringList &args, QString *title, QString *text);

class MentionDialog : public QWidget
{
    Q_OBJECT
public:
    MentionDialog();

    // Shows the title and the text centred over the main window and starts the countdown.
    void showTexts(QStringList texts);
    // The countdown's step; 2000 ms unless tests shorten it.
    void setTimerInterval(int milliseconds);

    QString titleText() const;
    QString bodyText() const;
    Ibutton *okButton() const { return m_ok; }
    QLabel *textLabel() const;

public slots:
    void slotsettimerSteps();
    void slotbuttonClicked();
    void slotbuttonEntered();
    void slotbuttonReleaseed();
    void slotbuttonLeaved();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    int m_countdown = 0;
    QTimer *m_timer = nullptr;
    QLabel *m_text = nullptr;
    Ibutton *m_ok = nullptr;
    bool m_dragging = false;
    int m_pressX = 0;
    int m_pressY = 0;
    QLabel *m_centre = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_frame[8] = {};
    QLabel *m_titleBackground = nullptr;
    QLabel *m_icon = nullptr;
};

class MentionsManager : public QObject
{
    Q_OBJECT
public:
    explicit MentionsManager(QObject *parent = nullptr);
    ~MentionsManager() override;

    void showMention(int code, QStringList args);
    // A notice of the program's own that no tip code names.
    void showTexts(const QString &title, const QString &text);
    void showDialog();

    int lastCode() const { return m_code; }
    MentionDialog *dialog() const { return m_dialog; }

private:
    int m_code = 0;
    QStringList m_texts;
    MentionDialog *m_dialog = nullptr;
};
