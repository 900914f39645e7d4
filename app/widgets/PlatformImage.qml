import QtQuick
import Tarnwick

// The one way the journal views show a photo file.
//
// API (keep stable; other pages use it):
//   path: string            an absolute file path, or a photo path relative to the library's
//                           application folder ("photos/2024/06/<id>.jpg", "photos/pending/...")
//   fit: Image.FillMode     Image.PreserveAspectFit (default) or Image.PreserveAspectCrop (cover:
//                           the picture fills the box, the overflow cut off)
//   width, height           the box, in logical pixels; the picture decodes at twice the width
//                           (a 72-pixel thumbnail at 144), asynchronously
//   fullSize: bool          decode at the file's full size (only where no finite width is known)
//   decodeBox: size         decode to fit this many pixels instead (the photo viewer: the screen)
//   radius: real            rounded corners, in logical pixels (with a cover fit: the box's corners)
//   errorComponent: Component  shown, filling the box, when the file cannot be shown (no path, a
//                           missing or unreadable file); nothing when null
//   cache: bool             keep the decoded picture in Qt's image cache (false in the viewer)
//   readonly status         Image.Null / Loading / Ready / Error
//   readonly failed: bool   the error view is shown
Item {
    id: root

    property string path: ""
    property int fit: Image.PreserveAspectFit
    property bool fullSize: false
    property size decodeBox: Qt.size(0, 0)
    property real radius: 0
    property Component errorComponent: null
    property bool cache: true

    readonly property int status: image.status
    readonly property bool failed: path === "" || _source == "" && _sized || image.status === Image.Error
    readonly property int decodeWidth: PhotoImages.decodeWidthFor(width)

    // Nothing is decoded before the box has a size (a layout still settling), unless asked.
    readonly property bool _sized: decodeBox.width > 0 || fullSize || decodeWidth > 0
    readonly property bool _cover: fit === Image.PreserveAspectCrop && decodeWidth > 0 && height > 0
    readonly property url _source: {
        if (path === "" || !_sized) return ""
        if (decodeBox.width > 0 && decodeBox.height > 0)
            return PhotoImages.source(path, PhotoImages.Fit, decodeBox.width, decodeBox.height,
                                      Math.round(radius * decodeBox.width / Math.max(1, width)))
        if (_cover)
            return PhotoImages.source(path, PhotoImages.Cover, decodeWidth, PhotoImages.decodeWidthFor(height),
                                      Math.round(radius * 2))
        if (decodeWidth > 0)
            return PhotoImages.source(path, PhotoImages.Width, decodeWidth, 0, Math.round(radius * 2))
        return PhotoImages.source(path, PhotoImages.Full, 0, 0, 0)
    }

    Image {
        id: image
        objectName: root.objectName !== "" ? root.objectName + "_image" : ""
        anchors.fill: parent
        asynchronous: true
        cache: root.cache
        fillMode: root.fit
        smooth: true
        source: root._source
        visible: !root.failed
    }

    Loader {
        anchors.fill: parent
        active: root.failed && root.errorComponent !== null
        sourceComponent: root.errorComponent
    }
}
