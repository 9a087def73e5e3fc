// The bridge between the market web pages and the program: it turns what a page asks for into
// download tasks, a task's state into the page's callback, and tasks and their progress into the
// texts the task list reads. One instance lives beside the main window for the whole run.
#pragma once

#include "core/sessionrecords.h"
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

    // A page's download request: a JSON object keyed by the page's item ids, e.g.
    //   {"515262_a":{"aid":"515262","softname":"Game","size":"1048576","url":"http://..",
    //                "packeturl":"","iconUrl":"http://..","version":"3","packageName":"com.game"}}
    // Every item writes into the same task, so the last item in text order wins. App kinds 2000-2008
    // (pictures 2003 too); another kind gives the empty task.
    static STUDOWNLOAD parseAppDownloadInfo(int kind, const QString &text);
    // A wallpaper page's picture request {"10114198":{"iconurl":..,"picname":..,"picurl":..}};
    // kinds 2003 and 2004 only.
    static STUDOWNLOAD parsePictureDownloadInfo(int kind, const QString &text);
    // The one-click list: softid, iconurl, appurl, appname, size (not read), packagename, version.
    // Kinds 2000 and 2003; a shorter list gives the empty task.
    static STUDOWNLOAD makeDownloadTask(int kind, const QStringList &list);
    // A task rebuilt from its ten texts (softid .. status, note, imarkettype); a shorter list gives
    // the empty task.
    static STUDOWNLOAD downloadTaskFromList(const QStringList &list);
    // One update task per app whose package name is among the names, in the order of the apps.
    static QList<STUDOWNLOAD> makeUpdateTasks(const QStringList &packageNames,
                                              const QList<STUAPPDETAILSINFO> &apps);
    // Installs a local .apk on the selected phone (adb client, "-s", serial, "install", "-r", file)
    // and returns at once; the child runs on by itself. False when no phone is selected or the
    // client cannot be started.
    static bool installApkDirect(const QString &apkPath);

    // --- Texts for the pages and the task list (pure functions of their arguments) ---

    // The page's callback for a task of an app market (2000-2002, 2005-2008):
    //   vl_callback(2,'{"515262_a":{"status":"23"}}')
    // type 1 for the installed states "1"/"2", 2 otherwise. The inner text is strict JSON, written
    // into a single-quoted script string. Other kinds: an empty list.
    static QStringList statusCallbacks(const STUDOWNLOAD &task);
    // The task list's task text, strict JSON in this key order ("totailsize" is the list's name):
    //   {"softid":"7","iconurl":"..","appurl":"..","appname":"..","isize":1024,"packagename":"..",
    //    "version":"..","status":23,"process":0,"currentsize":0,"totailsize":0,"imarkettype":2000,
    //    "idownloadtype":2,"isbig":0,"onlyId":".."}
    // A status that is not a number is written as a string.
    static QStringList downloadTaskToJson(const STUDOWNLOAD &task);
    // The same text with "softid" taken as the first run of digits in the task's app URL (empty
    // when the URL holds none).
    static QStringList downloadTaskToJsonByUrl(const STUDOWNLOAD &task);
    // The task list's progress text:
    //   {"softid":"2000345","process":20,"currentsize":"1.00","totailsize":"5.00"}
    static QStringList progressToJson(const QString &taskKey, int percent, const QString &currentSize,
                                      const QString &totalSize);

    // --- Installed-status answers for the pages ---
    // A page's question which of its apps the phone has (itype 1). Remembers the kind; for the
    // partner and search markets also the page's entries, and listens for the phone's app list.
    // Always answers an empty list: the answer comes later through signalSendToHtml.
    QStringList requestInstalledStatus(int kind, const QString &text);
    // Compares the remembered entries with the apps the phone has and sends the page its
    // vl_callback(1, ...) text when anything is installed or updatable.
    void sendInstalledStatus();
    // A page's question answered at once from the phone's apps as the program holds them.
    void answerInstalledStatus(int kind, const QString &text, const QList<STUAPPDETAILSINFO> &apps);

public slots:
    // The phone's apps by package name (code 30042 without error), in place of those of an earlier
    // list; anything else is ignored.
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
