import QtQuick
import QtQuick.Controls
import Tarnwick

// The shell's import menu; closes with the chosen entry. The first entry takes the keys when the
// sheet opens (with its ring when the keys opened it); the arrows and Tab move between the
// entries, round and round (the keys never leave the sheet for the page under it), Enter or
// Space choose one, Esc closes the sheet.
Column {
    id: sheet
    bottomPadding: 16
    signal done(var value)
    // Where the sheet puts the keys when they opened it.
    readonly property Item keyTarget: pickPhotos

    component Entry: ItemDelegate {
        id: entry
        property string iconName
        width: sheet.width
        leftPadding: 16
        EnterPress.enabled: true
        contentItem: Row {
            spacing: 16
            Icon { name: entry.iconName; color: Theme.onSurfaceVariant; anchors.verticalCenter: parent.verticalCenter }
            PlainLabel { text: entry.text; textStyle: "bodyLarge"; anchors.verticalCenter: parent.verticalCenter }
        }
        FocusRing {
            control: entry
            inset: true
        }
    }

    Entry {
        id: pickPhotos
        objectName: "import_pick_photos"
        focus: true
        text: "Pick Photos"
        iconName: "photo_library"
        KeyNavigation.down: importFolder
        KeyNavigation.up: importFolder
        KeyNavigation.tab: importFolder
        KeyNavigation.backtab: importFolder
        onClicked: sheet.done("pick_photos")
    }
    Entry {
        id: importFolder
        objectName: "import_folder"
        text: "Import Folder"
        iconName: "folder_open"
        KeyNavigation.down: pickPhotos
        KeyNavigation.up: pickPhotos
        KeyNavigation.tab: pickPhotos
        KeyNavigation.backtab: pickPhotos
        onClicked: sheet.done("import_folder")
    }
}
