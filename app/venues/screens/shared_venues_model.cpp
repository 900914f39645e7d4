/*
 * Puts the catalogue search on screen without holding any search state itself. The text, type and
 * page live in providers; the actions write to them, the results provider answers, and the Watch
 * turns each published change into the signals the bindings listen to. A new text or type also
 * sets the page back to 0, since a page number belongs to the search it was reached in. Without an
 * app container the status stays "loading" and the actions do nothing.
 */
#include "venues/screens/shared_venues_model.h"

#include "core/state/app_container.h"
#include "venues/providers/venue_sharing_provider.h"
#include "venues/screens/venue_values.h"
#include "venues/screens/venues_screen_model.h"

namespace tarnwick {

struct SharedVenuesModel::Watch {
    Watch(ProviderContainer& c, SharedVenuesModel* m)
        : container(c),
          results(c, sharedVenueResultsProvider, [m] {
              // The page text holds the number of pages, which comes with the results, so it
              // changes here as well as on a page change.
              emit m->resultsChanged();
              emit m->pageTextChanged();
          }),
          page(c, sharedVenuePageProvider, [m] {
              emit m->pageChanged();
              emit m->pageTextChanged();
          }),
          type(c, sharedVenueTypeFilterProvider, [m] { emit m->typeFilterChanged(); }),
          search(c, sharedVenueSearchProvider, [m] { emit m->searchTextChanged(); }) {}

    ProviderContainer& container;
    WatchedValue<AsyncValue<VenueSearchResult>> results;
    WatchedValue<int> page;
    WatchedValue<std::optional<VenueType>> type;
    WatchedValue<QString> search;
};

SharedVenuesModel::SharedVenuesModel(QObject* parent) : QObject(parent) {
    if (ProviderContainer* c = appContainer()) m_watch = std::make_unique<Watch>(*c, this);
}

// Defined here because the unique_ptr needs the complete Watch to delete it.
SharedVenuesModel::~SharedVenuesModel() = default;

QString SharedVenuesModel::status() const {
    if (!m_watch) return QStringLiteral("loading");
    const auto& r = m_watch->results.value();
    // Loading and error are ruled out first, because value() is read only when there is a result.
    if (r.isLoading()) return QStringLiteral("loading");
    if (r.hasError()) return QStringLiteral("error");
    return r.value().content.isEmpty() ? QStringLiteral("empty") : QStringLiteral("results");
}

QVariantList SharedVenuesModel::results() const {
    QVariantList list;
    if (!m_watch || !m_watch->results.value().hasValue()) return list;
    for (const VenuePackage& p : m_watch->results.value().value().content) {
        QVariantMap map = packageMap(p);
        QString subtitle = map.value(QStringLiteral("subtitle")).toString();
        if (p.venue.publishedBy) subtitle += QStringLiteral(" \u00b7 by ") + *p.venue.publishedBy;
        // Goes under its own key, so the map's plain "subtitle" stays without the publisher.
        map.insert(QStringLiteral("tileSubtitle"), subtitle);
        // With three species the tile gets the first one and "+2"; with one, the first and an
        // empty text; with none, value(0) gives an empty string instead of reading past the end.
        map.insert(QStringLiteral("firstSpecies"), p.venue.fishSpecies.value(0));
        map.insert(QStringLiteral("moreSpecies"),
                   p.venue.fishSpecies.size() > 1 ? QStringLiteral("+") + QString::number(p.venue.fishSpecies.size() - 1) : QString());
        list.append(map);
    }
    return list;
}

QString SharedVenuesModel::totalText() const {
    if (!m_watch || !m_watch->results.value().hasValue()) return {};
    // The count comes from totalElements, not from the length of this page's content. 1 gives "1
    // shared venue", 0 gives "0 shared venues".
    const int total = m_watch->results.value().value().totalElements;
    return QString::number(total) + QStringLiteral(" shared venue") + (total == 1 ? QString() : QStringLiteral("s"));
}

int SharedVenuesModel::totalPages() const {
    return m_watch && m_watch->results.value().hasValue() ? m_watch->results.value().value().totalPages : 0;
}
int SharedVenuesModel::page() const { return m_watch ? m_watch->page.value() : 0; }
QString SharedVenuesModel::pageText() const {
    // Pages count from 0 inside and from 1 on screen: page 0 of 4 reads "Page 1 of 4".
    return QStringLiteral("Page ") + QString::number(page() + 1) + QStringLiteral(" of ") + QString::number(totalPages());
}
QString SharedVenuesModel::typeFilter() const {
    return m_watch && m_watch->type.value() ? valueName(*m_watch->type.value()) : QString();
}
QString SharedVenuesModel::searchText() const { return m_watch ? m_watch->search.value() : QString(); }

void SharedVenuesModel::submit(const QString& text) {
    if (!m_watch) return;
    // The text is stored exactly as given, without trimming; an empty one is how clear() ends the
    // search.
    m_watch->container.notifier(sharedVenueSearchProvider).set(text);
    m_watch->container.notifier(sharedVenuePageProvider).set(0);
}

void SharedVenuesModel::clear() { submit(QString()); }

void SharedVenuesModel::chooseType(const QString& typeName) {
    if (!m_watch) return;
    const auto chosen = venueTypeByName(typeName);
    m_watch->container.notifier(sharedVenueTypeFilterProvider)
        .set(chosen && m_watch->type.value() != chosen ? chosen : std::nullopt);
    m_watch->container.notifier(sharedVenuePageProvider).set(0);
}

void SharedVenuesModel::previousPage() {
    if (m_watch && page() > 0) m_watch->container.notifier(sharedVenuePageProvider).set(page() - 1);
}
void SharedVenuesModel::nextPage() {
    // With 4 pages the last move is from 2 to 3. Without results totalPages() is 0, so the limit
    // is -1 and the page stays.
    if (m_watch && page() < totalPages() - 1) m_watch->container.notifier(sharedVenuePageProvider).set(page() + 1);
}
void SharedVenuesModel::retry() {
    // The text, filters and page are left alone, so the same search is asked again.
    if (m_watch) m_watch->container.invalidate(sharedVenueResultsProvider);
}

void SharedVenuesModel::openVenue(int index) {
    if (!m_watch || !m_watch->results.value().hasValue()) return;
    const auto& content = m_watch->results.value().value().content;
    // The index counts in the same content that results() lists, in the same order.
    if (index >= 0 && index < content.size()) openSharedVenuePage(content.at(index));
}

} // namespace tarnwick
