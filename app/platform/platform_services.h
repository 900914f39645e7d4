#pragma once
// Interfaces of the platform services App uses. The host program registers the real ("native")
// halves; App registers its own halves for the services that have none in the host; tests set fakes.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <stdexcept>

namespace tarnwick::platform {

// A preference store call failed at the store itself (not a missing key).
class PlatformError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Raised when a stored preference has another type than the one asked for.
class PreferenceTypeError : public PlatformError {
public:
    using PlatformError::PlatformError;
};

// An open handle on the key-value preference store. Values keep their type: a bool stays a bool.
class Preferences {
public:
    virtual ~Preferences() = default;
    // None when the key is absent; PreferenceTypeError when it holds another type.
    virtual std::optional<QString> getString(const QString& key) const = 0;
    virtual std::optional<bool> getBool(const QString& key) const = 0;
    virtual bool containsKey(const QString& key) const = 0;
    // Writes report failure by throwing PlatformError.
    virtual QCoro::Task<void> setString(const QString& key, const QString& value) = 0;
    virtual QCoro::Task<void> setBool(const QString& key, bool value) = 0;
    virtual QCoro::Task<void> remove(const QString& key) = 0;
};

class PreferenceStore {
public:
    virtual ~PreferenceStore() = default;
    // Opens the store; may fail (PlatformError). Every call gives a handle on the same data.
    virtual QCoro::Task<std::shared_ptr<Preferences>> obtain() = 0;
};

// The secure credential store (the platform keyring). Reading a missing key gives none; deleting
// a missing key succeeds. Any other failure throws PlatformError.
class SecureStore {
public:
    virtual ~SecureStore() = default;
    virtual QCoro::Task<std::optional<QString>> read(const QString& key) = 0;
    virtual QCoro::Task<void> write(const QString& key, const QString& value) = 0;
    virtual QCoro::Task<void> remove(const QString& key) = 0;
};

class FolderPicker {
public:
    virtual ~FolderPicker() = default;
    // The chosen folder's path, or none when the angler cancels.
    virtual QCoro::Task<std::optional<QString>> pickFolder(const QString& title) = 0;
};

class ImagePicker {
public:
    virtual ~ImagePicker() = default;
    // Several image files (bmp, gif, jpeg, jpg, png); empty when cancelled.
    virtual QCoro::Task<QStringList> pickImages() = 0;
};

class UrlLauncher {
public:
    virtual ~UrlLauncher() = default;
    // Opens the address in the system browser; false when it could not.
    virtual QCoro::Task<bool> launch(const QUrl& url) = 0;
};

class DocumentsFolder {
public:
    virtual ~DocumentsFolder() = default;
    virtual QString documentsPath() const = 0;
};

enum class BreadcrumbLevel { Info, Warning, Error };

struct Breadcrumb {
    QString message;
    QString category;
    BreadcrumbLevel level = BreadcrumbLevel::Info;
    std::optional<QVariantMap> data;
    qint64 timestampUtcMs = 0;
};

// Crash and breadcrumb reporter. Nothing starts a reporting session, so the default half
// records nothing; a started one would forward to a crash service.
class CrashReporter {
public:
    virtual ~CrashReporter() = default;
    virtual void addBreadcrumb(const Breadcrumb& crumb) = 0;
    virtual void captureException(const QString& errorText, const QString& stackTrace, const QVariantMap& hint) = 0;
    virtual void setUser(const std::optional<QString>& userId) = 0;
};

// The developer log: message, logger name, numeric level, optional error text and call stack.
class DeveloperLog {
public:
    virtual ~DeveloperLog() = default;
    virtual void log(const QString& message, const QString& name, int level,
                     const std::optional<QString>& error, const std::optional<QString>& stackTrace) = 0;
};

// Every service App reaches; a slot left empty is filled with App's own half at start-up.
struct PlatformServices {
    std::shared_ptr<PreferenceStore> preferences;
    std::shared_ptr<SecureStore> secureStore;
    std::shared_ptr<FolderPicker> folderPicker;
    std::shared_ptr<ImagePicker> imagePicker;
    std::shared_ptr<UrlLauncher> urlLauncher;
    std::shared_ptr<DocumentsFolder> documentsFolder;
    std::shared_ptr<CrashReporter> crashReporter;
    std::shared_ptr<DeveloperLog> developerLog;
};

} // namespace tarnwick::platform
