// Texts, colours, fonts and picture paths of the screens. Shared values first, then the texts
// each screen shows, named after the file and element that shows them ("_s" success, "_e" error).
.pragma library

// ---- shared values -----------------------------------------------------------------------------
var numBaseofkSwichM = 1024;
var numOneHundred = 100;
var numMargin = 20;

var color_transparent = "#00FFFFFF";
var TEXT_COLOR = "#646464";
var colorSettingCurrentPageColor = "#139AC7";
var colorFrameLine = "#66000000";
// The window's face, as the face picture (bg.png) paints it: its gradient and its edge line.
var colorFaceTop = "#f6f8fb";
var colorFaceBottom = "#e8edf3";
var colorFaceEdge = "#9aa7b5";
var colorTitle = "#2b2b2b";
var colorLink = "#006ce6";
var colorLinkHover = "#C600AA";
var colorDisabledText = "#B3B3B3";
var colorNavText = "#b2eaf5";
var colorSplitLine = "#dfdfdf";
var colorStepText = "#4FAEDB";
var colorProgressText = "#027CA3";
var colorSpaceBarBg = ["#E4E9EE", "#EEF2F5", "#F7F9FB"];
var colorSpaceBarFill = ["#3DA8E0", "#2B8FD0", "#1B74B8"];
var colorSpaceBarFillFull = ["#F28C4B", "#E46A2A", "#CC4F14"];

var textType = "微软雅黑";

// navigation keys of the pages
var strPageHome = "homePage";
var strPageContactMobile = "mobileContact";
var strPageContactCalllog = "contactCalllog";
var strPageMessageTotal = "messageTotal";
var strPageMessageUnread = "messageUnread";
var strPageMarketInstalled = "marketInstalled";
var strPageMarketCanUpdate = "marketCanUp";
var strPageWallpaper = "wallpaperPage";
var strPageMusic = "musicPage";
var strPageVideo = "videoPage";

// pictures of the frame and the top bar
var img_top_bg = "qrc:/Image/main_top/top_bg.png";
var img_statusBar = "qrc:/Image/statusBar.png";
var img_round_l_up = "qrc:/Image/home/round_l_up.png";
var img_round_r_up = "qrc:/Image/home/round_r_up.png";
var img_round_l_down = "qrc:/Image/home/round_l_down.png";
var img_round_r_down = "qrc:/Image/home/round_r_down.png";
var img_top_line = "qrc:/Image/main_top/top_line.png";
var img_top_min = "qrc:/Image/main_top/btn_min.png";
var img_top_max = "qrc:/Image/main_top/btn_max.png";
var img_top_restore = "qrc:/Image/main_top/btn_restore.png";
var img_top_close = "qrc:/Image/main_top/btn_close.png";
var img_top_feedback = "qrc:/Image/main_top/btn_feedback.png";
var img_top_setting = "qrc:/Image/main_top/btn_setting.png";
var img_top_search = "qrc:/Image/main_top/search.png";
var img_top_search_bg = "qrc:/Image/main_top/top_search_bg_active.png";
var img_top_ctrl_h = "qrc:/Image/main_top/ctrl_bg_h.png";
var img_top_ctrl_p = "qrc:/Image/main_top/ctrl_bg_p.png";
var img_top_close_h = "qrc:/Image/main_top/close_bg_h.png";
var img_top_close_p = "qrc:/Image/main_top/close_bg_p.png";
var img_nav_bg_h = "qrc:/Image/main_top/nav_bg_h.png";
var img_nav_bg_p = "qrc:/Image/main_top/nav_bg_p.png";
var img_numMention = "qrc:/Image/main_top/num_mention.png";
var img_numMention_wide = "qrc:/Image/main_top/num_mention_wide.png";

// the three pictures of each navigation button: normal, pressed (selected), hover
var homeSourceN = "qrc:/Image/main_top/nav_home.png";
var homeSourceP = "qrc:/Image/main_top/nav_home_p.png";
var homeSourceH = "qrc:/Image/main_top/nav_home.png";
var contactSourceN = "qrc:/Image/main_top/nav_contact.png";
var contactSourceP = "qrc:/Image/main_top/nav_contact_p.png";
var contactSourceH = "qrc:/Image/main_top/nav_contact.png";
var messageSourceN = "qrc:/Image/main_top/nav_message.png";
var messageSourceP = "qrc:/Image/main_top/nav_message_p.png";
var messageSourceH = "qrc:/Image/main_top/nav_message.png";
var softSourceN = "qrc:/Image/main_top/nav_soft.png";
var softSourceP = "qrc:/Image/main_top/nav_soft_p.png";
var softSourceH = "qrc:/Image/main_top/nav_soft.png";
var musicSourceN = "qrc:/Image/main_top/nav_music.png";
var musicSourceP = "qrc:/Image/main_top/nav_music_p.png";
var musicSourceH = "qrc:/Image/main_top/nav_music.png";
var wallpaperSourceN = "qrc:/Image/main_top/nav_wallpaper.png";
var wallpaperSourceP = "qrc:/Image/main_top/nav_wallpaper_p.png";
var wallpaperSourceH = "qrc:/Image/main_top/nav_wallpaper.png";
var videoSourceN = "qrc:/Image/main_top/nav_video.png";
var videoSourceP = "qrc:/Image/main_top/nav_video_p.png";
var videoSourceH = "qrc:/Image/main_top/nav_video.png";

// pictures of the home page and the connection screens
var img_home_phone_housing = "qrc:/Image/home/home_phone_housing.png";
var img_home_phone_def = "qrc:/Image/home/home_phone_def.png";
var img_home_connecting = "qrc:/Image/home/connecting_ring.png";
var img_home_tick = "qrc:/Image/home/tick.png";
var img_home_calltime = "qrc:/Image/home/stat_call.png";
var img_home_sms = "qrc:/Image/home/stat_sms.png";
var img_home_storage_phone = "qrc:/Image/home/storage_phone.png";
var img_home_storage_sd = "qrc:/Image/home/storage_sd.png";
var img_home_btn_n = "qrc:/Image/home/hometop/start_backup_n.png";
var img_home_btn_h = "qrc:/Image/home/hometop/start_backup_h.png";
var img_home_btn_p = "qrc:/Image/home/hometop/start_backup_p.png";
var img_battery_full = "qrc:/Image/home/battery_full.png";
var img_battery_wlan = "qrc:/Image/home/battery_wlan.png";
var img_usb_icon = "qrc:/Image/connectMoelSelect/usb_icon.png";
var img_usb_icon_p = "qrc:/Image/connectMoelSelect/usb_icon_p.png";
var img_wifi_icon = "qrc:/Image/connectMoelSelect/wifi_icon.png";
var img_wifi_icon_p = "qrc:/Image/connectMoelSelect/wifi_icon_p.png";
var img_arrow_down = "qrc:/Image/connectMoelSelect/arrow_down.png";
var img_current_arrow = "qrc:/Image/home/current_arrow.png";
var img_usb_operate_guide = "qrc:/Image/connectMoelSelect/usb_operate_guide.png";
var img_returnToMainUI_n = "qrc:/Image/connectMoelSelect/returnToMainUI_n.png";
var img_returnToMainUI_h = "qrc:/Image/connectMoelSelect/returnToMainUI_h.png";
var img_returnToMainUI_p = "qrc:/Image/connectMoelSelect/returnToMainUI_p.png";
var img_green_btn_n = "qrc:/Image/connectMoelSelect/green_btn_n.png";
var img_green_btn_h = "qrc:/Image/connectMoelSelect/green_btn_h.png";
var img_green_btn_p = "qrc:/Image/connectMoelSelect/green_btn_p.png";
var img_connect_btn_n = "qrc:/Image/connectMoelSelect/connect_btn_n.png";
var img_connect_btn_h = "qrc:/Image/connectMoelSelect/connect_btn_h.png";
var img_connect_btn_p = "qrc:/Image/connectMoelSelect/connect_btn_p.png";
var img_connect_btn_d = "qrc:/Image/connectMoelSelect/connect_btn_d.png";
var img_SN_a = "qrc:/Image/connectMoelSelect/SN_a.png";
var img_SN_b = "qrc:/Image/connectMoelSelect/SN_b.png";
var img_SN_c = "qrc:/Image/connectMoelSelect/SN_c.png";
var img_vellumar_QR = "qrc:/Image/connectMoelSelect/vellumar_QR.png";
var img_dialog_top_left = "qrc:/Image/global/dlg_top_left.png";
var img_dialog_top = "qrc:/Image/global/dlg_top.png";
var img_dialog_top_right = "qrc:/Image/global/dlg_top_right.png";
var img_dialog_left = "qrc:/Image/global/dlg_left.png";
var img_dialog_right = "qrc:/Image/global/dlg_right.png";
var img_dialog_bottom_left = "qrc:/Image/global/dlg_bottom_left.png";
var img_dialog_bottom = "qrc:/Image/global/dlg_bottom.png";
var img_dialog_bottom_right = "qrc:/Image/global/dlg_bottom_right.png";

// the shared pop-up frame
var img_customPopup_top_left = img_dialog_top_left;
var img_customPopup_top = img_dialog_top;
var img_customPopup_top_right = img_dialog_top_right;
var img_customPopup_left = img_dialog_left;
var img_customPopup_right = img_dialog_right;
var img_customPopup_bottom_left = img_dialog_bottom_left;
var img_customPopup_bottom = img_dialog_bottom;
var img_customPopup_bottom_right = img_dialog_bottom_right;
var img_backup_top_bg = "qrc:/Image/backup/backup_top_bg.png";
var img_backup_close_n = "qrc:/Image/backup/backup_close_n.png";
var img_backup_close_h = "qrc:/Image/backup/backup_close_h.png";
var img_backup_close_p = "qrc:/Image/backup/backup_close_p.png";
var img_backup_min_n = "qrc:/Image/backup/backup_min_n.png";
var img_backup_mentions_icon = "qrc:/Image/backup/backup_mentions_icon.png";

// the task bar's status strip
var img_task_success = "qrc:/Image/main_task/task_oprationmentions_s.png";
var img_task_error = "qrc:/Image/main_task/task_oprationmentions_f.png";
var img_task_loading = "qrc:/Image/main_task/loading.png";
var img_task_bg = "qrc:/Image/main_task/task_bg_gradient.png";
var img_task_bg_s = "qrc:/Image/main_task/task_bg_gradient_s.png";
var img_task_bg_e = "qrc:/Image/main_task/task_bg_gradient_e.png";
var img_task_pulldown_s = "qrc:/Image/main_task/taskPulldownBg_s_n.png";
var img_task_pulldown_s_g = "qrc:/Image/main_task/taskPulldownBg_s_g.png";
var img_task_pulldown_s_r = "qrc:/Image/main_task/taskPulldownBg_s_r.png";
var img_task_pulldown_l = "qrc:/Image/main_task/taskPulldownBg_l_n.png";
var img_task_pulldown_l_g = "qrc:/Image/main_task/taskPulldownBg_l_g.png";
var img_task_pulldown_l_r = "qrc:/Image/main_task/taskPulldownBg_l_r.png";
var img_task_new = "qrc:/Image/main_task/task_new.png";
var img_process_state = "qrc:/Image/main_task/IprocessState_img.png";

// ---- QML文件中所用到的文字显示部分定义 ------------------------------------------------------------
var strTitle = "青梧手机助手";
var strProductLine = "青梧手机助手(T岚定制版)";
var strVersionDefault = "1.6.0.1.6509";
var strBeta = "Beta";

// main.qml
var strMainConnecting = "正在连接……";
var strMainDownloadDriver = "正在下载驱动……";
var strMainInstallDemon = "正在安装守护……";
var strMainConnectFailed = "连接失败";
var strMainSearchHolder = "搜索您想要的内容...";
var strMainFeedback = "反馈";
var strMainSetting = "设置";
var strRootYes = "已获得Root权限";
var strRootNo = "未获得Root权限";

// TopMenuControl.qml: the navigation buttons
var strNavHome = "主页";
var strNavContact = "通讯";
var strNavMessage = "短信";
var strNavSoft = "软件";
var strNavMusic = "音乐";
var strNavWallpaper = "壁纸";
var strNavVideo = "视频";

// UnconnectPhoneUi.qml
var strUnconnectNoDevice = "未检测到移动设备";
var strUnconnectBack = "返回连接界面";
var strEmptyContact = "通讯录";
var strEmptyMessage = "短信";
var strEmptySoft = "软件";
var strEmptyMusic = "音乐";
var strEmptyPageNote = "连接手机后，这里会显示手机上的";

// HomeLeft_NOConnect.qml
var strHomeNoConnect = "设备尚未连接上";

// ISystemInitTip.qml
var strInitTipText = "为了保证您的手机与电脑正常连接，需要在您的手机上安装青梧手机助手。";
var strInitTipFeatures = ["与电脑进行WLAN连接。", "快速安装海量应用，免费不花流量", "管理联系人方便快捷",
                          "资料备份还原安枕无忧", "短信收发随心所欲"];
var strInitTipTrouble = ["1、请尝试重新插拔手机", "2、请重启电脑后再尝试连接", "3、请尝试插入主机后侧的USB接口",
                         "4、请重新打开USB调试模式"];
// The steps that give this user access to a phone of the vendor (four hexadecimal digits).
function accessSteps(vendorId) {
    var vid = String(vendorId).toLowerCase();
    return ["电脑没有打开这部手机的权限，请按以下步骤处理：",
            "1、安装 Debian 的软件包 android-sdk-platform-tools-common（sudo apt install android-sdk-platform-tools-common）",
            "2、或者添加 udev 规则，例如在 /etc/udev/rules.d/51-android.rules 中写入：",
            "SUBSYSTEM==\"usb\", ATTR{idVendor}==\"" + vid + "\", TAG+=\"uaccess\"",
            "3、然后重新插拔手机"];
}

// HomeRight.qml: the month statistics
var strStatTitle = "本月数据统计";
var strStatCall = "呼出统计 :";
var strStatSms = "本月短信 :";
var strHour = "小时";
var strMinute = "分钟";
var strSecond = "秒";

// HomeBottomUI.qml
var strGaugePhone = "手机";
var strGaugeSd = "SD卡";
var strBtnSdManager = "SD卡管理";
var strBtnBackup = "备份";
var strBtnRestore = "还原";
var strNoSdCard = "无SD卡";

// IConnectModelSelect.qml
var strUsbTitle = "使用USB数据线连接电脑";
var strUsbLine = "连接前请将手机的USB调试模式打开";
var strWifiTitle = "使用WLAN连接电脑";
var strWifiLine = "在手机端打开青梧手机助手获取验证码";
var strConnectBtn = "连接";
var strUsbHowTo = "如何打开USB调试模式?";
var strWifiHowTo = "如何获取WLAN连接验证码？";
var strCodeError = "验证码错误或已过期";
var strOffline = "离线";
var strAndroidPhone = "Android phone";
var strAndroidPhoneTitle = "Android Phone";
var strAndroidDevice = "Android Device";
var strCodeHolder = "请输入验证码";

// ChangeDeviceDlg.qml
var strChangeConnectType = "切换连接方式";

// IUsbOperateGuide.qml
var strGuideReturn = "返回主页";
var strGuideOpened = "已打开，开始连接";
var strGuideTitle = "开启USB调试模式";
var strGuideSteps = ["打开手机的【设置】", "进入【关于手机】，连续点击【版本号】七次", "返回【设置】，进入【开发者选项】",
                     "打开【USB调试】，在弹出的对话框中点【确定】"];

// IHowToGetWLANapk.qml
var strHowToTitle = "如何获取WLAN连接验证码？";
var strHowToStep1 = "第一步： 使用WLAN连接手机前，请确保您的手机已经安装了青梧手机助手手机端,安装方法有以下几种：";
var strHowToWayBrowser = "在手机浏览器中打开下载地址 %1 ，下载并安装青梧手机助手手机端。";
var strHowToWayQR = "使用二维码扫描安装，请使用手机上的二维码扫描工具扫描右图,按提示操作即可。";
var strHowToWayUsb = "使用USB数据线连接,连接成功后,青梧会自动为您安装。";
var strHowToStep2 = "第二步： 在手机上启动青梧手机助手,点击【使用WLAN连接】按钮,即可获取验证码。";

// IoperateStatusTip.qml: outcomes of operations
var strContactInsert_s = "联系人添加成功";
var strContactInsert_e = "联系人添加失败";
var strContactUpdate_s = "联系人修改成功";
var strContactUpdate_e = "联系人修改失败";
var strContactDelete_s = "联系人删除成功";
var strContactDelete_e = "联系人删除失败";
var strSmsDelete_s = "短信删除成功";
var strSmsDelete_e = "短信删除失败";
var strSmsDelConversation_s = "短信会话删除成功";
var strSmsDelConversation_e = "短信会话删除失败";
var strSmsSend_s = "短信发送成功";
var strSmsSend_e = "短信发送失败";
var strContactUnstar_s = "联系人取消收藏成功";
var strContactUnstar_e = "联系人取消收藏失败";
var strContactStar_s = "联系人收藏成功";
var strContactStar_e = "联系人收藏失败";
var strCalllogDelete_s = "通话记录删除成功";
var strCalllogDelete_e = "通话记录删除失败";
var strPhotoImport_s = "图片导入成功";
var strPhotoImport_e = "图片导入失败";
var strAudioImport_s = "音乐导入成功";
var strAudioImport_e = "音乐导入失败";
var strLoading = "正在获取数据";
var strMainUiOffline_e = "Android设备离线,请重新连接";
var strMainUiService_e = "服务启动失败,请重新连接";
var strLoadContact = "正在获取联系人数据...";
var strLoadMessage = "正在获取短信数据...";
var strLoadSoft = "正在获取应用数据...";
var strLoadPicture = "正在获取图片数据...";
var strLoadMusic = "正在获取音乐数据...";
var strInstall_s = "安装成功";
var strInstallStorage_e = "手机存储空间不足";
var strInstallExists_e = "安装包已经存在";
var strInstallCert_e = "签名不一致,建议卸载后安装";
var strInstallMedia_e = "外部存储不可用";
var strInstall_e = "安装失败";
var strSystemReady_s = "系统初始化完成";
var strWallpaper_s = "壁纸设置成功";
var strWallpaper_e = "壁纸设置失败";
var strRingtone_s = "铃声设置成功";
var strRingtone_e = "铃声设置失败";
var strMusicDelete_s = "音乐删除成功";
var strMusicDelete_e = "音乐删除失败";
var strPicDelete_s = "图片删除成功";
var strPicDelete_e = "图片删除失败";
var strCall_s = "拨打成功";
var strCall_e = "拨打失败";
var strRepeatDownload_e = " 已存在于任务队列";
var strSoftError_e = "安装失败，错误的安装包！";
var strPicPush_s = "图片推送成功";
var strPicPush_e = "图片推送失败";
var strFeedbackEmpty_e = "亲,反馈内容不能为空哦";
var strFeedback_s = "反馈成功,我们会及时修正";
var strFeedback_e = "亲,您的网络有问题哦";
var strDriverDownload_e = "驱动下载失败";
var strDriverInstall_e = "驱动安装失败";
var strAddGroup_s = "添加分组成功";
var strAddGroup_e = "添加分组失败";
var strRepeatPic = "您已经添加了一张相同图片";
var strApkMemory_e = "手机内存已满，无法安装守护！";
var strApkConnect_e = "手机连接失败，请重新连接手机！";
var strUninstall_s = "卸载成功";
var strUninstall_e = "卸载失败";
var strUninstallOnPhone = "请在手机端完成卸载";
var strUninstallRootWlan = "已在手机端完成卸载";
var strInstallOnPhoneDone = "已在手机端完成安装";
var strInstallOnPhone = "请在手机端进行安装";
var strUnauthorized = "未授权";
var strNoPermission = "无访问权限";
var strMainUiDatabase_e = "无法创建本机数据,请检查磁盘空间和权限";
var strLoadFailedMain_e = "手机信息读取失败";
var strLoadFailedContact_e = "联系人和通话记录读取失败";
var strLoadFailedMessage_e = "短信读取失败";
var strLoadFailedSoft_e = "应用读取失败";
var strLoadFailedMusic_e = "音乐读取失败";
var strLoadFailedPicture_e = "图片读取失败";
var strSystemPartly_e = "部分数据读取失败,请重新连接手机";
var strAgentLost_e = "与手机的连接已断开,部分数据读取失败,请重新连接手机";
var strLoadFailedValue = "读取失败";

// The installed and updatable app pages of the market screen and their details panes.
var strSoftName = "名称";
var strSoftSize = "大小";
var strSoftPlace = "位置";
var strSoftOperate = "操作";
var strSoftOnSdCard = "SD卡";
var strSoftOnPhone = "手机内存";
var strSoftMoving = "正在移动...";
var strSoftMoveWaiting = "等待移动";
var strSoftInstall = "安装";
var strSoftUninstall = "卸载";
var strSoftUpgrade = "升级";
var strSoftRefresh = "刷新";
var strSoftToSdCard = "移到SD卡";
var strSoftToPhone = "移到内存";
var strSoftVersion = "版本";
var strSoftUpgradeTo = "可升级至版本";
var strSoftSizeLabel = "大小：";
var strSoftDetails = "应用详情";
var strSoftMore = "更多";
var strSoftLess = "收起";
var strSoftPermissions = "数据权限";
var strSoftPermissionsOpen = "展开查看";
var strSoftPermissionsClose = "收起查看";
var strSoftNoPermissions = "暂无权限说明";
var strSoftGuessTitle = "青梧猜你可能喜欢以下应用：";
var strSoftGuessNext = "换一组";
var strSoftNoGuess = "暂无该应用的猜你喜欢";
var strSoftNoDetails = "暂无应用详情";
var strSoftNoUpdate = "您的应用都是最新版，暂无可更新应用!";
var colorSoftDangerous = "#FF7F02";
var img_soft_default = "qrc:/Image/contact/head_def.png";
var img_soft_uninstall = "qrc:/Image/market/soft_uninstall.png";
var img_soft_uninstall_h = "qrc:/Image/market/soft_uninstall_h.png";
var img_soft_update = "qrc:/Image/market/soft_update.png";
var img_soft_update_h = "qrc:/Image/market/soft_update_h.png";
var img_soft_cancel = "qrc:/Image/market/soft_cancel.png";
var img_soft_limit_danger = "qrc:/Image/market/limit_danger.png";
var img_soft_limit_normal = "qrc:/Image/market/limit_normal.png";
var img_soft_noupdate = "qrc:/Image/market/soft_noupdate.png";
var img_soft_top_install = "qrc:/Image/market/top_install.png";
var img_soft_top_uninstall = "qrc:/Image/market/top_uninstall.png";
var img_soft_top_upgrade = "qrc:/Image/market/top_upgrade.png";
var img_soft_top_move = "qrc:/Image/market/top_move.png";
var img_soft_top_refresh = "qrc:/Image/contact/contact_top_fresh_n.png";

// The feedback window.
var strFeedbackHeading = "您碰到了哪些问题了";
var strFeedbackWish = "需要新功能: ";
var strFeedbackComment = "详细意见: ";
var strFeedbackSend = "发送";
var feedbackRows = [
    { title: "连接问题", labels: ["驱动安装不上", "连接不稳定", "无法识别设备"] },
    { title: "资源问题", labels: ["资源太少", "资源下载太慢", "更新不及时"] },
    { title: "功能设计", labels: ["界面不好看", "功能太少了", "操作不方便"] }
];

// The home page's screenshot panel.
var strShotRefresh = "刷新";
var strShotTake = "截屏";
var strShotSaveFile = "保存截屏文件";
var strShotToClipboard = "复制到剪贴板";
var strShotWithHousing = "包含手机外壳";
var strShotSize = "保存图片大小";
var strShotSizeBig = "大";
var strShotSizeMiddle = "中";
var strShotSizeSmall = "小";
var strShotOpenCurrent = "打开当前文件夹";
var strShotOpenDefault = "打开默认文件夹";
var strShotSetDefault = "设置默认保存位置";
var strShotWlanTitle = "提示";
var strShotWlanNote = "WLAN连接暂不支持截屏，请使用USB连接模式";
var img_shot_radio_on = "qrc:/Image/backup/backup_itemselect_on.png";
var img_shot_radio_normal = "qrc:/Image/backup/backup_itemselect_nomal.png";
var img_shot_radio_hover = "qrc:/Image/backup/backup_itemselect_h.png";

// The market screen.
var strMarketManager = "应用管理";
var strMarketInstalled = "已安装应用";
var strMarketCanUpdate = "可更新应用";
var strMarketMarkets = "应用市场";
var strMarketTarn = "软件中心";
var strMarketGames = "游戏中心";
var strMarketBigGames = "大型游戏";
var strMarketMustHave = "装机必备";
var strMarketTopics = "精选专题";
var strMarketLatestHot = "最新热点";
var strWebHome = "首页";
var strWebBack = "后退";
var strWebForward = "前进";
var strWebRefresh = "刷新";
var strWebHomeTip = "主页";
var strWebExpand = "展开";
var strWebCollapse = "收起";
var strWebLoadFailed = "页面加载失败，请检查网络后点击“刷新”";
var strWebLoading = "正在加载...";
var strWlanTipTitle = "提示：";
var strWlanTipText = "WLAN连接下暂不支持大型游戏下载，建议使用USB连接模式!";
var strWlanTipSwitch = "切换至USB连接";
var strNoPhoneGoHome = "主页";
var img_market_soft_manager = "qrc:/Image/market/soft_manager.png";
var img_market_installed = "qrc:/Image/market/installed.png";
var img_market_canUpdate = "qrc:/Image/market/canUpdate.png";
var img_market_market = "qrc:/Image/market/market.png";
var img_market_soft_center = "qrc:/Image/market/soft_center.png";
var img_market_game_soft = "qrc:/Image/market/game_soft.png";
var img_market_big_game_soft = "qrc:/Image/market/big_game_soft.png";
var img_market_must_soft = "qrc:/Image/market/must_soft.png";
var img_market_smart_host = "qrc:/Image/market/smart_host.png";
var img_market_least_hot = "qrc:/Image/market/least_hot.png";
var img_web_home = "qrc:/Image/market/web_home.png";
var img_web_back = "qrc:/Image/market/web_back.png";
var img_web_forward = "qrc:/Image/market/web_forward.png";
var img_web_refresh = "qrc:/Image/market/web_refresh.png";
var img_web_expand = "qrc:/Image/market/web_expand.png";
var img_web_collapse = "qrc:/Image/market/web_collapse.png";
var img_wlan_tip = "qrc:/Image/market/wlan_tip.png";
var img_wlan_close = "qrc:/Image/market/wlan_close.png";

// ---- task list (topMenuControl/TaskManger*.qml) ------------------------------------------------
var strTaskGoing = "进行中";
var strTaskDone = "已完成";
var strTaskRetryAll = "全部重试";
var strTaskDeleteAll = "全部删除";
var strTaskNone = "暂无任务";
var strTaskWaitDownload = "等待下载";
var strTaskUninstallFailed = "卸载失败";
var strTaskInstallFailed = "安装失败";
var strTaskDownloadFailed = "下载失败";
// the record separator of the task lines the main window reads
var strTaskSeparator = "--- \tvellumar\t---";
var colorTaskError = "#FE8923";
var colorTaskUninstallBar = "#F58505";
var colorTaskBar = "#65B240";
var colorTaskBand = "#efefef";
var colorTaskBandLine = "#E3E3E3";
var colorTaskNone = "#CFCFCF";
var colorTaskTabOn = "#037ca6";
var colorTaskTabOff = "#C7C7C7";
var img_task_none = "qrc:/Image/main_task/task_none.png";
var img_task_running = "qrc:/Image/main_task/task_running_bg.gif";
var img_task_count = "qrc:/Image/main_task/task_count.png";
var img_task_tab_n = "qrc:/Image/main_task/task_tab_n.png";
var img_task_tab_p = "qrc:/Image/main_task/task_tab_p.png";
var img_task_btn_n = "qrc:/Image/main_task/task_btn_n.png";
var img_task_btn_h = "qrc:/Image/main_task/task_btn_h.png";
var img_task_btn_p = "qrc:/Image/main_task/task_btn_p.png";
var img_task_folder_n = "qrc:/Image/main_task/task_folder_n.png";
var img_task_folder_h = "qrc:/Image/main_task/task_folder_h.png";
var img_task_retry_n = "qrc:/Image/main_task/task_retry_n.png";
var img_task_retry_h = "qrc:/Image/main_task/task_retry_h.png";
var img_task_retry_gray = "qrc:/Image/main_task/task_retry_gray.png";
var img_task_del_n = "qrc:/Image/main_task/task_del_n.png";
var img_task_del_h = "qrc:/Image/main_task/task_del_h.png";
var img_task_del_gray = "qrc:/Image/main_task/task_del_gray.png";
var img_task_finished = "qrc:/Image/main_task/task_finished.png";
var img_task_page_left = "qrc:/Image/main_task/task_page_left.png";
var img_task_page_left_p = "qrc:/Image/main_task/task_page_left_p.png";
var img_task_page_right = "qrc:/Image/main_task/task_page_right.png";
var img_task_page_right_p = "qrc:/Image/main_task/task_page_right_p.png";
