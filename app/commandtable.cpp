/*
 * Turns command codes from the screens into calls. Two builders fill a CommandTable with rows of
 * code, argument count and action, and dispatch() later finds the row, checks the count and runs
 * the action. The actions hold their own copy of the targets struct, so the struct may go after
 * building, but the player, the song model and the flag are held as pointers and must outlive the
 * table. A missing target either leaves its code out of the table or makes the action do nothing.
 * The UI-side table asks the user or consults the settings first, then hands work on through its
 * dispatch target.
 */
#include "app/commandtable.h"

#include "agent/reply/replywrappers.h"
#include "agent/reply/resultstores.h"
#include "agent/request/agentstate.h"
#include "agent/request/agentstate.h"
#include "core/appenv.h"
#include "core/commandcode.h"
#include "core/constants.h"
#include "core/filehelpers.h"
#include "core/phonestate.h"
#include "core/sessionstate.h"
#include "market/marketmanager.h"
#include "media/apiaudioplayer.h"
#include "media/audiodatamodel.h"
#include "media/fftp.h"
#include "media/ftpconnect.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

using namespace CommandCode;

// --- CommandTable ------------------------------------------------------------------------------

void CommandTable::add(int code, int minArgs, Action action)
{
    // A later row for the same code replaces the earlier one, so the order of the add calls in the
    // builders decides which action a code ends up with.
    m_rows.insert(code, Row{minArgs, false, std::move(action)});
}

// Gives several codes the same action. The action is not told which code was sent, so rows that
// need it capture the code in a loop instead.
void CommandTable::add(std::initializer_list<int> codes, int minArgs, const Action &action)
{
    for (int code : codes)
        add(code, minArgs, action);
}

// For actions that must refuse surplus arguments too: add() sets a minimum, this sets the one
// accepted count.
void CommandTable::addExact(int code, int count, Action action)
{
    m_rows.insert(code, Row{count, true, std::move(action)});
}

// The result says only whether the code has a row. A code with a minimum of 2 that arrives with
// one argument runs nothing and still returns true, so a caller cannot read true as "done".
bool CommandTable::dispatch(int code, const QStringList &args) const
{
    const auto row = m_rows.constFind(code);
    if (row == m_rows.constEnd())
        return false;
    // Because the count is checked here, the actions may use args.at(i) below their row's minimum
    // without a test of their own.
    const bool fits = row->exact ? args.size() == row->count : args.size() >= row->count;
    if (fits && row->action)
        row->action(args);
    return true;
}

// --- tasks ---------------------------------------------------------------------------------------

namespace {

// shortTaskLine() joins its fields with this text and deleteTaskFiles() takes them apart again
// through splitRecordFields(), so the separator must stay the one that function splits at.
const QString recordSeparator = QStringLiteral("--- \tvellumar\t---");
// taskFromFields() reads positions 0 to 11. The rows that get a task directly as their arguments
// use the same number as their minimum, which is why they need not test its result.
constexpr int taskFieldCount = 12;

} // namespace

// Fills a task by position, so the order of the texts is fixed. With fewer than twelve fields it
// returns false and leaves the task untouched; further fields are ignored. A number that cannot be
// read becomes 0 and is not reported as a failure.
bool taskFromFields(const QStringList &f, STUDOWNLOAD *task)
{
    if (f.size() < taskFieldCount)
        return false;
    task->softid = f.at(0);
    task->iconurl = f.at(1);
    task->appurl = f.at(2);
    task->appname = f.at(3);
    task->isize = f.at(4).toLongLong(nullptr, 10);
    task->packagename = f.at(5);
    task->version = f.at(6);
    task->status = f.at(7);
    task->imarkettype = f.at(8).toLongLong(nullptr, 10);
    task->idownloadtype = f.at(9).toLongLong(nullptr, 10);
    // Two spellings count as true, and other text, the empty one included, is false.
    // shortTaskLine() writes the same value back as "1" or "0".
    task->isbig = f.at(10) == QLatin1String("true") || f.at(10) == QLatin1String("1");
    task->onlyId = f.at(11);
    return true;
}

// Decides who handles a deletion: tasks in these states go to the delTask target. For the others,
// a single deletion does nothing, while the deletion of all going tasks reports them to the UI
// itself. The status is compared as text, so "021" is not "21".
bool isDeletableTaskState(const QString &status)
{
    static const QStringList states{QStringLiteral("21"), QStringLiteral("23"), QStringLiteral("24"),
                                    QStringLiteral("26"), QStringLiteral("35"), QStringLiteral("41"),
                                    QStringLiteral("42")};
    return states.contains(status);
}

// The file name without its extension, which deleteTaskFiles() adds. Package com.a.b from market 3
// with softid 77 gives "com.a.b_377" for an app download; other types give "377". Changing the
// pattern would keep deleteTaskFiles() from finding files stored under the old one.
QString taskFileStem(const STUDOWNLOAD &task)
{
    const QString market = QString::number(task.imarkettype);
    if (task.idownloadtype == DOWNLOADAPP)
        return task.packagename + QLatin1Char('_') + market + task.softid;
    return market + task.softid;
}

// Packs what deleteTaskFiles() needs into one line: type, stem and package kind. A task of type 2
// with isbig false gives the fields "2", stem and "0", which lead to the stem with .apk in the app
// folder.
QString shortTaskLine(const STUDOWNLOAD &task)
{
    return QString::number(task.idownloadtype) + recordSeparator + taskFileStem(task) + recordSeparator
           + (task.isbig ? QStringLiteral("1") : QStringLiteral("0"));
}

// Works through short task lines and returns the paths it really removed. A line that is too
// short, has another type or names a file that is not there is passed over without a message, and
// the rest are still handled.
QStringList deleteTaskFiles(const QStringList &lines)
{
    QStringList removed;
    for (const QString &line : lines) {
        const QStringList fields = splitRecordFields(line);
        if (fields.size() < 2)
            continue;
        // The stem comes from the screens: it names one file of the download folder, nothing else.
        const QString stem = safeFileName(fields.at(1));
        // A stem that safeFileName() would change is skipped instead of being used in its changed
        // form, because the changed name could belong to a different file.
        if (stem.isEmpty() || stem != fields.at(1))
            continue;
        QString file;
        if (fields.at(0) == QLatin1String("2")) {
            const QString folder = settingFolder(settingValues().dlAppDir, sysInfoPaths().dlAppDir);
            // The third field is optional: value(2) gives an empty text when it is missing, and
            // the file is then taken to be an .apk.
            const bool tpk = fields.value(2) == QLatin1String("1");
            file = folder + QLatin1Char('/') + stem + (tpk ? QStringLiteral(".tpk") : QStringLiteral(".apk"));
        } else if (fields.at(0) == QLatin1String("3")) {
            const QString folder = settingFolder(settingValues().dlPicDir, sysInfoPaths().dlPicDir);
            file = folder + QLatin1Char('/') + stem + QStringLiteral(".jpg");
        } else {
            // Other types, such as a queued uninstall, have no file in these two folders.
            continue;
        }
        if (QFile::exists(file) && QFile::remove(file))
            removed << file;
    }
    return removed;
}

// --- the dispatcher ------------------------------------------------------------------------------

namespace {

// The target is tested once, while the table is built. Without it the code gets no row and
// dispatch() returns false, unlike an action that tests its target when called and leaves
// dispatch() returning true.
void addIf(CommandTable &table, bool present, std::initializer_list<int> codes, int minArgs,
           const CommandTable::Action &action)
{
    if (present)
        table.add(codes, minArgs, action);
}

} // namespace

// Builds the table behind the screens' commands. General rows for the agent and web codes come
// first and the special ones after them, so a special row wins where a code has both; moving the
// general loops to the end would undo that.
CommandTable buildDispatcherTable(const DispatcherTargets &t)
{
    CommandTable table;
    // Lets the actions below report to the UI without testing for a missing notifyUI target
    // themselves.
    auto notify = [t](bool error, int code, const QStringList &data) {
        if (t.notifyUI)
            t.notifyUI(error, code, data);
    };

    // Agent requests with the arguments unchanged.
    static const QList<int> preparedAgent{TRADE_PHONE_ANDROID_SETWALLPAPER, TRADE_PHONE_ANDROID_SETRINGTONE,
                                          TRADE_PHONE_ANDROID_DELETEMUSICFILE};
    if (t.sendAgent) {
        for (int code : t.agentCodes) {
            // The three prepared codes are left out here and get their own rows below, and only
            // when agentCodes lists them.
            if (!preparedAgent.contains(code))
                table.add(code, 0, [t, code](const QStringList &args) { t.sendAgent(code, args); });
        }
        // Wallpaper and ringtone: only the last argument names the file.
        for (int code : {TRADE_PHONE_ANDROID_SETWALLPAPER, TRADE_PHONE_ANDROID_SETRINGTONE}) {
            // The minimum of 1 protects args.last(), which must not be called on an empty list.
            // Arguments {"7", "a.jpg"} are sent on as {"a.jpg"}.
            if (t.agentCodes.contains(code))
                table.add(code, 1, [t, code](const QStringList &args) { t.sendAgent(code, {args.last()}); });
        }
        // Deleting songs: the player lets go of a song being deleted before the phone is asked.
        if (t.agentCodes.contains(TRADE_PHONE_ANDROID_DELETEMUSICFILE))
            table.add(TRADE_PHONE_ANDROID_DELETEMUSICFILE, 0, [t](const QStringList &args) {
                // The player is optional; without one the deletion still goes to the phone.
                if (t.player)
                    t.player->searchPlayingMusic(args);
                t.sendAgent(TRADE_PHONE_ANDROID_DELETEMUSICFILE, args);
            });
    }
    // Web requests, arguments unchanged.
    if (t.sendWeb) {
        // A code listed in both agentCodes and webCodes ends up as a web request, because this row
        // is added later.
        for (int code : t.webCodes)
            table.add(code, 0, [t, code](const QStringList &args) { t.sendWeb(code, args); });
        // The "guess your favourites" page of the updates asks with the same request.
        if (t.webCodes.contains(TRADE_TARN_MARKET_GUESS_FAV))
            table.add(TRADE_TARN_MARKET_GUESS_FAV_UPDATE, 0,
                      [t](const QStringList &args) { t.sendWeb(TRADE_TARN_MARKET_GUESS_FAV, args); });
    }

    // Task list.
    table.add(APP_UI_TASK_MANAGER_RETRY, taskFieldCount, [t](const QStringList &args) {
        STUDOWNLOAD task;
        // The result may be ignored because the row demands twelve arguments. The task's type then
        // picks the retry target; a type with no target does nothing.
        taskFromFields(args, &task);
        if (task.idownloadtype == DOWNLOADAPP && t.retry)
            t.retry(task);
        else if (task.idownloadtype == DOWNLOADPIC && t.picPushRetry)
            t.picPushRetry(task);
        else if (task.idownloadtype == UNINSTALLAPP && t.appUninstallRetry)
            t.appUninstallRetry(task);
    });
    // Here the arguments themselves are the twelve fields of one task, while the codes for all
    // going tasks below get one joined line per task. The second value given to delTask says
    // whether the files go too.
    for (int code : {MENTIONS_UI_DEL_DOWNLOAD_SIGNAL, MENTIONS_UI_DEL_DOWNLOAD_SIGNAL_LOCAL}) {
        table.add(code, taskFieldCount, [t, code](const QStringList &args) {
            STUDOWNLOAD task;
            taskFromFields(args, &task);
            if (isDeletableTaskState(task.status) && t.delTask)
                t.delTask({task}, code == MENTIONS_UI_DEL_DOWNLOAD_SIGNAL_LOCAL);
        });
    }
    for (int code : {MENTIONS_UI_DEL_DOWNLOAD_ALL_GOING, MENTIONS_UI_DEL_DOWNLOAD_ALL_LOCAL_GOING}) {
        // Splits the tasks by state. Those in a deletable state are gathered and passed to delTask
        // in a single call after the loop; the others are dealt with at once, one notification per
        // task.
        table.add(code, 0, [t, code, notify](const QStringList &args) {
            const bool withFiles = code == MENTIONS_UI_DEL_DOWNLOAD_ALL_LOCAL_GOING;
            QList<STUDOWNLOAD> collected;
            for (const QString &line : args) {
                STUDOWNLOAD task;
                // A line that does not hold a full task is dropped without stopping the rest.
                if (!taskFromFields(splitRecordFields(line), &task))
                    continue;
                if (isDeletableTaskState(task.status)) {
                    collected << task;
                    continue;
                }
                const QString shortLine = shortTaskLine(task);
                if (withFiles) {
                    // These tasks never reach delTask, so their files have to be removed here. The
                    // UI is told whether or not a file was found.
                    deleteTaskFiles({shortLine});
                    // Reported under the code for a single task, with the short line as data,
                    // although the request was for all. The flag is true here, while the UI-side
                    // table sends deletion codes with false when the settings skip the question.
                    notify(true, MENTIONS_UI_DEL_DOWNLOAD_SIGNAL_LOCAL, {shortLine});
                } else {
                    notify(true, MENTIONS_UI_DEL_DOWNLOAD_SIGNAL, {shortLine});
                }
            }
            if (!collected.isEmpty() && t.delTask)
                t.delTask(collected, withFiles);
        });
    }
    // Placed after the agent loop on purpose: if agentCodes also lists the uninstall, this row
    // replaces the plain sending and the apps become tasks first.
    addIf(table, bool(t.addUninstallTasks), {TRADE_PHONE_ANDROID_APP_UNINSTALL}, 1,
          [t](const QStringList &args) { t.addUninstallTasks(args); });
    table.add(MENTIONS_UI_DEL_DOWNLOAD_ALL, 0,
              [notify](const QStringList &args) { notify(true, MENTIONS_UI_DEL_DOWNLOAD_ALL, args); });
    table.add(MENTIONS_UI_DEL_DOWNLOAD_ALL_LOCAL, 0, [notify](const QStringList &args) {
        // The arguments are short lines of type, stem and package flag, not full tasks. The list
        // of removed paths is not used: the UI gets all the lines back, including those whose file
        // was missing.
        deleteTaskFiles(args);
        notify(true, MENTIONS_UI_DEL_DOWNLOAD_ALL_LOCAL, args);
    });

    // Downloads from the market pages ("2" app, "3" picture, then the page's request text), the
    // one-click buttons, the update list and a task rebuilt from its texts.
    if (t.addDownloadTask) {
        // Pairs a page's code with the market whose format its request text has. A new app page of
        // the same kind needs only an entry here.
        static const QList<QPair<int, int>> appPages{
            {APP_UI_TARNMARKET_SETUP, TARN_MARKET},       {APP_UI_WOWSEARCHMARKET_SETUP, WOWSEARCH_MARKET},
            {APP_UI_FPWAPMARKET_SETUP, FPWAP_MARKET},     {APP_UI_BORPO_MARKET_SETUP, BORPO_MARKET},
            {APP_UI_APKOL_MARKET_SETUP, APKOL_MARKET},    {APP_UI_SEVENXZ_MARKET_SETUP, SEVENXZ_MARKET},
            {APP_UI_MUMAYI_MARKET_SETUP, MUMAYI_MARKET}};
        for (const auto &page : appPages) {
            const int kind = page.second;
            table.add(page.first, 2, [t, kind](const QStringList &args) {
                // The first argument must match the kind of page. {"3", text} sent to an app page
                // adds no task, yet the code counts as handled.
                if (args.at(0) == QLatin1String("2"))
                    t.addDownloadTask(MarketManager::parseAppDownloadInfo(kind, args.at(1)));
            });
        }
        static const QList<QPair<int, int>> picturePages{{APP_UI_AIBIZHIMARKET_SETUP, AIBIZHI_MARKET},
                                                         {APP_UI_FPWALLPAPER_SETUP, FPWALLPAPER_MARKET}};
        for (const auto &page : picturePages) {
            const int kind = page.second;
            table.add(page.first, 2, [t, kind](const QStringList &args) {
                if (args.at(0) == QLatin1String("3"))
                    t.addDownloadTask(MarketManager::parsePictureDownloadInfo(kind, args.at(1)));
            });
        }
        // No type mark here: the whole argument list describes the task, and the market is fixed.
        table.add(APP_UI_TARNMARKET_RECOMMAND_SETUP, 1, [t](const QStringList &args) {
            t.addDownloadTask(MarketManager::makeDownloadTask(TARN_MARKET, args));
        });
        table.add(APP_UI_MARKET_MULTIUP_SOFT, 1, [t](const QStringList &args) {
            // The list of updatable apps is read when the button is pressed, not when the table is
            // built. Several tasks can come from one request, and they are added one by one.
            for (const STUDOWNLOAD &task : MarketManager::makeUpdateTasks(args, updatableApps.snapshot()))
                t.addDownloadTask(task);
        });
        table.add(TRADE_PHONE_ANDROID_APP_UPDATE, 10, [t](const QStringList &args) {
            t.addDownloadTask(MarketManager::downloadTaskFromList(args));
        });
    }

    // The phone's app list, as the screens' app query answer.
    addIf(table, bool(t.respondApps), {LOCAL_APP_LIST_REQUEST}, 0,
          [t](const QStringList &) { t.respondApps(false, TRADE_PHONE_ANDROID_APP_QUERY, allApps.snapshot()); });

    // Music play mode.
    table.add(MEDIA_PLAY_TYPE_CHANGE, 1, [](const QStringList &args) { audioPlayMode = args.at(0).toInt(); });
    // The music player's transport; the song list and the play list that follows its order.
    if (ApiAudioPlayer *player = t.player) {
        table.add(MEDIA_AUDIO_PLAY, 1, [player](const QStringList &args) { player->Play(args); });
        table.add(MEDIA_AUDIO_VOLUME_SETTING, 1, [player](const QStringList &args) { player->setVolume(args); });
        table.add(MEDIA_AUDIO_SEEK_SETTING, 1, [player](const QStringList &args) { player->setSeek(args); });
        table.add(MEDIA_AUDIO_PLAY_PRE, 0, [player](const QStringList &) { player->PlayPrevew(); });
        table.add(MEDIA_AUDIO_PLAY_NEXT, 0, [player](const QStringList &) { player->PlayNext(); });
        // These two rows need both the player and the song model; with a player alone only the
        // transport codes exist.
        if (AudioDataModel *songs = t.songs) {
            table.add(QUERY_LOACAL_ADUIO_TOTAL, 0, [player, songs](const QStringList &) {
                QList<AudioData> rows;
                for (const STUTASONGITEM &song : songsById.snapshot())
                    rows << AudioData(song);
                // The model is filled before the play list is taken from it. The other way round
                // the player would get the songs of the previous list.
                songs->setAudioDataModel(rows);
                player->setPlayList(songs->playableSongs());
            });
            // Does not read the songs again. It takes the order the model has at this moment, so
            // the model must be reordered before this code is sent.
            table.add(MUSIC_ORDER_CHANGE, 0, [player, songs](const QStringList &) {
                player->setPlayList(songs->playableSongs());
            });
        }
    }

    // Pages and the phone connection.
    for (int page = TRADE_VL_REQUEST_CONTACT; page <= TRADE_VL_REQUEST_VIDEO; ++page) {
        // The loop gives a row to every number from the contact page's code to the video page's,
        // so these codes must stay consecutive and no unrelated code may lie between them.
        if (t.requestKindData)
            table.add(page, 0, [t, page](const QStringList &) { t.requestKindData(page); });
    }
    addIf(table, bool(t.refreshAllPhoneData), {TRADE_VL_REQUEST_ALL_REFRESH}, 0,
          [t](const QStringList &) { t.refreshAllPhoneData(); });
    // Switched off when a restore begins. BusinessMonitor::run() sets it again once a round of
    // start-up loads is complete.
    table.add(TRADE_VL_REQUEST_START_RESTORE, 0, [](const QStringList &) { longConnectionOn = false; });
    addIf(table, bool(t.startContactBackup), {TRADE_PHONE_ANDROID_CONTACT_BACKUP}, 0,
          [t](const QStringList &args) { t.startContactBackup(TRADE_PHONE_ANDROID_CONTACT_BACKUP, args); });
    // The home page's screenshot refresh; its arguments are not read.
    addIf(table, bool(t.captureScreenshot), {MENTIONS_UI_CHANGE_SCREEN_SHOT_IMGPATH}, 0,
          [t](const QStringList &) { t.captureScreenshot(); });

    addIf(table, bool(t.changeDevice), {APP_UI_CHANGE_DEVICES}, 0, [t](const QStringList &) { t.changeDevice(); });
    // Needs both targets, since the action uses both. The order matters: the request for the phone
    // goes first, then the host returns to loopback and the selection is cleared, so
    // changeDevice() already finds no selected device.
    addIf(table, t.changeDevice && t.dispatch, {CHANGE_CONNECTTION_TYPE}, 0, [t](const QStringList &) {
        // The SD-card request goes while the phone is still selected.
        t.dispatch(TRADE_PHONE_ANDROID_INITSDCARD, {QString()});
        setAgentHost(QStringLiteral("127.0.0.1"));
        updateCurrentDevice([](CurrentDevice &device) { device.selected = false; });
        t.changeDevice();
        // The device manager stops waiting for the phone (a driver search, a phone not ready).
        if (t.notifyFromUi)
            t.notifyFromUi(CHANGE_CONNECTTION_TYPE, {});
    });
    addIf(table, bool(t.changeDevice), {MENTIONS_WLAN_DISCONNECTED}, 0, [t, notify](const QStringList &args) {
        if (t.showMention)
            t.showMention(MENTIONS_WLAN_DISCONNECTED, args);
        // The screens hear of a lost WLAN phone under the USB code, so they need only one way to
        // react to a phone that has gone.
        notify(false, USB_DISCONECTED, {QString()});
        t.changeDevice();
        // Unlike the change of connection type above, the device still counts as selected while
        // changeDevice() runs and is cleared after it.
        updateCurrentDevice([](CurrentDevice &device) { device.selected = false; });
    });
    if (t.search) {
        // The search box searches contacts and messages; the app page filters its own list.
        table.add(SEARCH_UI_MANAGER_TEXT, 2, [t](const QStringList &args) {
            // The focus page is looked at when the search is made. On page 3 the request is
            // accepted and nothing is searched; CURRENT_FOCUS_CHANGE below keeps the number up to
            // date.
            if (currentFocusPage != 3)
                t.search(ALL_DATA_SEARCH, args.at(0), args.at(1));
        });
        table.add(CONTACT_DATA_SEARCH, 2, [t](const QStringList &args) { t.search(CONTACT_DATA_SEARCH, args.at(0), args.at(1)); });
    }
    table.addExact(CURRENT_FOCUS_CHANGE, 1, [](const QStringList &args) {
        bool ok = false;
        const int page = args.at(0).toInt(&ok);
        // Only the plain digits 0 to 6 are taken. "03" would convert to 3 but differs from "3", so
        // it is refused; a refused value leaves the current page as it was.
        if (ok && page >= 0 && page <= 6 && args.at(0) == QString::number(page))
            currentFocusPage = page;
    });
    for (int code : {USB_MODEL_OPEN_CLICKED, OPEN_USB_CONNECTTION, OPEN_WIFI_CONNECTTION}) {
        if (t.notifyFromUi)
            table.add(code, 0, [t, code](const QStringList &args) { t.notifyFromUi(code, args); });
    }

    // Windows, tips and settings.
    if (t.window) {
        for (int code : {FEEDBACK_OPEN, USER_SETTING, HOWTOGETWLANAPK_OPEN, HOWTOGETWLANAPK_HIDE,
                         TRADE_VL_CONTACT_EDIT_WIDGET_SHOW, TRADE_VL_POPUPEDIT_DIALOG_SHOW})
            table.add(code, 0, [t, code](const QStringList &args) { t.window(code, args); });
    }
    addIf(table, bool(t.showMention), {MENTIONS_NOSOFT_SELECT_FORSOFTMOVE}, 0,
          [t](const QStringList &args) { t.showMention(MENTIONS_NOSOFT_SELECT_FORSOFTMOVE, args); });
    addIf(table, bool(t.writeMentionsSetting), {SETTING_MENTIONS_SAVE}, 1,
          [t](const QStringList &args) { t.writeMentionsSetting(args.at(0)); });

    // Local answers without the phone: one contact's messages from the local lists.
    addIf(table, bool(t.respond), {TRADE_PHONE_ANDROID_SMS_QUERY_CONTACT}, 0, [t](const QStringList &args) {
        // Must run before the snapshot, because it leaves its result in the shared contactSmsJson
        // and returns nothing used here. Arguments {"5", "Ann"} answer with the JSON text, "5" and
        // "Ann"; with fewer than two, the JSON text goes alone.
        parseSmsQueryContactReply(args);
        QStringList data{contactSmsJson.snapshot()};
        if (args.size() >= 2)
            data << args.at(0) << args.at(1);
        t.respond(false, TRADE_PHONE_ANDROID_SMS_QUERY_CONTACT, data);
    });

    // The partner page's question which of its apps the phone has: "1" and the page's list.
    table.add(APP_UI_TARNMARKET_STATUS, 2, [t](const QStringList &args) {
        // A first argument other than "1" gets no answer.
        if (t.installedStatus && args.at(0) == QLatin1String("1"))
            t.installedStatus(TARN_MARKET, args.at(1));
    });

    // Accepted and without effect.
    table.add({MEDIA_VIDEO_PLAY, MEDIA_VIDEO_VOLUME_SETTING, MEDIA_VIDEO_SEEK_SETTING, CHECK_USB_MODEL_OPEN,
               GLOBAL_DEVICES_LIST},
              0, [](const QStringList &) {});
    // The outside market page's status query gets no answer either.
    table.add({APP_UI_MUMAYI_MARKET_STATUS}, 0, [](const QStringList &) {});
    return table;
}

// --- the UI-side requests ------------------------------------------------------------------------

namespace {

// The four deletions that ask first unless the user said not to: their settings.
QString askSetting(int code)
{
    // Read anew for each request, so a changed setting counts from the next deletion on. The
    // caller asks on "0", goes ahead on "1" and does nothing on other text, including the empty
    // text of an unknown code.
    const SettingValues s = settingValues();
    switch (code) {
    case TRADE_PHONE_ANDROID_CONTACT_DELETE: return s.delContact;
    case TRADE_PHONE_ANDROID_SMS_DEL_CONVERSATION: return s.delSmsThread;
    case TRADE_PHONE_ANDROID_SMS_DELETE: return s.delSmsRecord;
    case TRADE_PHONE_ANDROID_APP_UNINSTALL: return s.delSoft;
    default: return QString();
    }
}

} // namespace

// Builds the table for requests that may need a question, a dialog or a window before anything
// happens. The actions keep the pointer to the flag and read it when they run, so its value at
// that moment counts; a null pointer reads as false.
CommandTable buildUiRequestTable(const UiRequestTargets &t, const bool *flag)
{
    CommandTable table;
    auto notify = [t](bool error, int code, const QStringList &data) {
        if (t.notifyUI)
            t.notifyUI(error, code, data);
    };
    auto dispatch = [t](int code, const QStringList &args) {
        if (t.dispatch)
            t.dispatch(code, args);
    };
    // deleteLocal is true only for the task list's deletions, where the question also concerns the
    // downloaded files.
    auto ask = [t](int code, const QStringList &args, bool deleteLocal) {
        if (t.ask)
            t.ask(code, args, deleteLocal);
    };

    // The phone's files in the desktop's file manager; the object deletes itself when done.
    table.add(TRADE_VL_SDCARD_MANAGER_OPEN, 0, [t](const QStringList &) {
        // The signal is connected before start(), since the job may fail at once. With qApp as the
        // receiver the notice does not depend on the job still existing, and the lambda carries
        // its own copy of the target.
        auto *job = new FtpConnect;
        // Said in the GUI thread, after the job may be gone.
        if (t.showNotice)
            QObject::connect(job, &FtpConnect::signalCannotOpen, qApp,
                             [show = t.showNotice](const QString &text) { show(txtFtpTool, text); });
        job->start();
    });
    // Pictures deleted through the phone's FTP server, one notice per id; the worker deletes itself.
    table.add(TRADE_PHONE_ANDROID_DELETEFILE, 0, [notify](const QStringList &ids) {
        auto *ftp = new FFtp;
        QObject::connect(ftp, &FFtp::signalFTPMediaStep, ftp,
                         [notify](bool error, int code, const QStringList &data) { notify(error, code, data); });
        // The ids and the connection must be in place before start(), because the thread may begin
        // to work, and report, immediately.
        ftp->setRequest(TRADE_PHONE_ANDROID_DELETEFILE, ids);
        ftp->start(QThread::InheritPriority);
    });

    // Deletions that ask first.
    for (int code : {TRADE_PHONE_ANDROID_CONTACT_DELETE, TRADE_PHONE_ANDROID_SMS_DEL_CONVERSATION,
                     TRADE_PHONE_ANDROID_SMS_DELETE, TRADE_PHONE_ANDROID_APP_UNINSTALL}) {
        table.add(code, 0, [code, ask, dispatch](const QStringList &args) {
            const QString setting = askSetting(code);
            // With "0" the request stops at the question, and nothing is dispatched from here;
            // with "1" it goes straight on.
            if (setting == QLatin1String("0"))
                ask(code, args, false);
            else if (setting == QLatin1String("1"))
                dispatch(code, args);
        });
    }
    // Questions and notices without a setting.
    for (int code : {TRADE_PHONE_ANDROID_SMS_SEND, MENTIONS_UI_OPERATION_NOTICE,
                     TRADE_VL_POPUPEDIT_DIALOG_ISGROUPREPEAT, MENTIONS_UI_AFTER_RESTORE})
        table.add(code, 0, [code, ask](const QStringList &args) { ask(code, args, false); });

    // Deleting tasks of the task list.
    for (int code : {MENTIONS_UI_DEL_DOWNLOAD_ALL, MENTIONS_UI_DEL_DOWNLOAD_SIGNAL, MENTIONS_UI_DEL_DOWNLOAD_ALL_GOING}) {
        table.add(code, 0, [code, flag, ask, notify, dispatch](const QStringList &args) {
            // A set flag skips both settings and sends the request on as it is.
            if (flag && *flag) {
                dispatch(code, args);
                return;
            }
            const SettingValues s = settingValues();
            const bool single = code == MENTIONS_UI_DEL_DOWNLOAD_SIGNAL;
            // Two settings work together: the first says whether to ask, the second whether the
            // files go too when no question is asked. Single and collective deletions have their
            // own pair.
            const QString first = single ? s.delDownloadSig : s.delDownloadAll;
            const QString second = single ? s.delSignalLocal : s.delAllLocal;
            if (first == QLatin1String("0")) {
                ask(code, args, true);
            } else if (first == QLatin1String("1")) {
                // Without a question the UI is notified, and nothing is dispatched here. With "1"
                // and "1" it gets code + 1, the variant that includes the files, so in the code
                // list that variant must directly follow its plain code.
                if (second == QLatin1String("0"))
                    notify(false, code, args);
                else if (second == QLatin1String("1"))
                    notify(false, code + 1, args);
            }
        });
    }
    // The variants that include the files skip the settings: the choice has been made by the time
    // they are sent.
    for (int code : {MENTIONS_UI_DEL_DOWNLOAD_ALL_LOCAL, MENTIONS_UI_DEL_DOWNLOAD_SIGNAL_LOCAL,
                     MENTIONS_UI_DEL_DOWNLOAD_ALL_LOCAL_GOING})
        table.add(code, 0, [code, dispatch](const QStringList &args) { dispatch(code, args); });

    // Local packages to install.
    if (t.chooseFiles && t.installLocalFiles) {
        table.add(MARKET_APP_IMPORT, 0, [t](const QStringList &) {
            const QStringList files = t.chooseFiles(QStringLiteral("选择安装包"), sysInfoPaths().dlAppDir,
                                                    QStringLiteral("*.apk *.tpk"));
            // A cancelled dialog gives an empty list, and nothing is installed.
            if (!files.isEmpty())
                t.installLocalFiles(files);
        });
    }

    // Group editing from the edit dialog.
    table.add(MENTIONS_UI_SENDDATATO_POPUPEDITDIALOG, 1, [ask, dispatch, notify](const QStringList &args) {
        // The first argument selects the step, and a step with too few arguments is ignored. For
        // "17" the two values change places: {"17", "Friends", "5"} is dispatched as {"5",
        // "Friends"}. Other kinds go back to the dialog unchanged.
        const QString kind = args.at(0);
        if (kind == QLatin1String("16")) {
            if (args.size() >= 2)
                dispatch(TRADE_PHONE_ANDROID_GROUPS_INSERT, {args.at(1)});
        } else if (kind == QLatin1String("17")) {
            if (args.size() >= 3)
                dispatch(TRADE_PHONE_ANDROID_GROUPS_UPDATE, {args.at(2), args.at(1)});
        } else if (kind == QLatin1String("18")) {
            ask(MENTIONS_UI_SENDDATATO_POPUPEDITDIALOG, args, false);
        } else {
            notify(true, MENTIONS_UI_RETURNDATATO_POPUPEDITDIALOG, args);
        }
    });

    // Window actions the main window carries out: the moves read two positions.
    if (t.window) {
        for (int code : {WIDGET_MIN, WIDGET_MAX, WIDGET_CLOSE, TRADE_VL_CONTACT_EDIT_WIDGET_CLOSE,
                         TRADE_VL_POPUPEDIT_DIALOG_CLOSE, TRADE_VL_OPERATEPOPUPTIPS_CLOSE,
                         TRADE_VL_BACKUP_WINDOW_OPEN_OR_CLOSE, TRADE_VL_IMPORT_WINDOW_OPEN_OR_CLOSE,
                         TRADE_VL_OPERATEPOPUPTIPS_SHOW, TRADE_VL_SETTING_WINDOW_FEDDBACK_HIDE})
            table.add(code, 0, [t, code](const QStringList &args) { t.window(code, args); });
        // A move with fewer than two arguments is dropped by dispatch(), so the window target can
        // rely on both positions.
        for (int code : {WIDGET_MOVE, HOWTOGETWLANAPK_MOVE, TRADE_VL_CONTACT_EDIT_WIDGET_MOVE,
                         TRADE_VL_POPUPEDIT_DIALOG_MOVE, TRADE_VL_OPERATEPOPUPTIPS_MOVE, TRADE_VL_FEEDBACK_MOVE,
                         TRADE_VL_BACKUP_MOVE, TRADE_VL_Restore_MOVE, TRADE_VL_SETTING_MOVE, APP_UI_VL_CLOSE_MOVE})
            table.add(code, 2, [t, code](const QStringList &args) { t.window(code, args); });
    }
    // No separate window of these kinds exists.
    table.add({MENTIONS_UI_SEPARATEWINDOW_SHOW, MENTIONS_UI_SEPARATEWINDOW_HIDE}, 0, [](const QStringList &) {});

    // Echoes.
    for (int code : {FEEDBACK_ERROR_TIPS, MENTIONS_UI_SHOWTIPS})
        table.add(code, 0, [code, flag, notify](const QStringList &args) { notify(flag && *flag, code, args); });
    for (int code : {TRADE_PHONE_ANDROID_EXPORT_IMAGE_CANCEL, TRADE_PHONE_ANDROID_EXPORT_MUSIC_CANCEL}) {
        table.add(code, 0, [t, code, flag](const QStringList &args) {
            // Uses respond, not notify, and passes the flag back as the error value.
            if (t.respond)
                t.respond(flag && *flag, code, args);
        });
    }
    table.add(TRADE_MESSAGE_GET_MINI, 1, [notify](const QStringList &args) {
        // The first argument returns unchanged beside the screen state, which is read at the time
        // of the request.
        notify(true, TRADE_MESSAGE_GET_MINI, {args.at(0), screenStateText()});
    });

    // Tips.
    if (t.showMention) {
        for (int code : {TRADE_MENTIONSDIALOG, TRADE_MENTIONSDCARDIALOG, MENTIONS_NOCONTACT_SELECT,
                         MENTIONS_NOCALLS_SELECT, MENTIONS_NOMESSAGE_SELECT, MENTIONS_NOSOFT_SELECT,
                         MENTIONS_NOMUSIC_SELECT, MENTIONS_NOPIC_SELECT, MENTIONS_NOCONTACT_FOR_SENDMESSAGE_SELECT,
                         MENTIONS_BACKUP_IMPORT_OPTION, MENTIONS_MUSIC_PLAY_ERROR})
            table.add(code, 0, [t, code](const QStringList &args) { t.showMention(code, args); });
    }

    // Backup and restore folders.
    table.add(TRADE_UIREQUEST_MAKEBACKUP_DIR, 0, [](const QStringList &) { newBackupFolder(); });
    table.add(TRADE_UIREQUEST_GETBACUP_RECORD, 0, [notify](const QStringList &) {
        notify(false, TRADE_UIREQUEST_GETBACUP_RECORD, listBackupFiles());
    });
    table.add(TRADE_UIREQUEST_SETCURRENTBACKUP_DIR, 1, [](const QStringList &args) {
        // A backup set is one folder inside the base folder.
        const QString name = safeFileName(args.at(0));
        // A name that safeFileName() would alter is refused and the backup path stays as it was.
        // The two parts are joined without a separator, so backupBaseDir() has to end with one.
        if (!name.isEmpty() && name == args.at(0))
            setBackupPath(backupBaseDir() + name);
    });
    table.add(TRADE_BACKUPQUEUE, 0, [flag](const QStringList &args) {
        // A set flag empties the queue whatever the arguments are; otherwise they replace it.
        setBackupQueue(flag && *flag ? QStringList() : args);
    });
    if (t.chooseFolder) {
        table.add(TRADE_VL_IMPORT_SETIMPORT_PATH, 0, [t, notify](const QStringList &) {
            const QString folder = t.chooseFolder(txtChooseDir, sysInfoPaths().backupDir);
            if (!folder.isEmpty())
                setRestorePath(folder);
            // Answered after a cancelled dialog too: restorePath() then still gives the earlier
            // folder, and the screen gets that path and a fresh list of files.
            notify(false, TRADE_VL_IMPORT_SETIMPORT_PATH, {restorePath()});
            notify(false, TRADE_UIREQUEST_GETBACUP_RECORD, listBackupFiles());
            if (t.reshowView)
                t.reshowView(TRADE_VL_IMPORT_SETIMPORT_PATH);
        });
        table.add(TRADE_VL_BACKUP_SETBACUP_PATH, 0, [t, notify](const QStringList &) {
            const QString folder = t.chooseFolder(txtChooseDir, sysInfoPaths().backupDir);
            // Here a cancelled dialog changes and reports nothing; only the view is shown again. A
            // chosen folder goes into the setting and into the path in use.
            if (!folder.isEmpty()) {
                changeSetting("BACKUPDIR", &SettingValues::backupDir, folder);
                setBackupPath(folder);
                notify(false, TRADE_VL_BACKUP_SETBACUP_PATH, {folder});
            }
            if (t.reshowView)
                t.reshowView(TRADE_VL_BACKUP_SETBACUP_PATH);
        });
    }
    // Cancelling a backup (args[0] "0") or a restore ("1"): the jobs stop at their next step.
    table.add(TRADE_VL_BACKUP_CANCEL, 1, [t](const QStringList &args) {
        if (args.at(0) == QLatin1String("0")) {
            // Only the flags of the named direction are cleared, so cancelling a backup leaves a
            // running restore alone.
            for (int kind : {TransferContactsBackup, TransferSmsBackup, TransferCallLogsBackup})
                transferRunFlags[kind] = false;
        } else if (args.at(0) == QLatin1String("1")) {
            for (int kind : {TransferContactsRestore, TransferSmsRestore, TransferCallLogsRestore})
                transferRunFlags[kind] = false;
        }
        // Called for any first argument, also one that cleared no flag; the target gets the
        // arguments to decide for itself.
        if (t.cancelContactBackup)
            t.cancelContactBackup(TRADE_VL_BACKUP_CANCEL, args);
    });

    // Pictures for the thumbnail loader.
    if (t.setPictureIds) {
        // A list without ids is passed on as well, since the minimum is 0.
        for (int code : {TRADE_IMAGE_GETPHOTOS, TRADE_IMAGE_GETIMGLIB})
            table.add(code, 0, [t, code](const QStringList &args) { t.setPictureIds(code, args); });
    }

    // A contact photo and a message export.
    if (t.chooseFile) {
        table.add(MENTIONS_UI_GET_NEWPHONTO_PAHT, 2, [t, notify](const QStringList &args) {
            QString file;
            const int over = args.at(1).toInt();
            // The dialog opens only for "1" and "2". The answer is sent in any case: {"12", "0"}
            // gives an empty file name, "12" and "0", so the screen is not left waiting.
            if (args.at(1) == QLatin1String("1") || args.at(1) == QLatin1String("2"))
                file = t.chooseFile(txtChoosePicture, QStringLiteral("./"), QStringLiteral("Images (*.jpg)"), over);
            notify(false, MENTIONS_UI_GET_NEWPHONTO_PAHT, {file, args.at(0), args.at(1)});
        });
    }
    if (t.chooseSaveFile) {
        table.add(MENTIONS_UI_SAVE_SMS, 1, [t](const QStringList &args) {
            const QString file = t.chooseSaveFile(txtExportSms, txtUnnamedFile, QStringLiteral("Images (*.sms)"));
            // Nothing is written when the dialog is cancelled.
            if (!file.isEmpty())
                writeTextFile(file, args.at(0));
        });
    }
    // The SMS windows; the picker's separate window does not exist.
    if (t.smsWindows) {
        for (int code : {TRADE_MESSAGE_WINDOWS_NEW, TRADE_MESSAGE_WINDOWS_MOVE, TRADE_MESSAGE_WINDOWS_CLOSE,
                         TRADE_MESSAGE_WINDOWS_MIN, TRADE_MESSAGE_SELECTCONTACT_INIT})
            table.add(code, 0, [t, code, flag](const QStringList &args) { t.smsWindows(flag && *flag, code, args); });
    }
    table.add(TRADE_MESSAGE_SELECTCONTACT_WINDOWS_NEW, 0, [](const QStringList &) {});
    // Pictures and songs to and from the phone through the agent.
    if (t.startMediaTransfer && t.chooseFile) {
        for (int code : {TRADE_IMAGE_PHOTOIMPORT, TRADE_AUDIO_IMPORT}) {
            table.add(code, 0, [t, code](const QStringList &) {
                const bool picture = code == TRADE_IMAGE_PHOTOIMPORT;
                const QString file = picture ? t.chooseFile(txtChoosePicture, QStringLiteral("./"),
                                                            QStringLiteral("Images (*.jpg *.png *.bmp)"), 0)
                                             : t.chooseFile(QStringLiteral("选择 music"), QStringLiteral("./"),
                                                            QStringLiteral("Music (*.mp3 *.wma *.wav)"), 0);
                if (file.isEmpty())
                    return;
                // Checked after the dialog closes, so a card removed meanwhile is noticed. Without
                // a card the screen gets an error answer with no data; a cancelled dialog gives no
                // answer at all.
                if (sdCardPresent)
                    t.startMediaTransfer(code, {file});
                else if (t.respond)
                    t.respond(true, code, {});
            });
        }
    }
    if (t.startMediaTransfer && t.chooseFolder) {
        for (int code : {TRADE_IMAGE_PHOTOEXPORT, TRADE_AUDIO_EXPORT}) {
            table.add(code, 0, [t, code](const QStringList &args) {
                // The folder dialog opens in the user's home folder.
                const QString folder = t.chooseFolder(QStringLiteral("选择路径"), QDir::homePath());
                // The folder goes in front of the ids: choosing a folder for {"4", "9"} starts the
                // transfer with {folder, "4", "9"}.
                if (!folder.isEmpty())
                    t.startMediaTransfer(code, QStringList{folder} + args);
            });
        }
    }
    if (t.copyToClipboard) {
        table.add(TRADE_MESSAGE_COPY_ONCLIPBOARD, 2, [t](const QStringList &args) {
            // Other values in the first argument leave the clipboard untouched.
            if (args.at(0) == QLatin1String("0"))
                t.copyToClipboard(args.at(1));
        });
    }
    return table;
}
