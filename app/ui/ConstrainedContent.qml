import QtQuick

// Shows its one child centred, no wider than maxWidth; narrower space gives the child that width.
Item {
    id: root
    property real maxWidth: 1200
    default property Item child

    implicitHeight: child ? child.implicitHeight : 0
    implicitWidth: child ? Math.min(child.implicitWidth, maxWidth) : 0

    onChildChanged: if (child) child.parent = root

    Binding {
        target: root.child
        property: "width"
        value: Math.min(root.width, root.maxWidth)
        when: root.child !== null
        restoreMode: Binding.RestoreNone
    }
    Binding {
        target: root.child
        property: "x"
        value: Math.max(0, (root.width - Math.min(root.width, root.maxWidth)) / 2)
        when: root.child !== null
        restoreMode: Binding.RestoreNone
    }
    Binding {
        target: root.child
        property: "height"
        value: root.height
        when: root.child !== null
        restoreMode: Binding.RestoreNone
    }
}
