// A 12-wide bar on the right of a Flickable, shown while the content is taller than the view;
// dragging the handle scrolls the content.
import QtQuick 2.15

Item {
    id: scrollBar
    property Flickable flickableItem: null
    width: 12
    anchors { right: flickableItem ? flickableItem.right : undefined; top: flickableItem ? flickableItem.top : undefined;
              bottom: flickableItem ? flickableItem.bottom : undefined }
    visible: flickableItem !== null && flickableItem.contentHeight > flickableItem.height

    Rectangle {
        id: handle
        x: 1
        width: 10
        radius: 5
        color: "#BDBCBD"
        height: scrollBar.flickableItem ? Math.max(20, scrollBar.height * scrollBar.flickableItem.visibleArea.heightRatio) : 0
        y: scrollBar.flickableItem ? (scrollBar.height - height) * scrollBar.flickableItem.visibleArea.yPosition
                                     / Math.max(0.0001, 1 - scrollBar.flickableItem.visibleArea.heightRatio) : 0
        MouseArea {
            anchors.fill: parent
            drag { target: handle; axis: Drag.YAxis; minimumY: 0; maximumY: scrollBar.height - handle.height }
            onPositionChanged: {
                if (!drag.active)
                    return;
                var f = scrollBar.flickableItem;
                f.contentY = handle.y / Math.max(1, scrollBar.height - handle.height) * (f.contentHeight - f.height);
            }
        }
    }
}
