/*
 * Turns the catch list into per-species figures and suggestion lists. SpeciesMap carries most
 * results, and its insertion order decides how ties and equal counts come out. Personal bests are
 * computed first and then passed to isCatchPb and computeSpeciesStats, so they should come from
 * the same catches. Catch pointers are dereferenced unchecked and must not be null.
 */
#include "domain/species_statistics.h"

#include <QSet>

#include <algorithm>

namespace tarnwick {

CatchesBySpecies groupCatchesBySpecies(const QList<CatchPtr>& catches) {
    CatchesBySpecies groups;
    for (const CatchPtr& item : catches) {
        if (item->species) groups[*item->species].append(item);
    }
    // Sorting touches the lists inside the entries, not the entries themselves, so the positions
    // held in the map's index stay right.
    for (auto& [species, list] : groups.entries()) {
        // Newest first; catches with the same date keep their input order.
        std::stable_sort(list.begin(), list.end(),
                         [](const CatchPtr& a, const CatchPtr& b) { return a->date.compareTo(b->date) > 0; });
    }
    return groups;
}

// One pass collects the bests into found, and the result map is filled afterwards, because its
// order depends on which species turn out to have a weight or a length.
PersonalBests computePersonalBests(const QList<CatchPtr>& catches) {
    // Cheap look-ups: this runs over the whole journal on every change of the catches, the start
    // of the program included. A journal has few species, found faster by a scan than by hashing;
    // the index takes over past that.
    struct Found {
        QString species;
        CatchPtr heaviest;
        CatchPtr longest;
    };
    QList<Found> found; // in order of first catch
    constexpr qsizetype kScanned = 16;
    QHash<QString, qsizetype> index; // once there are more species than that
    // Species in order of their first catch with a weight, and with a length.
    QList<qsizetype> byFirstWeight;
    QList<qsizetype> byFirstLength;
    // Position of the previous catch's species, so a run of catches of one species needs no
    // look-up; -1 means not known.
    qsizetype last = -1;
    for (const CatchPtr& item : catches) {
        if (!item->species) continue;
        const QString& species = *item->species;
        if (last < 0 || found[last].species != species) {
            last = -1;
            if (found.size() <= kScanned) {
                for (qsizetype i = 0; i < found.size() && last < 0; ++i)
                    if (found[i].species == species) last = i;
            } else if (const auto it = index.constFind(species); it != index.constEnd()) {
                last = *it;
            }
            if (last < 0) {
                last = found.size();
                found.append({species, {}, {}});
                // The 17th species finds the index empty and enters all 17 positions; from the
                // 18th on one entry is added at a time. The index is thus complete whenever found
                // is too long for the scan above.
                if (found.size() > kScanned) {
                    if (index.isEmpty())
                        for (qsizetype i = 0; i < found.size(); ++i) index.insert(found[i].species, i);
                    else
                        index.insert(species, last);
                }
            }
        }
        // Taken after the append above, which may move the elements of found and would leave an
        // earlier reference dangling.
        Found& best = found[last];
        if (item->weightGrams) {
            // Must run before heaviest is set, since an empty heaviest marks the first weight of
            // the species.
            if (!best.heaviest) byFirstWeight.append(last);
            if (!best.heaviest || *item->weightGrams > *best.heaviest->weightGrams) best.heaviest = item;
        }
        if (item->lengthMm) {
            if (!best.longest) byFirstLength.append(last);
            if (!best.longest || *item->lengthMm > *best.longest->lengthMm) best.longest = item;
        }
    }

    PersonalBests bests;
    const auto fill = [&bests](const Found& entry) {
        PersonalBest& best = bests[entry.species];
        best.heaviest = entry.heaviest;
        best.longest = entry.longest;
    };
    // The order of these three loops is the order of the result. If A has just a length, B a
    // weight and C neither, met in that order, the map lists B, A, C.
    for (const qsizetype at : byFirstWeight) fill(found[at]);
    for (const qsizetype at : byFirstLength) {
        // A species with a weight was filled by the loop before, its longest included.
        if (!found[at].heaviest) fill(found[at]);
    }
    for (const Found& entry : found) {
        // The bare look-up is there for its side effect: it adds the species with an empty
        // PersonalBest.
        if (!entry.heaviest && !entry.longest) bests[entry.species];
    }
    return bests;
}

// Scans the species in turn, so its cost grows with their number on every call.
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
        // Counts are walked in order of first occurrence and must be strictly greater to win: fly,
        // lure, lure, fly gives two each and returns fly. Without any value the result stays none.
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
        // A species missing from bests gives null here, and its heaviest and longest then stay
        // empty.
        if (const PersonalBest* best = bests.value(species)) {
            entry.heaviest = best->heaviest;
            entry.longest = best->longest;
        }
        // Catches without a method or bait are passed on as none, which _mostFrequent skips; they
        // still count in catchCount.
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

// The member pointer selects which optional text field of Catch is read, so one function serves
// several form fields.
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
        // Empty text is dropped for catches; the built-in values are taken as they are.
        if (value && !value->isEmpty()) add(*value);
    }
    // Sorts both sources together, so the order of builtIn is lost: Worm and Corn plus a caught
    // bread become Corn, Worm, bread.
    std::stable_sort(values.begin(), values.end());
    return values;
}

} // namespace tarnwick
