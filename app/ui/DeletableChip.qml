import QtQuick

// A chip with a delete button at its end (its key followed by "_delete"); emits deleteClicked().
KitChip {
    deletable: true
}
