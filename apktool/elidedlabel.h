// A frame that shows its text on as many whole lines as fit and ends the last one with an
// ellipsis where the text goes on; tells when the cut state changes.
#pragma once

#include <QFrame>
#include <QString>

class ElidedLabel : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)
    Q_PROPERTY(bool isElided READ isElided)

public:
    explicit ElidedLabel(const QString &text = QString(), QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return content; }
    bool isElided() const { return elided; }

signals:
    void elisionChanged(bool elided);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool elided = false;
    QString content;
};
