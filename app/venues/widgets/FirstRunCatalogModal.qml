import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick

// The first-run offer to fill the library with the home country's popular venues: a preview of a
// few catalogue venues, Skip and Download. Shown by the shell as a dialog only its buttons close.
ColumnLayout {
    id: modal
    objectName: "first_run_modal"
    property string countryCode: ""
    property int previewLimit: 10
    readonly property alias model: promptModel
    signal done(var value)
    spacing: 16

    // The prompt holds the keys while no button has them, so Enter reaches it: Enter presses
    // Download, or Skip while that has the focus.
    focus: true
    Keys.onReturnPressed: modal._pressEnter()
    Keys.onEnterPressed: modal._pressEnter()
    function _pressEnter() {
        if (promptModel.busy) return
        if (skipButton.activeFocus) promptModel.skip()
        else promptModel.download()
    }

    FirstRunCatalogModel {
        id: promptModel
        countryCode: modal.countryCode
        previewLimit: modal.previewLimit
        onFinished: modal.done(true)
    }
    Component.onCompleted: promptModel.start()

    PlainLabel {
        objectName: "first_run_title"
        text: "Download venues for " + modal.countryCode + "?"
        textStyle: "headlineSmall"
    }
    Item {
        Layout.preferredWidth: 320
        implicitHeight: promptModel.previewStatus === "waiting" ? 80 : content.implicitHeight
        BusyIndicator {
            anchors.centerIn: parent
            visible: promptModel.previewStatus === "waiting"
            running: visible
        }
        Column {
            id: content
            width: parent.width
            visible: promptModel.previewStatus !== "waiting"
            PlainLabel {
                objectName: "first_run_preview_text"
                width: parent.width
                wrapMode: Text.Wrap
                text: promptModel.previewStatus === "unavailable" ? "Preview unavailable \u2014 you can still download or skip."
                    : promptModel.previewStatus === "empty" ? "No venues available for this country. You can skip and add your own later."
                    : "A few of the most popular venues:"
            }
            Item { width: 1; height: promptModel.previewStatus === "list" ? 8 : 0 }
            Repeater {
                model: promptModel.previewStatus === "list" ? promptModel.preview : []
                PlainLabel {
                    required property var modelData
                    objectName: "first_run_preview_" + modelData.id
                    topPadding: 2
                    bottomPadding: 2
                    text: "\u2022 " + modelData.name
                }
            }
        }
    }
    RowLayout {
        Layout.alignment: Qt.AlignRight
        spacing: 8
        KitButton {
            id: skipButton
            objectName: "first_run_skip"
            kind: "text"
            text: "Skip"
            enabled: !promptModel.busy
            onClicked: promptModel.skip()
        }
        KitButton {
            objectName: "first_run_download"
            kind: "filled"
            text: promptModel.busy ? "" : "Download"
            busy: promptModel.busy
            enabled: !promptModel.busy
            onClicked: promptModel.download()
        }
    }
}
