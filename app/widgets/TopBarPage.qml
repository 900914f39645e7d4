import QtQuick
import QtQuick.Controls
import Tarnwick

// A page with a top bar: a back button while the page lies above another on the window's stack,
// and the page's title. Escape goes back as the back button does.
Page {
    id: page
    property string pageTitle: ""

    focus: true
    Keys.onEscapePressed: (event) => { event.accepted = page.StackView.index > 0 && AppNavigator.pop() }

    background: Rectangle { color: Theme.surface }

    header: Rectangle {
        implicitHeight: 64
        color: Theme.surface
        IconButton {
            id: back
            objectName: "page_back"
            visible: page.StackView.index > 0
            iconName: "arrow_back"
            toolTip: "Back"
            iconColor: Theme.onSurface
            anchors.left: parent.left
            anchors.leftMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            onClicked: AppNavigator.pop()
        }
        PlainLabel {
            objectName: "page_title"
            text: page.pageTitle
            textStyle: "titleLarge"
            elide: Text.ElideRight
            anchors.left: back.visible ? back.right : parent.left
            anchors.leftMargin: back.visible ? 8 : 16
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}
