// One page visible at a time: the child named by currentTab; no page animation.
import QtQuick 2.15

Item {
    id: tabGroup
    property Item currentTab: null
    readonly property int currentIndex: indexOf(currentTab)

    function indexOf(page) {
        for (var i = 0; i < children.length; ++i) {
            if (children[i] === page)
                return i;
        }
        return -1;
    }

    function showCurrent() {
        for (var i = 0; i < children.length; ++i)
            children[i].visible = (children[i] === currentTab);
    }

    onCurrentTabChanged: showCurrent()
    onChildrenChanged: showCurrent()
    Component.onCompleted: {
        if (!currentTab && children.length > 0)
            currentTab = children[0];
        showCurrent();
    }
}
