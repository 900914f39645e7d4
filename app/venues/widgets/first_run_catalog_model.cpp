/*
 * Offers popular catalogue venues to a library that is still empty. FirstRunPrompt reads the
 * stored answer, waits for the venue list's first load and then decides whether to open the
 * dialog. The dialog's model fetches a preview and sends both answers through handle(), which runs
 * the shell's action or a test's override. These coroutines can outlive the object that began
 * them, so each takes a StillShown before its first await and asks it before emitting afterwards.
 */
#include "venues/widgets/first_run_catalog_model.h"

#include "core/async/async.h"
#include "core/state/app_container.h"
#include "providers/settings_provider.h"
#include "ui/still_shown.h"
#include "ui/window_services.h"
#include "venues/providers/venue_list_provider.h"
#include "venues/services/venue_api_service.h"
#include "venues/widgets/first_run_prompt.h"

#include <qcoro/qcorosignal.h>

namespace tarnwick {

namespace {

const QString kTag = QStringLiteral("FirstRunPrompt");

// An empty action is false in a condition, which is how download() and skip() know to use the
// shell's answer.
FirstRunCatalogModel::Action& downloadOverride() {
    static FirstRunCatalogModel::Action action;
    return action;
}
FirstRunCatalogModel::Action& skipOverride() {
    static FirstRunCatalogModel::Action action;
    return action;
}

// Tells when the venue list's first load has ended.
class LoadedWatch : public QObject {
    Q_OBJECT
public:
    // A load that ended before anyone connects to loaded() is not reported to them, so whoever
    // waits must read the provider first.
    explicit LoadedWatch(ProviderContainer& c)
        : m_sub(c.listen(venueListLoadedProvider, [this](bool, bool next) {
              if (next) Q_EMIT loaded();
          })) {}
Q_SIGNALS:
    void loaded();

private:
    Subscription m_sub;
};

} // namespace

FirstRunCatalogModel::FirstRunCatalogModel(QObject* parent) : QObject(parent) {}

void FirstRunCatalogModel::setCountryCode(const QString& code) {
    if (code == m_countryCode) return;
    m_countryCode = code;
    emit countryCodeChanged();
}

void FirstRunCatalogModel::setPreviewLimit(int limit) {
    if (limit == m_previewLimit) return;
    m_previewLimit = limit;
    emit previewLimitChanged();
}

// Country code and limit must be set before this call, because the search reads them here; later
// changes emit their signals but do not search again. m_started stays set after a failed search,
// so there is no second try.
void FirstRunCatalogModel::start() {
    if (m_started) return;
    m_started = true;
    spawn(loadPreview(), kTag);
}

QCoro::Task<void> FirstRunCatalogModel::loadPreview() {
    const StillShown shown(this);
    QVariantList list;
    QString status;
    try {
        const VenueSearchResult result =
            co_await VenueApiService::_instance().searchVenues(m_countryCode, 0, std::nullopt, std::nullopt, m_previewLimit);
        for (const VenuePackage& p : result.content) {
            if (list.size() >= m_previewLimit) break;
            list.append(QVariantMap{{QStringLiteral("id"), p.venue.id}, {QStringLiteral("name"), p.venue.name}});
        }
        // A reply without venues is "empty", while a search that throws is "unavailable".
        status = list.isEmpty() ? QStringLiteral("empty") : QStringLiteral("list");
    } catch (...) {
        status = QStringLiteral("unavailable");
    }
    if (!shown) co_return; // the dialog was closed: the answer is abandoned
    m_preview = list;
    m_status = status;
    emit previewChanged();
}

void FirstRunCatalogModel::download() {
    spawn(handle(downloadOverride() ? downloadOverride() : Action(&FirstRunCatalogModel::shellDownload)), kTag);
}

void FirstRunCatalogModel::skip() {
    spawn(handle(skipOverride() ? skipOverride() : Action(&FirstRunCatalogModel::shellSkip)), kTag);
}

QCoro::Task<void> FirstRunCatalogModel::handle(Action action) {
    // m_busy is shared by both answers and stays set, so the first press wins: Skip pressed after
    // Download returns here and emits no second finished().
    if (m_busy) co_return;
    const StillShown shown(this);
    m_busy = true;
    emit busyChanged();
    std::exception_ptr failure;
    try {
        co_await action();
    } catch (...) {
        // The failure is held back so that finished() goes out first; rethrown at once, it would
        // leave the dialog open.
        failure = std::current_exception();
    }
    if (shown) emit finished();
    // As the press's own failure: logged by spawn, nothing shown to the angler.
    if (failure) std::rethrow_exception(failure);
}

QCoro::Task<void> FirstRunCatalogModel::shellDownload() {
    ProviderContainer& container = requireAppContainer();
    // The answer is stored before the download, so a failed download does not bring the prompt
    // back at the next start. If storing throws, nothing is downloaded. The reload comes last
    // because it has to pick up the venues just stored.
    co_await markFirstRunCatalogPromptShown();
    co_await container.notifier(settingsProvider).syncPopularVenuesNow();
    co_await container.notifier(venueListProvider).loadVenues();
}

QCoro::Task<void> FirstRunCatalogModel::shellSkip() { co_await markFirstRunCatalogPromptShown(); }

void FirstRunCatalogModel::_setActionsForTesting(Action download, Action skip) {
    downloadOverride() = std::move(download);
    skipOverride() = std::move(skip);
}

void FirstRunPrompt::maybeShow() {
    if (m_ran) return;
    m_ran = true;
    spawn(_maybeShowFirstRunPrompt(), kTag);
}

QCoro::Task<void> FirstRunPrompt::_maybeShowFirstRunPrompt() {
    const StillShown shown(this);
    ProviderContainer* container = appContainer();
    if (!container) co_return;
    // Home reads no venues: the first read here starts the list's load, while the answer is read.
    container->read(venueListProvider);
    const bool ask = co_await shouldShowFirstRunCatalogPrompt();
    if (!shown) co_return;
    if (!ask) {
        emit decided(false);
        co_return;
    }
    // Decided only after the list's first load, so a library that has venues never sees it.
    if (!container->read(venueListLoadedProvider)) {
        LoadedWatch watch(*container);
        // The provider is read again once the watch is subscribed: if the load ended in between,
        // loaded() would not come again and the wait would not end.
        if (!container->read(venueListLoadedProvider)) co_await qCoro(&watch, &LoadedWatch::loaded);
    }
    if (!shown) co_return;
    // The settings are read after the waits, so homeCountry and isLoaded are current. A false
    // decision here stores no answer, so a later shell can still ask.
    const SettingsStatePtr settings = container->read(settingsProvider);
    if (!settings->isLoaded || !container->read(venueListProvider)->isEmpty()) {
        emit decided(false);
        co_return;
    }
    // Emitted before showDialog is awaited, so a listener does not depend on when that call ends.
    emit decided(true);
    DialogOptions options;
    // Opening the dialog stores nothing; the shell's two answers do. A dialog dismissed without
    // either would be offered again at the next start.
    options.dismissable = false;
    options.key = QStringLiteral("first_run_dialog");
    const QVariant dialog = QString::fromLatin1("qrc:/Tarnwick/venues/widgets/FirstRunCatalogModal.qml");
    QVariantMap properties;
    properties.insert(QString::fromLatin1("countryCode"), settings->homeCountry);
    properties.insert(QString::fromLatin1("previewLimit"), 10);
    co_await windowServices().showDialog(dialog, properties, options);
}

} // namespace tarnwick

#include "first_run_catalog_model.moc"
