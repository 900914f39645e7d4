import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window
import QtQuick.Templates as T
import Tarnwick

// The full-screen viewer of catch photos: sideways from catch to catch, up and down through the
// photos of one catch, with the catch's facts, a small map that opens into a larger one, photo
// counter and arrows, position dots and a one-time swipe hint.
//
// API (keep stable; other pages push it):
//   catches: var        the list of catch values to page through (CatchValue; C++ catchValueList)
//   initialIndex: int   the catch shown first; outside the list the nearest catch is shown
// Push it with `CatchGallery.open(catches, index)` (QML) or `openCatchGallery(records, index)`
// (C++), which push nothing for an empty list.
// Keyboard: Left/Right move between catches, Up/Down between photos, Escape closes the large map
// or goes back; the wheel zooms the photo, a pinch zooms it, a drag pans it while zoomed.
Rectangle {
    id: screen
    objectName: "catch_gallery"
    color: "black"
    focus: true

    property var catches: []
    property int initialIndex: 0
    property alias model: galleryModel
    // Pixels a photo is decoded to: the screen, never the camera's full size.
    readonly property size decodeBox: Qt.size(Math.ceil(width * Screen.devicePixelRatio),
                                              Math.ceil(height * Screen.devicePixelRatio))
    readonly property real topBarHeight: 56

    CatchGalleryScreenModel {
        id: galleryModel
        catches: screen.catches
        initialIndex: screen.initialIndex
    }

    Component.onCompleted: {
        catchPager.positionViewAtIndex(galleryModel.currentIndex, ListView.Beginning)
        Qt.callLater(galleryModel.maybeShowSwipeHint)
    }

    function goToCatch(index) {
        if (index < 0 || index >= galleryModel.count || index === galleryModel.currentIndex) return
        catchSlide.stop()
        catchSlide.from = catchPager.contentX
        catchSlide.to = catchPager.originX + index * catchPager.width
        catchSlide.start()
    }
    function goToPhoto(index) {
        const pager = catchPager.currentItem ? catchPager.currentItem.photoPager : null
        if (!pager || index < 0 || index >= galleryModel.photoCount) return
        pager.slideTo(index)
    }

    Keys.onLeftPressed: goToCatch(galleryModel.currentIndex - 1)
    Keys.onRightPressed: goToCatch(galleryModel.currentIndex + 1)
    Keys.onUpPressed: goToPhoto(galleryModel.photoIndex - 1)
    Keys.onDownPressed: goToPhoto(galleryModel.photoIndex + 1)
    // The open large map is closed first, as a sheet would be.
    Keys.onEscapePressed: (event) => {
        if (galleryModel.mapExpanded) galleryModel.mapExpanded = false
        else event.accepted = AppNavigator.pop()
    }

    // One photo, fitted to the page, zoomed by pinch or wheel and panned by dragging while zoomed.
    component ZoomablePhoto: Item {
        id: zoomable
        property string path: ""
        readonly property bool zoomed: photo.scale > 1.01
        clip: true

        function resetZoom() {
            photo.scale = 1
            photo.x = 0
            photo.y = 0
        }
        function keepInside() {
            const maxX = (photo.scale - 1) * width / 2
            const maxY = (photo.scale - 1) * height / 2
            photo.x = Math.max(-maxX, Math.min(maxX, photo.x))
            photo.y = Math.max(-maxY, Math.min(maxY, photo.y))
        }

        PlatformImage {
            id: photo
            objectName: "gallery_photo"
            width: zoomable.width
            height: zoomable.height
            path: zoomable.path
            fit: Image.PreserveAspectFit
            decodeBox: screen.decodeBox
            cache: false
            errorComponent: Item {
                Icon {
                    objectName: "gallery_broken_image"
                    anchors.centerIn: parent
                    name: "broken_image"
                    size: 64
                    color: Qt.rgba(1, 1, 1, 0.54)
                }
            }
            onScaleChanged: zoomable.keepInside()
        }
        PinchHandler {
            target: photo
            minimumScale: 1
            maximumScale: 4
            minimumRotation: 0
            maximumRotation: 0
            onActiveChanged: if (!active) zoomable.keepInside()
        }
        WheelHandler {
            target: null
            onWheel: (event) => {
                const factor = event.angleDelta.y > 0 ? 1.2 : 1 / 1.2
                photo.scale = Math.max(1, Math.min(4, photo.scale * factor))
            }
        }
        DragHandler {
            target: photo
            enabled: zoomable.zoomed
            onActiveChanged: if (!active) zoomable.keepInside()
        }
        TapHandler {
            onDoubleTapped: zoomable.resetZoom()
        }
    }

    NumberAnimation {
        id: catchSlide
        target: catchPager
        property: "contentX"
        duration: 300
        easing.type: Easing.InOutQuad
    }

    // The sideways pager over the catches; its neighbours stay built, so the next photo is already
    // decoded when the angler moves on.
    ListView {
        id: catchPager
        objectName: "gallery_catch_pager"
        anchors.fill: parent
        orientation: ListView.Horizontal
        snapMode: ListView.SnapOneItem
        highlightRangeMode: ListView.StrictlyEnforceRange
        highlightMoveDuration: 0
        boundsBehavior: Flickable.StopAtBounds
        cacheBuffer: Math.max(1, width)
        interactive: !(currentItem && currentItem.zoomed)
        model: galleryModel.pages
        currentIndex: galleryModel.currentIndex
        onCurrentIndexChanged: galleryModel.currentIndex = currentIndex

        delegate: Item {
            id: catchPage
            required property int index
            required property var imagePaths
            required property int photoCount
            readonly property bool isCurrent: ListView.isCurrentItem
            readonly property alias photoPager: photos
            readonly property bool zoomed: photos.currentItem !== null && photos.currentItem.zoomed
            width: catchPager.width
            height: catchPager.height

            onIsCurrentChanged: {
                // Back on a catch shows its first photo again.
                photos.slide.stop()
                photos.positionViewAtBeginning()
                if (photos.currentItem) photos.currentItem.resetZoom()
            }

            ListView {
                id: photos
                objectName: catchPage.isCurrent ? "gallery_photo_pager" : ""
                anchors.fill: parent
                orientation: ListView.Vertical
                snapMode: ListView.SnapOneItem
                highlightRangeMode: ListView.StrictlyEnforceRange
                highlightMoveDuration: 0
                boundsBehavior: Flickable.StopAtBounds
                // The current catch keeps its next photo decoded; the neighbours only their first.
                cacheBuffer: catchPage.isCurrent ? Math.max(1, height) : 0
                interactive: catchPage.photoCount > 1 && !(currentItem && currentItem.zoomed)
                model: catchPage.imagePaths
                readonly property alias slide: photoSlide
                function slideTo(index) {
                    photoSlide.stop()
                    photoSlide.from = contentY
                    photoSlide.to = originY + index * height
                    photoSlide.start()
                }
                onCurrentIndexChanged: if (catchPage.isCurrent) galleryModel.photoIndex = currentIndex

                NumberAnimation {
                    id: photoSlide
                    target: photos
                    property: "contentY"
                    duration: 300
                    easing.type: Easing.InOutQuad
                }

                delegate: ZoomablePhoto {
                    required property string modelData
                    width: photos.width
                    height: photos.height
                    path: modelData
                }
            }
        }
    }

    // The top bar: transparent over the photos, white controls.
    Item {
        id: topBar
        width: parent.width
        height: screen.topBarHeight
        IconButton {
            objectName: "gallery_back"
            x: 4
            anchors.verticalCenter: parent.verticalCenter
            iconName: "arrow_back"
            iconColor: "white"
            focusRing.ringColor: "white"
            focusRing.haloColor: "black"
            ToolTip.visible: hovered
            ToolTip.text: "Back"
            ToolTip.delay: 500
            onClicked: AppNavigator.pop()
        }
        // The catch counter on a dark box of its own: on a light photo bare white text is lost.
        Rectangle {
            objectName: "gallery_title_backdrop"
            visible: galleryModel.titleText !== ""
            anchors.left: parent.left
            anchors.leftMargin: 62
            anchors.verticalCenter: parent.verticalCenter
            width: titleText.implicitWidth + 20
            height: titleText.implicitHeight + 8
            radius: 12
            color: Qt.rgba(0, 0, 0, 0.7)
            Text {
                id: titleText
                objectName: "gallery_title"
                anchors.centerIn: parent
                text: galleryModel.titleText
                textFormat: Text.PlainText
                color: Qt.rgba(1, 1, 1, 0.7)
                font.pixelSize: 14
            }
        }
    }

    // The photo counter.
    Rectangle {
        id: photoCounter
        objectName: "gallery_photo_counter"
        visible: galleryModel.photoCount > 1
        anchors.right: parent.right
        anchors.rightMargin: 16
        y: screen.topBarHeight + 8
        width: counterText.implicitWidth + 20
        height: counterText.implicitHeight + 8
        radius: 12
        color: Qt.rgba(0, 0, 0, 0.54)
        Text {
            id: counterText
            objectName: "gallery_photo_counter_text"
            anchors.centerIn: parent
            text: galleryModel.counterText
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: 13
            font.weight: Font.DemiBold
        }
    }

    // The swipe hint: fades in, rises and fades out once, letting every touch through.
    Loader {
        id: hintLoader
        anchors.fill: parent
        active: galleryModel.showSwipeHint && galleryModel.photoCount > 1
        sourceComponent: Item {
            id: hint
            objectName: "gallery_swipe_hint"
            opacity: 0
            property real slide: 0.08
            Rectangle {
                id: hintBox
                anchors.centerIn: parent
                anchors.verticalCenterOffset: hint.slide * height
                width: hintColumn.implicitWidth + 40
                height: hintColumn.implicitHeight + 24
                radius: 16
                color: Qt.rgba(0, 0, 0, 0.6)
                Column {
                    id: hintColumn
                    anchors.centerIn: parent
                    spacing: 4
                    Icon {
                        anchors.horizontalCenter: parent.horizontalCenter
                        name: "keyboard_arrow_up"
                        size: 32
                        color: "white"
                    }
                    Text {
                        text: "Swipe up for more photos"
                        textFormat: Text.PlainText
                        color: "white"
                        font.pixelSize: 14
                    }
                }
            }
            ParallelAnimation {
                running: true
                onFinished: galleryModel.swipeHintFinished()
                SequentialAnimation {
                    NumberAnimation { target: hint; property: "opacity"; from: 0; to: 1; duration: 375 }
                    PauseAnimation { duration: 1250 }
                    NumberAnimation { target: hint; property: "opacity"; from: 1; to: 0; duration: 875 }
                }
                NumberAnimation { target: hint; property: "slide"; from: 0.08; to: -0.08; duration: 2500; easing.type: Easing.InOutQuad }
            }
        }
    }

    // An arrow for the photos: white on a dark round button, faint while disabled.
    component GalleryNavButton: T.AbstractButton {
        id: navButton
        property string iconName: ""
        property string tip: ""
        implicitWidth: 48
        implicitHeight: 48
        focusPolicy: Qt.NoFocus
        hoverEnabled: true
        background: Rectangle {
            radius: width / 2
            color: Qt.rgba(0, 0, 0, navButton.hovered && navButton.enabled ? 0.5 : 0.38)
        }
        contentItem: Icon {
            name: navButton.iconName
            size: 28
            color: navButton.enabled ? "white" : Qt.rgba(1, 1, 1, 0.24)
        }
        ToolTip.visible: hovered && tip !== ""
        ToolTip.text: tip
        ToolTip.delay: 500
    }

    // The photo arrows; while the large map covers the lower half they move to the middle of the
    // photo left above it, out from under the map's close button.
    Column {
        objectName: "gallery_photo_arrows"
        visible: galleryModel.photoCount > 1
        anchors.right: parent.right
        anchors.rightMargin: 16
        y: galleryModel.mapExpanded
           ? (photoCounter.y + photoCounter.height + 8 + expandedMap.y - 8 - height) / 2
           : (parent.height - height) / 2
        spacing: 8
        GalleryNavButton {
            objectName: "gallery_photo_up"
            iconName: "keyboard_arrow_up"
            enabled: galleryModel.canGoUp
            tip: "Previous photo"
            onClicked: screen.goToPhoto(galleryModel.photoIndex - 1)
        }
        GalleryNavButton {
            objectName: "gallery_photo_down"
            iconName: "keyboard_arrow_down"
            enabled: galleryModel.canGoDown
            tip: "Next photo"
            onClicked: screen.goToPhoto(galleryModel.photoIndex + 1)
        }
    }

    // The small map of where the catch was made; a tap opens the large map.
    Rectangle {
        id: miniMap
        objectName: "gallery_mini_map"
        x: 12
        y: parent.height - 200 - height
        width: 80
        height: 80
        radius: 12
        color: "#E0E0E0"
        clip: true
        GalleryMap {
            anchors.fill: parent
            anchors.margins: 2
            interactive: false
            zoom: 13
            pinSize: 24
            latitude: galleryModel.current.latitude
            longitude: galleryModel.current.longitude
            tilesEnabled: galleryModel.mapTilesEnabled
        }
        // The border over the map, so the map's edge stays under it.
        Rectangle {
            anchors.fill: parent
            radius: 12
            color: "transparent"
            border.width: 2
            border.color: Qt.rgba(1, 1, 1, 0.54)
        }
        TapHandler {
            onTapped: galleryModel.mapExpanded = !galleryModel.mapExpanded
        }
        HoverHandler { cursorShape: Qt.PointingHandCursor }
        // The large map opens over the chip, which still counts as hovered under it.
        ToolTip.visible: miniMapHover.hovered && !galleryModel.mapExpanded
        ToolTip.text: "Show map"
        ToolTip.delay: 500
        HoverHandler { id: miniMapHover }
    }

    // The catch's facts along the bottom, over a dark gradient.
    Rectangle {
        id: facts
        objectName: "gallery_facts"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: factsColumn.implicitHeight + 32 + 24
        gradient: Gradient {
            GradientStop { position: 0.0; color: "transparent" }
            GradientStop { position: 1.0; color: Qt.rgba(0, 0, 0, 0.87) }
        }
        Column {
            id: factsColumn
            x: 16
            y: 32
            width: parent.width - 32
            spacing: 0
            Row {
                width: parent.width
                spacing: 8
                visible: galleryModel.species !== "" || galleryModel.personalBest
                Text {
                    id: speciesText
                    objectName: "gallery_species"
                    visible: galleryModel.species !== ""
                    width: Math.min(implicitWidth, parent.width - (trophy.visible ? 30 : 0))
                    text: galleryModel.species
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: "white"
                    font.pixelSize: 20
                    font.bold: true
                }
                Icon {
                    id: trophy
                    objectName: "gallery_trophy"
                    visible: galleryModel.personalBest
                    name: "emoji_events"
                    size: 22
                    color: "#FFC107"
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
            Item { width: 1; height: 4 }
            Text {
                objectName: "gallery_date"
                text: galleryModel.dateText
                textFormat: Text.PlainText
                color: Qt.rgba(1, 1, 1, 0.6)
                font.pixelSize: 13
            }
            Item { width: 1; height: 8; visible: factsFlow.visible }
            Flow {
                id: factsFlow
                objectName: "gallery_fact_chips"
                width: parent.width
                spacing: 16
                visible: galleryModel.weightText !== "" || galleryModel.lengthText !== ""
                         || galleryModel.methodText !== "" || galleryModel.photosText !== ""
                Repeater {
                    model: [
                        { key: "weight", icon: "scale", text: galleryModel.weightText },
                        { key: "length", icon: "straighten", text: galleryModel.lengthText },
                        { key: "method", icon: "phishing", text: galleryModel.methodText },
                        { key: "photos", icon: "photo_library", text: galleryModel.photosText }
                    ]
                    Row {
                        required property var modelData
                        objectName: "gallery_fact_" + modelData.key
                        visible: modelData.text !== ""
                        spacing: 4
                        Icon {
                            name: modelData.icon
                            size: 14
                            color: Qt.rgba(1, 1, 1, 0.6)
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        Text {
                            text: modelData.text
                            textFormat: Text.PlainText
                            color: "white"
                            font.pixelSize: 13
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                }
            }
            Item { width: 1; height: 6; visible: descriptionText.visible }
            Text {
                id: descriptionText
                objectName: "gallery_description"
                visible: galleryModel.description !== ""
                width: parent.width
                text: galleryModel.description
                textFormat: Text.PlainText
                color: Qt.rgba(1, 1, 1, 0.54)
                font.pixelSize: 12
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }
    }

    // Where the angler is among the catches: dots up to seven, a count beyond.
    Item {
        objectName: "gallery_dots"
        visible: galleryModel.count >= 2
        anchors.left: parent.left
        anchors.right: parent.right
        y: parent.height - 130 - height
        height: 12
        Row {
            anchors.centerIn: parent
            visible: galleryModel.showDots
            Repeater {
                model: galleryModel.showDots ? galleryModel.count : 0
                Item {
                    required property int index
                    readonly property bool current: index === galleryModel.currentIndex
                    objectName: "gallery_dot_" + index
                    width: dot.width + 6
                    height: 8
                    Rectangle {
                        id: dot
                        anchors.centerIn: parent
                        width: parent.current ? 8 : 6
                        height: width
                        radius: width / 2
                        color: parent.current ? "white" : Qt.rgba(1, 1, 1, 0.38)
                    }
                }
            }
        }
        Text {
            objectName: "gallery_dots_text"
            anchors.centerIn: parent
            visible: !galleryModel.showDots
            text: galleryModel.dotsText
            textFormat: Text.PlainText
            color: Qt.rgba(1, 1, 1, 0.6)
            font.pixelSize: 12
        }
    }

    // The large map over the lower half of the page.
    Rectangle {
        id: expandedMap
        objectName: "gallery_expanded_map"
        visible: galleryModel.mapExpanded
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: parent.height / 2
        color: Qt.rgba(0, 0, 0, 0.87)
        opacity: visible ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 200 } }
        RowLayout {
            id: mapHeader
            x: 8
            width: parent.width - 16
            height: 40
            Text {
                objectName: "gallery_map_coordinates"
                Layout.fillWidth: true
                text: galleryModel.coordinatesText
                textFormat: Text.PlainText
                color: Qt.rgba(1, 1, 1, 0.7)
                font.pixelSize: 12
            }
            IconButton {
                objectName: "gallery_map_close"
                iconName: "close"
                iconColor: Qt.rgba(1, 1, 1, 0.7)
                focusRing.ringColor: "white"
                focusRing.haloColor: "black"
                ToolTip.visible: hovered
                ToolTip.text: "Close map"
                ToolTip.delay: 500
                onClicked: galleryModel.mapExpanded = false
            }
        }
        Loader {
            anchors.top: mapHeader.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            active: galleryModel.mapExpanded
            sourceComponent: GalleryMap {
                interactive: true
                zoom: 14
                pinSize: 40
                latitude: galleryModel.current.latitude
                longitude: galleryModel.current.longitude
                tilesEnabled: galleryModel.mapTilesEnabled
            }
        }
    }
}
