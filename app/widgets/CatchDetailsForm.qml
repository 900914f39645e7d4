import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick

// The form of a new catch: title, species, weight and length in the angler's units, method, bait,
// rig and notes. Saving hands the values to the owner in grams and millimetres; the form stores
// nothing and neither closes nor clears itself. An empty title saves nothing.
//
// API:
//   saveLabel: string        the save button's text ("Save Catch" in the add-catch sheet)
//   signal saved(var input)  the CatchInput as a map: title, species, weightGrams, lengthMm,
//                            method, bait, rig, description (unset fields left out)
//   surfaceColor: color      the colour behind the fields
//   weightError, lengthError why the owner refused the saved measure ("" for none), shown under
//                            its field after the form's own checks passed; the owner sets them,
//                            the form keeps what was typed
// Keys: "catch_form_title", "catch_form_species", "catch_form_weight", "catch_form_length",
// "catch_form_method", "catch_form_bait", "catch_form_rig", "catch_form_notes", "catch_form_save";
// the measures' reasons are "catch_form_weight_error" and "catch_form_length_error".
ColumnLayout {
    id: form
    property string saveLabel: "Save Catch"
    property color surfaceColor: Theme.surfaceContainerLow
    property string weightError: ""
    property string lengthError: ""
    property alias model: formModel
    signal saved(var input)

    spacing: 12

    CatchDetailsFormModel {
        id: formModel
        onSaved: (input) => form.saved(input)
    }

    OutlinedTextField {
        objectName: "catch_form_title"
        Layout.fillWidth: true
        surfaceColor: form.surfaceColor
        label: "Title"
        text: formModel.title
        onTextEdited: formModel.title = text
        onAccepted: formModel.save()
    }
    SearchableDropdown {
        objectName: "catch_form_species"
        Layout.fillWidth: true
        surfaceColor: form.surfaceColor
        label: "Species"
        options: formModel.speciesOptions
        extraOptions: formModel.speciesExtra
        value: formModel.species
        onChosen: (value) => formModel.species = value
    }
    // The measures keep their error line's room, so the form never jumps; a reason stands under
    // the field it refuses, the form's own (in the field's unit) before the owner's.
    RowLayout {
        id: measures
        Layout.fillWidth: true
        spacing: 12
        OutlinedTextField {
            objectName: "catch_form_weight"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Layout.alignment: Qt.AlignTop
            surfaceColor: form.surfaceColor
            label: "Weight"
            suffix: formModel.weightUnit
            inputMethodHints: Qt.ImhFormattedNumbersOnly
            validator: RegularExpressionValidator { regularExpression: /^\d*\.?\d*$/ }
            reserveErrorSpace: true
            errorText: formModel.weightError !== "" ? formModel.weightError : form.weightError
            text: formModel.weight
            onTextEdited: formModel.weight = text
            onAccepted: formModel.save()
        }
        OutlinedTextField {
            objectName: "catch_form_length"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Layout.alignment: Qt.AlignTop
            surfaceColor: form.surfaceColor
            label: "Length"
            suffix: formModel.lengthUnit
            inputMethodHints: Qt.ImhFormattedNumbersOnly
            validator: RegularExpressionValidator { regularExpression: /^\d*\.?\d*$/ }
            reserveErrorSpace: true
            errorText: formModel.lengthError !== "" ? formModel.lengthError : form.lengthError
            text: formModel.length
            onTextEdited: formModel.length = text
            onAccepted: formModel.save()
        }
    }
    SearchableDropdown {
        objectName: "catch_form_method"
        Layout.fillWidth: true
        surfaceColor: form.surfaceColor
        label: "Method"
        options: formModel.methodOptions
        extraOptions: formModel.methodExtra
        value: formModel.method
        onChosen: (value) => formModel.method = value
    }
    SearchableDropdown {
        objectName: "catch_form_bait"
        Layout.fillWidth: true
        surfaceColor: form.surfaceColor
        label: "Bait"
        options: formModel.baitOptions
        extraOptions: formModel.baitExtra
        value: formModel.bait
        onChosen: (value) => formModel.bait = value
    }
    SearchableDropdown {
        objectName: "catch_form_rig"
        Layout.fillWidth: true
        surfaceColor: form.surfaceColor
        label: "Rig"
        options: formModel.rigOptions
        extraOptions: formModel.rigExtra
        value: formModel.rig
        onChosen: (value) => formModel.rig = value
    }
    OutlinedTextArea {
        objectName: "catch_form_notes"
        Layout.fillWidth: true
        // One to three lines.
        Layout.maximumHeight: 56 + 2 * font.pixelSize * 1.4
        surfaceColor: form.surfaceColor
        label: "Notes"
        text: formModel.notes
        onTextChanged: if (text !== formModel.notes) formModel.notes = text
    }
    KitButton {
        objectName: "catch_form_save"
        Layout.fillWidth: true
        Layout.topMargin: 4
        iconName: "save"
        text: form.saveLabel
        onClicked: formModel.save()
    }
}
