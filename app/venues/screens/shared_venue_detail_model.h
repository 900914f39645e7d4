#pragma once
// The view-model of a catalogue venue's page: the package it was opened with, the angler's catches
// made there (inside its boundary or within 1 whole km of its centre), and the download into the
// library with its "already exists" question.

#include "core/state/watched_value.h"
#include "providers/catch_provider.h"
#include "venues/models/venue_package.h"

#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace tarnwick {

// The catches of the list inside the venue's boundary of 3 or more points or within 1 whole km.
QList<CatchPtr> nearbyCatchesOf(const Venue& venue, const QList<CatchPtr>& catches);

class SharedVenueDetailModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // A VenuePackage (as the catalogue list and the suggestion cards hand it over).
    Q_PROPERTY(QVariant venuePackage READ venuePackage WRITE setVenuePackage NOTIFY packageChanged)
    Q_PROPERTY(QVariantMap venue READ venue NOTIFY packageChanged)
    Q_PROPERTY(QVariantList nearbyCatches READ nearbyCatches NOTIFY catchesChanged)
    Q_PROPERTY(bool downloading READ downloading NOTIFY downloadingChanged)
    Q_PROPERTY(bool mapTilesEnabled READ mapTilesEnabled NOTIFY mapTilesEnabledChanged)
public:
    explicit SharedVenueDetailModel(QObject* parent = nullptr);
    ~SharedVenueDetailModel() override;

    QVariant venuePackage() const { return QVariant::fromValue(m_package); }
    void setVenuePackage(const QVariant& package);
    QVariantMap venue() const;
    QVariantList nearbyCatches() const;
    bool downloading() const { return m_downloading; }
    bool mapTilesEnabled() const;

    Q_INVOKABLE void download();
    QCoro::Task<void> _download();
    Q_INVOKABLE void openCatchGallery(int index);

signals:
    void packageChanged();
    void catchesChanged();
    void downloadingChanged();
    void mapTilesEnabledChanged();
    // The page closes itself (after a download).
    void closeRequested();

private:
    struct Watch;
    std::unique_ptr<Watch> m_watch;
    // The page's bindings read the nearby catches many times per build: they are worked out once
    // after each change of the package or the catches, on the first read.
    void catchesMayHaveChanged();
    VenuePackage m_package;
    mutable std::optional<QVariantList> m_nearby;
    bool m_downloading = false;
};

} // namespace tarnwick
