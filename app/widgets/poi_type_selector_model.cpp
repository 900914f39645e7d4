/*
 * Serves the tag sheet's chips as a flat list model and keeps the selection apart from them, by
 * key. A change of the custom tags or the added tag rebuilds the chips and resets the model, while
 * a toggle only refreshes the selected role. The built-in types take the first rows, and data
 * tells them from custom tags by row number alone, so that order must hold.
 */
#include "widgets/poi_type_selector_model.h"

#include "constants/poi_types.h"

#include <QColor>

namespace tarnwick {

const QStringList PoiTypeSelectorModel::kOfferedTypes{QStringLiteral("fishing_spot"), QStringLiteral("parking"),
                                                      QStringLiteral("boat_ramp"), QStringLiteral("kayak_launch")};

PoiTypeSelectorModel::PoiTypeSelectorModel(QObject* parent) : QAbstractListModel(parent) { rebuild(); }

void PoiTypeSelectorModel::setCustomPoiTags(const QStringList& tags) {
    if (tags == m_customTags) return;
    m_customTags = tags;
    rebuild();
}

// Custom tags "a", "b", "a" with "c" added last give a, b, c after the built-in types; had "b"
// been added, it would get no second chip.
QStringList PoiTypeSelectorModel::chipKeys() const {
    QStringList keys = kOfferedTypes;
    QStringList custom;
    for (const QString& tag : m_customTags)
        if (!custom.contains(tag)) custom.append(tag);
    if (m_addedTag && !custom.contains(*m_addedTag)) custom.append(*m_addedTag);
    return keys + custom;
}

void PoiTypeSelectorModel::rebuild() {
    // The chips are replaced between begin and end, so views let go of their old rows before
    // reading new ones.
    beginResetModel();
    m_chips = chipKeys();
    endResetModel();
    emit chipsChanged();
}

QString PoiTypeSelectorModel::buttonText() const {
    const qsizetype n = m_selected.size();
    if (n == 0) return QStringLiteral("Select at least one tag");
    return QStringLiteral("Place Pin (") + QString::number(n) + QStringLiteral(" tag") +
           (n == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(")");
}

void PoiTypeSelectorModel::toggle(const QString& key) {
    if (!m_selected.removeOne(key)) m_selected.append(key);
    emit selectionChanged();
    // Covers all rows, so the key's own row need not be looked up; naming the role spares views
    // from reading the others again.
    if (!m_chips.isEmpty()) emit dataChanged(index(0), index(int(m_chips.size()) - 1), {SelectedRole});
}

bool PoiTypeSelectorModel::addCustomTag(const QString& text) {
    const QString tag = text.trimmed();
    if (tag.isEmpty()) return false;
    m_addedTag = tag;
    // A tag already selected keeps its place. Selecting before the rebuild means the new chip
    // already reads as selected when the views fetch it.
    if (!m_selected.contains(tag)) m_selected.append(tag);
    rebuild();
    emit selectionChanged();
    return true;
}

QString PoiTypeSelectorModel::primaryType(const QStringList& tags) {
    // The outer loop runs over the tags, so the order of selection decides, not the order of
    // poiTypes: "my spot", "parking", "boat_ramp" gives "parking".
    for (const QString& tag : tags)
        for (const PoiTypeInfo& info : poiTypes)
            if (info.type == tag) return tag;
    return tags.isEmpty() ? QString() : tags.first();
}

QVariantMap PoiTypeSelectorModel::confirm() const {
    if (m_selected.isEmpty()) return {};
    // A QVariant holding nullptr reaches QML as null, whereas an empty QVariant would arrive as
    // undefined.
    return {{QStringLiteral("type"), primaryType(m_selected)},
            {QStringLiteral("tags"), m_selected},
            {QStringLiteral("label"), QVariant::fromValue(nullptr)}};
}

// A list has no children, so a valid parent reports no rows.
int PoiTypeSelectorModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_chips.size()); }

QVariant PoiTypeSelectorModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_chips.size()) return {};
    const QString& key = m_chips[index.row()];
    const bool custom = index.row() >= kOfferedTypes.size();
    switch (role) {
    case KeyRole: return key;
    case LabelRole: return custom ? key : getPoiTypeInfo(key).label;
    case IconRole: return custom ? QStringLiteral("label") : getPoiTypeInfo(key).icon;
    case ColorRole: return custom ? QColor(0xFF673AB7) : getPoiTypeInfo(key).color;
    case CustomRole: return custom;
    case SelectedRole: return m_selected.contains(key);
    default: return {};
    }
}

QHash<int, QByteArray> PoiTypeSelectorModel::roleNames() const {
    return {{KeyRole, "key"}, {LabelRole, "chipLabel"}, {IconRole, "chipIcon"}, {ColorRole, "chipColor"},
            {CustomRole, "custom"}, {SelectedRole, "selected"}};
}

} // namespace tarnwick
