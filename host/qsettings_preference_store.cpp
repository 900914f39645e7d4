/*
 * Keeps preferences in a JSON file by giving QSettings a reader and a writer of its own. obtain()
 * opens the file once, checks it and hands out one shared object; reads on it come from QSettings
 * in memory, while each change is followed at once by a sync and a status check. Failures of the
 * file surface as PlatformError and a value of the wrong type as PreferenceTypeError.
 */
#include "qsettings_preference_store.h"

#include <QIODevice>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace tarnwick::host {

using platform::PlatformError;
using platform::PreferenceTypeError;

namespace {

bool readJson(QIODevice& device, QSettings::SettingsMap& map) {
    const QByteArray bytes = device.readAll();
    // A blank file counts as empty settings; fromJson would report it as an error.
    if (bytes.trimmed().isEmpty()) return true;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // Valid JSON such as [1, 2] is refused too, because only an object has keys. Returning false
    // makes QSettings set FormatError, which obtain() and commit() turn into an exception.
    if (error.error != QJsonParseError::NoError || !document.isObject()) return false;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) map.insert(it.key(), it.value().toVariant());
    return true;
}

bool writeJson(QIODevice& device, const QSettings::SettingsMap& map) {
    QJsonObject object;
    // Text and booleans keep their JSON type here, and the type check in typed() relies on that
    // after the next start.
    for (auto it = map.begin(); it != map.end(); ++it) object.insert(it.key(), QJsonValue::fromVariant(it.value()));
    // write() gives -1 on failure, so a failed write returns false to QSettings.
    return device.write(QJsonDocument(object).toJson(QJsonDocument::Indented)) >= 0;
}

QString statusText(QSettings::Status status) {
    switch (status) {
    case QSettings::NoError: return QStringLiteral("no error");
    case QSettings::AccessError: return QStringLiteral("the preferences file cannot be read or written");
    case QSettings::FormatError: return QStringLiteral("the preferences file is not valid JSON");
    }
    return QStringLiteral("unknown error");
}

class SettingsPreferences : public platform::Preferences {
public:
    explicit SettingsPreferences(std::unique_ptr<QSettings> settings) : m_settings(std::move(settings)) {}

    std::optional<QString> getString(const QString& key) const override {
        return typed<QString>(key, QMetaType::QString, "text");
    }
    std::optional<bool> getBool(const QString& key) const override {
        return typed<bool>(key, QMetaType::Bool, "boolean");
    }
    bool containsKey(const QString& key) const override { return m_settings->contains(key); }

    QCoro::Task<void> setString(const QString& key, const QString& value) override {
        m_settings->setValue(key, value);
        // Syncing within the call makes a failed save raise from the setter that caused it, not at
        // some later time.
        commit();
        co_return;
    }
    QCoro::Task<void> setBool(const QString& key, bool value) override {
        m_settings->setValue(key, value);
        commit();
        co_return;
    }
    QCoro::Task<void> remove(const QString& key) override {
        m_settings->remove(key);
        commit();
        co_return;
    }

private:
    // Returns nothing for an absent key and throws for a value of another type, without
    // converting. With the text "true" stored, getBool() throws, although QVariant itself could
    // turn that text into a bool.
    template <typename T>
    std::optional<T> typed(const QString& key, QMetaType::Type type, const char* wanted) const {
        const QVariant value = m_settings->value(key);
        if (!value.isValid()) return std::nullopt;
        if (value.typeId() != type)
            throw PreferenceTypeError(QStringLiteral("Preference \"%1\" is not a %2").arg(key, QLatin1String(wanted)).toStdString());
        return value.value<T>();
    }

    // sync() returns no result, so the outcome has to be read from status() afterwards.
    void commit() {
        m_settings->sync();
        if (m_settings->status() != QSettings::NoError)
            throw PlatformError(QStringLiteral("Could not save preferences: %1").arg(statusText(m_settings->status())).toStdString());
    }

    std::unique_ptr<QSettings> m_settings;
};

} // namespace

QSettings::Format QSettingsPreferenceStore::jsonFormat() {
    // Every registerFormat call takes up one of QSettings' few custom format slots; the static
    // makes it run once and gives all stores the same format.
    static const QSettings::Format format = QSettings::registerFormat(QStringLiteral("json"), readJson, writeJson);
    return format;
}

QSettingsPreferenceStore::QSettingsPreferenceStore() = default;

// An empty path has the same effect as the default constructor, since obtain() looks only at
// whether the path is empty.
QSettingsPreferenceStore::QSettingsPreferenceStore(QString filePath) : m_filePath(std::move(filePath)) {}

QCoro::Task<std::shared_ptr<platform::Preferences>> QSettingsPreferenceStore::obtain() {
    if (!m_preferences) {
        auto settings = m_filePath.isEmpty()
            ? std::make_unique<QSettings>(jsonFormat(), QSettings::UserScope, QStringLiteral("Tarnwick"), QStringLiteral("Tarnwick"))
            : std::make_unique<QSettings>(m_filePath, jsonFormat());
        settings->sync(); // reads the file now, so a broken one is reported here
        if (settings->status() != QSettings::NoError)
            throw PlatformError(QStringLiteral("Could not open preferences: %1").arg(statusText(settings->status())).toStdString());
        // Stored only after the status check, so a failed open leaves m_preferences null and the
        // next obtain() tries the file again.
        m_preferences = std::make_shared<SettingsPreferences>(std::move(settings));
    }
    // Returns a second reference: the store keeps its own for later calls, and a caller's handle
    // stays valid even if the store is destroyed.
    co_return std::shared_ptr<platform::Preferences>(m_preferences);
}

} // namespace tarnwick::host
