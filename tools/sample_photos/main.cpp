// Writes a dozen sample catch photos into a folder: three days at three lakes, a few photos per
// catch taken minutes apart, and two without GPS (they become pending photos on import).
//
//   tarnwick_sample_photos <folder>

#include "support/exif_photo.h"

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QImage>

#include <cstdio>

using namespace tarnwick;

namespace {
// A 640x480 picture of sky over water, tinted per photo, so the thumbnails tell them apart.
QImage samplePicture(int seed) {
    QImage image(640, 480, QImage::Format_RGB32);
    const int hue = (seed * 29) % 360;
    for (int y = 0; y < image.height(); ++y) {
        const bool water = y > image.height() * 11 / 20;
        const int value = water ? 120 + (y * 60 / image.height()) : 230 - (y * 80 / image.height());
        const QColor colour = QColor::fromHsv(water ? (hue + 180) % 360 : hue, water ? 150 : 60, value);
        for (int x = 0; x < image.width(); ++x) image.setPixelColor(x, y, colour);
    }
    return image;
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: tarnwick_sample_photos <folder>\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(folder.path())) {
        std::fprintf(stderr, "tarnwick_sample_photos: cannot create %s\n", argv[1]);
        return 1;
    }

    struct Sample {
        const char* name;
        std::optional<GeoPoint> position;
        DateTime taken;
    };
    const GeoPoint lough{53.5152, -7.3497};  // a midland lake
    const GeoPoint river{52.6680, -8.6305};  // a river bank
    const GeoPoint coast{53.2740, -9.0490};  // a western bay
    const Sample samples[] = {
        {"IMG_1001.jpg", lough, DateTime::local(2026, 5, 9, 7, 12)},
        {"IMG_1002.jpg", lough, DateTime::local(2026, 5, 9, 7, 14)},
        {"IMG_1003.jpg", GeoPoint{53.5190, -7.3420}, DateTime::local(2026, 5, 9, 9, 40)},
        {"IMG_1004.jpg", std::nullopt, DateTime::local(2026, 5, 9, 11, 5)},
        {"IMG_1005.jpg", river, DateTime::local(2026, 6, 14, 18, 30)},
        {"IMG_1006.jpg", river, DateTime::local(2026, 6, 14, 18, 31)},
        {"IMG_1007.jpg", river, DateTime::local(2026, 6, 14, 20, 2)},
        {"IMG_1008.jpg", std::nullopt, DateTime::local(2026, 6, 14, 21, 15)},
        {"IMG_1009.jpg", coast, DateTime::local(2026, 8, 22, 6, 45)},
        {"IMG_1010.jpg", coast, DateTime::local(2026, 8, 22, 6, 47)},
        {"IMG_1011.jpg", GeoPoint{53.2705, -9.0602}, DateTime::local(2026, 8, 22, 8, 20)},
        {"IMG_1012.jpg", GeoPoint{53.2705, -9.0602}, DateTime::local(2026, 8, 22, 8, 22)},
    };
    int seed = 1;
    for (const Sample& sample : samples)
        writeExifImage(folder.filePath(QString::fromLatin1(sample.name)), samplePicture(seed++), {sample.position, sample.taken}, 85);
    std::printf("%d sample photos in %s\n", seed - 1, qPrintable(folder.path()));
    return 0;
}
