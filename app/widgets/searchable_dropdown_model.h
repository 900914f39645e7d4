#pragma once
// The searchable dropdown's state: its own text (the typed text, which follows the owner's value
// only when that value changes) and the options offered for it: the options, then the extra
// options, then the value, each once, filtered by the text, always ending with the custom entry.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace tarnwick {

class SearchableDropdownModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList options READ options WRITE setOptions NOTIFY optionsChanged)
    Q_PROPERTY(QStringList extraOptions READ extraOptions WRITE setExtraOptions NOTIFY optionsChanged)
    // The owner's value: text, or null/undefined for none.
    Q_PROPERTY(QVariant value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QStringList shownOptions READ shownOptions NOTIFY shownOptionsChanged)
    Q_PROPERTY(bool clearable READ clearable NOTIFY valueChanged)
    Q_PROPERTY(QString customEntry READ customEntry CONSTANT)
public:
    // The entry that asks for a custom value; shown as "Other (custom)…".
    static const QString kCustomEntry;

    explicit SearchableDropdownModel(QObject* parent = nullptr);

    QStringList options() const { return m_options; }
    void setOptions(const QStringList& options);
    QStringList extraOptions() const { return m_extra; }
    void setExtraOptions(const QStringList& options);
    QVariant value() const { return m_value; }
    // A value different from the last one (none differs from any text) replaces the text; the
    // same value again leaves what the angler typed.
    void setValue(const QVariant& value);
    QString text() const { return m_text; }
    void setText(const QString& text);
    QStringList shownOptions() const { return m_shown; }
    bool clearable() const;
    QString customEntry() const { return kCustomEntry; }

    // The options, then the extra options, then the value when set and not empty; each text once,
    // at its first place (exact comparison).
    static QStringList allOptions(const QStringList& options, const QStringList& extra, const QVariant& value);
    // Those whose lower case contains the text's lower case (all for ""), then the custom entry.
    static QStringList filtered(const QStringList& all, const QString& text);

signals:
    void optionsChanged();
    void valueChanged();
    void textChanged();
    void shownOptionsChanged();

private:
    void refresh();

    QStringList m_options;
    QStringList m_extra;
    QVariant m_value;
    bool m_valueSet = false;
    QString m_text;
    QStringList m_shown;
};

} // namespace tarnwick
