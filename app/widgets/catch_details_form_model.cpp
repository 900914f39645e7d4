/*
 * Holds the typed texts and chosen values of a catch form, works out the option lists and unit
 * names to show, and turns the entries into a CatchInput. Settings and suggestions reach it
 * through Watch, whose callbacks emit the matching signal so that QML reads the getters again. On
 * saving, input() converts the measures to grams and millimetres, while the limit checks work on
 * the raw texts in the typed unit. A measure at or over its limit stops the save before saved() is
 * emitted.
 */
#include "widgets/catch_details_form_model.h"

#include "constants/catch_options.h"
#include "constants/country_config.h"
#include "core/state/app_container.h"
#include "core/state/watched_value.h"
#include "providers/settings_provider.h"
#include "providers/suggestion_providers.h"

#include <QRegularExpression>

#include <cmath>

namespace tarnwick {

namespace {
// An unset or null variant becomes no value; other variants are taken as text, untrimmed.
std::optional<QString> choice(const QVariant& value) {
    if (!value.isValid() || value.isNull()) return std::nullopt;
    return value.toString();
}
} // namespace

// The callbacks hold a raw owner pointer, which relies on the model owning the Watch through
// m_watch and so outliving it. The home country shares optionsChanged with the suggestions because
// both speciesOptions() and speciesExtra() depend on it.
struct CatchDetailsFormModel::Watch {
    WatchedValue<UnitSystem> unitSystem;
    WatchedValue<QString> homeCountry;
    WatchedValue<QStringList> species;
    WatchedValue<QStringList> methods;
    WatchedValue<QStringList> baits;
    WatchedValue<QStringList> rigs;
    Watch(ProviderContainer& c, CatchDetailsFormModel* owner)
        : unitSystem(c, settingsProvider.select([](const SettingsStatePtr& s) { return s->unitSystem; }),
                     [owner] { emit owner->unitsChanged(); }),
          homeCountry(c, settingsProvider.select([](const SettingsStatePtr& s) { return s->homeCountry; }),
                      [owner] { emit owner->optionsChanged(); }),
          species(c, speciesSuggestionsProvider, [owner] { emit owner->optionsChanged(); }),
          methods(c, methodSuggestionsProvider, [owner] { emit owner->optionsChanged(); }),
          baits(c, baitSuggestionsProvider, [owner] { emit owner->optionsChanged(); }),
          rigs(c, rigSuggestionsProvider, [owner] { emit owner->optionsChanged(); }) {}
};

// Without an app container m_watch stays null, and the getters fall back to metric units, the IE
// species list and no extra suggestions.
CatchDetailsFormModel::CatchDetailsFormModel(QObject* parent) : QObject(parent) {
    if (auto* container = appContainer()) m_watch = std::make_unique<Watch>(*container, this);
}

// Defined here because unique_ptr needs the complete Watch type to delete it.
CatchDetailsFormModel::~CatchDetailsFormModel() = default;

UnitSystem CatchDetailsFormModel::unitSystem() const { return m_watch ? m_watch->unitSystem.value() : UnitSystem::metric; }

QString CatchDetailsFormModel::weightUnit() const {
    return unitSystem() == UnitSystem::imperial ? QStringLiteral("lb") : QStringLiteral("kg");
}

QString CatchDetailsFormModel::lengthUnit() const {
    return unitSystem() == UnitSystem::imperial ? QStringLiteral("in") : QStringLiteral("cm");
}

QStringList CatchDetailsFormModel::speciesOptions() const {
    return speciesForCountry(m_watch ? m_watch->homeCountry.value() : QStringLiteral("IE"));
}

QStringList CatchDetailsFormModel::speciesExtra() const {
    return m_watch ? without(m_watch->species.value(), speciesOptions()) : QStringList();
}

QStringList CatchDetailsFormModel::methodOptions() const { return builtInMethods; }
QStringList CatchDetailsFormModel::methodExtra() const {
    return m_watch ? without(m_watch->methods.value(), builtInMethods) : QStringList();
}
QStringList CatchDetailsFormModel::baitOptions() const { return builtInBaits; }
QStringList CatchDetailsFormModel::baitExtra() const {
    return m_watch ? without(m_watch->baits.value(), builtInBaits) : QStringList();
}
QStringList CatchDetailsFormModel::rigOptions() const { return builtInRigs; }
QStringList CatchDetailsFormModel::rigExtra() const {
    return m_watch ? without(m_watch->rigs.value(), builtInRigs) : QStringList();
}

QStringList CatchDetailsFormModel::without(const QStringList& suggestions, const QStringList& listed) {
    QStringList out;
    for (const QString& value : suggestions)
        if (!listed.contains(value)) out.append(value);
    return out;
}

// Empty text and a lone point also match, so partly typed numbers get through the filter;
// measure() decides whether there is a number.
bool CatchDetailsFormModel::acceptsMeasureText(const QString& text) {
    static const QRegularExpression pattern(QString::fromLatin1(kMeasurePattern));
    return pattern.match(text).hasMatch();
}

std::optional<double> CatchDetailsFormModel::measure(const QString& text, double factor) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    bool ok = false;
    const double number = trimmed.toDouble(&ok);
    if (!ok || !std::isfinite(number) || number <= 0) return std::nullopt;
    return number * factor;
}

double CatchDetailsFormModel::weightFactor(UnitSystem system) { return system == UnitSystem::imperial ? 453.592 : 1000.0; }
double CatchDetailsFormModel::lengthFactor(UnitSystem system) { return system == UnitSystem::imperial ? 25.4 : 10.0; }

// Only an empty title withholds the whole input. A weight or length that measure() can't read is
// just left unset, and limits aren't checked here; save() does that.
std::optional<CatchInput> CatchDetailsFormModel::input() const {
    const QString title = m_title.trimmed();
    if (title.isEmpty()) return std::nullopt;
    // The unit system of this moment, read once.
    const UnitSystem system = unitSystem();
    CatchInput input;
    input.title = title;
    input.species = choice(m_species);
    input.weightGrams = measure(m_weight, weightFactor(system));
    input.lengthMm = measure(m_length, lengthFactor(system));
    input.method = choice(m_method);
    input.bait = choice(m_bait);
    input.rig = choice(m_rig);
    const QString notes = m_notes.trimmed();
    if (!notes.isEmpty()) input.description = notes;
    return input;
}

namespace {
// The journal keeps a weight under 500 kg and a length under 5 m; in pounds and inches the limit
// is cut to one decimal below it, so whatever the form lets through the journal takes. The number
// and its unit never part at a line's end.
struct Limit {
    double below;
    const char16_t* text;
};
// 1102.3 lb is about 499994 g and 1102.4 lb would be about 500040 g, so 1102.3 is the highest
// one-decimal bound under 500 kg. The metric case leaves the switch for the final return, so a
// value outside the enum gets the kilogram limit too.
Limit weightLimit(CatchDetailsFormModel::MeasureUnit unit) {
    switch (unit) {
    case CatchDetailsFormModel::MeasureUnit::imperial: return {1102.3, u"Enter a weight under 1102.3\u00A0lb"};
    case CatchDetailsFormModel::MeasureUnit::stored: return {500000, u"Enter a weight under 500000\u00A0g"};
    case CatchDetailsFormModel::MeasureUnit::metric: break;
    }
    return {500, u"Enter a weight under 500\u00A0kg"};
}
// 196.8 in is 4998.72 mm, while 196.9 in would be 5001.26 mm and pass 5 m.
Limit lengthLimit(CatchDetailsFormModel::MeasureUnit unit) {
    switch (unit) {
    case CatchDetailsFormModel::MeasureUnit::imperial: return {196.8, u"Enter a length under 196.8\u00A0in"};
    case CatchDetailsFormModel::MeasureUnit::stored: return {5000, u"Enter a length under 5000\u00A0mm"};
    case CatchDetailsFormModel::MeasureUnit::metric: break;
    }
    return {500, u"Enter a length under 500\u00A0cm"};
}
CatchDetailsFormModel::MeasureUnit unitOf(UnitSystem system) {
    return system == UnitSystem::imperial ? CatchDetailsFormModel::MeasureUnit::imperial
                                          : CatchDetailsFormModel::MeasureUnit::metric;
}
// The factor 1.0 keeps the number in its typed unit, so it compares directly with the limit. Text
// without a number above 0 raises no problem. In kilograms "500" is refused and "499.9" is not.
QString problem(const QString& text, const Limit& limit) {
    const std::optional<double> typed = CatchDetailsFormModel::measure(text, 1.0);
    return typed && *typed >= limit.below ? QString::fromUtf16(limit.text) : QString();
}
} // namespace

QString CatchDetailsFormModel::weightProblem(const QString& text, UnitSystem system) {
    return weightProblem(text, unitOf(system));
}

QString CatchDetailsFormModel::lengthProblem(const QString& text, UnitSystem system) {
    return lengthProblem(text, unitOf(system));
}

QString CatchDetailsFormModel::weightProblem(const QString& text, MeasureUnit unit) {
    return problem(text, weightLimit(unit));
}

QString CatchDetailsFormModel::lengthProblem(const QString& text, MeasureUnit unit) {
    return problem(text, lengthLimit(unit));
}

QVariant CatchDetailsFormModel::save() {
    const auto entered = input();
    if (!entered) return {};
    const UnitSystem system = unitSystem();
    QString weight = weightProblem(m_weight, system);
    QString length = lengthProblem(m_length, system);
    // Signals only when a message differs from the one held, and does so before the return below,
    // so a refusal shows and a corrected measure clears its old message.
    if (weight != m_weightError || length != m_lengthError) {
        m_weightError = std::move(weight);
        m_lengthError = std::move(length);
        emit fieldErrorsChanged();
    }
    if (!m_weightError.isEmpty() || !m_lengthError.isEmpty()) return {};
    const QVariantMap map = entered->toVariant();
    emit saved(map);
    return map;
}

} // namespace tarnwick
