import QtQuick
import QtQuick.Controls
import Tarnwick

// The about page: name, version and a short description of the application.
TopBarPage {
    id: page
    objectName: "about_screen"
    pageTitle: "About"

    AboutScreenModel { id: aboutModel }

    component InfoRow: Row {
        property string label
        property string value
        topPadding: 4
        bottomPadding: 4
        PlainLabel {
            width: 100
            text: parent.label
            font.pixelSize: 14
            color: Theme.onSurfaceVariant
        }
        PlainLabel {
            text: parent.value
            font.pixelSize: 14
        }
    }

    Flickable {
        id: scroller
        FocusInView { flickable: scroller }
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, content.implicitHeight + 64)
        clip: true

        Column {
            id: content
            anchors.centerIn: parent
            width: Math.min(page.width - 64, 560)
            spacing: 0

            Icon {
                name: "phishing"
                size: 72
                color: Theme.primary
                anchors.horizontalCenter: parent.horizontalCenter
            }
            Item { width: 1; height: 16 }
            PlainLabel {
                objectName: "about_name"
                text: "Tarnwick"
                textStyle: "headlineMedium"
                // The weight, not font.bold: the label's style binds the weight.
                font.weight: Font.Bold
                anchors.horizontalCenter: parent.horizontalCenter
            }
            Item { width: 1; height: 8 }
            PlainLabel {
                objectName: "about_version"
                text: "v" + aboutModel.version + "+" + aboutModel.build
                textStyle: "titleMedium"
                color: Theme.onSurfaceVariant
                anchors.horizontalCenter: parent.horizontalCenter
            }
            Item { width: 1; height: 32 }
            PlainLabel {
                objectName: "about_description"
                text: "A personal fishing log with photo GPS extraction, weather tracking, and venue management."
                textStyle: "bodyMedium"
                color: Theme.onSurfaceVariant
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                width: parent.width
            }
            Item { width: 1; height: 32 }
            Rectangle {
                width: parent.width
                height: 1
                color: Theme.outlineVariant
            }
            Item { width: 1; height: 16 }
            Column {
                objectName: "about_info"
                anchors.horizontalCenter: parent.horizontalCenter
                InfoRow { label: "Version"; value: aboutModel.version }
                InfoRow { label: "Build"; value: aboutModel.build }
                InfoRow { label: "Channel"; value: "Stable" }
                InfoRow { label: "Platform"; value: ({ osx: "macOS", linux: "Linux", windows: "Windows", ios: "iOS", android: "Android" })[Qt.platform.os] || Qt.platform.os }
            }
        }
    }
}
