#pragma once
// The pending photos page: the photos imported without a position as a grid, each deleted after a
// question, or placed on the map (location picker, then the add-catch sheet) to become a catch
// whose only photo is the pending file (the catch saved and the photo taken off the list in one
// step). A failed assignment or deletion says why.

#include "providers/pending_photo_provider.h"

#include <QAbstractListModel>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>
#include <qcoro/qcoroqmltask.h>

#include <memory>

namespace tarnwick {

class PendingPhotoCards : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
public:
    enum Role { IdRole = Qt::UserRole + 1, ImagePathRole, FileNameRole, DateTextRole };
    using QAbstractListModel::QAbstractListModel;
    void setPhotos(QList<PendingPhotoPtr> photos);
    const QList<PendingPhotoPtr>& photos() const { return m_photos; }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<PendingPhotoPtr> m_photos;
};

class PendingPhotosScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(PendingPhotoCards* photos READ photos CONSTANT)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    explicit PendingPhotosScreenModel(QObject* parent = nullptr);
    ~PendingPhotosScreenModel() override;

    PendingPhotoCards* photos() { return &m_cards; }
    int count() const { return int(m_cards.photos().size()); }

    // "Mar 5, 2024" (yMMMd, English US), or "Unknown date".
    static QString dateText(const PendingPhoto& photo);

    Q_INVOKABLE QCoro::QmlTask confirmDelete(const QString& id);
    Q_INVOKABLE QCoro::QmlTask assignLocation(const QString& id);

    // C++ callers and tests: true when a catch was made.
    QCoro::Task<bool> assign(QString id);
    QCoro::Task<bool> remove(QString id);

signals:
    void countChanged();

private:
    struct Watch;
    std::unique_ptr<Watch> m_watch;
    PendingPhotoCards m_cards;
    void refresh();
};

} // namespace tarnwick
