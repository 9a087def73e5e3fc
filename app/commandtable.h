// The main window's two request tables: the command dispatcher (what a numbered command does) and
// the UI-side requests (what the screens ask of the native window). Each row names the positions
// it reads; a list too short for them leaves the row without effect. The rows reach the rest of
// the program only through the targets they are built with, so they can be driven without a window.
#pragma once

#include "core/sessionrecords.h"
#include "store/replyrecords.h"

#include <QHash>
#include <QList>
#include <QStringList>

#include <functional>
#include <initializer_list>

class ApiAudioPlayer;
class AudioDataModel;

class CommandTable
{
public:
    using Action = std::function<void(const QStringList &args)>;

    // A row acting when the list holds at least minArgs values.
    void add(int code, int minArgs, Action action);
    void add(std::initializer_list<int> codes, int minArgs, const Action &action);
    // A row acting only with exactly count values.
    void addExact(int code, int count, Action action);

    bool contains(int code) const { return m_rows.contains(code); }
    QList<int> codes() const { return m_rows.keys(); }
    // Runs the code's row. False when no row knows the code; true otherwise, also when the list was
    // too short for the row to act.
    bool dispatch(int code, const QStringList &args) const;

private:
    struct Row
    {
        int count = 0;
        bool exact = false;
        Action action;
    };
    QHash<int, Row> m_rows;
};

// What the dispatcher's rows call. An empty target leaves its rows out of the table.
struct DispatcherTargets
{
    // One request to the phone's agent or to a web service, by its command code.
    std::function<void(int code, const QStringList &args)> sendAgent;
    std::function<void(int code, const QStringList &args)> sendWeb;
    // The codes the two senders know (a code without a sender gets no row).
    QList<int> agentCodes;
    QList<int> webCodes;

    // The main window's signals and notifications.
    std::function<void(bool error, int code, const QStringList &data)> notifyUI;
    std::function<void(bool error, int code, const QStringList &data)> respond;
    std::function<void(bool error, int code, const QList<STUAPPDETAILSINFO> &apps)> respondApps;
    std::function<void(qint64 code, const QStringList &args)> notifyFromUi;
    std::function<void(const QList<STUDOWNLOAD> &tasks, bool withFiles)> delTask;
    std::function<void(const STUDOWNLOAD &task)> retry;
    std::function<void(const STUDOWNLOAD &task)> picPushRetry;
    std::function<void(const STUDOWNLOAD &task)> appUninstallRetry;
    // A download the market pages, the one-click buttons or the update list asked for.
    std::function<void(const STUDOWNLOAD &task)> addDownloadTask;
    // Uninstalls of the selected apps (package names).
    std::function<void(const QStringList &packages)> addUninstallTasks;
    // A market page's question which of its apps the phone has (its market kind and its list); the
    // answer goes to the page as the kind's status notification.
    std::function<void(int kind, const QString &query)> installedStatus;

    // The main window's own commands (windows, the phone session) and the dispatcher itself.
    std::function<void(int code, const QStringList &args)> window;
    std::function<void(int page)> requestKindData;
    std::function<void()> refreshAllPhoneData;
    std::function<void()> changeDevice;  // slotCurrentAndriodDeviceChangedTo with no phone
    std::function<void(int code, const QStringList &args)> dispatch;
    std::function<void(int code, const QStringList &args)> showMention;
    // The user's answer on the close prompt's "do not show again" (the MENTIONS setting).
    std::function<void(const QString &value)> writeMentionsSetting;
    // The load monitor's picture ids (60029, 60030).
    std::function<void(int code, const QStringList &ids)> setPictureIds;
    // A search: the search box's (120002) or the recipient lookup (120001).
    std::function<void(int code, const QString &tag, const QString &key)> search;
    // A new screenshot of the selected phone (folders read again, a capture allowed and started).
    std::function<void()> captureScreenshot;
    // The contacts backup on the PC (30000).
    std::function<void(int code, const QStringList &args)> startContactBackup;
    // The music player and the song list model (the music page's transport and list).
    ApiAudioPlayer *player = nullptr;
    AudioDataModel *songs = nullptr;
};

// Builds the dispatcher's rows over the targets.
CommandTable buildDispatcherTable(const DispatcherTargets &targets);

// What the UI-side requests' rows call.
struct UiRequestTargets
{
    std::function<void(int code, const QStringList &args)> dispatch;  // MARLO::requestData
    std::function<void(bool error, int code, const QStringList &data)> notifyUI;
    std::function<void(bool error, int code, const QStringList &data)> respond;
    // Centres and shows the confirmation box filled for the code (deleteLocal: with its
    // delete-files line).
    std::function<void(int code, const QStringList &args, bool deleteLocal)> ask;
    std::function<void(int code, const QStringList &args)> showMention;
    // A notice of the program's own in the tip pop-up (title, text).
    std::function<void(const QString &title, const QString &text)> showNotice;
    // Window actions, moves, toggles and dialogs the main window carries out itself.
    std::function<void(int code, const QStringList &args)> window;
    std::function<void(int code, const QStringList &ids)> setPictureIds;
    std::function<void(const QString &text)> copyToClipboard;
    // The folder and file dialogs: (title, start folder[, filter]) -> the answer, empty when cancelled.
    std::function<QString(const QString &title, const QString &start)> chooseFolder;
    std::function<QString(const QString &title, const QString &start, const QString &filter, int over)> chooseFile;
    std::function<QString(const QString &title, const QString &start, const QString &filter)> chooseSaveFile;
    // Hides, centres and shows the restore (60008) or backup (60009) view again.
    std::function<void(int code)> reshowView;
    // The SMS windows' commands (open, move, close, minimise, the contact picker's query).
    std::function<void(bool error, int code, const QStringList &args)> smsWindows;
    // Several files to open (title, start folder, filter); empty when cancelled.
    std::function<QStringList(const QString &title, const QString &start, const QString &filter)> chooseFiles;
    // Local .apk and .tpk files for the task manager.
    std::function<void(const QStringList &files)> installLocalFiles;
    // Stops a running contacts backup (60015).
    std::function<void(int code, const QStringList &args)> cancelContactBackup;
    // Starts a picture or song import (60027, 60032: [local file]) or export (60028, 60033:
    // [target folder, phone paths...]) through the agent.
    std::function<void(int code, const QStringList &list)> startMediaTransfer;
};

// Builds the UI-side requests' rows; the flag of the request is passed through *flag while a row
// runs (the table reads it for the codes that care).
CommandTable buildUiRequestTable(const UiRequestTargets &targets, const bool *flag);

// --- the task list's records -------------------------------------------------------------------

// A task from twelve texts (softid, iconurl, appurl, appname, isize, packagename, version, status,
// imarkettype, idownloadtype, isbig, onlyId); false when fewer are given.
bool taskFromFields(const QStringList &fields, STUDOWNLOAD *task);
// The seven states in which a task may be deleted at once.
bool isDeletableTaskState(const QString &status);
// The file stem of a task's download: package_marketsoftid for apps, marketsoftid otherwise.
QString taskFileStem(const STUDOWNLOAD &task);
// idownloadtype, the file stem and isbig ("1"/"0") joined by the record separator.
QString shortTaskLine(const STUDOWNLOAD &task);
// Removes the downloaded files the short lines name, only inside the configured download folders.
// Returns the files removed.
QStringList deleteTaskFiles(const QStringList &lines);
