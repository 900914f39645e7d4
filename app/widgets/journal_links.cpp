/*
 * Collects the properties a page needs and hands them to one helper, which pushes the page's QML
 * file on the navigator if the resources contain it. The result tells the caller whether a page
 * was pushed.
 */
#include "widgets/journal_links.h"

#include "providers/statistics_provider.h"
#include "ui/app_navigator.h"
#include "utils/date_utils.h"

#include <QFile>
#include <QVariantList>
#include <QVariantMap>

namespace tarnwick {

namespace {

bool push(const QString& fileBaseName, const QVariantMap& properties) {
    const QString path = QStringLiteral(":/Tarnwick/screens/") + fileBaseName + QStringLiteral(".qml");
    // QFile reads resources under ":/", while the navigator is given the URL form; putting "qrc"
    // in front turns one into the other.
    if (!QFile::exists(path)) return false;
    return AppNavigator::instance()->push(QStringLiteral("qrc") + path, properties);
}

} // namespace

bool openTripPage(const TripWithCatches& entry, const TripList& days) {
    QVariantMap properties{{QStringLiteral("day"), normalizeDate(entry.trip()->date).toQDateTime()}};
    if (!days.isEmpty()) {
        QVariantList list;
        for (const TripWithCatches& day : days) list.append(normalizeDate(day.trip()->date).toQDateTime());
        properties.insert(QStringLiteral("days"), list);
    }
    return push(QStringLiteral("TripDetailPage"), properties);
}

// openCatchGallery: the catch views' own (catch_list_tile_model.cpp) pushes the viewer.

SpeciesGallery speciesGallery(ProviderContainer& state, const QString& species, const CatchPtr& cover) {
    const CatchesBySpeciesPtr bySpecies = state.read(catchesBySpeciesProvider);
    const QList<CatchPtr>* listed = bySpecies ? bySpecies->value(species) : nullptr;
    // The list is copied, so the gallery stays valid after `bySpecies` is released. Matching below
    // goes by identifier, so the cover may be a different object for the same catch.
    SpeciesGallery gallery{listed ? *listed : QList<CatchPtr>{cover}, 0};
    for (qsizetype i = 0; i < gallery.catches.size(); ++i)
        if (cover && gallery.catches[i]->id == cover->id) {
            gallery.index = int(i);
            break;
        }
    return gallery;
}

bool openSpeciesGallery(ProviderContainer& state, const QString& species, const CatchPtr& cover) {
    // Without this check, a species with nothing listed would give a gallery holding one null
    // catch.
    if (!cover) return false;
    const SpeciesGallery gallery = speciesGallery(state, species, cover);
    return openCatchGallery(gallery.catches, gallery.index);
}

bool openScreen(const QString& fileBaseName) { return push(fileBaseName, {}); }

} // namespace tarnwick
