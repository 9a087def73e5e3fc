// The middle of the music page: the song list, or the notes of the pages still to come.
import QtQuick 2.15
import "../../../res/Text.js" as Txt
import "audioLocal"
import "audioNetwork"

Item {
    id: mid
    property var page: null
    readonly property string pageName: page ? page.currentPageName : ""
    AudioLocalPage {
        anchors.fill: parent
        page: mid.page
        visible: mid.pageName === "audioTotalPage" || mid.pageName === "allmusic"
    }
    AudioLocalMyRecordPage { anchors.fill: parent; visible: mid.pageName === "myrecord" }
    AudioNetworkPage { anchors.fill: parent; pageName: mid.pageName }
}
