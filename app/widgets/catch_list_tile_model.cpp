/*
 * Supplies a catch row's texts and personal-best flag, and opens the photo viewer on a list of
 * catches. The unit watch lasts as long as the model, whereas the best watch is bound to one catch
 * id and is replaced when setCatchItem brings another. Opening goes through openCatchGallery,
 * which clamps the index and hands over the records wrapped as CatchValue.
 */
#include "widgets/catch_list_tile_model.h"

#include "core/state/app_container.h"
#include "core/state/watched_value.h"
#include "providers/settings_provider.h"
#include "providers/statistics_provider.h"
#include "ui/app_navigator.h"
#include "utils/units.h"

#include <QUrl>

namespace tarnwick {

struct CatchListTileModel::Watch {
    WatchedValue<UnitSystem> unitSystem;
    Watch(ProviderContainer& c, CatchListTileModel* owner)
        : unitSystem(c, settingsProvider.select([](const SettingsStatePtr& s) { return s->unitSystem; }),
                     [owner] { emit owner->textsChanged(); }) {}
};

struct CatchListTileModel::BestWatch {
    WatchedValue<bool> best;
    BestWatch(ProviderContainer& c, const QString& id, CatchListTileModel* owner)
        : best(c, isCatchPbProvider(id), [owner] { emit owner->personalBestChanged(); }) {}
};

CatchListTileModel::CatchListTileModel(QObject* parent) : QObject(parent) {
    if (auto* container = appContainer()) m_units = std::make_unique<Watch>(*container, this);
}

CatchListTileModel::~CatchListTileModel() = default;

void CatchListTileModel::setCatchItem(const CatchValue& value) {
    if (value == m_catch) return;
    // Read before m_best is replaced, since the comparison at the end needs the old catch's flag.
    const bool wasBest = personalBest();
    const QString previousId = m_catch.id();
    m_catch = value;
    // A new record with the same id keeps its watch. A missing watch is tried again, and an
    // invalid catch ends with none, so personalBest() is then false.
    if (!m_best || previousId != m_catch.id()) {
        m_best.reset();
        if (auto* container = appContainer(); container && m_catch.valid())
            m_best = std::make_unique<BestWatch>(*container, m_catch.id(), this);
    }
    emit catchItemChanged();
    emit textsChanged();
    if (wasBest != personalBest()) emit personalBestChanged();
}

QString CatchListTileModel::weightText() const {
    if (!m_catch.valid() || !m_catch.record()->weightGrams) return {};
    return formatWeight(m_units ? m_units->unitSystem.value() : UnitSystem::metric, *m_catch.record()->weightGrams);
}

QString CatchListTileModel::lengthText() const {
    if (!m_catch.valid() || !m_catch.record()->lengthMm) return {};
    return formatLength(m_units ? m_units->unitSystem.value() : UnitSystem::metric, *m_catch.record()->lengthMm);
}

bool CatchListTileModel::personalBest() const { return m_best && m_best->best.value(); }

int CatchGallery::clampedStart(int count, int initialIndex) {
    // std::clamp needs a lower bound not above the upper one, so an empty list must leave first.
    // With 3 catches, index 5 gives 2 and -1 gives 0.
    if (count <= 0) return -1;
    return std::clamp(initialIndex, 0, count - 1);
}

bool openCatchGallery(const QList<CatchPtr>& catches, int initialIndex) {
    const int start = CatchGallery::clampedStart(int(catches.size()), initialIndex);
    if (start < 0) return false;
    return AppNavigator::instance()->push(QUrl(QLatin1String(CatchGallery::kPage)),
                                          {{QStringLiteral("catches"), catchValueList(catches)},
                                           {QStringLiteral("initialIndex"), start}});
}

// Entries without a record drop out first, so the index is clamped to the remaining list.
bool CatchGallery::open(const QVariantList& catches, int initialIndex) const {
    return openCatchGallery(catchValuesToRecords(catches), initialIndex);
}

} // namespace tarnwick
