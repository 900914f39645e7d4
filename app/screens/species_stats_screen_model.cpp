/*
 * Turns the watched species statistics and unit setting into a list model for the page. A change
 * of either runs refresh(), which hands both to the list and emits `changed`, so the summary
 * figures, computed from the list on request, are read again. Weights and lengths are formatted
 * when the view asks for them. Without a root container there is no Watch: the list stays empty
 * and no species opens.
 */
#include "species_stats_screen_model.h"

#include "core/state/app_container.h"
#include "core/state/watched_value.h"
#include "providers/settings_provider.h"
#include "providers/statistics_provider.h"
#include "utils/units.h"
#include "widgets/journal_links.h"

namespace tarnwick {

void SpeciesStatsListModel::setEntries(std::shared_ptr<const QList<SpeciesStats>> entries, UnitSystem units) {
    // Taken before the swap, since count() reads m_entries. The signal waits until the reset is
    // over, so listeners see the new rows.
    const int before = count();
    beginResetModel();
    m_entries = std::move(entries);
    m_units = units;
    endResetModel();
    if (count() != before) emit countChanged();
}

// count() is 0 while m_entries is null, so the range test also guards the dereference. The pointer
// lasts only as long as the current entries.
const SpeciesStats* SpeciesStatsListModel::at(int row) const {
    return row >= 0 && row < count() ? &(*m_entries)[row] : nullptr;
}

QVariant SpeciesStatsListModel::data(const QModelIndex& index, int role) const {
    const SpeciesStats* s = at(index.row());
    if (!s) return {};
    switch (role) {
    case SpeciesRole: return s->species;
    case CatchCountRole: return s->catchCount;
    // Relative to the first entry, not the total: with 8 catches in the first entry, 2 give 0.25.
    // A first count below 1 gives 0 rather than a division by zero.
    case FractionRole: {
        const int top = m_entries->first().catchCount;
        return top < 1 ? 0.0 : double(s->catchCount) / top;
    }
    case WeightTextRole:
        // A best catch may exist without the measured value, so both are tested before formatting.
        return s->heaviest && s->heaviest->weightGrams ? formatWeight(m_units, *s->heaviest->weightGrams) : QString();
    case LengthTextRole:
        return s->longest && s->longest->lengthMm ? formatLength(m_units, *s->longest->lengthMm) : QString();
    case TopMethodRole: return s->topMethod.value_or(QString());
    case TopBaitRole: return s->topBait.value_or(QString());
    case TappableRole: return s->heaviest != nullptr || s->longest != nullptr;
    default: return {};
    }
}

QHash<int, QByteArray> SpeciesStatsListModel::roleNames() const {
    return {{SpeciesRole, "species"},       {CatchCountRole, "catchCount"}, {FractionRole, "fraction"},
            {WeightTextRole, "weightText"}, {LengthTextRole, "lengthText"}, {TopMethodRole, "topMethod"},
            {TopBaitRole, "topBait"},       {TappableRole, "tappable"}};
}

struct SpeciesStatsScreenModel::Watch {
    ProviderContainer& container;
    WatchedValue<SpeciesStatsList> stats;
    WatchedValue<SettingsStatePtr> settings;
    Watch(ProviderContainer& c, SpeciesStatsScreenModel* owner)
        : container(c),
          stats(c, speciesStatsProvider, [owner] { owner->refresh(); }),
          settings(c, settingsProvider, [owner] { owner->refresh(); }) {}
};

SpeciesStatsScreenModel::SpeciesStatsScreenModel(QObject* parent) : QObject(parent) {
    if (auto* container = appContainer()) m_watch = std::make_unique<Watch>(*container, this);
    // Fills the list for the first time; the callbacks only cover later changes.
    refresh();
}

// Defined here, where Watch is complete; the unique_ptr could not delete it from the header.
SpeciesStatsScreenModel::~SpeciesStatsScreenModel() = default;

void SpeciesStatsScreenModel::refresh() {
    if (m_watch) m_species.setEntries(m_watch->stats.value(), m_watch->settings.value()->unitSystem);
    emit changed();
}

int SpeciesStatsScreenModel::totalCatches() const {
    int total = 0;
    for (int i = 0; i < m_species.count(); ++i) total += m_species.at(i)->catchCount;
    return total;
}

QString SpeciesStatsScreenModel::topSpecies() const { return m_species.count() ? m_species.at(0)->species : QString(); }

bool SpeciesStatsScreenModel::openSpecies(int row) {
    const SpeciesStats* s = m_species.at(row);
    if (!s || !m_watch) return false;
    // The heaviest catch wins and the longest stands in for it. Having neither is the same case in
    // which TappableRole is false.
    const CatchPtr best = s->heaviest ? s->heaviest : s->longest;
    if (!best) return false;
    openSpeciesGallery(m_watch->container, s->species, best);
    return true;
}

} // namespace tarnwick
