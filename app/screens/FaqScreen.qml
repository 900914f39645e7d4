import QtQuick
import QtQuick.Controls
import Tarnwick

// Frequently asked questions: nine entries that expand and collapse independently.
TopBarPage {
    id: page
    objectName: "faq_screen"
    pageTitle: "FAQ"

    readonly property var entries: [
        { question: "Where are my photos and catches stored?",
          answer: "Your photos and catch records are stored locally on your device, inside the library folder you choose when you first set up the app. They are never uploaded to any server. Because your data lives only on your device, it's your responsibility to back up your library folder if you want to keep your photos and catch history safe." },
        { question: "Does the app work without an internet connection?",
          answer: "Yes. Logging catches, browsing trips, and viewing your library all work fully offline. Map tiles and historical weather data require an internet connection the first time they're fetched, and map tiles can be disabled in Settings to save bandwidth." },
        { question: "How does the app get the location for my catches?",
          answer: "When you import a photo, the app reads GPS coordinates embedded in the photo's EXIF metadata. No manual entry is needed if your camera or phone was recording location at the time you took the photo." },
        { question: "What happens to photos that don't have GPS data?",
          answer: "Photos without location information become \"pending photos.\" You can review them in the app and assign a venue manually before they become full catch entries." },
        { question: "How are my catches matched to venues?",
          answer: "The app checks each catch's GPS coordinates against venue boundary polygons. If the point falls inside a venue's boundary, it's matched automatically. If no boundary matches, the app picks the nearest venue within about 2 km." },
        { question: "Can I create my own fishing venues?",
          answer: "Yes. You can create custom venues by entering a name, location, and water type. For area-type venues like lakes and reservoirs, the app can fetch boundary data from OpenStreetMap so the venue appears with an accurate shape on the map." },
        { question: "Can I use metric or imperial units?",
          answer: "Yes. Open Settings and choose between metric (kilograms, centimetres) or imperial (pounds, inches). The setting applies to every weight and length displayed in the app." },
        { question: "How do I back up my fishing data?",
          answer: "Because the app stores everything in your chosen library folder, you can back it up with any standard tool \u2014 copy it to an external drive, sync it with a cloud backup service, or include it in your device backup. The app does not perform any automatic cloud backup on your behalf." },
        { question: "Where does weather data come from?",
          answer: "Historical weather data \u2014 temperature, wind, precipitation, humidity, and pressure \u2014 is fetched by date and location from Open-Meteo, a free open weather service. Weather is retrieved once per trip and stored alongside the trip record." }
    ]

    ListView {
        id: list
        FocusInView { flickable: list }
        objectName: "faq_list"
        anchors.fill: parent
        clip: true
        model: page.entries
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        delegate: Column {
            width: list.width
            Rectangle {
                visible: index > 0
                width: parent.width
                height: 1
                color: Theme.outlineVariant
            }
            ExpandableTile {
                objectName: "faq_entry_" + index
                width: parent.width
                titleDelegate: PlainLabel {
                    text: modelData.question
                    textStyle: "titleMedium"
                    wrapMode: Text.WordWrap
                }
                PlainLabel {
                    objectName: "faq_answer_" + index
                    width: parent.width
                    leftPadding: 16
                    rightPadding: 16
                    bottomPadding: 16
                    text: modelData.answer
                    textStyle: "bodyMedium"
                    color: Theme.onSurfaceVariant
                    wrapMode: Text.WordWrap
                    horizontalAlignment: Text.AlignLeft
                    lineHeightMode: Text.ProportionalHeight
                    lineHeight: 1.5
                }
            }
        }
    }
}
