// Program-wide string constants: agent protocol fragments, adb command words, paths, web endpoints
// and the texts of the native widgets. Built before main() runs; retranslateUiTexts() assigns the
// user-visible ones again once the application object exists.
#pragma once

#include <QString>
#include <QUrl>

// name, text
#define MARLO_UI_TEXTS(X) \
    X(mainWindowTitle, "青梧手机助手(T岚定制版)") \
    X(txtMakerSite, "青梧主站") \
    X(txtQuit, "退出") \
    X(txtChooseDownloadDir, "选择下载路径") \
    X(txtChooseBackupDir, "选择备份路径") \
    X(txtChooseWallpaperDir, "选择壁纸路径") \
    X(txtChooseScreenshotDir, "选择截屏路径") \
    X(txtChooseDir, "选择路径") \
    X(txtChoosePicture, "选择图片") \
    X(txtExportSms, "导出短信") \
    X(txtChooseMusic, "选择 music") \
    X(txtChooseApk, "选择安装包") \
    X(txtUnnamedFile, "./未命名") \
    X(txtScreenshotPrefix, "青梧手机助手_") \
    X(txtSaveScreenshot, "保存青梧手机截图") \
    X(txtScreenshotNotSaved, "截图保存失败，请检查保存路径是否可写！") \
    X(txtApkFileType, "Android 程序安装包 (.apk)") \
    X(txtAssociateApk, "关联APK文件") \
    X(txtAssociateApkQuestion, "是否关联APK文件，让程序安装更简单?") \
    X(txtOk, "确定") \
    X(txtCancel, "取消") \
    X(txtDontRemind, "不再提醒") \
    X(txtAlsoDeleteLocal, "同时删除本地文件") \
    X(txtDeleteSms, "删除短信") \
    X(txtDeleteThreadsQuestion, "是否删除已选择短信会话?") \
    X(txtDeleteSmsQuestion, "是否删除此短信?") \
    X(txtSendEmptySmsQuestion, "是否确定发送空短信?") \
    X(txtSendSms, "发送短信") \
    X(txtSmsBusy, "短信发送正忙，请稍后再试！") \
    X(txtSmsNotSent, "短信发送失败，内容已保留，请检查手机连接后重试！") \
    X(txtDeleteContact, "删除联系人") \
    X(txtDeleteContactsQuestion, "是否删除已选择联系人?") \
    X(txtDeleteSoft, "删除软件") \
    X(txtDeleteSoftQuestion, "是否删除已选择软件?") \
    X(txtDeleteTask, "删除任务") \
    X(txtDeleteDoneTasksQuestion, "是否删除全部已完成任务?") \
    X(txtDeleteAllTasksQuestion, "是否删除全部任务?") \
    X(txtDeleteTaskQuestion, "是否删除此任务?") \
    X(txtAddGroup, "添加分组") \
    X(txtGroupExistsQuestion, "此分组已存在，是否确定继续？") \
    X(txtDeleteGroup, "删除分组") \
    X(txtDeleteGroupQuestion, "确定要删除选中的分组吗?\n删除时不会删除组内联系人 。") \
    X(txtFtpTool, "FTP管理工具") \
    X(txtCheckSdCard, "请检查SD卡是否安装!") \
    X(txtLoadingData, "正在获取数据，请稍候!") \
    X(txtSelectContact, "选择联系人") \
    X(txtNoContactSelected, "未选择联系人") \
    X(txtSelectCallLog, "选择通话记录") \
    X(txtNoCallLogSelected, "未选择通话记录") \
    X(txtSelectSms, "选择短信") \
    X(txtNoSmsSelected, "未选择短信") \
    X(txtSelectApp, "选择应用") \
    X(txtNoAppSelected, "未选择应用") \
    X(txtSelectMusic, "选择音乐") \
    X(txtNoMusicSelected, "未选择音乐") \
    X(txtSelectPicture, "选择图片") \
    X(txtNoPictureSelected, "未选择图片") \
    X(txtFillRecipient, "填写收件人") \
    X(txtNoRecipient, "未填写收件人") \
    X(txtAppMove, "应用搬家") \
    X(txtNoAppToMove, "未选择要搬家的应用") \
    X(txtAppAlreadyThere, "应用已存在目标位置,\n无需移动。") \
    X(txtNetworkState, "网络状态") \
    X(txtWlanLost, "WLAN连接断开,请尝试USB连接模式") \
    X(txtDebugMode, "调试模式") \
    X(txtUsbDebugOff, "USB调试模式未开启\n从手机开启USB调试模式,重新连接手机") \
    X(txtNotice, "提示") \
    X(txtBackupBusy, "数据中读取中\n暂时无法使用备份还原") \
    X(txtMusicUnsupported, "不支持该音乐") \
    X(txtMusicFormatUnsupported, "暂时不支持该格式的音乐！") \
    X(txtPlayMusic, "播放音乐") \
    X(txtPhoneFilesUnreachable, "无法读取手机上的文件，请检查手机连接后重试！") \
    X(txtItems, "条") \
    X(txtHundredItems, "百条") \
    X(txtThousandItems, "千条") \
    X(txtSeconds, "秒") \
    X(txtMinutes, "分") \
    X(txtHours, "时") \
    X(txtDays, "日") \
    X(txtAllContacts, "全部联系人") \
    X(txtNewSms, "新建短信") \
    X(txtRecipientLabel, "收件人 :") \
    X(txtTyped, "已输入") \
    X(txtCharacters, "字符") \
    X(txtSend, "      发送") \
    X(txtSendSmsButton, "      发送短信") \
    X(txtSendCardC, "      C卡发送") \
    X(txtSendCardG, "      G卡发送") \
    X(txtCardC, "C 卡") \
    X(txtCardG, "G 卡") \
    X(txtSendSmsOneSim, "发送短信 : ") \
    X(txtTpkTooLarge, "安装失败，数据包解压后有 %1 MB，超过上限 %2 MB") \
    X(txtTpkNoSpace, "安装失败，数据包解压需要 %1 MB，磁盘只剩 %2 MB") \
    X(txtTpkGrew, "安装失败，数据包解压后比它的目录所列的大")

// Texts assigned again as plain text rather than through the translation function.
#define MARLO_PLAIN_TEXTS(X) \
    X(txtInvalidCode, "无效的验证码") \
    X(txtCheckCode, "请核对验证码并查看网络\n是否正常,守护是否安装\n并打开。") \
    X(appInternalName, "marlo") \
    X(appIconPath, ":/Image/VL.png") \
    X(agentFinishCmd, "{\"cmd\":\"finish\"}$")

// Constants that keep their first value.
#define MARLO_FIXED_TEXTS(X) \
    X(pathSlash, "/") \
    X(cfgFileRelPath, "Resources/etc/marlo.cfg") \
    X(homeEnvPrefix, "MARLO_HOME=") \
    X(cfgEnvPrefix, "APP_MARLO_CFG_FILE=") \
    X(apkIconRelPath, "Resources/logo/VLAPK.ico") \
    X(uiFontFamily, "微软雅黑") \
    X(agentCmdPrefix, "{\"cmd\":\"") \
    X(agentMsgSuffix, "}$") \
    X(agentListBegin, "[") \
    X(agentListEnd, "]$") \
    X(agentTerminator, "$") \
    X(agentStateDone, "{\"state\":\"done\"}$") \
    X(agentStateError, "{\"state\":\"error\"}$") \
    X(agentStateReady, "{\"state\":\"ready\"}$") \
    X(agentStateSuccess, "{\"state\":\"success\"}") \
    X(agentErrorPrefix, "{\"error\":\"Exception:") \
    X(agentProgressQueryCmd, "{\"cmd\":\"progress_query\"}$") \
    X(httpRequestPrefix, "{\"request\":") \
    X(httpRequestSuffix, "\"}}") \
    X(adbClientName, "/vellumar_helper") \
    X(argSeparator, " ") \
    X(adbStartServerCmd, "start-server \n") \
    X(adbKillServerCmd, "kill-server \n") \
    X(adbDevicesCmd, "devices \n") \
    X(adbBroadcastCmd, "shell am broadcast -a") \
    X(agentStartAction, "com.vellumar.service.start \n") \
    X(adbForwardCmd, "forward") \
    X(adbTcpPrefix, "tcp:") \
    X(adbInstallCmd, "install") \
    X(backendClientPath, "/pc/api/pcClient")

#define MARLO_DECLARE_TEXT(name, text) extern QString name;
MARLO_UI_TEXTS(MARLO_DECLARE_TEXT)
MARLO_PLAIN_TEXTS(MARLO_DECLARE_TEXT)
MARLO_FIXED_TEXTS(MARLO_DECLARE_TEXT)
#undef MARLO_DECLARE_TEXT

// Web endpoints; their hosts come from the configuration (applyWebEndpoints).
extern QString marketHost;        // partner market's API host (port 80)
extern QString marketApiUrl;      // "http://" + marketHost + "/pc/api"
extern QString backendHost;       // the maker's backend: the same host as the market's
extern QString wallpaperApiHost;  // the maker's domain, wallpaper recommendations
extern QString makerSiteUrl;      // the maker's web site, opened from the tray menu

// Assigns the web endpoints from their hosts; an empty argument keeps the built-in default.
void applyWebEndpoints(const QString &market, const QString &wallpaper, const QString &makerSite);

// The market pages beyond the partner's sections (which live on marketHost): the outside market's
// start page and the partner's PC start page.
extern QString outerMarketUrl;
extern QString partnerPcStartUrl;
// Assigns them; an empty argument keeps the built-in default.
void applyMarketPageUrls(const QString &outerMarket, const QString &partnerPcStart);
// The wallpaper screen's two web pages: the wallpaper partner's host (its pages live under
// "/vellumar.php?") and the second wallpaper site's start page. Assigned from the configuration; an
// empty argument keeps the built-in default.
extern QString wallpaperPageHost;
extern QString fpWallpaperUrl;
void applyWallpaperPageUrls(const QString &pageHost, const QString &secondSite);
// Whether a page at that address may talk to the program through the market bridge: http(s) on
// the partner's host, the outside market's or one of the two wallpaper sites' (host and port compared).
bool isMarketBridgeUrl(const QUrl &url);

// Assigns the user-visible texts again through the translation function. Called once, first
// thing in the main window's set-up.
void retranslateUiTexts();
