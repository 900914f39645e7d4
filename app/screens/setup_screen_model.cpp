/*
 * Walks a new user through three steps and, at the last, stores the home country and library
 * folder. The constructor starts a lookup that preselects the documents folder;
 * handleNextPressed() then moves on while canAdvance() allows it and hands over to finish() at the
 * end. Tasks that wait are coroutines spawned on the model, and they test a StillShown after
 * waiting, before they touch its members. The settings object is shared, so finish() can go on
 * using it and offer the import after the wizard has been removed.
 */
#include "setup_screen_model.h"

#include "core/async/async.h"
#include "exceptions/exceptions.h"
#include "platform/platform.h"
#include "services/library_runs.h"
#include "ui/still_shown.h"
#include "ui/window_services.h"
#include "utils/log.h"

#include <QDir>
#include <QFileInfo>

namespace tarnwick {

namespace {

const QString kTag = QStringLiteral("SetupScreen");

// A function-local static is built on first use, so the binding can install its factory from a
// static initialiser whatever order the files are initialised in.
SetupSettingsFactory& settingsFactory() {
    static SetupSettingsFactory factory;
    return factory;
}

// Null when no factory is installed and also when the factory has no root container to work with,
// so users of m_settings test it first.
std::shared_ptr<SetupSettings> makeSettings() {
    auto& factory = settingsFactory();
    return factory ? factory() : nullptr;
}

} // namespace

void setSetupSettingsFactory(SetupSettingsFactory factory) { settingsFactory() = std::move(factory); }

SetupScreenModel::SetupScreenModel(QObject* parent) : SetupScreenModel(makeSettings(), parent) {}

SetupScreenModel::SetupScreenModel(std::shared_ptr<SetupSettings> settings, QObject* parent)
    : QObject(parent), m_settings(std::move(settings)) {
    if (m_settings) {
        // Read once, not watched: later changes of the setting do not move the wizard's choice.
        m_countryCode = m_settings->homeCountry();
        m_settings->setChangedCallback([this] { emit lastErrorChanged(); });
    }
    // m_lookingUp starts out true, which keeps the folder step closed until this task has ended.
    spawn(initDefaultPath(), kTag);
}

SetupScreenModel::~SetupScreenModel() {
    // The settings may live on in a running finish; they must not call back into a gone wizard.
    if (m_settings) m_settings->setChangedCallback({});
}

void SetupScreenModel::setCountryCode(const QString& code) {
    if (code == m_countryCode) return;
    m_countryCode = code;
    emit countryCodeChanged();
    emit canAdvanceChanged();
}

// Steps count from 0. The folder step needs the lookup to be over as well as a folder; if the
// lookup failed, the user has to pick one.
bool SetupScreenModel::canAdvance() const {
    switch (m_stepIndex) {
    case 0: return true;
    case 1: return !m_countryCode.isEmpty();
    case 2: return !m_lookingUp && m_chosenFolder.has_value();
    default: return false;
    }
}

QString SetupScreenModel::displayPath() const {
    if (m_chosenFolder) return displayLibraryPath(*m_chosenFolder);
    if (m_defaultFolder) return displayLibraryPath(*m_defaultFolder);
    return QStringLiteral("Not selected");
}

QString SetupScreenModel::lastErrorText() const {
    if (!m_settings) return {};
    return m_settings->lastError().value_or(QString());
}

// Builds text only: on Linux "/data/docs" is shown as "/data/docs/Tarnwick", while finish() stores
// the bare "/data/docs".
QString SetupScreenModel::displayLibraryPath(const QString& folder) {
    return folder + QDir::separator() + QStringLiteral("Tarnwick");
}

// Null means the folder could not be looked into, an empty list that it holds no images. A missing
// folder returns silently; an unreadable one is logged.
std::optional<QStringList> SetupScreenModel::findImages(const QString& folder) {
    const QFileInfo info(folder);
    if (!info.exists() || !info.isDir()) return std::nullopt;
    const QDir dir(folder);
    if (!info.isReadable() || !dir.isReadable()) {
        Log::warn(kTag, QStringLiteral("Failed to list images in ") + Log::path(folder),
                  FileSystemError(QStringLiteral("The folder cannot be read")));
        return std::nullopt;
    }
    QStringList images;
    // Subfolders are not entered, hidden files count, and the order is whatever the file system
    // gives.
    const auto entries = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo& entry : entries) {
        // Lower-cased for the comparison, so "IMG_1.JPG" matches too; the returned path keeps its
        // own spelling.
        const QString name = entry.fileName().toLower();
        if (name.endsWith(QStringLiteral(".jpg")) || name.endsWith(QStringLiteral(".jpeg"))
            || name.endsWith(QStringLiteral(".png")))
            images.append(entry.filePath());
    }
    return images;
}

// 1 gives "Found 1 image", while 0 and 3 give "0 images" and "3 images".
QString SetupScreenModel::importOfferText(qsizetype count) {
    return QStringLiteral("Found ") + QString::number(count) + QStringLiteral(" image")
        + (count == 1 ? QString() : QStringLiteral("s"))
        + QStringLiteral(" in the selected folder.\n\nWould you like to import them now? GPS data will be "
                         "extracted and catches created automatically.");
}

ConfirmRequest SetupScreenModel::importOfferRequest(QString text, QString key) {
    ConfirmRequest request;
    request.title = QStringLiteral("Import photos?");
    request.text = std::move(text);
    request.confirmLabel = QStringLiteral("Import");
    request.cancelLabel = QStringLiteral("Skip");
    request.confirmKind = QStringLiteral("filled");
    request.key = std::move(key);
    return request;
}

// Checks the range but not canAdvance(); that test belongs to handleNextPressed(). canAdvance()
// depends on the step, so its signal goes out as well.
void SetupScreenModel::goToStep(int target) {
    if (target < 0 || target >= kStepCount || target == m_stepIndex) return;
    m_stepIndex = target;
    emit stepIndexChanged();
    emit canAdvanceChanged();
}

void SetupScreenModel::handleNextPressed() {
    if (!canAdvance() || m_busy) return;
    // The last step has no successor: goToStep(3) would be ignored, so Next finishes here instead.
    if (m_stepIndex == 2)
        spawn(finish(), kTag);
    else
        goToStep(m_stepIndex + 1);
}

bool SetupScreenModel::handleBackRequest() {
    if (m_stepIndex == 0) return false;
    goToStep(m_stepIndex - 1);
    return true;
}

void SetupScreenModel::pickCustomFolder() { spawn(pickCustomFolderTask(), kTag); }

void SetupScreenModel::useDefaultFolder() {
    if (m_defaultFolder) setChosenFolder(m_defaultFolder);
}

// Emits nothing itself; lastErrorChanged comes through the callback set in the constructor.
void SetupScreenModel::dismissError() {
    if (m_settings) m_settings->clearError();
}

void SetupScreenModel::setChosenFolder(const std::optional<QString>& folder) {
    if (folder == m_chosenFolder) return;
    m_chosenFolder = folder;
    emit foldersChanged();
    emit canAdvanceChanged();
}

void SetupScreenModel::setBusy(bool busy) {
    if (busy == m_busy) return;
    m_busy = busy;
    emit busyChanged();
}

QCoro::Task<void> SetupScreenModel::initDefaultPath() {
    const StillShown shown(this);
    std::optional<QString> path;
    try {
        // Let the wizard show its spinner first; the lookup is a call into the platform.
        co_await sleepFor(std::chrono::milliseconds(0));
        if (!shown) co_return;
        auto documents = platform::services().documentsFolder;
        // Thrown to reach the catch below: a missing lookup and an empty answer are both logged
        // and leave `path` unset.
        if (!documents) throw StateError(QStringLiteral("No documents folder lookup"));
        const QString found = documents->documentsPath();
        if (found.isEmpty()) throw FileSystemError(QStringLiteral("No documents folder"));
        path = found;
    } catch (const std::exception& error) {
        Log::warn(kTag, QStringLiteral("Could not find the documents folder"), error);
    }
    // Repeated outside the try, because an exception from the wait skips the test in there.
    if (!shown) co_return;
    if (path) {
        // With both equal, isDefaultLocation() is true and showUseDefault() false until another
        // folder is picked.
        m_defaultFolder = path;
        m_chosenFolder = path;
    }
    // Cleared after a failure too, or the folder step could never be passed.
    m_lookingUp = false;
    emit foldersChanged();
    emit canAdvanceChanged();
}

QCoro::Task<void> SetupScreenModel::pickCustomFolderTask() {
    const StillShown shown(this);
    auto picker = platform::services().folderPicker;
    if (!picker) co_return;
    const std::optional<QString> picked = co_await picker->pickFolder(QString());
    // A cancelled picker returns nothing and leaves the earlier choice alone.
    if (!shown || !picked) co_return;
    setChosenFolder(*picked);
}

QCoro::Task<void> SetupScreenModel::finish() {
    if (m_busy || !m_chosenFolder) co_return;
    // Raised before the first wait, so a second press of Next is turned away.
    setBusy(true);
    const StillShown shown(this);
    // Kept in locals: storing the folder makes the root gate remove the wizard, while the import
    // offer and the sync it starts go on through the window and the root container.
    const std::shared_ptr<SetupSettings> settings = m_settings;
    const QString folder = *m_chosenFolder;
    const QString country = m_countryCode;
    if (!settings) co_return;
    std::exception_ptr failure;
    try {
        // Refused here too while an import runs, before anything is stored.
        if (LibraryRun::anyInProgress()) throw LibraryBusyError(LibrarySwitch::runInProgressText());
        // The folder comes last because storing it removes the wizard; if the country fails, the
        // folder is not stored.
        co_await settings->setHomeCountry(country);
        co_await settings->setLibraryRootPath(folder);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        Log::warn(kTag, QStringLiteral("Could not store the setup choices"), failure);
        if (shown) {
            setBusy(false);
            windowServices().showSnackBar(libraryFailureText(failure, QStringLiteral("Could not finish setup: ")));
        }
        co_return;
    }
    // The holder can also report a problem without throwing. It is cleared once shown, so that it
    // does not stay behind as the current error.
    if (const auto lastError = settings->lastError()) {
        windowServices().showSnackBar(*lastError);
        settings->clearError();
    }
    co_await maybeOfferImport(settings, folder);
}

// Static and with its arguments by value: the coroutine owns all it needs and never touches the
// wizard, which may be gone by now.
QCoro::Task<void> SetupScreenModel::maybeOfferImport(std::shared_ptr<SetupSettings> settings, QString folder) {
    const std::optional<QStringList> images = findImages(folder);
    if (!images || images->isEmpty()) co_return;
    const ConfirmRequest request =
        importOfferRequest(importOfferText(images->size()), QStringLiteral("setup_import_dialog"));
    const std::optional<bool> answer = co_await windowServices().confirm(request);
    // No answer counts as Skip.
    if (answer.value_or(false)) settings->startSync(folder);
}

} // namespace tarnwick
