import QtQuick
import QtQuick.Controls
import Tarnwick

// The progress of a running folder sync, shown in place of the shell's tabs.
Item {
    id: view
    objectName: "sync_loading_view"
    property int total: 0
    property int processed: 0

    Column {
        anchors.centerIn: parent
        width: parent.width - 96
        spacing: 0

        Icon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "phishing"
            size: 64
            color: Theme.primary
        }
        Item { width: 1; height: 24 }
        PlainLabel {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Loading catches..."
            textStyle: "titleLarge"
        }
        Item { width: 1; height: 8 }
        ProgressBar {
            objectName: "sync_progress_indeterminate"
            visible: view.total < 1
            indeterminate: true
            width: parent.width
        }
        PlainLabel {
            objectName: "sync_progress_text"
            visible: view.total >= 1
            anchors.horizontalCenter: parent.horizontalCenter
            text: view.processed + " of " + view.total + " images"
            textStyle: "bodySmall"
            color: Theme.onSurfaceVariant
        }
        Item { width: 1; height: 16; visible: view.total >= 1 }
        ProgressBar {
            objectName: "sync_progress_bar"
            visible: view.total >= 1
            width: parent.width
            from: 0
            to: 1
            value: view.total >= 1 ? Math.min(1, view.processed / view.total) : 0
        }
    }
}
