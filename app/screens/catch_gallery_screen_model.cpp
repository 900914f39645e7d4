/*
 * Keeps two positions, the catch shown and the photo within it, and derives the viewer's texts
 * from them on each call through current(). Setting the catches or moving to another catch resets
 * the photo, replaces the personal-best watch and then emits the signals the dependent properties
 * are bound to. Settings arrive through Watch, which exists only when there is a root container.
 * Without it the model still works: metric units, map tiles on, no personal best and no swipe
 * hint.
 */
#include "catch_gallery_screen_model.h"

#include "core/async/async.h"
#include "core/number_text.h"
#include "core/state/app_container.h"
#include "core/state/watched_value.h"
#include "providers/settings_provider.h"
#include "providers/statistics_provider.h"
#include "utils/units.h"
#include "widgets/journal_text.h"


namespace tarnwick {

namespace {
const QString kTag = QStringLiteral("CatchGallery");
}

void CatchPagesModel::setCatches(QList<CatchPtr> catches) {
    beginResetModel();
    m_catches = std::move(catches);
    endResetModel();
}

// The list is flat, so a valid parent, meaning a row, has no children.
int CatchPagesModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_catches.size()); }

// An invalid index, a row past the end or an unknown role gives an empty variant. The entries are
// dereferenced unchecked, so the list must not hold null records.
QVariant CatchPagesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_catches.size()) return {};
    const CatchPtr& c = m_catches[index.row()];
    switch (role) {
    case CatchRole: return QVariant::fromValue(CatchValue(c));
    case IdRole: return c->id;
    case ImagePathsRole: return c->imagePaths;
    case PhotoCountRole: return c->photoCount();
    default: return {};
    }
}

// These names are what QML delegates bind to, so a rename here must be made there too.
QHash<int, QByteArray> CatchPagesModel::roleNames() const {
    return {{CatchRole, "catchItem"}, {IdRole, "catchId"}, {ImagePathsRole, "imagePaths"}, {PhotoCountRole, "photoCount"}};
}

// Each setting through a selection of its own, so other setting changes rebuild nothing here.
struct CatchGalleryScreenModel::Watch {
    ProviderContainer& container;
    WatchedValue<UnitSystem> unitSystem;
    WatchedValue<bool> mapTiles;
    Watch(ProviderContainer& c, CatchGalleryScreenModel* owner)
        : container(c),
          unitSystem(c, settingsProvider.select([](const SettingsStatePtr& s) { return s->unitSystem; }),
                     [owner] { emit owner->factsChanged(); }),
          mapTiles(c, settingsProvider.select([](const SettingsStatePtr& s) { return s->mapTilesEnabled; }),
                   [owner] { emit owner->mapTilesEnabledChanged(); }) {}
};

// Tied to one catch id, so watchBest builds a new one whenever the shown catch changes.
struct CatchGalleryScreenModel::BestWatch {
    WatchedValue<bool> best;
    BestWatch(ProviderContainer& c, const QString& id, CatchGalleryScreenModel* owner)
        : best(c, isCatchPbProvider(id), [owner] { emit owner->personalBestChanged(); }) {}
};

CatchGalleryScreenModel::CatchGalleryScreenModel(QObject* parent) : QObject(parent) {
    if (auto* container = appContainer()) m_watch = std::make_unique<Watch>(*container, this);
}

// Defined here because the header only declares Watch and BestWatch, and unique_ptr needs the
// complete types to delete them.
CatchGalleryScreenModel::~CatchGalleryScreenModel() = default;

void CatchGalleryScreenModel::setCatches(const QVariantList& catches) {
    m_pages.setCatches(catchValuesToRecords(catches));
    // The pages must be set first, as count() reads them. With initial index 5, three catches
    // start at 2 and an empty list at 0; the inner max keeps the upper bound from becoming -1,
    // which std::clamp does not allow.
    m_currentIndex = std::clamp(m_initialIndex, 0, std::max(0, count() - 1));
    m_photoIndex = 0;
    watchBest();
    emit catchesChanged();
    emit currentChanged();
    emit photoIndexChanged();
    emit factsChanged();
}

void CatchGalleryScreenModel::setInitialIndex(int index) {
    // Stored unclamped, so the two properties may be set in either order: 4 set on an empty list
    // shows 0 for now, and setCatches with ten catches then starts at 4.
    m_initialIndex = index;
    const int start = std::clamp(index, 0, std::max(0, count() - 1));
    // This is also the notify signal of initialIndex, so it is sent although the catches are the
    // same.
    emit catchesChanged();
    if (start != m_currentIndex) setCurrentIndex(start);
}

void CatchGalleryScreenModel::setCurrentIndex(int index) {
    index = std::clamp(index, 0, std::max(0, count() - 1));
    if (index == m_currentIndex) return;
    // Read before watchBest replaces the watch, as the old answer is lost after that.
    const bool wasBest = personalBest();
    m_currentIndex = index;
    m_photoIndex = 0;
    watchBest();
    emit currentChanged();
    // Sent even if the photo index was already 0: counterText, canGoUp and canGoDown notify
    // through it, and the photo count may differ for the new catch.
    emit photoIndexChanged();
    // Weight and length have this signal of their own because they change with the unit system as
    // well as with the catch.
    emit factsChanged();
    if (wasBest != personalBest()) emit personalBestChanged();
}

void CatchGalleryScreenModel::setPhotoIndex(int index) {
    // With three photos, 3 becomes 2; a catch without photos stays at 0.
    index = std::clamp(index, 0, std::max(0, photoCount() - 1));
    if (index == m_photoIndex) return;
    m_photoIndex = index;
    emit photoIndexChanged();
}

// Must run after the pages and the current index are updated, because it watches the catch that
// current() returns. With no container or no valid catch the watch stays empty and personalBest()
// is false.
void CatchGalleryScreenModel::watchBest() {
    m_best.reset();
    const CatchValue shown = current();
    if (m_watch && shown.valid()) m_best = std::make_unique<BestWatch>(m_watch->container, shown.id(), this);
    emit personalBestChanged();
}

// An empty list leaves the index at 0 with a count of 0, so the result is an invalid value; the
// text getters test valid() before they open the record.
CatchValue CatchGalleryScreenModel::current() const {
    if (m_currentIndex < 0 || m_currentIndex >= count()) return {};
    return CatchValue(m_pages.catches()[m_currentIndex]);
}

int CatchGalleryScreenModel::photoCount() const { return current().photoCount(); }

QString CatchGalleryScreenModel::titleText() const {
    // A single catch needs no title; index 2 of five gives "3 / 5".
    if (count() < 2) return {};
    return QString::number(m_currentIndex + 1) + QStringLiteral(" / ") + QString::number(count());
}

QString CatchGalleryScreenModel::counterText() const {
    if (photoCount() < 2) return {};
    return QString::number(m_photoIndex + 1) + QStringLiteral(" / ") + QString::number(photoCount());
}

QString CatchGalleryScreenModel::dotsText() const {
    // The counterpart of showDots() in the header, which uses the same limit of 7, so change both
    // together: seven catches show dots, eight show "1 of 8".
    if (count() <= 7) return {};
    return QString::number(m_currentIndex + 1) + QStringLiteral(" of ") + QString::number(count());
}

QString CatchGalleryScreenModel::species() const {
    const CatchValue c = current();
    return c.valid() ? c.record()->species.value_or(QString()) : QString();
}

QString CatchGalleryScreenModel::dateText() const {
    const CatchValue c = current();
    return c.valid() ? formatCatchDate(c.record()->date) : QString();
}

QString CatchGalleryScreenModel::weightText() const {
    const CatchValue c = current();
    if (!c.valid() || !c.record()->weightGrams) return {};
    return formatWeight(m_watch ? m_watch->unitSystem.value() : UnitSystem::metric, *c.record()->weightGrams);
}

QString CatchGalleryScreenModel::lengthText() const {
    const CatchValue c = current();
    if (!c.valid() || !c.record()->lengthMm) return {};
    return formatLength(m_watch ? m_watch->unitSystem.value() : UnitSystem::metric, *c.record()->lengthMm);
}

QString CatchGalleryScreenModel::methodText() const {
    const CatchValue c = current();
    return c.valid() ? c.record()->method.value_or(QString()) : QString();
}

QString CatchGalleryScreenModel::photosText() const {
    if (photoCount() < 2) return {};
    return QString::number(photoCount()) + QStringLiteral(" photos");
}

QString CatchGalleryScreenModel::description() const {
    const CatchValue c = current();
    return c.valid() ? c.record()->description.value_or(QString()) : QString();
}

QString CatchGalleryScreenModel::coordinatesText() const {
    const CatchValue c = current();
    if (!c.valid()) return {};
    return toFixedAwayFromZero(c.latitude(), 4) + QStringLiteral(", ") + toFixedAwayFromZero(c.longitude(), 4);
}

bool CatchGalleryScreenModel::personalBest() const { return m_best && m_best->best.value(); }

bool CatchGalleryScreenModel::mapTilesEnabled() const { return !m_watch || m_watch->mapTiles.value(); }

void CatchGalleryScreenModel::maybeShowSwipeHint() {
    // Once per page, for the catch shown first.
    if (m_hintChecked) return;
    // Set before the other tests, so a first catch with a single photo uses up the chance and
    // later catches do not bring the hint.
    m_hintChecked = true;
    if (!m_watch || photoCount() <= 1) return;
    // A single read is enough, since the hint is decided once and need not follow later changes.
    const SettingsStatePtr settings = m_watch->container.read(settingsProvider);
    if (settings->hasSeenPhotoSwipeHint) return;
    m_showSwipeHint = true;
    emit showSwipeHintChanged();
    // If the settings are not loaded yet, the hint is shown but not recorded as seen.
    if (settings->isLoaded) spawn(m_watch->container.notifier(settingsProvider).markPhotoSwipeHintSeen(), kTag);
}

void CatchGalleryScreenModel::swipeHintFinished() {
    if (!m_showSwipeHint) return;
    m_showSwipeHint = false;
    emit showSwipeHintChanged();
}

} // namespace tarnwick
