// The right of the home page while connected: this month's statistics, above the market's
// recommendations when they are part of the build.
import QtQuick 2.15
import MyDataPool 1.1
import "../../res/Cmd.js" as Cmd
import "../../res/Text.js" as Txt
import "../../res/CmFunction.js" as Fn
import "../icontrol"

Item {
    id: homeRight
    property string callTime: Fn.formatCallTime(0)
    property string smsCount: "0"

    DataPool {
        id: dataPool
        onSignalNotifyUI: homeRight.handle(error, code, data)
        onSignalResponseDataReady: homeRight.handle(error, code, data)
    }
    // The pages whose start-up loads failed ("7002,7003" with the error flag of 10008): what they
    // should have counted is shown as not read, never as zero.
    function failedPages(data) {
        return data && data.length > 0 ? String(data[0]).split(",") : [];
    }
    function handle(error, code, data) {
        if (code === Cmd.TRADE_VL_RESPONSE_ALL_INIT) {
            callTime = Fn.formatCallTime(0);
            smsCount = "0";
            return;
        }
        if (code === Cmd.TRADE_VL_RESPONSE_ALL_FINISH && error) {
            var pages = failedPages(data);
            if (pages.indexOf(String(Cmd.TRADE_VL_REQUEST_CONTACT)) >= 0)
                callTime = Txt.strLoadFailedValue;
            if (pages.indexOf(String(Cmd.TRADE_VL_REQUEST_MESSAGE)) >= 0)
                smsCount = Txt.strLoadFailedValue;
            return;
        }
        if (error || code !== Cmd.TRADE_PHONE_ANDROID_FLOW_CALL_SMS || data.length < 4)
            return;
        callTime = Fn.formatCallTime(data[2]);
        smsCount = String(data[3]);
    }
    Connections {
        target: mainObj
        function onSignalMainUserDefined(signalCmd, signalValue) {
            if (signalCmd === "talktime")
                homeRight.callTime = Fn.formatCallTime(signalValue);
            else if (signalCmd === "msg")
                homeRight.smsCount = String(signalValue);
        }
    }

    Rectangle {
        id: card
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 30 }
        height: 150
        radius: 6
        color: "#ffffff"
        border { width: 1; color: "#e3e9ef" }

        Row {
            id: statsTitle
            x: 24
            y: 18
            Text { textFormat: Text.PlainText; text: Txt.strStatTitle; color: "#2b2b2b"; font { family: Txt.textType; pixelSize: 16; bold: true } }
            Text { textFormat: Text.PlainText; text: ":"; color: "#2b2b2b"; font { family: Txt.textType; pixelSize: 16; bold: true } }
        }
        Rectangle { anchors { left: parent.left; right: parent.right; top: statsTitle.bottom; topMargin: 12; leftMargin: 24; rightMargin: 24 } height: 1; color: "#eef2f5" }
        Row {
            anchors { left: parent.left; leftMargin: 24; bottom: parent.bottom; bottomMargin: 20 }
            spacing: 80
            StatisticsItem { icon: Txt.img_home_calltime; name: Txt.strStatCall; value: homeRight.callTime }
            StatisticsItem { icon: Txt.img_home_sms; name: Txt.strStatSms; value: homeRight.smsCount }
        }
    }
}
