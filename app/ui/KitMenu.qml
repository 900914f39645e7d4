import QtQuick
import QtQuick.Templates as T
import Tarnwick

// The kit's menu of actions, drawn in the theme's colours (light and dark) and as tall as its
// entries. Its entries are KitMenuItems: the arrows move between them, Enter or Space picks one,
// Esc closes the menu. "<objectName>" is the popup; each entry carries its own key.
T.Menu {
    id: menu
    // As wide as its widest entry, so none is cut.
    readonly property real _widest: {
        let widest = 0
        for (let i = 0; i < count; ++i) {
            const entry = itemAt(i)
            if (entry) widest = Math.max(widest, entry.implicitWidth)
        }
        return widest
    }
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            _widest + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding)
    margins: 8
    topPadding: 8
    bottomPadding: 8
    leftPadding: 0
    rightPadding: 0

    delegate: KitMenuItem {}

    contentItem: ListView {
        implicitHeight: contentHeight
        model: menu.contentModel
        interactive: contentHeight + menu.topPadding + menu.bottomPadding > menu.height
        clip: true
        currentIndex: menu.currentIndex
        boundsBehavior: Flickable.StopAtBounds
    }

    background: Rectangle {
        implicitWidth: 200
        implicitHeight: 48
        radius: 4
        color: Theme.surfaceContainer
        border.width: 1
        border.color: Theme.outlineVariant
    }

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 100 }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 100 }
    }
}
