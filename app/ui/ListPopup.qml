import QtQuick
import QtQuick.Templates as T
import Tarnwick

// The kit's frame of a popup list (suggestions under a field, and the like): the theme's raised
// surface with a thin outline, in light and dark. The content is the list.
T.Popup {
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    padding: 4
    background: Rectangle {
        radius: 4
        color: Theme.surfaceContainer
        border.width: 1
        border.color: Theme.outlineVariant
    }
}
