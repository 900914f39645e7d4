#pragma once
// Per-species figures of the catch list: the catches of each species, personal bests, the
// statistics of the species screen, and the catch form's suggestion lists.

#include "models/catch.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>

namespace tarnwick {

// A map keyed by species that keeps its keys in insertion order.
template <class V>
class SpeciesMap {
public:
    // The species' value, appended (default-made) when the species is new.
    V& operator[](const QString& species) {
        auto it = m_index.constFind(species);
        if (it != m_index.constEnd()) return m_entries[*it].second;
        m_index.insert(species, m_entries.size());
        m_entries.append({species, V{}});
        return m_entries.last().second;
    }
    const V* value(const QString& species) const {
        auto it = m_index.constFind(species);
        return it == m_index.constEnd() ? nullptr : &m_entries[*it].second;
    }
    bool contains(const QString& species) const { return m_index.contains(species); }
    qsizetype size() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    QStringList keys() const {
        QStringList all;
        all.reserve(m_entries.size());
        for (const auto& entry : m_entries) all.append(entry.first);
        return all;
    }
    const QList<std::pair<QString, V>>& entries() const { return m_entries; }
    QList<std::pair<QString, V>>& entries() { return m_entries; }

private:
    QList<std::pair<QString, V>> m_entries;
    QHash<QString, qsizetype> m_index;
};

// The heaviest and the longest catch of a species (null when none of its catches has the value).
struct PersonalBest {
    CatchPtr heaviest;
    CatchPtr longest;
};

struct SpeciesStats {
    QString species;
    int catchCount = 0;
    CatchPtr heaviest;
    CatchPtr longest;
    std::optional<QString> topMethod;
    std::optional<QString> topBait;
};

using CatchesBySpecies = SpeciesMap<QList<CatchPtr>>;
using PersonalBests = SpeciesMap<PersonalBest>;

// Catches with a species (an empty one counts), species in order of their first catch, each
// list newest first.
CatchesBySpecies groupCatchesBySpecies(const QList<CatchPtr>& catches);

// Every species with a catch; a strictly greater weight (length) replaces the best, a tie keeps
// the earlier. Order: species with a heaviest, then those with only a longest, then the rest.
PersonalBests computePersonalBests(const QList<CatchPtr>& catches);

// True when some species' heaviest or longest has this identifier.
bool isCatchPb(const QString& id, const PersonalBests& bests);

// One entry per species, most catches first (ties in order of first catch).
QList<SpeciesStats> computeSpeciesStats(const QList<CatchPtr>& catches, const PersonalBests& bests);

// The most frequent value that is not none; a tie goes to the value met first.
std::optional<QString> _mostFrequent(const QList<std::optional<QString>>& values);

// The built-in values with the field's non-empty values of the catches, distinct, sorted by
// UTF-16 code unit (every capitalised value before every small one).
QStringList buildSuggestions(const QList<CatchPtr>& catches, std::optional<QString> Catch::*field,
                             const QStringList& builtIn);

} // namespace tarnwick
