#include "domain/species_statistics.h"

#include <QSet>

#include <algorithm>

namespace tarnwick {

CatchesBySpecies groupCatchesBySpecies(const QList<CatchPtr>& catches) {
    CatchesBySpecies groups;
    for (const CatchPtr& item : catches) {
        if (item->species) groups[*item->species].append(item);
    }
    for (auto& [species, list] : groups.entries()) {
        std::stable_sort(list.begin(), list.end(),
                         [](const CatchPtr& a, const CatchPtr& b) { return a->date.compareTo(b->date) > 0; });
    }
    return groups;
}

PersonalBests computePersonalBests(const QList<CatchPtr>& catches) {
    // Species in the three orders the result is made of.
    SpeciesMap<CatchPtr> heaviest;
    SpeciesMap<CatchPtr> longest;
    QStringList firstCaught;
    QSet<QString> seen;
    for (const CatchPtr& item : catches) {
        if (!item->species) continue;
        const QString& species = *item->species;
        if (!seen.contains(species)) {
            seen.insert(species);
            firstCaught.append(species);
        }
        if (item->weightGrams) {
            CatchPtr& best = heaviest[species];
            if (!best || *item->weightGrams > *best->weightGrams) best = item;
        }
        if (item->lengthMm) {
            CatchPtr& best = longest[species];
            if (!best || *item->lengthMm > *best->lengthMm) best = item;
        }
    }

    PersonalBests bests;
    const auto fill = [&](const QString& species) {
        PersonalBest& best = bests[species];
        if (const CatchPtr* c = heaviest.value(species)) best.heaviest = *c;
        if (const CatchPtr* c = longest.value(species)) best.longest = *c;
    };
    for (const auto& entry : heaviest.entries()) fill(entry.first);
    for (const auto& entry : longest.entries()) {
        if (!bests.contains(entry.first)) fill(entry.first);
    }
    for (const QString& species : firstCaught) {
        if (!bests.contains(species)) bests[species];
    }
    return bests;
}

bool isCatchPb(const QString& id, const PersonalBests& bests) {
    return std::any_of(bests.entries().cbegin(), bests.entries().cend(), [&id](const auto& entry) {
        const PersonalBest& best = entry.second;
        return (best.heaviest && best.heaviest->id == id) || (best.longest && best.longest->id == id);
    });
}

std::optional<QString> _mostFrequent(const QList<std::optional<QString>>& values) {
    SpeciesMap<int> counts; // first-occurrence order
    for (const auto& value : values) {
        if (value) ++counts[*value];
    }
    std::optional<QString> top;
    int topCount = 0;
    for (const auto& [value, count] : counts.entries()) {
        if (count > topCount) {
            top = value;
            topCount = count;
        }
    }
    return top;
}

QList<SpeciesStats> computeSpeciesStats(const QList<CatchPtr>& catches, const PersonalBests& bests) {
    SpeciesMap<QList<CatchPtr>> groups;
    for (const CatchPtr& item : catches) {
        if (item->species) groups[*item->species].append(item);
    }
    QList<SpeciesStats> stats;
    stats.reserve(groups.size());
    for (const auto& [species, group] : groups.entries()) {
        SpeciesStats entry;
        entry.species = species;
        entry.catchCount = int(group.size());
        if (const PersonalBest* best = bests.value(species)) {
            entry.heaviest = best->heaviest;
            entry.longest = best->longest;
        }
        QList<std::optional<QString>> methods;
        QList<std::optional<QString>> baits;
        methods.reserve(group.size());
        baits.reserve(group.size());
        for (const CatchPtr& item : group) {
            methods.append(item->method);
            baits.append(item->bait);
        }
        entry.topMethod = _mostFrequent(methods);
        entry.topBait = _mostFrequent(baits);
        stats.append(std::move(entry));
    }
    std::stable_sort(stats.begin(), stats.end(),
                     [](const SpeciesStats& a, const SpeciesStats& b) { return a.catchCount > b.catchCount; });
    return stats;
}

QStringList buildSuggestions(const QList<CatchPtr>& catches, std::optional<QString> Catch::*field,
                             const QStringList& builtIn) {
    QStringList values;
    QSet<QString> seen;
    const auto add = [&](const QString& value) {
        if (seen.contains(value)) return;
        seen.insert(value);
        values.append(value);
    };
    for (const QString& value : builtIn) add(value);
    for (const CatchPtr& item : catches) {
        const std::optional<QString>& value = (*item).*field;
        if (value && !value->isEmpty()) add(*value);
    }
    std::stable_sort(values.begin(), values.end());
    return values;
}

} // namespace tarnwick
