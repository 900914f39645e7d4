import QtQuick

// One of several exclusive choices: the chips sharing a parent (or a ButtonGroup) select one.
KitChip {
    checkable: true
    autoExclusive: true
}
