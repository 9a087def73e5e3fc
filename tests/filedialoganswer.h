// Answers the next file or folder dialog the program opens as a user does: once Qt's dialog is on
// show, a click into its name field, the path typed over what it holds, and Return until the dialog
// has gone. Make it before the click that opens the dialog: the dialog runs its own event loop
// inside that click, and this answer is served from it.
#pragma once

#include <QApplication>
#include <QAbstractItemView>
#include <QCompleter>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <QtTest>

namespace testsupport {

class FileDialogAnswer : public QObject
{
public:
    explicit FileDialogAnswer(const QString &path)
        : m_path(path)
    {
        // Looks for the dialog while the program's event loops run; acts only on what is shown.
        m_look.setInterval(20);
        QObject::connect(&m_look, &QTimer::timeout, this, [this] { look(); });
        m_look.start();
    }

    // The dialog's title once it was answered, empty until then.
    QString caption() const { return m_caption; }
    bool answered() const { return m_answered; }

private:
    void look()
    {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) {
            if (m_typed) {   // typed and gone (the dialog with it): done
                m_answered = true;
                m_look.stop();
            }
            return;
        }
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (!name || !name->isVisible())
            return;
        if (!m_typed) {
            // Xvfb has no window manager to hand the new window the keyboard, as a desktop would.
            if (!dialog->isActiveWindow()) {
                dialog->activateWindow();
                return;
            }
            QTest::mouseClick(name, Qt::LeftButton);
            if (!name->hasFocus())
                return;
            m_typed = true;
            m_caption = dialog->windowTitle();
            QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(name, m_path);
        }
        // The completer's list may take the first Return; the next one reaches the dialog.
        QTest::keyClick(name, Qt::Key_Return);
    }

    QString m_path;
    QTimer m_look;
    bool m_typed = false;
    QString m_caption;
    bool m_answered = false;
};

} // namespace testsupport
