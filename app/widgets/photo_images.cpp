/*
 * Turns a photo path into an image URL and, when Qt loads that URL, back into a decoded picture.
 * sourceUrl checks the file and packs its path with mode, box and radius into an id; the provider
 * unpacks the id and calls decodePhoto, which settles the target size from the header before any
 * pixels are read. The id carries the whole request, so the two ends share no other state. The
 * provider has to be in the engine before such a URL is loaded, which create sees to.
 */
#include "widgets/photo_images.h"

#include "services/photo_library_service.h"
#include "utils/log.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QQmlEngine>
#include <QQuickImageProvider>

#include <cmath>

namespace tarnwick {

namespace {

const QString kTag = QStringLiteral("PlatformImage");

// The height is rounded and kept at 1 or more, so a very flat picture does not end up with an
// empty size. 4000x3000 at width 144 gives 144x108.
QSize scaledToWidth(QSize size, int width) {
    if (width <= 0 || width >= size.width()) return size;
    const int height = std::max(1, int(std::lround(double(size.height()) * width / size.width())));
    return {width, height};
}

QImage roundCorners(const QImage& image, int radius) {
    if (radius <= 0 || image.isNull()) return image;
    QImage rounded(image.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage starts with undefined pixels; without this fill the cut corners would show
    // whatever was in memory.
    rounded.fill(Qt::transparent);
    QPainter painter(&rounded);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(image.size())), radius, radius);
    painter.setClipPath(clip);
    painter.drawImage(0, 0, image);
    painter.end();
    return rounded;
}

class PhotoImageProvider : public QQuickImageProvider {
public:
    PhotoImageProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

    // The size QML asks for is ignored, because the id already holds the box. An id that does not
    // parse leaves the image null, which Qt Quick treats as a failed load.
    QImage requestImage(const QString& id, QSize* size, const QSize&) override {
        QString file;
        PhotoDecodeRequest request;
        QImage image;
        if (parsePhotoImageId(id, &file, &request)) image = decodePhoto(file, request);
        if (size) *size = image.size();
        return image;
    }
};

} // namespace

QImage decodePhoto(const QString& file, const PhotoDecodeRequest& request) {
    QImageReader reader(file);
    // Makes read() apply the EXIF turn. size() and setScaledSize() still refer to the picture as
    // stored, hence the transposing below.
    reader.setAutoTransform(true);
    const QSize raw = reader.size();
    if (!raw.isValid()) return {};
    // The target is reckoned upright; a quarter turn swaps the stored picture's sides.
    const bool turned = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
    // The 90-degree flag is also part of the 270-degree value, so both turns swap the sides:
    // 4000x3000 as stored becomes 3000x4000 upright.
    const QSize upright = turned ? raw.transposed() : raw;

    QSize target = upright;
    QRect crop;
    switch (request.mode) {
    case PhotoDecodeRequest::Full:
        break;
    case PhotoDecodeRequest::Width:
        target = scaledToWidth(upright, request.box.width());
        break;
    case PhotoDecodeRequest::Fit:
        if (request.box.width() > 0 && request.box.height() > 0) {
            const QSize fitted = upright.scaled(request.box, Qt::KeepAspectRatio);
            // The proportions are kept, so the widths alone tell whether the box would enlarge the
            // picture; if it would, the full size stays.
            if (fitted.width() < upright.width()) target = fitted;
        }
        break;
    case PhotoDecodeRequest::Cover:
        if (request.box.width() > 0 && request.box.height() > 0) {
            // For 4000x3000 in a 144x144 box the covering size is 192x144 and the cut 144x144,
            // taken from x = 24. A 100x80 picture is not enlarged: it stays 100x80 and loses 10
            // pixels at each side to become 80x80.
            QSize covering = upright.scaled(request.box, Qt::KeepAspectRatioByExpanding);
            if (covering.width() > upright.width()) covering = upright;
            target = covering;
            // The box's proportions inside the decoded picture, centred.
            const QSize cut = request.box.scaled(covering, Qt::KeepAspectRatio);
            crop = QRect((covering.width() - cut.width()) / 2, (covering.height() - cut.height()) / 2,
                         cut.width(), cut.height());
        }
        break;
    }
    // Has to come before read() so the decoder can scale as it goes. The scaling is applied before
    // the turn, so an upright target of 108x144 is passed as 144x108 for a turned photo.
    if (target != upright) reader.setScaledSize(turned ? target.transposed() : target);

    QImage image = reader.read();
    if (image.isNull()) return {};
    // QImage::copy pads whatever lies outside the picture with blank pixels, so the crop is first
    // limited to the size really decoded.
    if (crop.isValid() && crop.size() != image.size()) image = image.copy(crop.intersected(image.rect()));
    // The radius is asked in the box's pixels; a picture smaller than its box (never scaled up) is
    // stretched when shown, so its corners are cut to the same radius once stretched.
    int radius = request.radius;
    int shownWidth = 0;
    if (request.mode == PhotoDecodeRequest::Cover || request.mode == PhotoDecodeRequest::Width)
        shownWidth = request.box.width();
    else if (request.mode == PhotoDecodeRequest::Fit && request.box.width() > 0 && request.box.height() > 0)
        shownWidth = upright.scaled(request.box, Qt::KeepAspectRatio).width();
    // With the 80-pixel cut shown at 144, a radius of 16 becomes 16 * 80 / 144, rounded to 9. The
    // lower limit of 1 keeps a requested rounding from vanishing.
    if (radius > 0 && shownWidth > image.width())
        radius = std::max(1, int(std::lround(double(radius) * image.width() / shownWidth)));
    return roundCorners(image, radius);
}

QString photoImageId(const QString& file, const PhotoDecodeRequest& request) {
    // The base64url alphabet has no slash, so the path cannot add parts to the id. A 144x144 Cover
    // with radius 16 starts with "3/144/144/16/".
    const QByteArray encoded = file.toUtf8().toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    return QStringLiteral("%1/%2/%3/%4/%5")
        .arg(int(request.mode))
        .arg(request.box.width())
        .arg(request.box.height())
        .arg(request.radius)
        .arg(QString::fromLatin1(encoded));
}

// The outputs are written only after every check has passed, so a refused id leaves both
// untouched. The box is taken as it stands, since decodePhoto ignores sides of 0 or less.
bool parsePhotoImageId(const QString& id, QString* file, PhotoDecodeRequest* request) {
    const QStringList parts = id.split(QLatin1Char('/'));
    if (parts.size() != 5) return false;
    bool ok[4] = {};
    const int mode = parts[0].toInt(&ok[0]);
    const int width = parts[1].toInt(&ok[1]);
    const int height = parts[2].toInt(&ok[2]);
    const int radius = parts[3].toInt(&ok[3]);
    if (!(ok[0] && ok[1] && ok[2] && ok[3]) || mode < PhotoDecodeRequest::Full || mode > PhotoDecodeRequest::Cover)
        return false;
    // Without the abort option, invalid characters would be skipped and a damaged id could decode
    // to a different path.
    const auto decoded = QByteArray::fromBase64Encoding(
        parts[4].toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return false;
    *file = QString::fromUtf8(*decoded);
    request->mode = PhotoDecodeRequest::Mode(mode);
    request->box = QSize(width, height);
    request->radius = std::max(0, radius);
    return true;
}

PhotoImages* PhotoImages::create(QQmlEngine* qmlEngine, QJSEngine*) {
    installProvider(qmlEngine);
    return new PhotoImages();
}

// The engine takes ownership of the provider. The lookup makes repeated calls harmless: a second
// one finds the id in use and adds nothing.
void PhotoImages::installProvider(QQmlEngine* engine) {
    if (engine && !engine->imageProvider(QLatin1String(kProviderId)))
        engine->addImageProvider(QLatin1String(kProviderId), new PhotoImageProvider());
}

QString PhotoImages::resolveFile(const QString& path) {
    if (path.isEmpty()) return {};
    QString file;
    if (QDir::isAbsolutePath(path)) {
        file = path;
    } else {
        // QML calls end up here, so a failed lookup is logged and turned into an empty path
        // instead of letting the exception run into the engine.
        try {
            file = PhotoLibraryService::instance().resolvePhoto(path).absoluteFilePath();
        } catch (const std::exception& error) {
            Log::warn(kTag, QStringLiteral("Photo not shown: ") + Log::path(path), error);
            return {};
        }
    }
    // Only the header is read here; a file that is not a picture shows the error view at once
    // instead of failing later on the image thread.
    if (!QFileInfo(file).isFile() || !QImageReader(file).canRead()) return {};
    return file;
}

QUrl PhotoImages::sourceUrl(const QString& path, int mode, int boxWidth, int boxHeight, int radius) {
    const QString file = resolveFile(path);
    if (file.isEmpty()) return {};
    PhotoDecodeRequest request;
    // Clamping keeps the id within what parsePhotoImageId accepts: mode 7 becomes Cover, and a box
    // side of -1 becomes 0, which means no scaling.
    request.mode = PhotoDecodeRequest::Mode(std::clamp(mode, int(PhotoDecodeRequest::Full), int(PhotoDecodeRequest::Cover)));
    request.box = QSize(std::max(0, boxWidth), std::max(0, boxHeight));
    request.radius = std::max(0, radius);
    return QUrl(QStringLiteral("image://") + QLatin1String(kProviderId) + QLatin1Char('/') + photoImageId(file, request));
}

int PhotoImages::decodeWidth(double width) {
    if (!std::isfinite(width) || width <= 0) return 0;
    const double doubled = std::trunc(width * 2);
    // The limit is tested before the cast, as converting a double beyond int's range is undefined.
    // A width of 72.4 gives 144; 0.3 gives 0 and so full size.
    return doubled > 1e6 ? 0 : int(doubled);
}

} // namespace tarnwick

namespace tarnwick {
QString PhotoImages::resolve(const QString& path) const { return resolveFile(path); }
QUrl PhotoImages::source(const QString& path, int mode, int boxWidth, int boxHeight, int radius) const {
    return sourceUrl(path, mode, boxWidth, boxHeight, radius);
}
int PhotoImages::decodeWidthFor(double width) const { return decodeWidth(width); }
} // namespace tarnwick
