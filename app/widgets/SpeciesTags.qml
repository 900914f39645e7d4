import QtQuick
import Tarnwick

// Small species tags that wrap onto further lines.
Flow {
    id: tags
    property var species: []
    spacing: 4
    Repeater {
        model: tags.species
        Rectangle {
            width: tag.implicitWidth + 12
            height: tag.implicitHeight + 2
            radius: 4
            color: Theme.secondaryContainer
            PlainLabel {
                id: tag
                anchors.centerIn: parent
                text: modelData
                textStyle: "labelSmall"
                color: Theme.onSecondaryContainer
            }
        }
    }
}
