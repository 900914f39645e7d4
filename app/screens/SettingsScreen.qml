import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick

// The settings page: one scrolling list of entries; the view-model holds every value and action.
TopBarPage {
    id: page
    objectName: "settings_screen"
    pageTitle: "Settings"

    property SettingsScreenModel model: SettingsScreenModel {}
    // The program's own version, as the About page and the web service are told it.
    AboutScreenModel { id: program }

    // One entry: an icon, a title with an optional subtitle, and what stands at its end. Enter or
    // Space activates it, as a click does.
    component Entry: KitCard {
        id: entry
        property string iconName
        property color iconColor: Theme.onSurfaceVariant
        property string title
        property color titleColor: Theme.onSurface
        property string subtitle
        // "chevron", "open" (opens in the browser) or "" (a control or nothing).
        property string trailingIcon: ""
        default property alias trailing: trailingSlot.data

        width: parent ? parent.width : implicitWidth
        implicitHeight: Math.max(56, row.implicitHeight + 16)
        leftPadding: 16
        rightPadding: 16
        contentItem: RowLayout {
            id: row
            spacing: 16
            Icon { name: entry.iconName; color: entry.iconColor }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                PlainLabel {
                    Layout.fillWidth: true
                    text: entry.title
                    textStyle: "bodyLarge"
                    color: entry.titleColor
                    elide: Text.ElideRight
                }
                PlainLabel {
                    objectName: entry.objectName + "_subtitle"
                    visible: entry.subtitle !== ""
                    Layout.fillWidth: true
                    text: entry.subtitle
                    color: Theme.onSurfaceVariant
                    // A long folder path breaks anywhere rather than losing its middle.
                    wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                }
            }
            Row {
                id: trailingSlot
                Layout.alignment: Qt.AlignVCenter
            }
            Icon {
                visible: entry.trailingIcon !== ""
                name: entry.trailingIcon === "open" ? "open_in_new" : "chevron_right"
                size: entry.trailingIcon === "open" ? 18 : 24
                color: Theme.onSurfaceVariant
            }
        }
        background: Rectangle {
            color: entry.pressed ? Theme.withAlpha(Theme.onSurface, 0.10)
                 : entry.hovered || entry.visualFocus ? Theme.withAlpha(Theme.onSurface, 0.06) : "transparent"
        }
        FocusRing { inset: true }
    }
    component Divider: Rectangle {
        width: parent ? parent.width : 0
        height: 1
        color: Theme.outlineVariant
    }

    // A plain column in a scroller: Tab walks the entries top to bottom.
    Flickable {
        id: list
        FocusInView { flickable: list }
        objectName: "settings_list"
        anchors.fill: parent
        contentWidth: width
        contentHeight: entries.height
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        Column {
            id: entries
            width: list.width
            Entry {
                objectName: "settings_library_folder"
                iconName: "folder"
                title: "Library Folder"
                subtitle: page.model.libraryFolderText
                onClicked: page.model.changeLibraryFolder()
            }
            Divider {}
            Entry {
                objectName: "settings_home_country"
                iconName: "public"
                title: "Home Country"
                subtitle: page.model.homeCountryName
                trailingIcon: "chevron"
                onClicked: page.model.changeHomeCountry()
            }
            Divider {}
            Entry {
                objectName: "settings_units"
                iconName: "straighten"
                title: "Units"
                subtitle: page.model.unitsText
                onClicked: unitsSwitch.toggle(), unitsSwitch.toggled()
                Switch {
                    id: unitsSwitch
                    objectName: "settings_units_switch"
                    checked: page.model.imperial
                    focusPolicy: Qt.NoFocus
                    onToggled: {
                        page.model.setImperial(checked)
                        checked = Qt.binding(function() { return page.model.imperial })
                    }
                }
            }
            Divider {}
            Entry {
                objectName: "settings_theme"
                iconName: "palette"
                title: "Theme"
                subtitle: page.model.themeText
                // The list takes the keys, so the arrows and Enter work it and Esc closes only it;
                // opened by keys, its entries show the ring.
                onClicked: {
                    themeBox.forceActiveFocus(visualFocus ? Qt.TabFocusReason : Qt.MouseFocusReason)
                    themeBox.popup.open()
                }
                DropDown {
                    id: themeBox
                    objectName: "settings_theme_box"
                    model: ["System", "Light", "Dark"]
                    currentIndex: page.model.themeIndex
                    implicitWidth: 132
                    onActivated: (index) => {
                        page.model.setThemeIndex(index)
                        currentIndex = Qt.binding(function() { return page.model.themeIndex })
                    }
                }
            }
            Entry {
                objectName: "setting_map_tiles"
                iconName: "map"
                title: "Load Map Tiles"
                subtitle: "Disable to save bandwidth"
                onClicked: tilesSwitch.toggle(), tilesSwitch.toggled()
                Switch {
                    id: tilesSwitch
                    objectName: "setting_map_tiles_switch"
                    checked: page.model.mapTilesEnabled
                    focusPolicy: Qt.NoFocus
                    onToggled: {
                        page.model.setMapTilesEnabled(checked)
                        checked = Qt.binding(function() { return page.model.mapTilesEnabled })
                    }
                }
            }
            Divider {}
            Entry {
                objectName: "settings_clear_data"
                iconName: "delete"
                iconColor: Theme.error
                title: "Clear All Data"
                // What the confirmation says it deletes; venues and photo files stay.
                subtitle: "Remove all catches, trips, pending photos, and POIs"
                onClicked: page.model.clearAllData()
            }
            Divider {}
            Entry {
                objectName: "settings_faq"
                iconName: "help_outline"
                title: "FAQ"
                subtitle: "Frequently asked questions"
                trailingIcon: "chevron"
                onClicked: AppNavigator.push("qrc:/Tarnwick/screens/FaqScreen.qml")
            }
            Divider {}
            Entry {
                objectName: "settings_about"
                iconName: "info_outline"
                title: "About"
                subtitle: "Tarnwick v" + program.version
                trailingIcon: "chevron"
                onClicked: AppNavigator.push("qrc:/Tarnwick/screens/AboutScreen.qml")
            }
            Divider {}
            Entry {
                objectName: "settings_privacy"
                iconName: "privacy_tip"
                title: "Privacy Policy"
                trailingIcon: "open"
                onClicked: page.model.openPrivacyPolicy()
            }
            Entry {
                objectName: "settings_terms"
                iconName: "description"
                title: "Terms of Service"
                trailingIcon: "open"
                onClicked: page.model.openTermsOfService()
            }
            Divider {}
            // The account entries are empty boxes while nobody is signed in; the dividers stay.
            Item {
                width: entries.width
                height: deleteEntry.visible ? deleteEntry.implicitHeight : 0
                Entry {
                    id: deleteEntry
                    objectName: "settings_delete_account"
                    visible: page.model.signedIn
                    width: parent.width
                    iconName: "no_accounts"
                    iconColor: Theme.error
                    title: "Delete Account"
                    titleColor: Theme.error
                    subtitle: "Permanently remove your server-side account"
                    enabled: !page.model.deletingAccount
                    onClicked: page.model.deleteAccount()
                    BusyIndicator {
                        objectName: "settings_delete_account_busy"
                        visible: running
                        running: page.model.deletingAccount
                        implicitWidth: 24
                        implicitHeight: 24
                    }
                }
            }
            Divider {}
            Item {
                width: entries.width
                height: signOutEntry.visible ? signOutEntry.implicitHeight : 0
                Entry {
                    id: signOutEntry
                    objectName: "settings_sign_out"
                    visible: page.model.signedIn
                    width: parent.width
                    iconName: "logout"
                    title: "Sign Out"
                    subtitle: page.model.signOutSubtitle
                    onClicked: page.model.signOut()
                }
            }
        }
    }
}
