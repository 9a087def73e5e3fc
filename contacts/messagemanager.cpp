/*
 * Carries out the window commands on a list of SMS windows. newWindow() adds an entry to
 * m_windows; moving, minimising and closing find it again by id, and closeWindow() or the window's
 * own closed signal takes it out. m_current keeps a copy of the newest entry, from which
 * initSelectContact() builds its answer. Entries hold QPointers, so one whose window has been
 * deleted must be tested before use.
 */
#include "contacts/messagemanager.h"

#include "contacts/smswindow.h"
#include "core/commandcode.h"
#include "core/constants.h"

#include <QGuiApplication>
#include <QScreen>

using namespace CommandCode;

MessageManager::MessageManager(QObject *parent)
    : QObject(parent)
{
}

MessageManager::~MessageManager()
{
    // The windows have no parent, so those still listed are deleted here; delete ignores the null
    // of one already gone.
    for (const MessageWindowEntry &entry : qAsConst(m_windows))
        delete entry.window.data();
    m_windows.clear();
}

MessageMain *MessageManager::window(int id) const
{
    const int at = indexOf(QString::number(id));
    return at < 0 ? nullptr : m_windows.at(at).window.data();
}

int MessageManager::indexOf(const QString &id) const
{
    for (int i = 0; i < m_windows.size(); ++i) {
        // Compared as text, so "3" finds window 3 but "03" doesn't.
        if (QString::number(m_windows.at(i).id) == id)
            return i;
    }
    return -1;
}

void MessageManager::handleCommand(bool, int code, const QStringList &arguments)
{
    switch (code) {
    case TRADE_MESSAGE_WINDOWS_NEW:
        newWindow(arguments);
        break;
    case TRADE_MESSAGE_WINDOWS_MOVE:
        moveWindow(arguments);
        break;
    case TRADE_MESSAGE_WINDOWS_CLOSE:
        closeWindow(arguments);
        break;
    case TRADE_MESSAGE_WINDOWS_MIN:
        minimizeWindow(arguments);
        break;
    case TRADE_MESSAGE_SELECTCONTACT_INIT:
        initSelectContact(arguments);
        break;
    default:
        break;
    }
}

void MessageManager::newWindow(const QStringList &arguments)
{
    m_lastArguments = arguments;
    m_current.arguments = m_lastArguments;
    m_current.id = m_nextWindowId;
    m_current.sequence = m_nextSequence;

    auto *window = new MessageMain;
    // The number and both connections are in place before openWith(), so the window already has
    // them while it opens.
    window->setWindowId(m_current.id);
    connect(this, &MessageManager::signalResponseDataReady, window, &MessageMain::signalResponseDataReady);
    connect(window, &MessageMain::signalWindowClosed, this, &MessageManager::slotOneWindowsHide);
    window->openWith(arguments);

    m_current.window = window;
    m_windows << m_current;

    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect desktop = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    // Centred on the primary screen: 800 x 600 on a 1920 x 1080 desktop at 0,0 goes to 560,240.
    // The desktop's own origin is added because it need not be 0,0.
    window->move(desktop.x() + (desktop.width() - window->width()) / 2,
                 desktop.y() + (desktop.height() - window->height()) / 2);
    // Changing the flags hides a widget, so show() has to come after this.
    window->setWindowFlags(Qt::FramelessWindowHint);
    window->setAttribute(Qt::WA_TranslucentBackground);
    window->setStyleSheet(QStringLiteral("background:transparent;"));
    window->setWindowTitle(mainWindowTitle);

    ++m_nextWindowId;
    ++m_nextSequence;
    window->show();
}

void MessageManager::moveWindow(const QStringList &arguments)
{
    if (arguments.size() < 4 || arguments.at(0) != QLatin1String("0"))
        return;
    const int at = indexOf(arguments.at(1));
    if (at < 0 || !m_windows.at(at).window)
        return;
    MessageMain *window = m_windows.at(at).window;
    // The last two arguments are offsets, not a position: {"0", "3", "-20", "15"} takes window 3
    // from 100,80 to 80,95. Text that is no number counts as 0.
    window->move(window->x() + arguments.at(2).toInt(), window->y() + arguments.at(3).toInt());
}

void MessageManager::closeWindow(const QStringList &arguments)
{
    if (arguments.size() != 2)
        return;
    if (arguments.at(0) == QLatin1String("0")) {
        const int at = indexOf(arguments.at(1));
        if (at < 0)
            return;
        // Taken out before close(), so if the window reports its closing at once,
        // slotOneWindowsHide() finds no entry and changes nothing.
        const MessageWindowEntry entry = m_windows.takeAt(at);
        if (entry.window) {
            entry.window->close();
            entry.window->deleteLater();
        }
    } else if (arguments.at(0) == QLatin1String("-1")) {
        // "-1" closes every window. The count is read once because the list shrinks with each
        // pass.
        const int count = m_windows.size();
        for (int i = 0; i < count; ++i) {
            const MessageWindowEntry entry = m_windows.takeFirst();
            if (entry.window) {
                entry.window->close();
                entry.window->deleteLater();
            }
        }
    }
}

void MessageManager::minimizeWindow(const QStringList &arguments)
{
    if (arguments.size() != 2 || arguments.at(0) != QLatin1String("0"))
        return;
    const int at = indexOf(arguments.at(1));
    if (at >= 0 && m_windows.at(at).window)
        m_windows.at(at).window->showMinimized();
}

void MessageManager::initSelectContact(const QStringList &arguments)
{
    if (arguments.isEmpty() || arguments.at(0) != QLatin1String("0"))
        return;
    // The answer describes the window opened last, whichever is in use. If that was window 2,
    // opened with {"a", "b"}, the list is {"0", "2", "2", "a", "b"}.
    QStringList list{arguments.at(0), QString::number(m_current.id), QString::number(m_current.sequence)};
    list << m_current.arguments;
    emit signalNotifyMessageUI(false, TRADE_MESSAGE_SELECTCONTACT_INIT, list);
}

void MessageManager::slotOneWindowsHide(int windowId)
{
    for (int i = 0; i < m_windows.size(); ++i) {
        if (m_windows.at(i).id == windowId) {
            m_windows.removeAt(i);
            return;
        }
    }
}
