// The confirmation box: one native, application-modal dialog reused for every question before a
// deleting or irreversible operation, and for a few notices. The caller fills it with a code and the
// code's arguments and shows it; OK passes the operation on, cancel and close drop it.
#pragma once

#include <QStringList>
#include <QWidget>

class Ibutton;
class QCheckBox;
class QLabel;
class QTextEdit;

// The code of the .apk association question (not a command of the screens).
constexpr int apkAssociationTipCode = 90020;
// The code of the start-up notice: what marlo.cfg or its folders got wrong (OK only, sends nothing).
constexpr int startupNoticeTipCode = 90021;

// One question of the box, by code.
struct OperationTip
{
    enum Outcome {
        Dispatch,           // signalOperateToRequestData(code, args)
        SendSms,            // signalOperationConcel(false, 60057, args), then Dispatch
        Nothing,            // a notice
        InsertGroup,        // signalOperateToRequestData(110021, [args[1]])
        TaskDeletion,       // signalOperationTipBoxSend(false, code or code + 1, args)
        DeleteGroup,        // signalOperateToRequestData(30012, [args[1]])
        AssociateApk        // signalOperationTipToFileAssociations()
    };
    QString title;
    QString message;
    bool dontRemind = false;   // the "不再提醒" box
    bool deleteFiles = false;  // the delete-files box
    bool cancel = true;        // the cancel button (without it the box is OK-only)
    const char *dontRemindKey = nullptr;
    const char *deleteFilesKey = nullptr;
    Outcome outcome = Nothing;
};

// The code's question; false for a code without one (90018 only with "18" as its first argument).
bool operationTipFor(int code, const QStringList &args, OperationTip *tip);

class OperationTipBox : public QWidget
{
    Q_OBJECT
public:
    explicit OperationTipBox(const QString &windowTitle = QString());

    // Fills the box for the code and keeps the code and the arguments. A code without a question
    // leaves the box as it was, except that it can never replay an earlier operation: the box then
    // becomes an OK-only notice that sends nothing.
    void showTip(int code, QStringList args);
    void showAssociationTip();
    // An OK-only notice with its own title and text; OK and close only hide the box.
    void showNotice(const QString &title, const QString &message);
    void setDeleteLocalVisible(bool visible);

    int currentCode() const { return m_code; }
    QStringList currentArgs() const { return m_args; }
    QString titleText() const;
    QString messageText() const;
    QCheckBox *dontRemindBox() const { return m_dontRemind; }
    QCheckBox *deleteFilesBox() const { return m_deleteFiles; }
    Ibutton *okButton() const { return m_ok; }
    Ibutton *cancelButton() const { return m_cancel; }
    Ibutton *closeButton() const { return m_close; }

signals:
    void signalOperationTipBoxSend(bool error, int code, QStringList args);
    void signalOperationTipToFileAssociations();
    void signalOperationConcel(bool error, int code, QStringList args);
    void signalOperateToRequestData(int code, QStringList args);

public slots:
    void slotCloseBtnClicked();
    void slotCloseBtnReleased();
    void slotCloseBtnEntered();
    void slotCloseBtnExited();
    void slotBtnokClicked();
    void slotBtnOkReleased();
    void slotBtnOkEntered();
    void slotBtnOkExited();
    void slotCancelClicked();
    void slotBtncancelReleased();
    void slotBtncancelEntered();
    void slotBtncancelExited();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void applyTip(const OperationTip &tip);
    // An OK-only notice under the code: OK and close only hide the box.
    void showOkOnly(int code, const QStringList &args, const QString &title, const QString &message);
    void storeKey(const char *key, const QString &value);

    QLabel *m_centre = nullptr;
    QLabel *m_titleBackground = nullptr;
    QLabel *m_title = nullptr;
    Ibutton *m_close = nullptr;
    QString m_titleText;
    Ibutton *m_ok = nullptr;
    Ibutton *m_cancel = nullptr;
    QString m_messageText;
    QLabel *m_icon = nullptr;
    QTextEdit *m_message = nullptr;
    QCheckBox *m_dontRemind = nullptr;
    QCheckBox *m_deleteFiles = nullptr;
    int m_code = 0;
    QStringList m_args;
    bool m_hasTip = false;  // the stored code has a question of its own
    int m_pressX = 0;
    int m_pressY = 0;
    QLabel *m_frame[8] = {};
};
