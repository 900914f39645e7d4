import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick

// Step 0: what the application does.
Flickable {
    id: step
    FocusInView { flickable: step }
    objectName: "setup_welcome_step"
    contentHeight: content.implicitHeight + 48
    boundsBehavior: Flickable.StopAtBounds
    clip: true
    ScrollBar.vertical: ScrollBar {}

    ColumnLayout {
        id: content
        width: Math.min(step.width - 48, 520)
        x: (step.width - width) / 2
        y: 24
        spacing: 0

        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 16
            width: 128
            height: 128
            radius: 64
            color: Theme.primaryContainer
            Icon { anchors.centerIn: parent; name: "phishing"; size: 80; color: Theme.onPrimaryContainer }
        }
        PlainLabel {
            Layout.fillWidth: true
            Layout.topMargin: 24
            text: "Welcome to Tarnwick"
            textStyle: "headlineMedium"
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        PlainLabel {
            Layout.fillWidth: true
            Layout.topMargin: 8
            text: "Let's set up your library. It only takes a moment."
            textStyle: "bodyLarge"
            color: Theme.onSurfaceVariant
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        Item { Layout.preferredHeight: 32 }
        Repeater {
            model: [
                { icon: "map", title: "Log every catch",
                  text: "Tag catches with species, size, and weather — then see them on a map." },
                { icon: "photo_library", title: "Import from photos",
                  text: "Drop photos into your library folder and catches are created from their GPS and date." },
                { icon: "cloud_sync", title: "Works with your cloud",
                  text: "Store the library in Dropbox, Google Drive, or OneDrive and sync across devices." }
            ]
            delegate: RowLayout {
                required property var modelData
                Layout.fillWidth: true
                Layout.bottomMargin: 20
                spacing: 16
                Icon {
                    Layout.alignment: Qt.AlignTop
                    name: modelData.icon
                    size: 28
                    color: Theme.primary
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    PlainLabel {
                        Layout.fillWidth: true
                        text: modelData.title
                        textStyle: "titleMedium"
                        wrapMode: Text.Wrap
                    }
                    PlainLabel {
                        Layout.fillWidth: true
                        text: modelData.text
                        color: Theme.onSurfaceVariant
                        wrapMode: Text.Wrap
                    }
                }
            }
        }
    }
}
