/*
 * Presents a card list as a table by mapping a cell to the list row row * columns + column; it
 * stores no cards itself. Resets and in-place changes of the source are passed on to the view in
 * grid coordinates. count() reads the source live, while m_count holds the number last announced,
 * so countChanged comes only for a real difference.
 */
#include "widgets/trip_card_grid_model.h"

#include <QDateTime>
#include <QUrl>

namespace tarnwick {

TripCardGridModel::TripCardGridModel(QObject* parent) : QAbstractTableModel(parent) {}

void TripCardGridModel::updateCount() {
    const int now = m_source ? m_source->count() : 0;
    if (now == m_count) return;
    m_count = now;
    emit countChanged();
}

void TripCardGridModel::relayout() {
    beginResetModel();
    endResetModel();
    updateCount();
}

void TripCardGridModel::setSource(TripCardListModel* source) {
    if (source == m_source) return;
    beginResetModel();
    if (m_source) disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (source) {
        // The grid's reset has to begin before the source swaps its rows and end after it, so a
        // view never reads a half-changed layout.
        connect(source, &QAbstractItemModel::modelAboutToBeReset, this, &TripCardGridModel::beginResetModel);
        connect(source, &QAbstractItemModel::modelReset, this, [this] {
            endResetModel();
            updateCount();
        });
        // The list is only ever replaced as a whole or has its texts changed in place.
        connect(source, &QAbstractItemModel::dataChanged, this, &TripCardGridModel::sourceDataChanged);
        // Qt clears the QPointer before this signal, so relayout() already sees no source and a
        // count of 0.
        connect(source, &QObject::destroyed, this, &TripCardGridModel::relayout);
    }
    endResetModel();
    updateCount();
    emit sourceChanged();
}

void TripCardGridModel::setColumns(int columns) {
    // At least one column, since the row maths divides by m_columns.
    columns = std::max(1, columns);
    if (columns == m_columns) return;
    beginResetModel();
    m_columns = columns;
    endResetModel();
    emit columnsChanged();
}

int TripCardGridModel::count() const { return m_source ? m_source->count() : 0; }

int TripCardGridModel::cardIndex(int row, int column) const {
    if (row < 0 || column < 0 || column >= m_columns) return -1;
    // The 64-bit product cannot overflow for a large row. With 7 cards in 3 columns, row 2 column
    // 0 is card 6, and column 1 gives 7, an empty cell.
    const qint64 at = qint64(row) * m_columns + column;
    return at < count() ? int(at) : -1;
}

int TripCardGridModel::rowCount(const QModelIndex& parent) const {
    // Rounds up: 7 cards in 3 columns make (7 + 2) / 3 = 3 rows, and 0 cards make none.
    return parent.isValid() ? 0 : (count() + m_columns - 1) / m_columns;
}

int TripCardGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() || count() == 0 ? 0 : m_columns;
}

QVariant TripCardGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !m_source) return {};
    const int at = cardIndex(index.row(), index.column());
    if (at >= 0) return m_source->data(m_source->index(at), role);
    switch (role) {
    case TripCardListModel::CatchCountRole: return 0;
    case TripCardListModel::DayRole: return QDateTime();
    case TripCardListModel::PhotoUrlRole: return QUrl();
    default: return QString();
    }
}

QHash<int, QByteArray> TripCardGridModel::roleNames() const {
    // The source's names, also before it is set, so a card's properties always find their roles.
    static const QHash<int, QByteArray> names = TripCardListModel().roleNames();
    return names;
}

// With 3 columns, changed cards 4 to 7 refresh grid rows 1 and 2 in full.
void TripCardGridModel::sourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                          const QList<int>& roles) {
    if (!topLeft.isValid() || !bottomRight.isValid() || count() == 0) return;
    // Whole rows of cells: the changed cards' first and last rows.
    emit dataChanged(index(topLeft.row() / m_columns, 0), index(bottomRight.row() / m_columns, m_columns - 1), roles);
}

} // namespace tarnwick
