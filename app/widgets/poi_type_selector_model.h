#pragma once
// The point-of-interest tag sheet's state: the tags selected in the order they were selected, the
// chips offered (four built-in types, the angler's custom tags once each, and the one tag added
// last through the dialog), and the primary type handed on with the tags.

#include <QAbstractListModel>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace tarnwick {

class PoiTypeSelectorModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList customPoiTags READ customPoiTags WRITE setCustomPoiTags NOTIFY chipsChanged)
    Q_PROPERTY(QStringList selectedTags READ selectedTags NOTIFY selectionChanged)
    Q_PROPERTY(bool canConfirm READ canConfirm NOTIFY selectionChanged)
    Q_PROPERTY(QString buttonText READ buttonText NOTIFY selectionChanged)
public:
    enum Role { KeyRole = Qt::UserRole + 1, LabelRole, IconRole, ColorRole, CustomRole, SelectedRole };

    // The built-in types offered, in this order (not the order of poiTypes).
    static const QStringList kOfferedTypes;

    explicit PoiTypeSelectorModel(QObject* parent = nullptr);

    QStringList customPoiTags() const { return m_customTags; }
    void setCustomPoiTags(const QStringList& tags);
    QStringList selectedTags() const { return m_selected; }
    bool canConfirm() const { return !m_selected.isEmpty(); }
    // "Select at least one tag" while none is selected, else "Place Pin (2 tags)".
    QString buttonText() const;

    // A chip's key (type key or custom tag text): selects it when not selected, else deselects it.
    Q_INVOKABLE void toggle(const QString& key);
    // The dialog's Add: false for only blanks (the dialog stays open); otherwise the trimmed text
    // becomes the tag added last and is selected.
    Q_INVOKABLE bool addCustomTag(const QString& text);
    // {type, tags, label: null} for the selection; an empty map while nothing is selected.
    Q_INVOKABLE QVariantMap confirm() const;

    // The first tag that is one of the eight built-in type keys, else the first tag.
    static QString primaryType(const QStringList& tags);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void chipsChanged();
    void selectionChanged();

private:
    QStringList chipKeys() const;
    void rebuild();

    QStringList m_customTags;
    std::optional<QString> m_addedTag;
    QStringList m_selected;
    QStringList m_chips;
};

} // namespace tarnwick
