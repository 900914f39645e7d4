/*
 * Turns the watched list of pending photos into grid rows and carries out the two actions on a
 * photo, removal and placement as a catch. The watch calls refresh, the one place here that fills
 * the cards and announces the count; the actions leave the cards alone and go through the provider
 * notifiers. Both actions are coroutines that wait on dialogs while the page may close, so
 * StillShown is asked after a wait before a member is touched.
 */
#include "screens/pending_photos_screen_model.h"

#include "core/state/app_container.h"
#include "core/state/watched_value.h"
#include "exceptions/exceptions.h"
#include "models/catch.h"
#include "models/exif_data.h"
#include "providers/catch_provider.h"
#include "screens/location_picker_model.h"
#include "ui/still_shown.h"
#include "ui/window_services.h"
#include "utils/log.h"
#include "widgets/add_catch_sheet_model.h"

#include <QFileInfo>
#include <QLocale>

namespace tarnwick {

namespace {
const QString kTag = QStringLiteral("PendingPhotos");

// The pointer cast gives null for an exception that is not one of the app's own; its what() is
// then read as UTF-8.
QString reason(const std::exception& e) {
    if (const auto* app = dynamic_cast<const TarnwickError*>(&e)) return app->text();
    return QString::fromUtf8(e.what());
}
} // namespace

void PendingPhotoCards::setPhotos(QList<PendingPhotoPtr> photos) {
    // A full reset rather than row changes: the swap has to stay between the two calls, so that
    // views drop the old rows before they read the new list.
    beginResetModel();
    m_photos = std::move(photos);
    endResetModel();
}

int PendingPhotoCards::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_photos.size()); }

QVariant PendingPhotoCards::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_photos.size()) return {};
    const PendingPhoto& p = *m_photos[index.row()];
    switch (role) {
    case IdRole: return p.id;
    case ImagePathRole: return p.imagePath;
    case FileNameRole: return QFileInfo(p.imagePath).fileName();
    case DateTextRole: return PendingPhotosScreenModel::dateText(p);
    default: return {};
    }
}

QHash<int, QByteArray> PendingPhotoCards::roleNames() const {
    return {{IdRole, "photoId"}, {ImagePathRole, "imagePath"}, {FileNameRole, "fileName"}, {DateTextRole, "dateText"}};
}

struct PendingPhotosScreenModel::Watch {
    ProviderContainer& container;
    WatchedValue<PendingPhotoList> photos;
    Watch(ProviderContainer& c, PendingPhotosScreenModel* owner)
        : container(c), photos(c, pendingPhotoProvider, [owner] { owner->refresh(); }) {}
};

PendingPhotosScreenModel::PendingPhotosScreenModel(QObject* parent) : QObject(parent) {
    if (auto* container = appContainer()) m_watch = std::make_unique<Watch>(*container, this);
    refresh();
}

PendingPhotosScreenModel::~PendingPhotosScreenModel() = default;

void PendingPhotosScreenModel::refresh() {
    // Without a container or a list the photos stay empty and the grid has no cards. The cards are
    // filled before the signal goes out because count() reads their size.
    QList<PendingPhotoPtr> photos;
    if (m_watch && m_watch->photos.value()) photos = *m_watch->photos.value();
    m_cards.setPhotos(std::move(photos));
    emit countChanged();
}

QString PendingPhotosScreenModel::dateText(const PendingPhoto& photo) {
    if (!photo.date) return QStringLiteral("Unknown date");
    // The locale is fixed, so the month name stays English whatever the system language.
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(photo.date->toQDateTime(), QStringLiteral("MMM d, yyyy"));
}

QCoro::QmlTask PendingPhotosScreenModel::confirmDelete(const QString& id) { return remove(id); }

QCoro::QmlTask PendingPhotosScreenModel::assignLocation(const QString& id) { return assign(id); }

// The id is taken by value, since a reference could dangle once the coroutine is suspended. True
// means the removal went through; a refusal, a closed page or an error gives false.
QCoro::Task<bool> PendingPhotosScreenModel::remove(QString id) {
    const StillShown shown(this);
    ConfirmRequest request;
    request.title = QStringLiteral("Delete pending photo?");
    request.text = QStringLiteral("This will remove the photo from the pending list. The file itself will not be deleted.");
    request.confirmLabel = QStringLiteral("Delete");
    request.cancelLabel = QStringLiteral("Cancel");
    request.confirmKind = QStringLiteral("destructive");
    request.key = QStringLiteral("pending_delete_dialog");
    const auto answer = co_await windowServices().confirm(request);
    // The comparison with true turns away both a No and an empty answer. shown is asked first, as
    // m_watch belongs to the page.
    if (!shown || answer != true || !m_watch) co_return false;
    try {
        co_await m_watch->container.notifier(pendingPhotoProvider).removePendingPhoto(id);
    } catch (const std::exception& e) {
        Log::warn(kTag, QStringLiteral("Could not delete pending photo"), e);
        if (shown) windowServices().showSnackBar(QStringLiteral("Could not delete photo: ") + reason(e));
        co_return false;
    }
    co_return true;
}

QCoro::Task<bool> PendingPhotosScreenModel::assign(QString id) {
    const StillShown shown(this);
    if (!m_watch) co_return false;
    PendingPhotoPtr photo;
    // An id that is not among the cards ends the task before a dialog opens. The pointer found is
    // kept across both dialogs, so a refresh meanwhile does not change which photo is placed.
    for (const PendingPhotoPtr& p : m_cards.photos())
        if (p->id == id) photo = p;
    if (!photo) co_return false;

    const std::optional<GeoPoint> point = co_await showLocationPicker();
    if (!point || !shown) co_return false;
    const std::optional<CatchInput> input = co_await showAddCatchSheet(ExifData{*point, photo->date}, photo->imagePath);
    if (!input || !shown) co_return false;

    auto record = std::make_shared<Catch>();
    // Date and file come from the photo, the position from the picker, the other fields from the
    // sheet. A photo without a date gets the time at which the record is built.
    record->date = photo->date ? *photo->date : DateTime::now();
    record->imagePaths = {photo->imagePath};
    record->title = input->title;
    record->species = input->species;
    record->weightGrams = input->weightGrams;
    record->lengthMm = input->lengthMm;
    record->method = input->method;
    record->bait = input->bait;
    record->rig = input->rig;
    record->description = input->description;
    record->latitude = point->latitude;
    record->longitude = point->longitude;
    try {
        co_await m_watch->container.notifier(catchProvider).placePendingPhoto(record, photo->id);
    } catch (const std::exception& e) {
        // Nothing was stored: the photo stays pending, and the angler learns why.
        Log::warn(kTag, QStringLiteral("Could not assign location"), e);
        if (shown) windowServices().showSnackBar(QStringLiteral("Could not assign location: ") + reason(e));
        co_return false;
    }
    co_return true;
}

} // namespace tarnwick
