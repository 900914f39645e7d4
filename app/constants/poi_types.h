#pragma once
// Display data of point-of-interest types: the eight built-in keys and the look of custom tags.

#include <QColor>
#include <QList>
#include <QString>

namespace tarnwick {

struct PoiTypeInfo {
    QString type;  // the type key
    QString label;
    QString icon;  // Material Icons name
    QColor color;
};

// The eight built-in types in display order.
extern const QList<PoiTypeInfo> poiTypes;

// The built-in entry whose key equals `type` exactly; otherwise an entry labelled with the key
// itself, with the place icon and deep purple. Never fails.
PoiTypeInfo getPoiTypeInfo(const QString& type);

} // namespace tarnwick
