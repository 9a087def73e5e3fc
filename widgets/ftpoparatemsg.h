// The FTP window's progress pop-up: the running operation's name with its progress, and a cancel
// button that stops the transfer.
#pragma once

#include <QStringList>
#include <QWidget>

class Ibutton;
class QLabel;

class FtpOparateMsg : public QWidget
{
    Q_OBJECT
public:
    explicit FtpOparateMsg(QWidget *parent = nullptr);

    void showOperation(const QString &text);
    void hideOperation();
    // Two decimal numbers, done and total; other lists are ignored.
    void setProgress(const QStringList &values);
    void clearLabel();
    QString labelText() const;

    // "25%" of a known total; otherwise the amount done ("2.00KB", "1024B").
    static QString progressText(qint64 done, qint64 total);

signals:
    void signalCancel();

public slots:
    void slotCancelPressed();
    void slotBtncancelReleased();
    void slotBtncancelEntered();
    void slotBtncancelExited();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QString m_text;
    QLabel *m_label = nullptr;
    Ibutton *m_cancel = nullptr;
};
