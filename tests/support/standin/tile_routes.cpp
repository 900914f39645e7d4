/*
 * Draws map tiles from a formula and serves them as PNG. tileRoute takes the requests under the
 * tile prefix, parseTilePath turns the path into a checked address, and drawStandInTile colours
 * the pixels by a height summed from a few waves, then adds edge lines and a label. Nothing is
 * stored between requests: a tile is drawn again each time it is asked for. drawStandInTile does
 * not check its address, so it relies on the ranges that parseTilePath enforces.
 */
#include "support/standin/tile_routes.h"

#include <QBuffer>
#include <QImage>
#include <QRegularExpression>

#include <cmath>

namespace tarnwick::testing {

namespace {

// Smooth deterministic noise over the world's unit square: the same ground at every zoom, and
// tiles that meet seamlessly. Every term is a product of a column part and a row part (sin(a+b) =
// sin a cos b + cos a sin b), so a tile costs two short tables and a few multiplications a pixel.
struct Wave {
    // Frequencies are in radians across the whole world and phases in radians; weight is the
    // wave's amplitude. The weights add up to 1.93, so the height stays within that distance of
    // zero.
    double fu, pu, fv, pv, weight;
};
constexpr Wave kWaves[] = {
    {31.0, 1.3, 23.0, 0.7, 1.0}, {97.0, 2.1, 41.0, 0.0, 0.5}, {211.0, 0.4, -173.0, 0.0, 0.25},
    {1301.0, 0.0, 977.0, 0.0, 0.12}, {5303.0, 0.0, -4409.0, 0.0, 0.06},
};
constexpr int kWaveCount = int(sizeof(kWaves) / sizeof(kWaves[0]));

// Digits and "/" as 3 × 5 bitmaps, enough to label a tile.
const char* glyph(QChar c) {
    switch (c.unicode()) {
    case '0': return "111101101101111";
    case '1': return "010110010010111";
    case '2': return "111001111100111";
    case '3': return "111001111001111";
    case '4': return "101101111001001";
    case '5': return "111100111001111";
    case '6': return "111100111101111";
    case '7': return "111001010010010";
    case '8': return "111101111101111";
    case '9': return "111101111001111";
    case '/': return "001001010100100";
    default: return "000000000000000";
    }
}

// Each bitmap cell becomes a square of scale pixels, and pixels outside the image are skipped. A
// character advances four cells, three for the glyph and one as a gap: 8 pixels at scale 2.
void drawText(QImage& image, const QString& text, int x, int y, int scale, QRgb colour) {
    for (QChar c : text) {
        const char* g = glyph(c);
        for (int row = 0; row < 5; ++row)
            for (int col = 0; col < 3; ++col)
                if (g[row * 3 + col] == '1')
                    for (int dy = 0; dy < scale; ++dy)
                        for (int dx = 0; dx < scale; ++dx) {
                            const int px = x + col * scale + dx, py = y + row * scale + dy;
                            if (px >= 0 && py >= 0 && px < image.width() && py < image.height())
                                image.setPixel(px, py, colour);
                        }
        x += 4 * scale;
    }
}

} // namespace

std::optional<TileAddress> parseTilePath(const QString& path) {
    // The digit limits keep the numbers well inside an int.
    static const QRegularExpression re(QStringLiteral("^/api/tiles/(\\d{1,2})/(\\d{1,7})/(\\d{1,7})\\.png$"));
    const auto m = re.match(path);
    if (!m.hasMatch()) return std::nullopt;
    const TileAddress t{m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()};
    // Must come before the shift below: the pattern lets through levels up to 99, and shifting an
    // int that far is undefined.
    if (t.z > 19) return std::nullopt;
    const int count = 1 << t.z;
    // Level 3 has 8 columns and 8 rows, so x and y run from 0 to 7.
    if (t.x >= count || t.y >= count) return std::nullopt;
    return t;
}

QByteArray drawStandInTile(const TileAddress& tile) {
    constexpr int size = 256;
    QImage image(size, size, QImage::Format_RGB32);
    const double world = double(size) * double(1 << tile.z);
    const QRgb water = qRgb(0xAA, 0xD3, 0xDF), land = qRgb(0xF2, 0xEF, 0xE9), green = qRgb(0xCD, 0xEB, 0xB0),
               shore = qRgb(0x9C, 0xC4, 0xD2), grid = qRgb(0xC8, 0xC8, 0xC8);
    // Column sines and cosines are computed once per tile and row ones once per row, leaving only
    // multiplications and additions in the inner loop.
    double su[kWaveCount][size], cu[kWaveCount][size];
    for (int px = 0; px < size; ++px) {
        // Position of the pixel's centre as a fraction of the world's width: at level 1, column 1,
        // pixel 0 it is 256.5 / 512, just right of the middle.
        const double u = (tile.x * double(size) + px + 0.5) / world;
        for (int w = 0; w < kWaveCount; ++w) {
            su[w][px] = std::sin(u * kWaves[w].fu + kWaves[w].pu);
            cu[w][px] = std::cos(u * kWaves[w].fu + kWaves[w].pu);
        }
    }
    for (int py = 0; py < size; ++py) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(py));
        const double v = (tile.y * double(size) + py + 0.5) / world;
        double sv[kWaveCount], cv[kWaveCount];
        for (int w = 0; w < kWaveCount; ++w) {
            sv[w] = std::sin(v * kWaves[w].fv + kWaves[w].pv);
            cv[w] = std::cos(v * kWaves[w].fv + kWaves[w].pv);
        }
        for (int px = 0; px < size; ++px) {
            double h = 0;
            for (int w = 0; w < kWaveCount; ++w) h += kWaves[w].weight * (su[w][px] * cv[w] + cu[w][px] * sv[w]);
            // The tests run from low to high, so a height of -0.02 is not water but falls in the
            // thin shore band, and 0.5 is land.
            line[px] = h < -0.05 ? water : h < 0.0 ? shore : h > 0.9 ? green : land;
        }
    }
    // Only the top and left edges are drawn; the neighbouring tiles supply the other two, which
    // keeps grid lines one pixel wide.
    for (int i = 0; i < size; ++i) {
        image.setPixel(i, 0, grid);
        image.setPixel(0, i, grid);
    }
    drawText(image, QStringLiteral("%1/%2/%3").arg(tile.z).arg(tile.x).arg(tile.y), 8, 8, 2, qRgb(0x60, 0x60, 0x60));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG", 80); // light compression: drawn fast, still small
    return png;
}

StandInHandler tileRoute() {
    return [](const StandInRequest& request) -> std::optional<StandInReply> {
        if (request.method != "GET" || !request.path.startsWith(QLatin1String("/api/tiles/"))) return std::nullopt;
        const auto tile = parseTilePath(request.path);
        // A bad address under the tile prefix is answered here, so it does not reach later
        // handlers.
        if (!tile) return StandInReply::json(404, R"({"error":"No such tile"})");
        StandInReply reply;
        reply.status = 200;
        reply.body = drawStandInTile(*tile);
        reply.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("image/png")));
        return reply;
    };
}

} // namespace tarnwick::testing
