// One list of the contact editor: a caption and rows of label field, value, add or delete button.
import QtQuick 2.15

Row {
    id: item
    property var center: null
    property int category: 0
    property string caption: ""
    property var rows: null
    spacing: 4

    Text {
        textFormat: Text.PlainText
        width: 44
        height: 22
        verticalAlignment: Text.AlignVCenter
        text: item.caption
        font { family: "微软雅黑"; pixelSize: 12 }
    }
    Column {
        spacing: 5
        Repeater {
            model: item.rows
            Row {
                spacing: 4
                IContactInfoSelectRec {
                    id: labelField
                    width: 86
                    editable: false
                    hasPulldown: true
                    text: model.label
                    pulldownOpen: item.center.labelPulldown.opened && item.center.labelPulldown.category === item.category
                                  && item.center.labelPulldown.row === index
                    onPulldownClicked: item.center.openLabels(item.category, index, labelField)
                }
                IContactInfoSelectRec {
                    width: 195
                    text: model.value
                    onEdited: item.center.setValue(item.category, index, value)
                }
                Image {
                    anchors.verticalCenter: parent.verticalCenter
                    source: index === 0
                            ? (area.pressed ? "qrc:/Image/contact/contact_edit_item_add_p.png"
                                            : area.containsMouse ? "qrc:/Image/contact/contact_edit_item_add_h.png"
                                                                 : "qrc:/Image/contact/contact_edit_item_add_n.png")
                            : (area.pressed ? "qrc:/Image/contact/contact_edit_item_del_p.png"
                                            : area.containsMouse ? "qrc:/Image/contact/contact_edit_item_del_h.png"
                                                                 : "qrc:/Image/contact/contact_edit_item_del_n.png")
                    MouseArea {
                        id: area
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: index === 0 ? item.center.addRow(item.category) : item.center.removeRow(item.category, index)
                    }
                }
            }
        }
    }
}
