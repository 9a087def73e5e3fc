// The settings window's system page: closing the main window, the .apk association, the start at
// login and where apps are installed.
import QtQuick 2.15
import "../icontrol"
import "qrc:/UI/res/Text.js" as Txt
import "qrc:/UI/res/Layout.js" as Lay

Item {
    id: page
    objectName: "systemPage"
    property var pool                       // the window's DataPool
    property bool minimise: true            // "最小化", else "退出应用程序"
    property alias dontAskOnClose: noTips.isChecked
    property alias associate: associateBox.isChecked
    property alias startAtLogin: bootBox.isChecked
    property int installPlace: 2            // 0 phone, 1 SD card, 2 automatic

    // SYSCLOSE, ASSOCIATIONS, BOOTAUTO, INSTALLCHOOSE, MENTIONS as the settings hold them.
    function load(sysClose, associations, bootAuto, installChoose, mentions) {
        minimise = sysClose !== "1"
        associate = associations === "0"
        startAtLogin = bootAuto === "0"
        if (installChoose === "0" || installChoose === "1" || installChoose === "2")
            installPlace = Number(installChoose)
        dontAskOnClose = mentions !== "0"
    }

    function restore() {
        minimise = true
        associate = true
        startAtLogin = true
        installPlace = 2
        dontAskOnClose = false
    }

    // Minimising, association, start at login, install place; the close prompt's choice goes
    // to the native side on the way.
    function collect() {
        if (pool)
            pool.slotRequestData(20120705,   // SETTING_MENTIONS_SAVE
                                  [noTips.isChecked ? "false" : "true"])
        return [String(minimise), String(associate), String(startAtLogin), String(installPlace)]
    }

    Column {
        x: 20; y: 10
        spacing: 4
        Row {
            Text { textFormat: Text.PlainText; width: Lay.setting_system_forWardText_width; height: 40; verticalAlignment: Text.AlignVCenter; text: "关闭主面板时:"; font { family: Txt.textType; pixelSize: 12 } }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                Row {
                    SettingChoice { objectName: "minimiseChoice"; width: 100; text: "最小化"; selected: page.minimise; onChosen: page.minimise = true }
                    SettingChoice { objectName: "quitChoice"; width: 130; text: "退出应用程序"; selected: !page.minimise; onChosen: page.minimise = false }
                }
                ISettingCheckBtn { id: noTips; objectName: "noCloseTips"; settingTxt: "不再提醒"; fontSize: 14 }
            }
        }
        Row {
            Text { textFormat: Text.PlainText; width: Lay.setting_system_forWardText_width; height: 40; verticalAlignment: Text.AlignVCenter; text: "关联APK文件"; font { family: Txt.textType; pixelSize: 12 } }
            ISettingCheckBtn { id: associateBox; objectName: "associateBox"; anchors.verticalCenter: parent.verticalCenter; settingTxt: "关联APK"; fontSize: 14 }
        }
        Row {
            Text { textFormat: Text.PlainText; width: Lay.setting_system_forWardText_width; height: 40; verticalAlignment: Text.AlignVCenter; text: "启动设置:"; font { family: Txt.textType; pixelSize: 12 } }
            ISettingCheckBtn { id: bootBox; objectName: "bootBox"; anchors.verticalCenter: parent.verticalCenter; settingTxt: "开机自动启动"; fontSize: 14 }
        }
        Row {
            Text { textFormat: Text.PlainText; width: Lay.setting_system_forWardText_width; height: 40; verticalAlignment: Text.AlignVCenter; text: "应用安装:"; font { family: Txt.textType; pixelSize: 12 } }
            Repeater {
                model: ["手机", "SD卡", "智能判断"]
                SettingChoice {
                    objectName: "installPlace_" + index
                    anchors.verticalCenter: parent.verticalCenter
                    width: 90
                    text: modelData
                    selected: page.installPlace === index
                    onChosen: page.installPlace = index
                }
            }
        }
    }
}
