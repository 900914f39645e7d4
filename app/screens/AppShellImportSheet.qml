import QtQuick
import QtQuick.Controls
import Tarnwick

// The shell's import menu; closes with the chosen entry.
Column {
    id: sheet
    bottomPadding: 16
    signal done(var value)

    component Entry: ItemDelegate {
        property string iconName
        width: sheet.width
        leftPadding: 16
        contentItem: Row {
            spacing: 16
            Icon { name: parent.parent.iconName; color: Theme.onSurfaceVariant; anchors.verticalCenter: parent.verticalCenter }
            PlainLabel { text: parent.parent.text; textStyle: "bodyLarge"; anchors.verticalCenter: parent.verticalCenter }
        }
    }

    Entry {
        objectName: "import_pick_photos"
        text: "Pick Photos"
        iconName: "photo_library"
        onClicked: sheet.done("pick_photos")
    }
    Entry {
        objectName: "import_folder"
        text: "Import Folder"
        iconName: "folder_open"
        onClicked: sheet.done("import_folder")
    }
}
