// The toolbar of the updatable-apps page: upgrade, install, uninstall, refresh. The two move buttons are
// kept but not shown.
import QtQuick 2.15
import "../../res/Text.js" as Txt
import "../icontrol"

Rectangle {
    id: bar
    objectName: "upSoftControlMenu"
    // "upgrade", "install", "uninstall", "toSdCard", "toPhone" or "refresh".
    signal signalCommand(string command)
    height: 32
    color: "#f6f8fa"

    Row {
        anchors { left: parent.left; leftMargin: 6; verticalCenter: parent.verticalCenter }
        spacing: 4
        IContactTopBtn {
            objectName: "btnUpgrade"
            text: Txt.strSoftUpgrade
            normalImage: Txt.img_soft_top_upgrade
            onSignalBtnClicked: bar.signalCommand("upgrade")
        }
        IContactTopBtn {
            objectName: "btnInstall"
            text: Txt.strSoftInstall
            normalImage: Txt.img_soft_top_install
            onSignalBtnClicked: bar.signalCommand("install")
        }
        IContactTopBtn {
            objectName: "btnUninstall"
            text: Txt.strSoftUninstall
            normalImage: Txt.img_soft_top_uninstall
            onSignalBtnClicked: bar.signalCommand("uninstall")
        }
        IContactTopBtn {
            objectName: "btnToSdCard"
            visible: false
            text: Txt.strSoftToSdCard
            normalImage: Txt.img_soft_top_move
            onSignalBtnClicked: bar.signalCommand("toSdCard")
        }
        IContactTopBtn {
            objectName: "btnToPhone"
            visible: false
            text: Txt.strSoftToPhone
            normalImage: Txt.img_soft_top_move
            onSignalBtnClicked: bar.signalCommand("toPhone")
        }
        IContactTopBtn {
            objectName: "btnRefresh"
            text: Txt.strSoftRefresh
            normalImage: Txt.img_soft_top_refresh
            onSignalBtnClicked: bar.signalCommand("refresh")
        }
    }
    Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: "#d5dde5" }
}
