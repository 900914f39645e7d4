/*
 * Splits photos into dated and undated ones, sorts the dated by time and cuts that sequence into
 * groups in one pass. Dated groups come first in the result, followed by single-photo groups for
 * the rest.
 */
#include "domain/photo_grouping.h"

#include "domain/geo_rules.h"

#include <algorithm>
#include <cstdlib>

namespace tarnwick {

namespace {

constexpr qint64 kMaxGapMicroseconds = 120'000'000;
// Distances arrive as whole kilometres, so 0 passes and 1 already fails: photos 400 m apart can
// share a group, photos 600 m apart can't.
constexpr double kMaxDistanceKm = 0.1;

// The sort and the grouping loop dereference exif and dateTime unchecked and rely on this test.
bool isDated(const PhotoImportEntry& entry) {
    return entry.exif && entry.exif->dateTime;
}

} // namespace

QList<QList<PhotoImportEntry>> groupPhotosByProximity(const QList<PhotoImportEntry>& photos) {
    QList<QList<PhotoImportEntry>> groups;
    if (photos.isEmpty())
        return groups;

    QList<PhotoImportEntry> dated;
    QList<PhotoImportEntry> undated;
    for (const PhotoImportEntry& entry : photos)
        (isDated(entry) ? dated : undated).append(entry);

    std::stable_sort(dated.begin(), dated.end(), [](const PhotoImportEntry& a, const PhotoImportEntry& b) {
        return a.exif->dateTime->isBefore(*b.exif->dateTime);
    });

    QList<PhotoImportEntry> current;
    for (const PhotoImportEntry& entry : dated) {
        if (current.isEmpty()) {
            current.append(entry);
            continue;
        }
        // Compared with the anchor, the group's first photo, not with the previous one.
        const PhotoImportEntry& anchor = current.first();
        // With photos at 0, 100 and 130 s, the third starts a new group: it is 130 s from the
        // anchor, though 30 s from its neighbour.
        const qint64 gap = std::abs(entry.exif->dateTime->microsecondsSince(*anchor.exif->dateTime));
        const double d = distanceKm(anchor.exif->location, entry.exif->location);
        if (gap > kMaxGapMicroseconds || d > kMaxDistanceKm) {
            // The group is stored before current is replaced, which also ends the life of the
            // anchor reference.
            groups.append(current);
            current = {entry};
        } else {
            current.append(entry);
        }
    }
    if (!current.isEmpty())
        groups.append(current);

    for (const PhotoImportEntry& entry : undated)
        groups.append(QList<PhotoImportEntry>{entry});
    return groups;
}

} // namespace tarnwick
