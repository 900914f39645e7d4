import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick

// Species statistics: a summary of the log above one card per species (most catches first) with
// its share of the top species, personal bests and most frequent method and bait.
TopBarPage {
    id: page
    objectName: "species_stats_screen"
    pageTitle: "Species Stats"
    readonly property alias model: statsModel

    SpeciesStatsScreenModel { id: statsModel }

    PlainLabel {
        objectName: "species_stats_empty"
        visible: statsModel.speciesCount === 0
        anchors.centerIn: parent
        text: "No species recorded yet"
        color: Theme.onSurfaceVariant
    }

    ConstrainedContent {
        visible: statsModel.speciesCount > 0
        anchors.fill: parent
        maxWidth: 800
        ListView {
            id: list
            objectName: "species_stats_list"
            clip: true
            spacing: 12
            topMargin: 8
            bottomMargin: 16
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            model: statsModel.species
            header: Item {
                width: list.width
                height: summary.height + 12
                Rectangle {
                    id: summary
                    objectName: "species_stats_summary"
                    x: 16
                    width: parent.width - 32
                    height: figures.implicitHeight + 32
                    radius: 16
                    color: Theme.surfaceContainerLow
                    border.width: 1
                    border.color: Theme.outlineVariant
                    Row {
                        id: figures
                        anchors.centerIn: parent
                        width: parent.width - 16
                        SpeciesStatColumn {
                            objectName: "species_stats_species"
                            width: parent.width / 3
                            value: statsModel.speciesCount
                            label: "Species"
                        }
                        SpeciesStatColumn {
                            objectName: "species_stats_catches"
                            width: parent.width / 3
                            value: statsModel.totalCatches
                            label: "Catches"
                        }
                        SpeciesStatColumn {
                            objectName: "species_stats_top"
                            width: parent.width / 3
                            value: statsModel.topSpecies
                            label: "Top Species"
                        }
                    }
                }
            }
            delegate: ItemDelegate {
                id: card
                objectName: "species_card_" + index
                x: 16
                width: list.width - 32
                padding: 16
                hoverEnabled: model.tappable
                focusPolicy: model.tappable ? Qt.StrongFocus : Qt.NoFocus
                background: Rectangle {
                    radius: 16
                    color: card.hovered ? Theme.surfaceContainer : Theme.surfaceContainerLow
                    border.width: 1
                    border.color: Theme.outlineVariant
                }
                FocusRing {
                    around: card.background
                    shapeRadius: 16
                    inset: true
                }
                contentItem: Column {
                    spacing: 10
                    RowLayout {
                        width: parent.width
                        PlainLabel {
                            Layout.fillWidth: true
                            text: model.species
                            textStyle: "titleMedium"
                            font.weight: Font.DemiBold
                            elide: Text.ElideRight
                        }
                        Rectangle {
                            implicitWidth: countText.implicitWidth + 16
                            implicitHeight: 24
                            radius: 12
                            color: Theme.primaryContainer
                            PlainLabel {
                                id: countText
                                objectName: "species_card_count"
                                anchors.centerIn: parent
                                text: model.catchCount
                                textStyle: "labelMedium"
                                font.weight: Font.Bold
                                color: Theme.onPrimaryContainer
                            }
                        }
                    }
                    ProgressBar {
                        objectName: "species_card_bar"
                        width: parent.width
                        value: model.fraction
                    }
                    Flow {
                        width: parent.width
                        spacing: 24
                        IconStat { visible: model.weightText !== ""; iconName: "scale"; value: model.weightText; label: "PB weight" }
                        IconStat { visible: model.lengthText !== ""; iconName: "straighten"; value: model.lengthText; label: "PB length" }
                        IconStat { visible: model.topMethod !== ""; iconName: "phishing"; value: model.topMethod; label: "Top method" }
                        IconStat { visible: model.topBait !== ""; iconName: "pest_control"; value: model.topBait; label: "Top bait" }
                    }
                }
                onClicked: statsModel.openSpecies(index)
            }
        }
    }
}
