#pragma once
// The photos without a position that wait to be placed, as a list the screens watch, and their
// number. Database first, then a new list built from the one current at that moment; loads and
// reloads with the library folder like the catches.

#include "core/state/provider_container.h"
#include "models/pending_photo.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

namespace tarnwick {

class DatabaseService;

using PendingPhotoList = std::shared_ptr<const QList<PendingPhotoPtr>>;

class PendingPhotoNotifier : public Notifier<PendingPhotoList> {
public:
    explicit PendingPhotoNotifier(Ref& ref);

    QCoro::Task<void> loadPendingPhotos();
    QCoro::Task<void> addPendingPhoto(PendingPhotoPtr photo);
    // Removes the row only; the copied photo file stays.
    QCoro::Task<void> removePendingPhoto(QString id);
    // No database step: publishes the list without these photos (the journal lost their rows in
    // another holder's transaction: a placement, an Undo).
    void removeFromState(const QStringList& ids);

private:
    DatabaseService& m_database;
};

extern const NotifierProvider<PendingPhotoNotifier> pendingPhotoProvider;
// The number of pending photos (the home page's banner).
extern const Provider<int> pendingPhotoCountProvider;

} // namespace tarnwick
