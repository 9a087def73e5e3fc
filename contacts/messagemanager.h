// The SMS windows: opens, moves, minimises and closes them on the screens' commands, numbers them
// 1, 2, 3 … for the run, and hands every answer the main window sends to the screens to each of
// them (each window keeps the answers that carry its own number).
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

class MessageMain;

struct MessageWindowEntry
{
    int id = 0;
    int sequence = 0;
    QStringList arguments;
    QPointer<MessageMain> window;
};

class MessageManager : public QObject
{
    Q_OBJECT
public:
    explicit MessageManager(QObject *parent = nullptr);
    ~MessageManager() override;

    // The window commands 60017 to 60022; other codes do nothing.
    void handleCommand(bool error, int code, const QStringList &arguments);

    const QList<MessageWindowEntry> &windows() const { return m_windows; }
    MessageMain *window(int id) const;

signals:
    void signalNotifyMessageUI(bool error, int code, QStringList data);
    void signalResponseDataReady(bool error, int code, QStringList data);

public slots:
    void slotOneWindowsHide(int windowId);

private:
    void newWindow(const QStringList &arguments);
    void moveWindow(const QStringList &arguments);
    void closeWindow(const QStringList &arguments);
    void minimizeWindow(const QStringList &arguments);
    void initSelectContact(const QStringList &arguments);
    int indexOf(const QString &id) const;

    int m_nextWindowId = 1;
    int m_nextSequence = 1;
    QStringList m_lastArguments;
    QList<MessageWindowEntry> m_windows;
    MessageWindowEntry m_current;
};
