/*
 * Builds small compressed bodies that unpack to a chosen number of zeros, and compresses given
 * data once. compressedZeros() makes the innermost layer piece by piece with brotliZeros() or
 * zlibZeros(), then wraps it with zlibOf() for each further coding, and keeps the result in a
 * process-wide table. The helpers report failure as an empty array, which callers have to tell
 * from a real result. The table has no lock, so calls to compressedZeros() must not run at the
 * same time.
 */
#include "support/compressed_zeros.h"

#include <brotli/encode.h>
#include <zlib.h>

#include <QHash>
#include <QList>
#include <QPair>

#include <algorithm>

namespace tarnwick::testing {

namespace {
// One block of zeros of this size is fed again and again, so the input buffer stays at 1 MiB
// whatever the decoded size.
constexpr qint64 kPiece = 1024 * 1024;

QByteArray zlibZeros(bool gzip, qint64 decodedBytes, const QByteArray& prefix = {}) {
    z_stream z{};
    // Adding 16 to the window bits asks zlib for a gzip wrapper; MAX_WBITS alone gives a zlib
    // stream. Z_RLE looks for matches at distance one only, which is enough for a run of equal
    // bytes and quick.
    deflateInit2(&z, 9, Z_DEFLATED, gzip ? 16 + MAX_WBITS : MAX_WBITS, 9, Z_RLE);
    const QByteArray zeros(kPiece, '\0');
    QByteArray out;
    QByteArray buffer(256 * 1024, '\0');
    qint64 left = decodedBytes;
    int rc = Z_OK;
    bool first = true;
    do {
        // A prefix takes the whole first round and uses up no zeros. With a prefix and 2.5 MiB the
        // rounds feed the prefix, 1 MiB, 1 MiB and 0.5 MiB, the last with Z_FINISH. The do loop
        // runs once even for zero bytes, so the stream still gets its header and trailer.
        const qint64 piece = first && !prefix.isEmpty() ? 0 : std::min(left, kPiece);
        left -= piece;
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(first && !prefix.isEmpty() ? prefix.constData() : zeros.constData()));
        z.avail_in = uInt(first && !prefix.isEmpty() ? prefix.size() : piece);
        first = false;
        const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        do {
            z.next_out = reinterpret_cast<Bytef*>(buffer.data());
            z.avail_out = uInt(buffer.size());
            rc = deflate(&z, flush);
            // A full output buffer may mean that more is waiting, so deflate runs again until it
            // leaves room; by then it has taken all of the piece.
            out.append(buffer.constData(), buffer.size() - qsizetype(z.avail_out));
        } while (z.avail_out == 0);
    } while (left > 0);
    deflateEnd(&z);
    // Z_STREAM_END is returned only once the trailer is out, so a cut-off stream is not passed on.
    return rc == Z_STREAM_END ? out : QByteArray();
}

// `data` compressed once more (gzip, or deflate as a zlib stream).
QByteArray zlibOf(bool gzip, const QByteArray& data) {
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, gzip ? 16 + MAX_WBITS : MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    // deflateBound gives the worst-case size, so a single Z_FINISH call can complete; the unused
    // tail is cut off below.
    QByteArray out(qsizetype(deflateBound(&z, uLong(data.size()))), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    const int rc = deflate(&z, Z_FINISH);
    out.truncate(out.size() - qsizetype(z.avail_out));
    deflateEnd(&z);
    return rc == Z_STREAM_END ? out : QByteArray();
}

QByteArray brotliZeros(qint64 decodedBytes) {
    BrotliEncoderState* state = BrotliEncoderCreateInstance(nullptr, nullptr, nullptr);
    BrotliEncoderSetParameter(state, BROTLI_PARAM_QUALITY, 5);
    const QByteArray zeros(kPiece, '\0');
    QByteArray out;
    qint64 left = decodedBytes;
    bool ok = true;
    do {
        const qint64 piece = std::min(left, kPiece);
        left -= piece;
        size_t availableIn = size_t(piece);
        const uint8_t* nextIn = reinterpret_cast<const uint8_t*>(zeros.constData());
        const BrotliEncoderOperation op = left == 0 ? BROTLI_OPERATION_FINISH : BROTLI_OPERATION_PROCESS;
        // Finishing needs calls even when no input is left, until the encoder reports that the
        // last block is out.
        while (ok && (availableIn > 0 || BrotliEncoderHasMoreOutput(state) ||
                      (op == BROTLI_OPERATION_FINISH && !BrotliEncoderIsFinished(state)))) {
            // With no output space offered, the encoder keeps its output in a buffer of its own.
            // TakeOutput lends that buffer only until the next encoder call, so it is copied at
            // once.
            size_t availableOut = 0;
            ok = BrotliEncoderCompressStream(state, op, &availableIn, &nextIn, &availableOut, nullptr, nullptr);
            size_t size = 0;
            const uint8_t* produced = BrotliEncoderTakeOutput(state, &size);
            out.append(reinterpret_cast<const char*>(produced), qsizetype(size));
        }
    } while (ok && left > 0);
    BrotliEncoderDestroyInstance(state);
    return ok ? out : QByteArray();
}
} // namespace

QByteArray compressedZeros(const QByteArray& encoding, qint64 decodedBytes) {
    // Made once a process: deflating hundreds of MiB takes a while even of zeros.
    static QHash<QPair<QByteArray, qint64>, QByteArray> made;
    // The key is the text as given: "gzip,gzip" and "gzip, gzip" are made and kept separately.
    const QPair<QByteArray, qint64> key(encoding, decodedBytes);
    if (const auto it = made.constFind(key); it != made.constEnd()) return *it;
    const QList<QByteArray> codings = encoding.split(',');
    const QByteArray first = codings.first().trimmed();
    QByteArray bomb = first == "br" ? brotliZeros(decodedBytes) : zlibZeros(first == "gzip", decodedBytes);
    // Each round compresses the result of the one before, so "deflate, gzip" is a gzip of a zlib
    // stream. An empty result means a failed layer and ends the loop, or the failure would be
    // wrapped into a valid stream.
    for (qsizetype i = 1; i < codings.size() && !bomb.isEmpty(); ++i) bomb = zlibOf(codings[i].trimmed() == "gzip", bomb);
    made.insert(key, bomb);
    return bomb;
}

QByteArray gzipZerosAfter(const QByteArray& prefix, qint64 zeroBytes) { return zlibZeros(true, zeroBytes, prefix); }

QByteArray compressedOnce(const QByteArray& encoding, const QByteArray& data) { return zlibOf(encoding != "deflate", data); }

} // namespace tarnwick::testing
