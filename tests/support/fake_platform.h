#pragma once
// In-memory fakes of the platform services, and FakePlatform, which puts a full set of them into
// platform::services() for a test's lifetime (the developer log and crash reporter stay as they
// are: use LogCapture for those).

#include "platform/platform_services.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace tarnwick {

// Opens once; every waiter resumes when it opens. Awaiting an open gate does not suspend.
class Gate : public QObject {
    Q_OBJECT
public:
    bool isOpen() const { return m_open; }
    void open();
    void close() { m_open = false; }
    QCoro::Task<void> wait();

Q_SIGNALS:
    void opened();

private:
    bool m_open = true;
};

// The key-value store behind FakePreferenceStore; values keep their type (QString or bool).
class FakePreferences : public platform::Preferences {
public:
    std::optional<QString> getString(const QString& key) const override;
    std::optional<bool> getBool(const QString& key) const override;
    bool containsKey(const QString& key) const override;
    QCoro::Task<void> setString(const QString& key, const QString& value) override;
    QCoro::Task<void> setBool(const QString& key, bool value) override;
    QCoro::Task<void> remove(const QString& key) override;

    QMap<QString, QVariant> values;
    // When set, every write throws PlatformError with this message and stores nothing.
    std::optional<QString> writeFailure;
    int writeCount = 0;
};

class FakePreferenceStore : public platform::PreferenceStore {
public:
    FakePreferenceStore();

    QCoro::Task<std::shared_ptr<platform::Preferences>> obtain() override;

    // obtain() waits (does not complete) until release() is called.
    void hold();
    void release();
    // obtain() throws PlatformError with this message (none: it succeeds again).
    void failObtain(std::optional<QString> message) { m_obtainFailure = std::move(message); }
    int obtainCount() const { return m_obtainCount; }

    // The one data set every obtained handle works on; tests seed and inspect it directly.
    FakePreferences& data() { return *m_preferences; }
    std::shared_ptr<FakePreferences> preferences() const { return m_preferences; }

private:
    std::shared_ptr<FakePreferences> m_preferences;
    std::unique_ptr<Gate> m_gate;
    std::optional<QString> m_obtainFailure;
    int m_obtainCount = 0;
};

class FakeSecureStore : public platform::SecureStore {
public:
    QCoro::Task<std::optional<QString>> read(const QString& key) override;
    QCoro::Task<void> write(const QString& key, const QString& value) override;
    QCoro::Task<void> remove(const QString& key) override;

    QMap<QString, QString> values;
    // When set, that kind of call throws PlatformError with the message and changes nothing.
    std::optional<QString> readFailure;
    std::optional<QString> writeFailure;
    std::optional<QString> removeFailure;
    // Every call as "read key", "write key", "remove key" (never the values: they are secrets).
    QStringList calls;
};

class RecordingUrlLauncher : public platform::UrlLauncher {
public:
    explicit RecordingUrlLauncher(bool answer = true) : answer(answer) {}
    QCoro::Task<bool> launch(const QUrl& url) override;

    bool answer;
    QList<QUrl> launched;
    // Runs on each launch before the answer is given (a test's stand-in for the browser).
    std::function<void(const QUrl&)> onLaunch;
};

class ScriptedFolderPicker : public platform::FolderPicker {
public:
    QCoro::Task<std::optional<QString>> pickFolder(const QString& title) override;

    // Answers in order; when none is left the angler cancels.
    std::deque<std::optional<QString>> answers;
    QStringList titles;
};

class ScriptedImagePicker : public platform::ImagePicker {
public:
    QCoro::Task<QStringList> pickImages() override;

    // Answers in order; when none is left the angler cancels (empty list).
    std::deque<QStringList> answers;
    int calls = 0;
};

class FixedDocumentsFolder : public platform::DocumentsFolder {
public:
    explicit FixedDocumentsFolder(QString path) : path(std::move(path)) {}
    QString documentsPath() const override { return path; }
    QString path;
};

// Installs fakes in every platform slot except the developer log and the crash reporter, and puts
// the previous services back when destroyed.
class FakePlatform {
public:
    explicit FakePlatform(const QString& documentsPath = QStringLiteral("/tmp/tarnwick-documents"));
    ~FakePlatform();
    FakePlatform(const FakePlatform&) = delete;
    FakePlatform& operator=(const FakePlatform&) = delete;

    std::shared_ptr<FakePreferenceStore> preferences = std::make_shared<FakePreferenceStore>();
    std::shared_ptr<FakeSecureStore> secureStore = std::make_shared<FakeSecureStore>();
    std::shared_ptr<ScriptedFolderPicker> folderPicker = std::make_shared<ScriptedFolderPicker>();
    std::shared_ptr<ScriptedImagePicker> imagePicker = std::make_shared<ScriptedImagePicker>();
    std::shared_ptr<RecordingUrlLauncher> urlLauncher = std::make_shared<RecordingUrlLauncher>();
    std::shared_ptr<FixedDocumentsFolder> documentsFolder;

private:
    platform::PlatformServices m_previous;
};

} // namespace tarnwick
