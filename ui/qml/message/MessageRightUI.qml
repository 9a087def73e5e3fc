// The right column: the conversation chosen in the list, with one recipient or several.
import QtQuick 2.15
import "messagedetail"

Item {
    id: messageRight
    clip: true
    property alias detail: detail
    property alias multiDetail: multiDetail

    function initMessageDetail(msgId, threadId, numbers, contactIds, contactNames, contactPhotos, contactPinyins) {
        var single = numbers && numbers.length === 1;
        detail.visible = single;
        multiDetail.visible = !single;
        if (single)
            detail.initDetail(msgId, threadId, numbers, contactIds, contactNames, contactPhotos, contactPinyins);
        else
            multiDetail.initMultiDetail(msgId, threadId, numbers, contactIds, contactNames, contactPhotos, contactPinyins);
    }
    function clearDetail() {
        detail.clearDetail();
        multiDetail.clearDetail();
        detail.visible = false;
        multiDetail.visible = false;
    }
    MessageDetail {
        id: detail
        objectName: "messageDetail"
        visible: false
        width: 364
        height: parent.height
    }
    MessageMultiDetail {
        id: multiDetail
        objectName: "messageMultiDetail"
        visible: false
        width: 364
        height: parent.height
    }
}
