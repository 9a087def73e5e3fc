import QtQuick 2.15

// The framed pop-up under the search box with the list of hits inside.
Rectangle {
    id: frame
    width: 280
    height: 480
    color: "transparent"
    clip: true
    z: 15
    visible: false

    property alias tip: searchTip
    signal callRequested(string address, real x, real y)
    signal openRequested(string modelName, string pageName, string groupName, string itemName, string childrenItem)
    signal listScrolled()

    function show() { visible = true; }
    function hide() { visible = false; }
    function clear() { searchTip.clearListModel(); }

    Item {
        anchors.fill: parent
        // The eight pieces laid around a white middle.
        Image { x: 0; y: 0; width: 19; height: 19; source: "qrc:/Image/pop/dialog_bg_topleft.png" }
        Image { x: 19; y: 0; width: frame.width - 38; height: 19; source: "qrc:/Image/pop/dialog_bg_topmid.png"; fillMode: Image.Stretch }
        Image { x: frame.width - 19; y: 0; width: 19; height: 19; source: "qrc:/Image/pop/dialog_bg_topright.png" }
        Image { x: 0; y: 19; width: 19; height: frame.height - 38; source: "qrc:/Image/pop/dialog_bg_leftmid.png"; fillMode: Image.Stretch }
        Image { x: frame.width - 19; y: 19; width: 19; height: frame.height - 38; source: "qrc:/Image/pop/dialog_bg_rightmid.png"; fillMode: Image.Stretch }
        Image { x: 0; y: frame.height - 19; width: 19; height: 19; source: "qrc:/Image/pop/dialog_bg_bottomleft.png" }
        Image { x: 19; y: frame.height - 19; width: frame.width - 38; height: 19; source: "qrc:/Image/pop/dialog_bg_bottommid.png"; fillMode: Image.Stretch }
        Image { x: frame.width - 19; y: frame.height - 19; width: 19; height: 19; source: "qrc:/Image/pop/dialog_bg_bottomright.png" }
        Rectangle { x: 19; y: 19; width: frame.width - 38; height: frame.height - 38; color: "#FFFFFF" }
    }
    Image {
        width: 15; height: 10
        y: 8
        x: frame.width - 40 - width
        source: "qrc:/Image/pop/dialog_bg_jianjiao.png"
    }

    SearchTip {
        id: searchTip
        x: 19; y: 19
        width: frame.width - 38
        height: frame.height - 38
        onSingnalHide: frame.hide()
        onCallRequested: frame.callRequested(address, x, y)
        onOpenRequested: frame.openRequested(modelName, pageName, groupName, itemName, childrenItem)
        onListScrolled: frame.listScrolled()
    }
}
