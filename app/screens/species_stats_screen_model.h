#pragma once
// The species statistics page: per species its catch count, personal bests and most frequent
// method and bait, under a summary of the whole log; a card with a personal best opens the photo
// viewer over that species' catches.

#include "domain/species_statistics.h"
#include "models/unit_system.h"

#include <QAbstractListModel>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace tarnwick {

class SpeciesStatsListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by SpeciesStatsScreenModel")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        SpeciesRole = Qt::UserRole + 1,
        CatchCountRole,
        FractionRole,   // count / the first entry's count (0 when that is below 1)
        WeightTextRole, // "" without a weighed best
        LengthTextRole,
        TopMethodRole,
        TopBaitRole,
        TappableRole    // has a personal-best catch
    };
    explicit SpeciesStatsListModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

    void setEntries(std::shared_ptr<const QList<SpeciesStats>> entries, UnitSystem units);
    const SpeciesStats* at(int row) const;
    int count() const { return m_entries ? int(m_entries->size()) : 0; }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : count(); }
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    std::shared_ptr<const QList<SpeciesStats>> m_entries;
    UnitSystem m_units = UnitSystem::metric;
};

class SpeciesStatsScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(SpeciesStatsListModel* species READ species CONSTANT)
    Q_PROPERTY(int speciesCount READ speciesCount NOTIFY changed)
    Q_PROPERTY(int totalCatches READ totalCatches NOTIFY changed)
    Q_PROPERTY(QString topSpecies READ topSpecies NOTIFY changed)
public:
    explicit SpeciesStatsScreenModel(QObject* parent = nullptr);
    ~SpeciesStatsScreenModel() override;

    SpeciesStatsListModel* species() { return &m_species; }
    int speciesCount() const { return m_species.count(); }
    int totalCatches() const;
    QString topSpecies() const;

    // Opens the photo viewer at the species' best catch (heaviest, else longest); false when the
    // species has none.
    Q_INVOKABLE bool openSpecies(int row);

signals:
    void changed();

private:
    struct Watch;
    void refresh();
    std::unique_ptr<Watch> m_watch;
    SpeciesStatsListModel m_species;
};

} // namespace tarnwick
