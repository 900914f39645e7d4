#pragma once
// JPEG files made by libjpeg's own encoder, in the codings the system's camera-made photos use and
// the rarer ones it must still judge: baseline or progressive, Huffman or arithmetic coding, with
// the colour halved both ways (4:2:0) or kept whole (4:4:4). Headers and scans are patched by the
// tests themselves.

#include <QByteArray>

namespace tarnwick::testing {

struct JpegEncoding {
    int width = 640;
    int height = 480;
    bool progressive = false;
    bool arithmetic = false;
    bool subsampled = true; // 4:2:0, else 4:4:4
    bool blank = false;     // one grey all over, else a gradient with grain, as a photo has
    bool scanPerColour = false; // baseline in three scans, one for each colour component
    int quality = 90;
};

QByteArray encodeJpeg(const JpegEncoding& encoding);

} // namespace tarnwick::testing
