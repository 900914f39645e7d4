#pragma once
// The photo files of the log as images for QML: a path (absolute, or relative to the library's
// application folder) becomes an "image://tarnwick-photo/..." source that decodes on Qt's image
// thread at the size asked for, never larger than needed: JPEGs are scaled while they are decoded,
// so a 24-megapixel photo shown as a 72-pixel thumbnail never exists in memory at full size.
//
// QML: `PhotoImages.source(path, PhotoImages.Cover, 144, 144, 16)`; PlatformImage builds these.

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace tarnwick {

struct PhotoDecodeRequest {
    enum Mode { Full = 0, Width = 1, Fit = 2, Cover = 3 };
    Mode mode = Full;
    // Pixels of the decoded picture: Width uses width; Fit and Cover the box.
    QSize box;
    // Rounded corners of the decoded picture, in its pixels; 0 for square corners.
    int radius = 0;
};

// The decoded picture (EXIF orientation applied): Full at the file's size; Width at that width
// (the height following the proportions); Fit inside the box; Cover filling the box, the overflow
// cut off evenly. Never scaled up. A null image when the file cannot be read or decoded.
QImage decodePhoto(const QString& file, const PhotoDecodeRequest& request);

// The provider's id of a request and back (the path travels base64url-encoded, so "#", "%" and
// "?" in folder names survive).
QString photoImageId(const QString& file, const PhotoDecodeRequest& request);
bool parsePhotoImageId(const QString& id, QString* file, PhotoDecodeRequest* request);

class PhotoImages : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    enum Mode { Full = PhotoDecodeRequest::Full, Width = PhotoDecodeRequest::Width,
                Fit = PhotoDecodeRequest::Fit, Cover = PhotoDecodeRequest::Cover };
    Q_ENUM(Mode)

    static constexpr const char* kProviderId = "tarnwick-photo";

    // Also installs the image provider into the engine that asks for the singleton.
    static PhotoImages* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);
    static void installProvider(QQmlEngine* engine);

    // The file of a photo path: an absolute path unchanged, a relative one through the photo
    // library. Empty when there is none to show: no path, no library configured, a path leaving
    // the library, or a file that is missing or not a readable picture.
    static QString resolveFile(const QString& path);
    // The image source of a photo path decoded as asked; empty when resolveFile gives nothing.
    // Box and radius are in decoded pixels.
    static QUrl sourceUrl(const QString& path, int mode, int boxWidth, int boxHeight, int radius);
    // The decode width of a shown width: twice it, truncated, when it is finite and above 0; else 0
    // (decode at full size).
    static int decodeWidth(double width);

    // The same for QML (instance methods: QML makes the singleton, and with it the provider, only
    // when one of them is called).
    Q_INVOKABLE QString resolve(const QString& path) const;
    Q_INVOKABLE QUrl source(const QString& path, int mode, int boxWidth, int boxHeight, int radius) const;
    Q_INVOKABLE int decodeWidthFor(double width) const;

private:
    // Private: Qt 6.4 would make a default-constructible singleton without create().
    PhotoImages() = default;
};

} // namespace tarnwick
