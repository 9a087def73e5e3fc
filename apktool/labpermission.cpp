/*
 * Turns the permission names of a package into rows of a picture and a Chinese sentence, placed by
 * hand and not by a layout. The constructor copies a static table into a map once; setPermissions
 * then looks up each name through permissionDescription and makes two labels for each one it
 * finds. The labels are remembered in rowLabels so that the next call can delete them, and a name
 * without a sentence leaves no gap. The caller needs the returned count to size the widget,
 * because nothing here resizes it.
 */
#include "apktool/labpermission.h"

#include <QLabel>
#include <QPixmap>

namespace {

// One entry of the static table. The conversion to QString waits for the constructor, which reads
// name as Latin-1 and description as UTF-8, so this source has to stay UTF-8 and a new name has to
// stay within Latin-1.
struct PermissionText
{
    const char *name;
    const char *description;
};

// Android permission names (without "android.permission.") and what they allow, in UTF-8.
const PermissionText permissionTexts[] = {
    {"ACCESS_CHECKIN_PROPERTIES", "允许在 checkin数据库中读写访问”properties”表。"},
    {"ACCESS_COARSE_LOCATION", "允许程序通过基站或WiFi获取大致位置。"},
    {"ACCESS_FINE_LOCATION", "允许一个程序访问精良位置(如GPS)。"},
    {"ACCESS_LOCATION_EXTRA_COMMANDS", "允许程序使用位置提供者的额外命令。"},
    {"ACCESS_MOCK_LOCATION", "允许程序创建模拟位置用于测试。"},
    {"ACCESS_NETWORK_STATE", "允许程序获取网络连接的状态。"},
    {"ACCESS_SURFACE_FLINGER", "允许程序使用SurfaceFlinger底层特性。"},
    {"ACCESS_WIFI_STATE", "允许程序获取WiFi网络的状态。"},
    {"ADD_SYSTEM_SERVICE", "允许程序发布系统级服务。"},
    {"BATTERY_STATS", "允许程序读取电池的使用统计。"},
    {"BLUETOOTH", "允许程序连接已配对的蓝牙设备。"},
    {"BLUETOOTH_ADMIN", "允许程序发现和配对蓝牙设备。"},
    {"BRICK", "请求能够禁用设备(非常危险)。"},
    {"BROADCAST_PACKAGE_REMOVED", "允许程序广播应用已被删除的消息。"},
    {"BROADCAST_STICKY", "允许一个程序广播常用intents"},
    {"CALL_PHONE", "允许一个程序初始化一个电话拨号不需通过拨号用户界面。"},
    {"CALL_PRIVILEGED", "允许程序拨打任何号码，包括紧急号码，无需确认。"},
    {"CAMERA", "请求访问使用照相设备"},
    {"CHANGE_COMPONENT_ENABLED_STATE", "允许程序启用或禁用其他程序的组件。"},
    {"CHANGE_CONFIGURATION", "允许程序修改当前设置，如语言和字体大小。"},
    {"CHANGE_NETWORK_STATE", "允许程序改变网络连接的状态。"},
    {"CHANGE_WIFI_STATE", "允许程序改变WiFi的连接状态。"},
    {"CLEAR_APP_CACHE", "允许程序清除所有已安装程序的缓存。"},
    {"CLEAR_APP_USER_DATA", "允许程序清除其他程序的用户数据。"},
    {"CONTROL_LOCATION_UPDATES", "允许程序启用或禁用来自无线模块的位置更新。"},
    {"DELETE_CACHE_FILES", "允许程序删除缓存文件。"},
    {"DELETE_PACKAGES", "允许程序删除其他程序。"},
    {"DEVICE_POWER", "允许程序访问底层电源管理。"},
    {"DIAGNOSTIC", "允许程序读写诊断资源。"},
    {"DISABLE_KEYGUARD", "允许程序禁用键盘锁。"},
    {"DUMP", "允许程序获取系统服务的状态信息。"},
    {"EXPAND_STATUS_BAR", "允许程序展开或收起状态栏。"},
    {"FACTORY_TEST", "允许程序以出厂测试模式运行。"},
    {"FLASHLIGHT", "允许程序使用闪光灯。"},
    {"FORCE_BACK", "允许程序强制执行后退操作。"},
    {"FOTA_UPDATE", "预留权限。"},
    {"GET_ACCOUNTS", "允许程序读取手机上的账户列表。"},
    {"GET_PACKAGE_SIZE", "允许程序获取任何程序占用的空间。"},
    {"GET_TASKS", "允许程序获取正在运行的程序信息。"},
    {"HARDWARE_TEST", "允许程序访问硬件以进行测试。"},
    {"INJECT_EVENTS", "允许程序向其他程序注入按键和触摸事件。"},
    {"INSTALL_PACKAGES", "允许程序安装其他程序。"},
    {"INTERNAL_SYSTEM_WINDOW", "允许程序打开系统内部使用的窗口。"},
    {"INTERNET", "允许程序打开网络套接字。"},
    {"MODIFY_AUDIO_SETTINGS", "允许程序修改全局音频设置。"},
    {"MODIFY_PHONE_STATE", "允许程序修改电话状态，如开关飞行模式。"},
    {"MOUNT_UNMOUNT_FILESYSTEMS", "允许程序挂载和卸载可移动存储的文件系统。"},
    {"PERSISTENT_ACTIVITY", "允许程序让自己常驻内存。"},
    {"PROCESS_OUTGOING_CALLS", "允许程序监视、修改或中止拨出的电话。"},
    {"READ_CALENDAR", "允许程序读取用户的日历数据。"},
    {"READ_CONTACTS", "允许程序读取用户联系人数据。"},
    {"READ_FRAME_BUFFER", " 允许程序更多常规的访问帧缓冲数据"},
    {"READ_INPUT_STATE", "允许程序读取当前按键的状态。"},
    {"READ_LOGS", "允许程序读取系统的日志文件。"},
    {"READ_OWNER_DATA", "允许程序读取机主的数据。"},
    {"READ_SMS", "允许程序读取短信息。"},
    {"READ_SYNC_SETTINGS", "允许程序读取同步设置。"},
    {"READ_SYNC_STATS", "允许程序读取同步的统计信息。"},
    {"REBOOT", "允许程序重新启动设备。"},
    {"RECEIVE_BOOT_COMPLETED", "允许程序在系统启动完成后自动运行。"},
    {"RECEIVE_MMS", "允许程序接收和处理彩信。"},
    {"RECEIVE_SMS", " 允许程序记录或处理一个将收到短信息。"},
    {"RECEIVE_WAP_PUSH", "允许程序接收和处理WAP推送消息。"},
    {"RECORD_AUDIO", "允许程序录制声音。"},
    {"REORDER_TASKS", "允许程序改变任务的排列顺序。"},
    {"RESTART_PACKAGES", "允许程序结束其他程序的后台进程。"},
    {"SEND_SMS", "允许程序发送SMS短信。"},
    {"SET_ACTIVITY_WATCHER", "允许程序监视和控制系统中活动的启动。"},
    {"SET_ALWAYS_FINISH", "允许程序设置活动在退到后台时总是结束。"},
    {"SET_ANIMATION_SCALE", "允许程序修改全局的动画速度。"},
    {"SET_DEBUG_APP", "允许程序设置其他程序进入调试状态。"},
    {"SET_ORIENTATION", "允许程序旋转屏幕的方向。"},
    {"SET_PREFERRED_APPLICATIONS", "允许程序修改默认打开某类文件的程序。"},
    {"SET_PROCESS_FOREGROUND", "允许程序让任何进程在前台运行，不被结束。"},
    {"SET_PROCESS_LIMIT", "允许程序设置同时运行的进程的最大数目。"},
    {"SET_TIME_ZONE", "允许程序设置系统时区。"},
    {"SET_WALLPAPER", "允许程序设置壁纸。"},
    {"SET_WALLPAPER_HINTS", "允许程序设置壁纸的尺寸提示。"},
    {"SIGNAL_PERSISTENT_PROCESSES", "允许程序向所有常驻进程发送信号。"},
    {"STATUS_BAR", "允许程序打开、关闭或禁用状态栏及其图标。"},
    {"SUBSCRIBED_FEEDS_READ", "允许程序读取已订阅的内容源。"},
    {"VIBRATE", "允许程序使用振动器。"},
    {"WRITE_APN_SETTINGS", "允许程序修改接入点(APN)设置。"},
    {"WRITE_CALENDAR", "允许程序写入但不读取用户的日历数据。"},
    {"WRITE_CONTACTS", " 允许程序写入但不读取用户联系人数据"},
    {"WRITE_GSERVICES", "允许程序修改谷歌服务的设置。"},
    {"WRITE_OWNER_DATA", "允许程序写入机主的数据。"},
    {"WRITE_SETTINGS", "允许程序读取或写入系统设置。"},
    {"WRITE_SMS", "允许程序写入短信息。"},
    {"WRITE_SYNC_SETTINGS", "允许程序修改同步设置。"},
    {"WRITE_EXTERNAL_STORAGE", "允许在SD卡上写入数据。"},
};

} // namespace

labPermission::labPermission(QWidget *parent)
    : QWidget(parent)
    , rowFont(QStringLiteral("微软雅黑"), 9, QFont::Normal)
{
    // A name entered twice in the table would keep only its last sentence, since QMap::insert
    // replaces the value of an existing key.
    for (const PermissionText &entry : permissionTexts)
        permissionTable.insert(QString::fromLatin1(entry.name), QString::fromUtf8(entry.description));
}

// Strips the prefix and looks up what remains: "android.permission.INTERNET" becomes "INTERNET"
// and gives its sentence, while "com.example.permission.PUSH" keeps its full name and gives an
// empty string. The lookup is case-sensitive, so "internet" is not found.
QString labPermission::permissionDescription(const QString &permission) const
{
    QString name = permission;
    name.remove(QStringLiteral("android.permission."));
    return permissionTable.value(name.trimmed());
}

int labPermission::setPermissions(const QStringList &permissions)
{
    // Deleting a child widget also takes it out of its parent, so the old rows disappear at once.
    // The list must be cleared afterwards, or the next call would delete the same pointers again.
    qDeleteAll(rowLabels);
    rowLabels.clear();
    nextRowY = 0;

    const QPixmap danger = QPixmap(QStringLiteral(":/Image/limited_danger.png"))
                               .scaled(15, 15, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    int rows = 0;
    for (const QString &permission : permissions) {
        const QString description = permissionDescription(permission);
        if (description.isEmpty())
            continue;
        // The step comes before the row is placed, so the first row lies at y 25 and the second at
        // 50; three known permissions reach down to y 100. Skipped names do not get this far and
        // take no space.
        nextRowY += rowHeight;

        auto *picture = new QLabel(this);
        picture->setGeometry(leftMargin, nextRowY + 3, 15, 15);
        picture->setPixmap(danger);
        // A child added to a parent that is already visible stays hidden until it is shown. That
        // is the case when another package is loaded while the list is open.
        picture->show();

        auto *text = new QLabel(description, this);
        text->setTextFormat(Qt::PlainText);
        text->setGeometry(leftMargin + 25, nextRowY, textWidth, rowHeight);
        text->setFont(rowFont);
        text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        text->setObjectName(QStringLiteral("permissionRow"));
        text->show();

        // Both labels must be recorded here, otherwise they would stay on the widget beneath the
        // rows of the next package.
        rowLabels << picture << text;
        ++rows;
    }
    return rows;
}
