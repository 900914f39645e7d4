/*
 * Keeps a dropdown's typed text, its owner's value and the list of entries to show, and derives
 * that list from the text, the value and the options. Each setter stores a changed input, signals
 * it and ends in refresh(), which rebuilds the list through allOptions() and filtered() and
 * signals only when the result differs.
 */
#include "widgets/searchable_dropdown_model.h"

#include <QSet>

namespace tarnwick {

namespace {
// None is null, undefined or an invalid variant; any other value is its text.
bool isNone(const QVariant& value) { return !value.isValid() || value.isNull(); }
} // namespace

// The leading null character makes this differ from an option spelled __other__.
const QString SearchableDropdownModel::kCustomEntry = QStringLiteral("\u0000__other__");

SearchableDropdownModel::SearchableDropdownModel(QObject* parent) : QObject(parent) { refresh(); }

void SearchableDropdownModel::setOptions(const QStringList& options) {
    if (options == m_options) return;
    m_options = options;
    emit optionsChanged();
    refresh();
}

void SearchableDropdownModel::setExtraOptions(const QStringList& options) {
    if (options == m_extra) return;
    m_extra = options;
    emit optionsChanged();
    refresh();
}

void SearchableDropdownModel::setValue(const QVariant& value) {
    const bool none = isNone(value);
    // The first call is never the same, even with null: m_valueSet is still false, so null then
    // clears a text typed before.
    const bool same = m_valueSet && (none ? isNone(m_value) : (!isNone(m_value) && m_value.toString() == value.toString()));
    if (same) return;
    m_valueSet = true;
    m_value = none ? QVariant() : QVariant(value.toString());
    emit valueChanged();
    setText(none ? QString() : value.toString());
    // setText() returns early when the text already matches, yet the new value may still have to
    // join the options.
    refresh();
}

void SearchableDropdownModel::setText(const QString& text) {
    if (text == m_text) return;
    m_text = text;
    emit textChanged();
    refresh();
}

bool SearchableDropdownModel::clearable() const { return !isNone(m_value) && !m_value.toString().isEmpty(); }

QStringList SearchableDropdownModel::allOptions(const QStringList& options, const QStringList& extra, const QVariant& value) {
    QStringList all;
    QSet<QString> seen;
    auto add = [&](const QString& option) {
        if (seen.contains(option)) return;
        seen.insert(option);
        all.append(option);
    };
    for (const QString& option : options) add(option);
    for (const QString& option : extra) add(option);
    if (!isNone(value) && !value.toString().isEmpty()) add(value.toString());
    return all;
}

QStringList SearchableDropdownModel::filtered(const QStringList& all, const QString& text) {
    const QString query = text.toLower();
    QStringList shown;
    for (const QString& option : all)
        if (query.isEmpty() || option.toLower().contains(query)) shown.append(option);
    // Added after the filter, so a query that matches nothing still leaves this one entry.
    shown.append(kCustomEntry);
    return shown;
}

void SearchableDropdownModel::refresh() {
    const QStringList shown = filtered(allOptions(m_options, m_extra, m_value), m_text);
    if (shown == m_shown) return;
    m_shown = shown;
    emit shownOptionsChanged();
}

} // namespace tarnwick
