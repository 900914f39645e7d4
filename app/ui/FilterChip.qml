import QtQuick

// A filter switched on and off independently of its neighbours.
KitChip {
    checkable: true
}
