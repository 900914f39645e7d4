#pragma once
// Replies that unpack to far more than they weigh: zeros, compressed as a sender would ("gzip",
// "deflate" — a zlib stream — or "br"), made a piece at a time, so that making 512 MiB of them
// costs no more memory than the few hundred KB they come to.

#include <QByteArray>

namespace tarnwick::testing {

// `encoding` may name several, in the order applied ("gzip, gzip": the gzip of a gzip of zeros).
QByteArray compressedZeros(const QByteArray& encoding, qint64 decodedBytes);
// One gzip stream of `prefix` followed by that many zeros.
QByteArray gzipZerosAfter(const QByteArray& prefix, qint64 zeroBytes);
// `data` compressed once: "gzip", or "deflate" (a zlib stream).
QByteArray compressedOnce(const QByteArray& encoding, const QByteArray& data);

} // namespace tarnwick::testing
