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
    // A page's question which of its apps the phone has (itype 1). Remembers the kind; for the
    // partner and search markets also the page's entries, and listens for the phone's app list.
    // Always answers an empty list: the answer comes later through signalSendToHtml.
    QStringList requestInstalledStatus(int kind, const QString &text);
    // Compares the remembered entries with the apps the phone has and sends the page its
    // vl_callback(1, ...) text when anything is installed or updatable.
    void sendInstalledStatus();

public slots:
    // The phone's apps by package name (code 30042 without error); anything else is ignored.
    void slotRecieveAppInfo(bool error, int code, QMap<QString, STUAPPDETAILSINFO> apps);

private slots:
    // The window's app list, keyed by package name for slotRecieveAppInfo.
    void slotRecieveAppList(bool error, int code, QList<STUAPPDETAILSINFO> apps);

signals:
    void signalSetAppStatus(QStringList texts);
    void signalSendToHtml(bool error, int code, QStringList texts);

private:
    QString m_statusQuery;          // the last status-query text of a page
    QStringList m_statusEntries;    // the entries of that text
    int m_statusMarketKind = 0;     // the market kind of that query
    QStringList m_installedEntries; // the installed-app entries
};
