import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick

// The bottom sheet in which the angler corrects a stored catch: species, weight (g), length (mm),
// method, bait, rig and notes, in stored units whatever the unit system. Saving replaces the catch
// through the catch holder and closes the sheet; a refused entry or save keeps it open and says
// why under the field.
//
// API (keep stable; other pages use it):
//   catchItem: catchValue   the catch edited (set when the sheet is made)
//   signal done(var value)  true after a save (the window's sheet closes with it)
// Open it as a sheet, from QML:
//   WindowServices.showSheet("qrc:/Tarnwick/widgets/EditCatchSheet.qml", {catchItem: c},
//                            {scrollControlled: true, key: "edit_catch_sheet"})
// or from C++: `co_await showEditCatchSheet(record)` (edit_catch_sheet_model.h), true when saved.
// Keys: "edit_catch_species", "edit_catch_weight", "edit_catch_length", "edit_catch_method",
// "edit_catch_bait", "edit_catch_rig", "edit_catch_notes", "edit_catch_save", "edit_catch_error";
// the measures' reasons are "edit_catch_weight_error" and "edit_catch_length_error".
Item {
    id: sheet
    property var catchItem: CatchValues.fromMap({})
    property alias model: sheetModel
    signal done(var value)

    implicitWidth: 480
    implicitHeight: column.implicitHeight + 32

    EditCatchSheetModel {
        id: sheetModel
        catchItem: sheet.catchItem
        onSaved: sheet.done(true)
    }

    Flickable {
        id: scroller
        FocusInView { flickable: scroller }
        anchors.fill: parent
        contentHeight: column.implicitHeight + 32
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: 16
            y: 8
            width: scroller.width - 32
            spacing: 12

            PlainLabel {
                Layout.fillWidth: true
                text: "Edit Catch"
                textStyle: "titleLarge"
            }
            OutlinedTextField {
                id: speciesField
                objectName: "edit_catch_species"
                Layout.fillWidth: true
                surfaceColor: Theme.surfaceContainerLow
                label: "Species"
                text: sheetModel.species
                onTextEdited: sheetModel.species = text
                onAccepted: sheetModel.save()
                Component.onCompleted: forceActiveFocus()
            }
            // The measures keep their error line's room, so the form never jumps; a reason stands
            // under the field it refuses, in that field's unit.
            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                OutlinedTextField {
                    objectName: "edit_catch_weight"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.alignment: Qt.AlignTop
                    surfaceColor: Theme.surfaceContainerLow
                    label: "Weight (g)"
                    inputMethodHints: Qt.ImhFormattedNumbersOnly
                    reserveErrorSpace: true
                    text: sheetModel.weight
                    errorText: sheetModel.weightError
                    onTextEdited: sheetModel.weight = text
                    onAccepted: sheetModel.save()
                }
                OutlinedTextField {
                    objectName: "edit_catch_length"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.alignment: Qt.AlignTop
                    surfaceColor: Theme.surfaceContainerLow
                    label: "Length (mm)"
                    inputMethodHints: Qt.ImhFormattedNumbersOnly
                    reserveErrorSpace: true
                    text: sheetModel.length
                    errorText: sheetModel.lengthError
                    onTextEdited: sheetModel.length = text
                    onAccepted: sheetModel.save()
                }
            }
            OutlinedTextField {
                objectName: "edit_catch_method"
                Layout.fillWidth: true
                surfaceColor: Theme.surfaceContainerLow
                label: "Method"
                text: sheetModel.method
                onTextEdited: sheetModel.method = text
                onAccepted: sheetModel.save()
            }
            OutlinedTextField {
                objectName: "edit_catch_bait"
                Layout.fillWidth: true
                surfaceColor: Theme.surfaceContainerLow
                label: "Bait"
                text: sheetModel.bait
                onTextEdited: sheetModel.bait = text
                onAccepted: sheetModel.save()
            }
            OutlinedTextField {
                objectName: "edit_catch_rig"
                Layout.fillWidth: true
                surfaceColor: Theme.surfaceContainerLow
                label: "Rig"
                text: sheetModel.rig
                onTextEdited: sheetModel.rig = text
                onAccepted: sheetModel.save()
            }
            OutlinedTextArea {
                objectName: "edit_catch_notes"
                Layout.fillWidth: true
                // Up to three lines; longer notes scroll inside the sheet.
                Layout.maximumHeight: 56 + 2 * font.pixelSize * 1.4
                surfaceColor: Theme.surfaceContainerLow
                label: "Notes"
                text: sheetModel.notes
                onTextChanged: if (text !== sheetModel.notes) sheetModel.notes = text
            }
            PlainLabel {
                objectName: "edit_catch_error"
                Layout.fillWidth: true
                visible: sheetModel.saveError !== ""
                text: sheetModel.saveError
                color: Theme.error
                wrapMode: Text.Wrap
            }
            KitButton {
                objectName: "edit_catch_save"
                Layout.fillWidth: true
                Layout.topMargin: 4
                text: "Save"
                busy: sheetModel.saving
                enabled: !sheetModel.saving
                onClicked: sheetModel.save()
            }
        }
    }
}
