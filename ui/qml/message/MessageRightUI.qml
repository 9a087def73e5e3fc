// The right column: the conversation chosen in the list, with one recipient or several.
import QtQuick 2.15
import "messagedetail"

Item {
    id: right
    clip: true
    function initMessageDetail(msgId, threadId, numbers, contactIds, contactNames, contactPhotos, contactPinyins) {
        detail.initDetail(msgId, threadId, numbers, contactIds, contactNames, contactPhotos, contactPinyins);
        detail.visible = true;
    }
    function clearDetail() {
        detail.initDetail("", "", [""], [""], [""], [""], [""]);
        detail.visible = false;
    }
    MessageDetail {
        id: detail
        objectName: "messageDetail"
        visible: false
        width: 364
        height: parent.height
    }
}
