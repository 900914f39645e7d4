#pragma once
// The key-value preference store: QSettings in a JSON file of its own format, so a bool stays a
// bool from one run to the next (QSettings' INI form hands it back as the text "true").
// The user's file: $XDG_CONFIG_HOME/Tarnwick/Tarnwick.json (default ~/.config/Tarnwick/Tarnwick.json).

#include "platform/platform_services.h"

#include <QSettings>

#include <memory>

namespace tarnwick::host {

class QSettingsPreferenceStore : public platform::PreferenceStore {
public:
    // The user's preferences (organisation and application "Tarnwick").
    QSettingsPreferenceStore();
    // Preferences kept in the given file instead.
    explicit QSettingsPreferenceStore(QString filePath);

    // Opens the file on first call; every call gives a handle on the same settings. Throws
    // PlatformError when the file cannot be read or is not a preferences file.
    QCoro::Task<std::shared_ptr<platform::Preferences>> obtain() override;

    // The JSON settings format (registered with QSettings on first use).
    static QSettings::Format jsonFormat();

private:
    QString m_filePath;
    std::shared_ptr<platform::Preferences> m_preferences;
};

} // namespace tarnwick::host
