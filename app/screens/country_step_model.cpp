/*
 * Feeds a list view with countries: a source list is run through the search filter into m_rows,
 * and the roles and the lookups by row read from there. A changed search text or source switch
 * goes through refresh(), which rebuilds the rows inside a model reset. A changed selection leaves
 * the rows alone and has just their selected role read again. The setters store the new value
 * before they emit, so a slot that reads back sees the new state.
 */
#include "country_step_model.h"

#include <algorithm>

namespace tarnwick {

CountryStepModel::CountryStepModel(QObject* parent) : QAbstractListModel(parent) { refresh(); }

QList<CountryEntry> CountryStepModel::supportedCountries() {
    QList<CountryEntry> countries;
    for (const auto& [code, config] : countryConfigs().entries()) countries.append({code, config.name});
    // QString's operator< compares UTF-16 code units: case-sensitive, not locale-aware.
    std::stable_sort(countries.begin(), countries.end(),
                     [](const CountryEntry& a, const CountryEntry& b) { return a.name < b.name; });
    return countries;
}

QList<CountryEntry> CountryStepModel::filter(const QList<CountryEntry>& countries, const QString& search) {
    if (search.isEmpty()) return countries;
    const QString needle = search.toLower();
    QList<CountryEntry> matches;
    // Matches keep the order they came in, so the result is sorted only if the input was: "LAND"
    // becomes "land" and keeps Finland before Poland.
    for (const CountryEntry& entry : countries)
        if (entry.name.toLower().contains(needle)) matches.append(entry);
    return matches;
}

void CountryStepModel::setSearchText(const QString& text) {
    if (text == m_searchText) return;
    m_searchText = text;
    emit searchTextChanged();
    refresh();
}

void CountryStepModel::setSelectedCode(const QString& code) {
    if (code == m_selectedCode) return;
    m_selectedCode = code;
    emit selectedCodeChanged();
    // The old and new selected rows are not tracked, so the role is announced for the whole range.
    // An empty list has no last row to name and is skipped.
    if (!m_rows.isEmpty()) emit dataChanged(index(0), index(int(m_rows.size()) - 1), {SelectedRole});
    emit selectedIndexChanged();
}

int CountryStepModel::selectedIndex() const {
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        if (m_rows.at(i).code == m_selectedCode) return int(i);
    return -1;
}

QString CountryStepModel::codeAt(int row) const {
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).code : QString();
}

void CountryStepModel::setEveryCountry(bool every) {
    if (every == m_everyCountry) return;
    m_everyCountry = every;
    emit everyCountryChanged();
    refresh();
}

QString CountryStepModel::noMatchText() const {
    return QStringLiteral("No countries match \"") + m_searchText + QStringLiteral("\"");
}

void CountryStepModel::refresh() {
    const auto previous = m_rows.size();
    beginResetModel();
    m_rows = filter(m_everyCountry ? allCountries() : supportedCountries(), m_searchText);
    endResetModel();
    if (previous != m_rows.size()) emit countChanged();
    // The selected code stays, but its row can move or vanish with the new rows, so this is
    // emitted even when the count is unchanged.
    emit selectedIndexChanged();
}

// A valid parent is a row of this flat list, and rows have no children.
int CountryStepModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

QVariant CountryStepModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size()) return {};
    const CountryEntry& entry = m_rows.at(index.row());
    switch (role) {
    case CodeRole: return entry.code;
    case NameRole:
    case Qt::DisplayRole: return entry.name;
    case SelectedRole: return entry.code == m_selectedCode;
    default: return {};
    }
}

QHash<int, QByteArray> CountryStepModel::roleNames() const {
    return {{CodeRole, "code"}, {NameRole, "name"}, {SelectedRole, "selected"}};
}

} // namespace tarnwick
