#pragma once
// The catch details form's state: four texts (title "New Catch", weight, length, notes) and the
// four values its suggestion fields report (species, method, bait, rig); the options those fields
// offer; the units of the angler's unit system. Saving turns the typed weight and length into
// grams and millimetres in the unit system of that moment.

#include "widgets/catch_input.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

#include "models/unit_system.h"

namespace tarnwick {

class CatchDetailsFormModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString title MEMBER m_title NOTIFY textsChanged)
    Q_PROPERTY(QString weight MEMBER m_weight NOTIFY textsChanged)
    Q_PROPERTY(QString length MEMBER m_length NOTIFY textsChanged)
    Q_PROPERTY(QString notes MEMBER m_notes NOTIFY textsChanged)
    // Text, or null for none; changed only by the fields' reports.
    Q_PROPERTY(QVariant species MEMBER m_species NOTIFY choicesChanged)
    Q_PROPERTY(QVariant method MEMBER m_method NOTIFY choicesChanged)
    Q_PROPERTY(QVariant bait MEMBER m_bait NOTIFY choicesChanged)
    Q_PROPERTY(QVariant rig MEMBER m_rig NOTIFY choicesChanged)
    Q_PROPERTY(QString weightUnit READ weightUnit NOTIFY unitsChanged)
    Q_PROPERTY(QString lengthUnit READ lengthUnit NOTIFY unitsChanged)
    Q_PROPERTY(QStringList speciesOptions READ speciesOptions NOTIFY optionsChanged)
    Q_PROPERTY(QStringList speciesExtra READ speciesExtra NOTIFY optionsChanged)
    Q_PROPERTY(QStringList methodOptions READ methodOptions CONSTANT)
    Q_PROPERTY(QStringList methodExtra READ methodExtra NOTIFY optionsChanged)
    Q_PROPERTY(QStringList baitOptions READ baitOptions CONSTANT)
    Q_PROPERTY(QStringList baitExtra READ baitExtra NOTIFY optionsChanged)
    Q_PROPERTY(QStringList rigOptions READ rigOptions CONSTANT)
    Q_PROPERTY(QStringList rigExtra READ rigExtra NOTIFY optionsChanged)
    // Why the form refused a typed measure, in the field's own unit ("" for none); set by save().
    Q_PROPERTY(QString weightError READ weightError NOTIFY fieldErrorsChanged)
    Q_PROPERTY(QString lengthError READ lengthError NOTIFY fieldErrorsChanged)
    // The pattern the weight and length fields accept whole (digits with at most one point).
    Q_PROPERTY(QString measurePattern READ measurePattern CONSTANT)
public:
    explicit CatchDetailsFormModel(QObject* parent = nullptr);
    ~CatchDetailsFormModel() override;

    QString weightUnit() const;
    QString lengthUnit() const;
    QStringList speciesOptions() const;
    QStringList speciesExtra() const;
    QStringList methodOptions() const;
    QStringList methodExtra() const;
    QStringList baitOptions() const;
    QStringList baitExtra() const;
    QStringList rigOptions() const;
    QStringList rigExtra() const;
    QString measurePattern() const { return QString::fromLatin1(kMeasurePattern); }
    QString weightError() const { return m_weightError; }
    QString lengthError() const { return m_lengthError; }

    // The entered values, or none when the trimmed title is empty (nothing is reported then).
    std::optional<CatchInput> input() const;
    // For QML: the input as a map, or null; `saved(input)` follows when there is one. A typed
    // measure at or over the journal's limit is refused here first, under its field and in its
    // unit. The form neither closes nor clears itself.
    Q_INVOKABLE QVariant save();
    // The reason a typed weight or length (in the angler's units) is refused, or "" when the
    // journal will take it: each limit is the journal's, rounded down in the typed unit.
    static QString weightProblem(const QString& text, UnitSystem system);
    static QString lengthProblem(const QString& text, UnitSystem system);
    // The units a measure is typed in: the unit system's (kg and cm, lb and in), or the stored
    // grams and millimetres the edit-catch sheet takes.
    enum class MeasureUnit { metric, imperial, stored };
    static QString weightProblem(const QString& text, MeasureUnit unit);
    static QString lengthProblem(const QString& text, MeasureUnit unit);

    static constexpr const char* kMeasurePattern = "^\\d*\\.?\\d*$";
    // Whether a whole field text passes the fields' filter.
    static bool acceptsMeasureText(const QString& text);
    // A typed measure in stored units: the trimmed text as a finite number above 0, times the
    // factor; none otherwise.
    static std::optional<double> measure(const QString& text, double factor);
    // Grams per typed unit (kg or lb) and millimetres per typed unit (cm or in).
    static double weightFactor(UnitSystem system);
    static double lengthFactor(UnitSystem system);
    // The entries of `suggestions` not in `listed`, in their order (exact comparison).
    static QStringList without(const QStringList& suggestions, const QStringList& listed);

signals:
    void textsChanged();
    void choicesChanged();
    void unitsChanged();
    void optionsChanged();
    void saved(const QVariantMap& input);
    void fieldErrorsChanged();

private:
    UnitSystem unitSystem() const;

    struct Watch;
    std::unique_ptr<Watch> m_watch;
    QString m_title = QStringLiteral("New Catch");
    QString m_weight, m_length, m_notes;
    QVariant m_species, m_method, m_bait, m_rig;
    QString m_weightError, m_lengthError;
};

} // namespace tarnwick
