// The bridge between the market web pages and the program: it turns what a page asks for into
// download tasks, a task's state into the page's callback, and tasks and their progress into the
// texts the task list reads. One instance lives beside the main window for the whole run.
#pragma once

#include "app/core/sessionrecords.h"
#include "store/replyrecords.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

class MarketManager : public QObject
{
    Q_OBJECT
public:
    explicit MarketManager(QObject *parent = nullptr);

    // --- Tasks from what a page asks for (pure functions of their arguments) ---

    // --- Texts for the pages and the task list (pure functions of their arguments) ---

    // --- Installed-status answers for the pages ---

signals:
    void signalSetAppStatus(QStringList texts);
    void signalSendToHtml(bool error, int code, QStringList texts);

private:
    QString m_statusQuery;          // the last status-query text of a page
    QStringList m_statusEntries;    // the entries of that text
    int m_statusMarketKind = 0;     // the market kind of that query
    QStringList m_installedEntries; // the installed-app entries
};
