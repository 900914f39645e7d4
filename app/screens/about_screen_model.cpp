/*
 * Answers both properties straight from ProgramVersion and keeps no state of its own.
 */
#include "screens/about_screen_model.h"

#include "core/program_version.h"

namespace tarnwick {

AboutScreenModel::AboutScreenModel(QObject* parent) : QObject(parent) {}

QString AboutScreenModel::version() const { return ProgramVersion::version(); }

QString AboutScreenModel::build() const { return ProgramVersion::build(); }

} // namespace tarnwick
