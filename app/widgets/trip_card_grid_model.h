#pragma once
// The trip cards of a list laid out in rows of `columns` cells, for a table view: the grid keeps
// a fixed pool of cards and hands them the rows that scroll in, where a grid view of this Qt makes
// and destroys a card for every day that passes.

#include "widgets/trip_card_list_model.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace tarnwick {

class TripCardGridModel : public QAbstractTableModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tarnwick::TripCardListModel* source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(int columns READ columns WRITE setColumns NOTIFY columnsChanged)
    // The number of cards (the source's rows); the last row may have empty cells.
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    explicit TripCardGridModel(QObject* parent = nullptr);

    TripCardListModel* source() const { return m_source; }
    void setSource(TripCardListModel* source);
    int columns() const { return m_columns; }
    void setColumns(int columns);
    int count() const;

    // The card's position in the source of a cell, or -1 for an empty cell or one out of range.
    Q_INVOKABLE int cardIndex(int row, int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    // An empty cell gives every role's empty value ("" or 0), so a card shown there draws nothing.
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void sourceChanged();
    void columnsChanged();
    void countChanged();

private:
    void updateCount();
    void relayout();
    void sourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles);

    QPointer<TripCardListModel> m_source;
    int m_columns = 1;
    int m_count = 0;
};

} // namespace tarnwick
