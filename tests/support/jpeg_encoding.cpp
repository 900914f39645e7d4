/*
 * Draws a synthetic RGB picture row by row and compresses it in memory with libjpeg, using the
 * coding options asked for. The settings must all be in place before compression starts, and the
 * defaults come first because they would overwrite the rest.
 */
#include "support/jpeg_encoding.h"

#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <vector>

// libjpeg's headers need the C library's FILE before them.
#include <jpeglib.h>

namespace tarnwick::testing {

QByteArray encodeJpeg(const JpegEncoding& encoding) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors); // an encoder error ends the test program
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = JDIMENSION(encoding.width);
    info.image_height = JDIMENSION(encoding.height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, encoding.quality, TRUE);
    const int sampling = encoding.subsampled ? 2 : 1;
    // Only the first component, luma, is changed; the defaults leave both chroma components at 1,
    // so 2 here gives 4:2:0 and 1 gives 4:4:4.
    info.comp_info[0].h_samp_factor = sampling;
    info.comp_info[0].v_samp_factor = sampling;
    info.arith_code = encoding.arithmetic ? TRUE : FALSE;
    if (encoding.progressive) jpeg_simple_progression(&info);
    // Sequential scans of one component each: all coefficients, no successive approximation.
    static const jpeg_scan_info kScanPerColour[] = {{1, {0}, 0, 63, 0, 0}, {1, {1}, 0, 63, 0, 0}, {1, {2}, 0, 63, 0, 0}};
    if (encoding.scanPerColour) {
        // Replaces the scan script that the progressive option may have set just above.
        info.scan_info = kScanPerColour;
        info.num_scans = 3;
    }
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> line(size_t(encoding.width) * 3);
    quint32 state = 7;
    for (int y = 0; y < encoding.height; ++y) {
        for (int x = 0; x < encoding.width; ++x) {
            JSAMPLE* pixel = &line[size_t(x) * 3];
            if (encoding.blank) {
                pixel[0] = pixel[1] = pixel[2] = 128;
                continue;
            }
            // A fixed start value makes the grain repeatable; the top four bits give 0 to 15.
            state = state * 1664525u + 1013904223u;
            const int grain = int(state >> 28);
            // At width 640 the last column gives 639 * 200 / 640 = 199, at most 214 with grain, so
            // the value does not wrap.
            pixel[0] = JSAMPLE((x * 200 / encoding.width + grain) % 256);
            pixel[1] = JSAMPLE((y * 180 / encoding.height + grain) % 256);
            pixel[2] = JSAMPLE(((x + y) % 97) + grain);
        }
        JSAMPROW row = line.data();
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    // QByteArray copies the bytes, so the buffer libjpeg allocated can be freed next.
    const QByteArray bytes(reinterpret_cast<const char*>(out), qsizetype(size));
    std::free(out);
    jpeg_destroy_compress(&info);
    return bytes;
}

} // namespace tarnwick::testing
