// Mbutton: a picture button with normal, hover and pressed pictures; emits clicked() on release.
#pragma once

#include <QLabel>

class Mbutton : public QLabel
{
    Q_OBJECT
public:
    explicit Mbutton(QWidget *parent = nullptr);

    void setHoverPixmap(const QString &path) { m_hoverPath = path; }
    void setPressedPixmap(const QString &path) { m_pressedPath = path; }
    // Stores the normal picture and shows it at once.
    void setNormalPixmap(const QString &path);

    // The picture path shown last (empty before any).
    QString shownPath() const { return m_shownPath; }

signals:
    void clicked();

public slots:
    void slotMouseEnter();
    void slotMousePress();
    void slotMouseRelease();
    void slotMouseLeave();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void show(const QString &path);

    QString m_hoverPath;
    QString m_pressedPath;
    QString m_normalPath;
    QString m_shownPath;
};
