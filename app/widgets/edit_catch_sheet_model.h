#pragma once
// The edit-catch sheet's view state: seven texts filled once from the catch (weight and length in
// grams and millimetres, whatever the unit system), checked and saved through the catch holder.
// A refused entry or a save the journal refuses keeps the sheet open with the reason next to the
// field: a bad entry never erases the stored value.

#include "widgets/catch_value.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tarnwick {

// One number field of a form as read on saving.
struct NumberEntry {
    bool ok = true;                // false: refused, `error` says why
    std::optional<double> value;   // none for an empty text
    QString error;
};

class EditCatchSheetModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tarnwick::CatchValue catchItem READ catchItem WRITE setCatchItem NOTIFY catchItemChanged)
    Q_PROPERTY(QString species MEMBER m_species NOTIFY textsChanged)
    Q_PROPERTY(QString weight MEMBER m_weight NOTIFY textsChanged)
    Q_PROPERTY(QString length MEMBER m_length NOTIFY textsChanged)
    Q_PROPERTY(QString method MEMBER m_method NOTIFY textsChanged)
    Q_PROPERTY(QString bait MEMBER m_bait NOTIFY textsChanged)
    Q_PROPERTY(QString rig MEMBER m_rig NOTIFY textsChanged)
    Q_PROPERTY(QString notes MEMBER m_notes NOTIFY textsChanged)
    Q_PROPERTY(QString weightError READ weightError NOTIFY errorsChanged)
    Q_PROPERTY(QString lengthError READ lengthError NOTIFY errorsChanged)
    Q_PROPERTY(QString saveError READ saveError NOTIFY errorsChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
public:
    explicit EditCatchSheetModel(QObject* parent = nullptr);

    CatchValue catchItem() const { return m_catch; }
    // The first catch set fills the texts; later ones are ignored (the sheet edits one catch).
    void setCatchItem(const CatchValue& value);

    QString weightError() const { return m_weightError; }
    QString lengthError() const { return m_lengthError; }
    QString saveError() const { return m_saveError; }
    bool saving() const { return m_saving; }

    // Starts the save; `saved()` follows when the journal took it.
    Q_INVOKABLE void save();
    // The save itself: true when stored, false when refused (the errors then say why).
    QCoro::Task<bool> saveNow();

    // A stored measure as the field starts: the shortest text that reads back as the number, with
    // a fractional part ("4500.0", "1234.5"); "" when not set.
    static QString startText(const std::optional<double>& value);
    // A typed measure: "" gives none; a text that is not a finite number of 0 or more is refused.
    static NumberEntry readMeasure(const QString& text, const QString& notANumber, const QString& negative);

signals:
    void catchItemChanged();
    void textsChanged();
    void errorsChanged();
    void savingChanged();
    void saved();

private:
    void setErrors(QString weight, QString length, QString save);

    CatchValue m_catch;
    QString m_species, m_weight, m_length, m_method, m_bait, m_rig, m_notes;
    QString m_weightError, m_lengthError, m_saveError;
    bool m_saving = false;
};

// Opens the edit-catch sheet for the catch in a modal bottom sheet; true when it saved.
QCoro::Task<bool> showEditCatchSheet(CatchPtr record);

} // namespace tarnwick
