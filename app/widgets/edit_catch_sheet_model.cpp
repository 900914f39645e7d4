/*
 * Lets one stored catch be edited as texts and writes back only the fields that changed.
 * setCatchItem fills the texts from the record, which then stays the baseline for comparison.
 * save() starts saveNow(), which reads and checks the measures, builds a change function and
 * awaits the catch notifier; a refusal comes back as error texts, success as saved(). The model
 * may be destroyed during that wait, so a QPointer is tested before members are used again.
 */
#include "widgets/edit_catch_sheet_model.h"

#include "core/async/async.h"
#include "core/number_text.h"
#include "core/state/app_container.h"
#include "providers/catch_provider.h"
#include "ui/window_services.h"
#include "widgets/catch_details_form_model.h"
#include "utils/log.h"

#include <QPointer>
#include <QUrl>

#include <cmath>
#include <functional>

namespace tarnwick {

namespace {

const QString kTag = QStringLiteral("EditCatchSheet");

// Blank text means no value, so clearing a field and saving removes it from the stored catch.
std::optional<QString> textOrNone(const QString& text) {
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

QString orEmpty(const std::optional<QString>& value) { return value.value_or(QString()); }

} // namespace

EditCatchSheetModel::EditCatchSheetModel(QObject* parent) : QObject(parent) {}

// Only the first valid catch is taken. A later one would overwrite typed text and change the
// baseline saveNow() compares with.
void EditCatchSheetModel::setCatchItem(const CatchValue& value) {
    if (m_catch.valid() || !value.valid()) return;
    m_catch = value;
    const Catch& c = *value.record();
    m_species = orEmpty(c.species);
    m_method = orEmpty(c.method);
    m_bait = orEmpty(c.bait);
    m_rig = orEmpty(c.rig);
    m_notes = orEmpty(c.description);
    m_weight = startText(c.weightGrams);
    m_length = startText(c.lengthMm);
    emit catchItemChanged();
    emit textsChanged();
}

// The text has to read back as the same double, or an untouched measure would count as edited in
// saveNow().
QString EditCatchSheetModel::startText(const std::optional<double>& value) {
    return value ? shortestNumberText(*value) : QString();
}

// Zero counts as a measure here, whereas CatchDetailsFormModel::measure() takes it as none.
NumberEntry EditCatchSheetModel::readMeasure(const QString& text, const QString& notANumber, const QString& negative) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return {};
    bool ok = false;
    const double number = trimmed.toDouble(&ok);
    // toDouble reads "nan" and "inf" as numbers; neither is a measure.
    if (!ok || !std::isfinite(number)) return {false, std::nullopt, notANumber};
    if (number < 0) return {false, std::nullopt, negative};
    return {true, number == 0 ? 0.0 : number, {}}; // no "-0" stored
}

// The three texts change together under one signal; passing an empty text clears that message.
void EditCatchSheetModel::setErrors(QString weight, QString length, QString save) {
    if (weight == m_weightError && length == m_lengthError && save == m_saveError) return;
    m_weightError = std::move(weight);
    m_lengthError = std::move(length);
    m_saveError = std::move(save);
    emit errorsChanged();
}

void EditCatchSheetModel::save() {
    if (m_saving) return;
    // The pointer is a parameter, not a capture: parameters are copied into the coroutine's frame,
    // while captures would go with the lambda when save() returns.
    auto run = [](QPointer<EditCatchSheetModel> self) -> QCoro::Task<void> {
        const bool stored = co_await self->saveNow();
        if (self && stored) emit self->saved();
    };
    spawn(run(QPointer<EditCatchSheetModel>(this)), kTag);
}

// True only when the edit was stored. It tests m_saving itself, so a direct call while an edit is
// running is turned away as well.
QCoro::Task<bool> EditCatchSheetModel::saveNow() {
    if (!m_catch.valid() || m_saving) co_return false;
    const NumberEntry weight = readMeasure(m_weight, QStringLiteral("Enter the weight in grams, for example 1500"),
                                           QStringLiteral("Weight can't be negative"));
    const NumberEntry length = readMeasure(m_length, QStringLiteral("Enter the length in millimetres, for example 650"),
                                           QStringLiteral("Length can't be negative"));
    // A number the journal would refuse is refused here first, in the fields' own units; the
    // journal's check stays the last guard.
    using Unit = CatchDetailsFormModel::MeasureUnit;
    // weightProblem() reads the text again, in grams: 499999 passes, 500000 is refused. An entry
    // that readMeasure() refused keeps its own message.
    const QString weightRefusal = weight.ok ? CatchDetailsFormModel::weightProblem(m_weight, Unit::stored) : weight.error;
    const QString lengthRefusal = length.ok ? CatchDetailsFormModel::lengthProblem(m_length, Unit::stored) : length.error;
    setErrors(weightRefusal, lengthRefusal, {});
    if (!weightRefusal.isEmpty() || !lengthRefusal.isEmpty()) co_return false;

    // Only what the angler changed in the sheet goes to the stored catch, as it is when saved: a
    // photo a sync added meanwhile, or any field left alone, stays as stored.
    const Catch& old = *m_catch.record();
    const std::optional<QString> species = textOrNone(m_species);
    const std::optional<QString> notes = textOrNone(m_notes);
    const std::optional<QString> method = textOrNone(m_method);
    const std::optional<QString> bait = textOrNone(m_bait);
    const std::optional<QString> rig = textOrNone(m_rig);
    const std::optional<double> weightGrams = weight.value;
    const std::optional<double> lengthMm = length.value;
    const bool speciesEdited = species != old.species;
    const bool notesEdited = notes != old.description;
    const bool methodEdited = method != old.method;
    const bool baitEdited = bait != old.bait;
    const bool rigEdited = rig != old.rig;
    const bool weightEdited = weightGrams != old.weightGrams;
    const bool lengthEdited = lengthMm != old.lengthMm;
    // Copies its values, so it depends on neither the model nor the sheet's record when it runs.
    // If only the bait was edited, from "Worm" to "Maggot", only stored.bait is assigned.
    std::function<void(Catch&)> change = [=](Catch& stored) {
        if (speciesEdited) stored.species = species;
        if (notesEdited) stored.description = notes;
        if (methodEdited) stored.method = method;
        if (baitEdited) stored.bait = bait;
        if (rigEdited) stored.rig = rig;
        if (weightEdited) stored.weightGrams = weightGrams;
        if (lengthEdited) stored.lengthMm = lengthMm;
    };

    QPointer<EditCatchSheetModel> self(this);
    // Set before the await, so a second save during the wait returns at once.
    m_saving = true;
    emit savingChanged();
    std::exception_ptr failure;
    try {
        co_await requireAppContainer().notifier(catchProvider).editCatch(old.id, change);
    } catch (...) {
        // Kept for later, so the check that the model still exists comes before either outcome
        // touches it.
        failure = std::current_exception();
    }
    // With the model gone, neither its members nor `old`, which refers to the record it held, may
    // be used; only the outcome is returned.
    if (!self) co_return !failure;
    m_saving = false;
    emit savingChanged();
    if (!failure) {
        Log::info(kTag, QStringLiteral("Saved edits for catch ") + old.id);
        co_return true;
    }

    // The journal's refusal, said where the angler typed; anything else above the button.
    QString weightError, lengthError, saveError;
    try {
        std::rethrow_exception(failure);
    } catch (const ValidationException& refused) {
        // When several problems share a target, the last message stays.
        for (const auto& problem : refused.problems()) {
            if (problem.field == QLatin1String("weightGrams")) weightError = problem.message;
            else if (problem.field == QLatin1String("lengthMm")) lengthError = problem.message;
            else saveError = problem.message;
        }
        // A refusal that lists no problems would otherwise leave the sheet without a message.
        if (refused.problems().isEmpty()) saveError = refused.message();
    } catch (const std::exception& error) {
        saveError = QStringLiteral("Could not save the catch: ") + errorText(error);
    } catch (...) {
        saveError = QStringLiteral("Could not save the catch");
    }
    Log::warn(kTag, QStringLiteral("Edits of catch ") + old.id + QStringLiteral(" not saved"), failure);
    setErrors(weightError, lengthError, saveError);
    co_return false;
}

QCoro::Task<bool> showEditCatchSheet(CatchPtr record) {
    SheetOptions options;
    options.scrollControlled = true;
    options.key = QStringLiteral("edit_catch_sheet");
    // Built before the await: g++ 12 miscompiles brace-initialised maps inside a co_await.
    QVariantMap properties;
    properties.insert(QStringLiteral("catchItem"), QVariant::fromValue(CatchValue(std::move(record))));
    const QUrl page(QStringLiteral("qrc:/Tarnwick/widgets/EditCatchSheet.qml"));
    const QVariant answer = co_await windowServices().showSheet(page, properties, options);
    // An invalid answer, or one that doesn't read as true, counts as not saved.
    co_return answer.isValid() && answer.toBool();
}

} // namespace tarnwick
