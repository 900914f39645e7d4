/*
 * Stands in for the platform services with objects that a test scripts and inspects. Creating a
 * FakePlatform puts them into the global platform::services(), and destroying it puts the former
 * ones back. Each fake works from plain fields: values to serve, failures to throw, and logs of
 * what was asked. A Gate lets a test hold obtain() at a chosen point and release it later.
 */
#include "support/fake_platform.h"

#include "platform/platform.h"

#include <qcoro/qcorosignal.h>

namespace tarnwick {

using platform::PlatformError;
using platform::PreferenceTypeError;

void Gate::open() {
    // Opening an open gate emits nothing, so waiters are woken once for each change from closed to
    // open.
    if (m_open) return;
    m_open = true;
    Q_EMIT opened();
}

QCoro::Task<void> Gate::wait() {
    // An open gate has to be checked for first: its signal has already gone out, and waiting for
    // it would last until some later opening.
    if (m_open) co_return;
    co_await qCoro(this, &Gate::opened);
}

namespace {
template <typename T>
std::optional<T> typedValue(const QMap<QString, QVariant>& values, const QString& key, QMetaType::Type type) {
    const auto it = values.constFind(key);
    if (it == values.constEnd()) return std::nullopt;
    // As strict as the settings-backed store: a bool read as text throws and is not converted.
    if (it->typeId() != type)
        throw PreferenceTypeError(QStringLiteral("Preference %1 holds a %2").arg(key, QString::fromLatin1(it->typeName())).toStdString());
    return it->value<T>();
}
} // namespace

std::optional<QString> FakePreferences::getString(const QString& key) const {
    return typedValue<QString>(values, key, QMetaType::QString);
}

std::optional<bool> FakePreferences::getBool(const QString& key) const {
    return typedValue<bool>(values, key, QMetaType::Bool);
}

bool FakePreferences::containsKey(const QString& key) const { return values.contains(key); }

QCoro::Task<void> FakePreferences::setString(const QString& key, const QString& value) {
    // Checked before anything changes, so a failed write leaves both writeCount and values as they
    // were.
    if (writeFailure) throw PlatformError(writeFailure->toStdString());
    ++writeCount;
    values.insert(key, value);
    co_return;
}

QCoro::Task<void> FakePreferences::setBool(const QString& key, bool value) {
    if (writeFailure) throw PlatformError(writeFailure->toStdString());
    ++writeCount;
    values.insert(key, value);
    co_return;
}

QCoro::Task<void> FakePreferences::remove(const QString& key) {
    if (writeFailure) throw PlatformError(writeFailure->toStdString());
    // Counts even when the key is absent.
    ++writeCount;
    values.remove(key);
    co_return;
}

FakePreferenceStore::FakePreferenceStore()
    : m_preferences(std::make_shared<FakePreferences>()), m_gate(std::make_unique<Gate>()) {}

void FakePreferenceStore::hold() { m_gate->close(); }

void FakePreferenceStore::release() { m_gate->open(); }

QCoro::Task<std::shared_ptr<platform::Preferences>> FakePreferenceStore::obtain() {
    // Counted before the wait, so a test can see that a call has arrived while the gate still
    // holds it.
    ++m_obtainCount;
    co_await m_gate->wait();
    // Looked at after the gate, so a failure set while the call is held still takes effect. The
    // gate is passed on every call, not just the first.
    if (m_obtainFailure) throw PlatformError(m_obtainFailure->toStdString());
    // A copy of the exact result type: QCoro moves from an lvalue of another type.
    co_return std::shared_ptr<platform::Preferences>(m_preferences);
}

QCoro::Task<std::optional<QString>> FakeSecureStore::read(const QString& key) {
    // Logged before the failure check, so failed calls appear in the list too; this holds for
    // write and remove as well.
    calls.append(QStringLiteral("read ") + key);
    if (readFailure) throw PlatformError(readFailure->toStdString());
    const auto it = values.constFind(key);
    // A missing key is an ordinary answer, not an error.
    if (it == values.constEnd()) co_return std::nullopt;
    co_return *it;
}

QCoro::Task<void> FakeSecureStore::write(const QString& key, const QString& value) {
    calls.append(QStringLiteral("write ") + key);
    if (writeFailure) throw PlatformError(writeFailure->toStdString());
    values.insert(key, value);
    co_return;
}

QCoro::Task<void> FakeSecureStore::remove(const QString& key) {
    calls.append(QStringLiteral("remove ") + key);
    if (removeFailure) throw PlatformError(removeFailure->toStdString());
    values.remove(key);
    co_return;
}

QCoro::Task<bool> RecordingUrlLauncher::launch(const QUrl& url) {
    launched.append(url);
    // The address is in the list before the callback runs, and `answer` is read after it, so the
    // callback can still decide the result.
    if (onLaunch) onLaunch(url);
    co_return answer;
}

QCoro::Task<std::optional<QString>> ScriptedFolderPicker::pickFolder(const QString& title) {
    titles.append(title);
    // Once the script is used up, the answer is the same as a scripted nullopt, and the title is
    // recorded all the same.
    if (answers.empty()) co_return std::nullopt;
    // Taken as a copy, because pop_front() destroys the element that front() refers to.
    auto answer = answers.front();
    answers.pop_front();
    co_return answer;
}

QCoro::Task<QStringList> ScriptedImagePicker::pickImages() {
    ++calls;
    // An empty list stands for no images picked; the call is counted before this.
    if (answers.empty()) co_return QStringList{};
    auto answer = answers.front();
    answers.pop_front();
    co_return answer;
}

FakePlatform::FakePlatform(const QString& documentsPath)
    : documentsFolder(std::make_shared<FixedDocumentsFolder>(documentsPath)), m_previous(platform::services()) {
    // m_previous is set in the initializer list, before these lines overwrite the slots; taken any
    // later, it would hold the fakes.
    auto& services = platform::services();
    services.preferences = preferences;
    services.secureStore = secureStore;
    services.folderPicker = folderPicker;
    services.imagePicker = imagePicker;
    services.urlLauncher = urlLauncher;
    services.documentsFolder = documentsFolder;
}

// Restores the six slots that the constructor replaced, whatever a test has put there since.
// Nested instances must go in reverse order: if an outer one is destroyed first, the inner one
// later brings the outer one's fakes back.
FakePlatform::~FakePlatform() {
    auto& services = platform::services();
    services.preferences = m_previous.preferences;
    services.secureStore = m_previous.secureStore;
    services.folderPicker = m_previous.folderPicker;
    services.imagePicker = m_previous.imagePicker;
    services.urlLauncher = m_previous.urlLauncher;
    services.documentsFolder = m_previous.documentsFolder;
}

} // namespace tarnwick
