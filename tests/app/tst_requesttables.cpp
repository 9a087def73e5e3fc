// The dispatcher's and the UI-side requests' tables, driven with recording targets and no window.
#include "agent/reply/resultstores.h"
#include "agent/request/agentstate.h"
#include "app/commandtable.h"
#include "core/appenv.h"
#include "core/commandcode.h"
#include "core/filehelpers.h"
#include "core/phonestate.h"
#include "core/sessionstate.h"
#include "core/syscfg.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace CommandCode;

// One recorded use of a target. The target text tells which callback ran, and code stays 0 for
// callbacks that have none. The flag holds the error flag for "notify" and "respond", the
// with-files choice for "delTask" and the local choice for "ask".
struct Call
{
    QString target;
    int code = 0;
    QStringList args;
    bool flag = false;
    bool operator==(const Call &o) const
    {
        return target == o.target && code == o.code && args == o.args && flag == o.flag;
    }
};

// Found by QCOMPARE through argument lookup.
char *toString(const Call &c)
{
    // QCOMPARE frees the returned text with delete[], hence qstrdup. A deletion of task 77 with
    // its file reads "delTask(0, [77], 1)".
    return qstrdup(qPrintable(QStringLiteral("%1(%2, [%3], %4)").arg(c.target).arg(c.code)
                                  .arg(c.args.join(QLatin1Char('|'))).arg(c.flag)));
}
// Lets QList<Call> be a test data column, since Qt derives the list's metatype from that of its
// element.
Q_DECLARE_METATYPE(Call)

namespace {

// Stands between the fields of a task packed into one line. The tables split at exactly this text,
// so the blanks and the tab inside it count.
const QString sep = QStringLiteral("--- \tvellumar\t---");

// Twelve task fields: softid, icon, url, name, size, package, version, status, market, kind, big, id.
QStringList taskFields(const QString &status, int kind = 2, const QString &softid = QStringLiteral("77"))
{
    // Status is at index 7 and kind at index 9. The rest is fixed, so a data row names just what
    // its case depends on.
    return {softid, QStringLiteral("i"), QStringLiteral("u"), QStringLiteral("App"), QStringLiteral("100"),
            QStringLiteral("com.x"), QStringLiteral("1.0"), status, QStringLiteral("2000"),
            QString::number(kind), QStringLiteral("0"), QStringLiteral("id")};
}

} // namespace


// Builds both tables once with callbacks that append to m_calls, then lets each test dispatch a
// code and compare the recorded calls, their order included. Settings and global state outlive a
// test, so a test sets the ones it depends on before it dispatches.
class RequestTablesTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void dispatcherRows_data();
    void dispatcherRows();
    void shortListsNeverAct_data();
    void shortListsNeverAct();
    void unknownCodeHasNoRow();
    void focusPage_data();
    void focusPage();
    void unfinishedTaskDeletion_data();
    void unfinishedTaskDeletion();
    void taskFilesStayInTheirFolder();
    void connectionKindChange();

    void askFirst_data();
    void askFirst();
    void taskDeletionConfirmation_data();
    void taskDeletionConfirmation();
    void groupEditing_data();
    void groupEditing();
    void restoreFolderCancelledStillNotifies();
    void localPackagesChosen();
    void backupCancelClearsItsFlags();

private:
    void setSetting(const char *key, QString SettingValues::*field, const QString &value);

    // A member and not a local of initTestCase, because the environment set up from its path is
    // used by the later tests too.
    std::unique_ptr<testsupport::AppFolder> m_folder;
    // Filled by the recorders in the order the table calls them and emptied by init().
    QList<Call> m_calls;
    CommandTable m_dispatcher;
    CommandTable m_ui;
    // m_ui is built with this member's address, so a value set here is what the next dispatch
    // reads.
    bool m_flag = false;
    QString m_chosenFolder;
    // The same for the file dialog: an empty list means nothing was picked.
    QStringList m_chosenFiles;
};

void RequestTablesTest::initTestCase()
{
    m_folder = std::make_unique<testsupport::AppFolder>();
    QCOMPARE(setupAppEnvironment(m_folder->path()), 0);
    QCOMPARE(AppSysInit("marlo"), 0);
    QCOMPARE(loadSysCfgValues(), 0);

    // Makes a recorder for targets that take a code and arguments. The name is captured by value
    // because the callback lives on in the tables after this function has returned.
    auto record = [this](const QString &target) {
        return [this, target](int code, const QStringList &args) { m_calls << Call{target, code, args, false}; };
    };
    DispatcherTargets d;
    d.sendAgent = record(QStringLiteral("agent"));
    // Codes listed here go to the agent target. Their rows can still reshape the arguments, as the
    // wallpaper row does.
    d.agentCodes = {TRADE_PHONE_ANDROID_CONTACT_DELETE, TRADE_PHONE_ANDROID_SETWALLPAPER,
                    TRADE_PHONE_ANDROID_SETRINGTONE, TRADE_PHONE_ANDROID_INITSDCARD};
    d.sendWeb = record(QStringLiteral("web"));
    // Only the plain guess-fav code is listed; the update page's code reaches the web target by
    // being turned into this one.
    d.webCodes = {TRADE_TARN_MARKET_GUESS_FAV};
    // Here the flag is the error flag, which the expected calls compare along with the code and
    // arguments.
    d.notifyUI = [this](bool e, int code, const QStringList &a) { m_calls << Call{QStringLiteral("notify"), code, a, e}; };
    d.respond = [this](bool e, int code, const QStringList &a) { m_calls << Call{QStringLiteral("respond"), code, a, e}; };
    // The device manager's callback takes a 64-bit code, narrowed so that it can be compared like
    // the others.
    d.notifyFromUi = [this](qint64 code, const QStringList &a) { m_calls << Call{QStringLiteral("fromUi"), int(code), a, false}; };
    // Reduces the tasks to their softids, in order and with repeats kept, so a test sees how many
    // tasks were handed over in one call.
    d.delTask = [this](const QList<STUDOWNLOAD> &tasks, bool withFiles) {
        QStringList ids;
        for (const STUDOWNLOAD &t : tasks)
            ids << t.softid;
        m_calls << Call{QStringLiteral("delTask"), 0, ids, withFiles};
    };
    // The three retry callbacks record the same data under different names, so the name alone
    // shows which way a task was sent.
    d.retry = [this](const STUDOWNLOAD &t) { m_calls << Call{QStringLiteral("retry"), 0, {t.softid}, false}; };
    d.picPushRetry = [this](const STUDOWNLOAD &t) { m_calls << Call{QStringLiteral("picRetry"), 0, {t.softid}, false}; };
    d.appUninstallRetry = [this](const STUDOWNLOAD &t) {
        m_calls << Call{QStringLiteral("uninstallRetry"), 0, {t.softid}, false};
    };
    d.window = record(QStringLiteral("window"));
    // The page goes into the code field, so an expected "page" call reads like one that carries a
    // code.
    d.requestKindData = [this](int page) { m_calls << Call{QStringLiteral("page"), page, {}, false}; };
    d.refreshAllPhoneData = [this] { m_calls << Call{QStringLiteral("refreshAll"), 0, {}, false}; };
    d.changeDevice = [this] { m_calls << Call{QStringLiteral("changeDevice"), 0, {}, false}; };
    d.dispatch = record(QStringLiteral("dispatch"));
    d.showMention = record(QStringLiteral("tip"));
    d.writeMentionsSetting = [this](const QString &v) { m_calls << Call{QStringLiteral("mentions"), 0, {v}, false}; };
    // Records the market as the code, then softid, download type and address. A rebuilt task's
    // name, size and package are not compared.
    d.addDownloadTask = [this](const STUDOWNLOAD &t) {
        m_calls << Call{QStringLiteral("download"), int(t.imarkettype),
                        {t.softid, QString::number(t.idownloadtype), t.appurl}, false};
    };
    m_dispatcher = buildDispatcherTable(d);

    UiRequestTargets u;
    u.dispatch = record(QStringLiteral("dispatch"));
    u.notifyUI = d.notifyUI;
    u.respond = d.respond;
    // The flag records whether the question is to offer deleting the files as well.
    u.ask = [this](int code, const QStringList &a, bool local) { m_calls << Call{QStringLiteral("ask"), code, a, local}; };
    u.showMention = record(QStringLiteral("tip"));
    u.window = record(QStringLiteral("window"));
    // Leaves no trace in m_calls, unlike chooseFiles, so a test that counts calls does not count
    // the folder dialog.
    u.chooseFolder = [this](const QString &, const QString &) { return m_chosenFolder; };
    u.reshowView = [this](int code) { m_calls << Call{QStringLiteral("reshow"), code, {}, false}; };
    u.chooseFiles = [this](const QString &title, const QString &, const QString &filter) {
        m_calls << Call{QStringLiteral("chooseFiles"), 0, {title, filter}, false};
        return m_chosenFiles;
    };
    u.installLocalFiles = [this](const QStringList &files) { m_calls << Call{QStringLiteral("install"), 0, files, false}; };
    // Both tables hold callbacks that capture this object, so they may be dispatched only while it
    // exists.
    m_ui = buildUiRequestTable(u, &m_flag);
}

// Qt Test runs this before each data row and not just before each test, so every row starts with
// no recorded calls, the flag down and no phone.
void RequestTablesTest::init()
{
    m_calls.clear();
    m_flag = false;
    setCurrentDevice(CurrentDevice());
}

// The key and the field must name the same setting, as both are handed on and nothing here checks
// the pair. The value stays after the test, since init() does not reset settings.
void RequestTablesTest::setSetting(const char *key, QString SettingValues::*field, const QString &value)
{
    changeSetting(key, field, value);
}

void RequestTablesTest::dispatcherRows_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QList<Call>>("expected");

    // Braces that leave out the last member give flag its default, false, so a row spells the flag
    // out where it matters.
    QTest::newRow("agent, arguments unchanged") << int(TRADE_PHONE_ANDROID_CONTACT_DELETE) << QStringList{"1", "2"}
        << QList<Call>{{"agent", TRADE_PHONE_ANDROID_CONTACT_DELETE, {"1", "2"}}};
    // Of "a", "b" and "c" just "c" goes out; the arguments before the last are dropped.
    QTest::newRow("wallpaper sends only the last argument")
        << int(TRADE_PHONE_ANDROID_SETWALLPAPER) << QStringList{"a", "b", "c"}
        << QList<Call>{{"agent", TRADE_PHONE_ANDROID_SETWALLPAPER, {"c"}}};
    // The code itself changes on the way while the arguments stay as they are.
    QTest::newRow("guess-fav update page uses the guess-fav request")
        << int(TRADE_TARN_MARKET_GUESS_FAV_UPDATE) << QStringList{"x"}
        << QList<Call>{{"web", TRADE_TARN_MARKET_GUESS_FAV, {"x"}}};
    QTest::newRow("page refresh") << int(TRADE_VL_REQUEST_MUSIC) << QStringList()
        << QList<Call>{{"page", TRADE_VL_REQUEST_MUSIC, {}}};
    QTest::newRow("full refresh") << int(TRADE_VL_REQUEST_ALL_REFRESH) << QStringList()
        << QList<Call>{{"refreshAll", 0, {}}};
    QTest::newRow("connect by USB goes to the device manager") << int(OPEN_USB_CONNECTTION) << QStringList{"s"}
        << QList<Call>{{"fromUi", OPEN_USB_CONNECTTION, {"s"}}};
    QTest::newRow("change device") << int(APP_UI_CHANGE_DEVICES) << QStringList() << QList<Call>{{"changeDevice", 0, {}}};
    // The order is part of the rule: the tip comes first, then the disconnect notice with one
    // empty text, then the reset.
    QTest::newRow("WLAN lost: tip, disconnect, reset")
        << int(MENTIONS_WLAN_DISCONNECTED) << QStringList{"t"}
        << QList<Call>{{"tip", MENTIONS_WLAN_DISCONNECTED, {"t"}}, {"notify", USB_DISCONECTED, {""}, false},
                       {"changeDevice", 0, {}}};
    // Kind 2 goes to the download retry and kind 3, in the next row, to the picture retry, both
    // with status 26.
    QTest::newRow("retry of an app download") << int(APP_UI_TASK_MANAGER_RETRY) << taskFields("26", 2)
        << QList<Call>{{"retry", 0, {"77"}}};
    QTest::newRow("retry of a picture") << int(APP_UI_TASK_MANAGER_RETRY) << taskFields("26", 3)
        << QList<Call>{{"picRetry", 0, {"77"}}};
    // Status and kind both differ from the rows above, so this row does not show which of the two
    // selects the uninstall retry.
    QTest::newRow("retry of an uninstall") << int(APP_UI_TASK_MANAGER_RETRY) << taskFields("42", -1)
        << QList<Call>{{"uninstallRetry", 0, {"77"}}};
    QTest::newRow("retry of another kind does nothing") << int(APP_UI_TASK_MANAGER_RETRY) << taskFields("26", 5)
        << QList<Call>{};
    // Status 24 may be deleted, and so may 21 in the next row. Status 32 may not, and its request
    // ends without a call.
    QTest::newRow("one deletable task") << int(MENTIONS_UI_DEL_DOWNLOAD_SIGNAL) << taskFields("24")
        << QList<Call>{{"delTask", 0, {"77"}, false}};
    QTest::newRow("one task with its file") << int(MENTIONS_UI_DEL_DOWNLOAD_SIGNAL_LOCAL) << taskFields("21")
        << QList<Call>{{"delTask", 0, {"77"}, true}};
    QTest::newRow("a task being installed is not deleted") << int(MENTIONS_UI_DEL_DOWNLOAD_SIGNAL)
        << taskFields("32") << QList<Call>{};
    // The same code comes back to the screens with the line untouched; delTask is not involved.
    QTest::newRow("finished tasks echo with the flag set") << int(MENTIONS_UI_DEL_DOWNLOAD_ALL) << QStringList{"l"}
        << QList<Call>{{"notify", MENTIONS_UI_DEL_DOWNLOAD_ALL, {"l"}, true}};
    QTest::newRow("editor shown through the window") << int(TRADE_VL_CONTACT_EDIT_WIDGET_SHOW) << QStringList{"d"}
        << QList<Call>{{"window", TRADE_VL_CONTACT_EDIT_WIDGET_SHOW, {"d"}}};
    QTest::newRow("tip of no app to move") << int(MENTIONS_NOSOFT_SELECT_FORSOFTMOVE) << QStringList()
        << QList<Call>{{"tip", MENTIONS_NOSOFT_SELECT_FORSOFTMOVE, {}}};
    QTest::newRow("close prompt setting") << int(SETTING_MENTIONS_SAVE) << QStringList{"1"}
        << QList<Call>{{"mentions", 0, {"1"}}};
    // The code has a row, so dispatch() returns true although no target is called. A code without
    // a row returns false instead.
    QTest::newRow("accepted without effect") << int(GLOBAL_DEVICES_LIST) << QStringList{"x"} << QList<Call>{};

    // The softid of an app comes from "aid", here 7, and not from the outer key.
    const QString item = QStringLiteral("{\"515262_a\":{\"aid\":\"7\",\"url\":\"U\",\"packageName\":\"com.g\"}}");
    // A picture has no "aid", so the outer key 10114198 becomes its softid, and the address is
    // read from "picurl".
    const QString picture = QStringLiteral("{\"10114198\":{\"picurl\":\"P\"}}");
    // The first argument is the download type. With 2 the app is queued under market 2000.
    QTest::newRow("partner market download") << int(APP_UI_TARNMARKET_SETUP) << QStringList{"2", item}
        << QList<Call>{{"download", 2000, {"7", "2", "U"}}};
    // The same item gives market 2008 here, so the market follows from the request code and not
    // from the item.
    QTest::newRow("Mumayi download") << int(APP_UI_MUMAYI_MARKET_SETUP) << QStringList{"2", item}
        << QList<Call>{{"download", 2008, {"7", "2", "U"}}};
    // An app page accepts type 2 and ignores 3. The wallpaper pages are the other way round, as
    // the two rows after this show.
    QTest::newRow("app page asking for a picture") << int(APP_UI_FPWAPMARKET_SETUP) << QStringList{"3", item}
        << QList<Call>{};
    QTest::newRow("wallpaper download") << int(APP_UI_FPWALLPAPER_SETUP) << QStringList{"3", picture}
        << QList<Call>{{"download", 2004, {"10114198", "3", "P"}}};
    QTest::newRow("wallpaper page asking for an app") << int(APP_UI_AIBIZHIMARKET_SETUP) << QStringList{"2", picture}
        << QList<Call>{};
    // Texts 0, 2 and 9 give the softid, the address and the market. The download type 2 is not
    // among the texts, and the empty size and blank status do not stop the task.
    QTest::newRow("one-click download") << int(APP_UI_TARNMARKET_RECOMMAND_SETUP)
        << QStringList{"9", "I", "U9", "Game", "", "com.g", "3", " ", " ", "2000"}
        << QList<Call>{{"download", 2000, {"9", "2", "U9"}}};
    QTest::newRow("task rebuilt from ten texts") << int(TRADE_PHONE_ANDROID_APP_UPDATE)
        << QStringList{"9", "I", "U9", "Game", "1", "com.g", "3", "21", "0", "2005"}
        << QList<Call>{{"download", 2005, {"9", "2", "U9"}}};
    // The list ends before the tenth text, the market, so no task is made. The row above with ten
    // texts is the smallest list that works.
    QTest::newRow("task from nine texts") << int(TRADE_PHONE_ANDROID_APP_UPDATE)
        << QStringList{"9", "I", "U9", "Game", "1", "com.g", "3", "21", "0"} << QList<Call>{};
    // The package is named, but no updatable app is on record for it, so nothing is downloaded.
    QTest::newRow("updates: no updatable apps") << int(APP_UI_MARKET_MULTIUP_SOFT) << QStringList{"com.g"}
        << QList<Call>{};
}

void RequestTablesTest::dispatcherRows()
{
    QFETCH(int, code);
    QFETCH(QStringList, args);
    QFETCH(QList<Call>, expected);
    // Checked apart from the calls, because a row that does nothing and a code without a row would
    // both leave m_calls empty.
    QVERIFY(m_dispatcher.dispatch(code, args));
    QCOMPARE(m_calls, expected);
}

// Each list is one step too short for its row. The row has to accept the code and do nothing, and
// not read past the end.
void RequestTablesTest::shortListsNeverAct_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("args");
    QTest::newRow("wallpaper, empty") << int(TRADE_PHONE_ANDROID_SETWALLPAPER) << QStringList();
    QTest::newRow("ringtone, empty") << int(TRADE_PHONE_ANDROID_SETRINGTONE) << QStringList();
    // Leaves out the last field, the id. The other eleven are in place, so just the length can
    // stop the retry.
    QTest::newRow("retry, eleven fields") << int(APP_UI_TASK_MANAGER_RETRY) << QStringList(taskFields("26").mid(0, 11));
    // Leaves out the first field instead, which also moves each later one down: the status lands
    // at index 6.
    QTest::newRow("one task, eleven fields") << int(MENTIONS_UI_DEL_DOWNLOAD_SIGNAL) << QStringList(taskFields("24").mid(1));
    QTest::newRow("play mode, empty") << int(MEDIA_PLAY_TYPE_CHANGE) << QStringList();
    QTest::newRow("mentions setting, empty") << int(SETTING_MENTIONS_SAVE) << QStringList();
}

void RequestTablesTest::shortListsNeverAct()
{
    QFETCH(int, code);
    QFETCH(QStringList, args);
    // The play mode is a global and not a target, so a wrong change would not show in m_calls and
    // is compared by itself.
    const int mode = audioPlayMode;
    QVERIFY(m_dispatcher.dispatch(code, args));
    QCOMPARE(m_calls, QList<Call>());
    QCOMPARE(int(audioPlayMode), mode);
}

void RequestTablesTest::unknownCodeHasNoRow()
{
    // The caller queues codes without a row for the local-query thread.
    QVERIFY(!m_dispatcher.dispatch(DOWNLOAD_ANDRIOD_DRIVER_ERROR, {}));
    QVERIFY(!m_dispatcher.dispatch(QUERY_GET_ALL_CONTACT_DATA, {}));
    QVERIFY(m_calls.isEmpty());
}

void RequestTablesTest::focusPage_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("page");
    QTest::newRow("messages") << QStringList{"2"} << 2;
    // The highest page accepted here; 7 in the next row is already refused.
    QTest::newRow("six") << QStringList{"6"} << 6;
    QTest::newRow("seven leaves it") << QStringList{"7"} << 4;
    QTest::newRow("two arguments leave it") << QStringList{"1", "2"} << 4;
    // A failed toInt() yields 0, and that 0 must not become the page.
    QTest::newRow("not a number") << QStringList{"x"} << 4;
}

void RequestTablesTest::focusPage()
{
    QFETCH(QStringList, args);
    QFETCH(int, page);
    // A starting page that no accepted row uses, so a refused change and an accepted one cannot
    // look alike.
    currentFocusPage = 4;
    m_dispatcher.dispatch(CURRENT_FOCUS_CHANGE, args);
    QCOMPARE(int(currentFocusPage), page);
}

void RequestTablesTest::unfinishedTaskDeletion_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("states");
    QTest::addColumn<QList<Call>>("expected");
    // What the screens get for a task that stays: the kind, then a name made of package,
    // underscore, market and softid. From "com.x", 2000 and 77 comes "com.x_200077".
    const QString shortApp = QStringLiteral("2") + sep + QStringLiteral("com.x_200077") + sep + QStringLiteral("0");
    // Both lines carry softid 77 and both are handed over: tasks are gathered into one call
    // without merging repeats.
    QTest::newRow("only deletable: one delTask, no notification")
        << int(MENTIONS_UI_DEL_DOWNLOAD_ALL_GOING) << QStringList{"21", "26"}
        << QList<Call>{{"delTask", 0, {"77", "77"}, false}};
    // Statuses 22 and 32 cannot be deleted, so each line is answered by itself with the
    // single-task code and the flag set, and delTask is not called with an empty list.
    QTest::newRow("none deletable: one 90013 per line")
        << int(MENTIONS_UI_DEL_DOWNLOAD_ALL_GOING) << QStringList{"22", "32"}
        << QList<Call>{{"notify", MENTIONS_UI_DEL_DOWNLOAD_SIGNAL, {shortApp}, true},
                       {"notify", MENTIONS_UI_DEL_DOWNLOAD_SIGNAL, {shortApp}, true}};
    // Status 22 is answered while the lines are read, and 24 is kept until the end, so the
    // notification comes before the deletion. The flag of delTask is true because this code
    // includes the files.
    QTest::newRow("with files: 90014 lines, then the collected tasks")
        << int(MENTIONS_UI_DEL_DOWNLOAD_ALL_LOCAL_GOING) << QStringList{"22", "24"}
        << QList<Call>{{"notify", MENTIONS_UI_DEL_DOWNLOAD_SIGNAL_LOCAL, {shortApp}, true},
                       {"delTask", 0, {"77"}, true}};
}

void RequestTablesTest::unfinishedTaskDeletion()
{
    QFETCH(int, code);
    QFETCH(QStringList, states);
    QFETCH(QList<Call>, expected);
    QStringList lines;
    for (const QString &state : states)
        lines << taskFields(state).join(sep);
    lines << QStringLiteral("short") + sep + QStringLiteral("line");  // too few fields: skipped
    m_dispatcher.dispatch(code, lines);
    QCOMPARE(m_calls, expected);
}

void RequestTablesTest::taskFilesStayInTheirFolder()
{
    const QString folder = settingFolder(settingValues().dlAppDir, sysInfoPaths().dlAppDir);
    QVERIFY(QDir().mkpath(folder));
    const QString inside = folder + QStringLiteral("/com.x_200077.apk");
    // Lies beside the task folder, exactly where "../victim" with ".apk" added would lead.
    const QString outside = QFileInfo(folder).absolutePath() + QStringLiteral("/victim.apk");
    for (const QString &path : {inside, outside}) {
        QFile f(path);
        // Opening for writing creates the file, so both exist beforehand and a removal can be
        // seen.
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // The middle field is the file's name without its ending. The first entry leads to a file in
    // the folder; the second climbs out of it and must be left alone.
    const QStringList removed = deleteTaskFiles({QStringLiteral("2") + sep + QStringLiteral("com.x_200077") + sep + "0",
                                                 QStringLiteral("2") + sep + QStringLiteral("../victim") + sep + "0"});
    // The result lists the paths really removed, so the refused entry does not appear in it.
    QCOMPARE(removed, QStringList{inside});
    QVERIFY(!QFile::exists(inside));
    QVERIFY(QFile::exists(outside));
    QFile::remove(outside);
}

void RequestTablesTest::connectionKindChange()
{
    // Starts from a phone on the WLAN, with the agent's host set to the phone's own address, so
    // that the return to the local host is visible.
    setAgentHost(QStringLiteral("192.168.1.5"));
    CurrentDevice phone;
    phone.info.device = QStringLiteral("192.168.1.5");
    phone.selected = true;
    setCurrentDevice(phone);
    m_dispatcher.dispatch(CHANGE_CONNECTTION_TYPE, {});
    // The device manager hears it last: it stops waiting for a phone or a driver.
    QCOMPARE(m_calls, (QList<Call>{{"dispatch", TRADE_PHONE_ANDROID_INITSDCARD, {""}},
                                   {"changeDevice", 0, {}},
                                   {"fromUi", CHANGE_CONNECTTION_TYPE, {}}}));
    // The targets are mere recorders, so the new host and the dropped selection are the work of
    // the table's row itself.
    QCOMPARE(agentHost(), QStringLiteral("127.0.0.1"));
    QVERIFY(!hasCurrentDevice());
    // The phone is no longer selected, but its record is kept: the change clears the selection and
    // not the device's details.
    QCOMPARE(currentDeviceInfo().info.device, QStringLiteral("192.168.1.5"));
}

void RequestTablesTest::askFirst_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QList<Call>>("expected");
    const QStringList ids{"3", "4"};
    // A setting of "0" asks and "1" goes ahead without asking. The ids are handed on unchanged in
    // both cases.
    QTest::newRow("ask") << "0" << QList<Call>{{"ask", TRADE_PHONE_ANDROID_CONTACT_DELETE, ids, false}};
    QTest::newRow("do not ask") << "1" << QList<Call>{{"dispatch", TRADE_PHONE_ANDROID_CONTACT_DELETE, ids}};
    QTest::newRow("another value does nothing") << "2" << QList<Call>{};
}

void RequestTablesTest::askFirst()
{
    QFETCH(QString, setting);
    QFETCH(QList<Call>, expected);
    setSetting("DELCONTACT", &SettingValues::delContact, setting);
    // True is expected for the third row as well: a setting that is neither "0" nor "1" still
    // counts as handled.
    QVERIFY(m_ui.dispatch(TRADE_PHONE_ANDROID_CONTACT_DELETE, {"3", "4"}));
    QCOMPARE(m_calls, expected);
}

// The first setting decides whether to ask, with "1" meaning no question. The second tells whether
// the files go too: it becomes the flag of the question, or selects the code that includes the
// files.
void RequestTablesTest::taskDeletionConfirmation_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("flag");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QList<Call>>("expected");
    const QStringList a{"line"};
    // Both settings are "0", which would ask. The raised flag passes them over and the request
    // goes to the dispatcher unchanged.
    QTest::newRow("flag set: straight to the dispatcher") << int(MENTIONS_UI_DEL_DOWNLOAD_ALL_GOING) << true << "0"
        << "0" << QList<Call>{{"dispatch", MENTIONS_UI_DEL_DOWNLOAD_ALL_GOING, a}};
    QTest::newRow("ask with the files line") << int(MENTIONS_UI_DEL_DOWNLOAD_ALL_GOING) << false << "0" << "1"
        << QList<Call>{{"ask", MENTIONS_UI_DEL_DOWNLOAD_ALL_GOING, a, true}};
    // Without a question the choice about the files can travel only in the code, so the plain code
    // is exchanged for the one that deletes files too.
    QTest::newRow("no question, files too: 90016") << int(MENTIONS_UI_DEL_DOWNLOAD_ALL_GOING) << false << "1" << "1"
        << QList<Call>{{"notify", MENTIONS_UI_DEL_DOWNLOAD_ALL_LOCAL_GOING, a, false}};
    QTest::newRow("no question, no files") << int(MENTIONS_UI_DEL_DOWNLOAD_ALL) << false << "1" << "0"
        << QList<Call>{{"notify", MENTIONS_UI_DEL_DOWNLOAD_ALL, a, false}};
    // The row before left the settings for several tasks at "1" and "0", so reading those by
    // mistake would keep the plain code and fail here.
    QTest::newRow("single task reads its own settings") << int(MENTIONS_UI_DEL_DOWNLOAD_SIGNAL) << false << "1" << "1"
        << QList<Call>{{"notify", MENTIONS_UI_DEL_DOWNLOAD_SIGNAL_LOCAL, a, false}};
    // The first setting allows going ahead, yet the second is neither "0" nor "1", and the request
    // is dropped instead of guessing about the files.
    QTest::newRow("a broken setting does nothing") << int(MENTIONS_UI_DEL_DOWNLOAD_ALL) << false << "1" << "x"
        << QList<Call>{};
}

void RequestTablesTest::taskDeletionConfirmation()
{
    QFETCH(int, code);
    QFETCH(bool, flag);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QList<Call>, expected);
    // The single-task code reads a pair of settings of its own; the other codes used here share
    // the pair below.
    if (code == MENTIONS_UI_DEL_DOWNLOAD_SIGNAL) {
        setSetting("DELDOWNLOADSIG", &SettingValues::delDownloadSig, first);
        setSetting("DELSIGNALLLOCAL", &SettingValues::delSignalLocal, second);
    } else {
        setSetting("DELDOWNLOADALL", &SettingValues::delDownloadAll, first);
        setSetting("DELALLLOCAL", &SettingValues::delAllLocal, second);
    }
    // Reaches the table through the pointer given to buildUiRequestTable, so the table need not be
    // built again.
    m_flag = flag;
    m_ui.dispatch(code, {"line"});
    QCOMPARE(m_calls, expected);
}

void RequestTablesTest::groupEditing_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QList<Call>>("expected");
    // The first argument tells the kind of edit: 16 adds, 17 renames and 18 deletes. It is taken
    // off before the request goes to the dispatcher.
    QTest::newRow("new group") << QStringList{"16", "Friends"}
        << QList<Call>{{"dispatch", TRADE_PHONE_ANDROID_GROUPS_INSERT, {"Friends"}}};
    // The dialog sends the id before the name and the dispatcher gets them swapped: "5", "Family"
    // becomes "Family", "5".
    QTest::newRow("rename: new name first, then the id") << QStringList{"17", "5", "Family"}
        << QList<Call>{{"dispatch", TRADE_PHONE_ANDROID_GROUPS_UPDATE, {"Family", "5"}}};
    QTest::newRow("rename without its name does nothing") << QStringList{"17", "5"} << QList<Call>{};
    // The question keeps the whole list, kind included, under the dialog's code.
    QTest::newRow("delete asks") << QStringList{"18", "5"}
        << QList<Call>{{"ask", MENTIONS_UI_SENDDATATO_POPUPEDITDIALOG, {"18", "5"}, false}};
    // A kind the row does not handle goes back unchanged under the return code, with the flag set.
    QTest::newRow("another kind returns to the dialog") << QStringList{"3", "x"}
        << QList<Call>{{"notify", MENTIONS_UI_RETURNDATATO_POPUPEDITDIALOG, {"3", "x"}, true}};
    QTest::newRow("empty does nothing") << QStringList() << QList<Call>{};
}

void RequestTablesTest::groupEditing()
{
    QFETCH(QStringList, args);
    QFETCH(QList<Call>, expected);
    m_ui.dispatch(MENTIONS_UI_SENDDATATO_POPUPEDITDIALOG, args);
    QCOMPARE(m_calls, expected);
}

void RequestTablesTest::localPackagesChosen()
{
    // First the cancelled dialog: it is opened, but the installer must not be called with an empty
    // list.
    m_chosenFiles.clear();
    QVERIFY(m_ui.dispatch(MARKET_APP_IMPORT, {}));
    QCOMPARE(m_calls, (QList<Call>{{"chooseFiles", 0, {"选择安装包", "*.apk *.tpk"}}}));
    m_calls.clear();
    m_chosenFiles = QStringList{"/a/x.apk", "/a/y.tpk"};
    QVERIFY(m_ui.dispatch(MARKET_APP_IMPORT, {}));
    // Index 0 is the dialog again and index 1 the installation. value() gives an empty Call when
    // there is none, so a missing installation fails the comparison instead of reading past the
    // end.
    QCOMPARE(m_calls.value(1), (Call{"install", 0, {"/a/x.apk", "/a/y.tpk"}}));
}

void RequestTablesTest::restoreFolderCancelledStillNotifies()
{
    setRestorePath(QStringLiteral("/kept"));
    // An empty folder is what cancelling looks like to the table.
    m_chosenFolder.clear();
    m_ui.dispatch(TRADE_VL_IMPORT_SETIMPORT_PATH, {});
    // The notification carries the path in force, since cancelling supplies no new one.
    QCOMPARE(m_calls.value(0), (Call{"notify", TRADE_VL_IMPORT_SETIMPORT_PATH, {restorePath()}, false}));
    // Only the code of the second call is compared; its target and arguments are left open.
    QCOMPARE(m_calls.value(1).code, int(TRADE_UIREQUEST_GETBACUP_RECORD));
    QCOMPARE(m_calls.value(2), (Call{"reshow", TRADE_VL_IMPORT_SETIMPORT_PATH, {}, false}));
    // The total matters because value() would not reveal a fourth call.
    QCOMPARE(m_calls.size(), 3);
}

void RequestTablesTest::backupCancelClearsItsFlags()
{
    // Raises every flag first, so that a cleared one stands out and one wrongly cleared can be
    // noticed.
    for (auto &flag : transferRunFlags)
        flag = true;
    m_ui.dispatch(TRADE_VL_BACKUP_CANCEL, {"0"});
    // "0" stops the backup side and leaves the restore flag up; "1" below then clears a restore
    // flag.
    QVERIFY(!transferRunFlags[TransferSmsBackup]);
    QVERIFY(transferRunFlags[TransferSmsRestore]);
    m_ui.dispatch(TRADE_VL_BACKUP_CANCEL, {"1"});
    QVERIFY(!transferRunFlags[TransferCallLogsRestore]);
    m_ui.dispatch(TRADE_VL_BACKUP_CANCEL, {});  // too short: nothing
}

// No GUI application is needed, because the windows and dialogs are replaced by callbacks.
QTEST_GUILESS_MAIN(RequestTablesTest)
#include "tst_requesttables.moc"
