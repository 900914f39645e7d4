#include "services/library_runs.h"

#include "services/library_lock.h"
#include "services/photo_library_service.h"
#include "utils/log.h"

namespace tarnwick {

namespace {

const QString kTag = QStringLiteral("LibraryRuns");

int g_runs = 0;
bool g_switching = false;

} // namespace

QString LibrarySwitch::runInProgressText() {
    return QStringLiteral("An import is still running. Change the library folder once it has finished.");
}

LibraryRun::LibraryRun() {
    if (g_switching) {
        Log::warn(kTag, QStringLiteral("Refused to start an import while the library folder is being changed"));
        throw LibraryBusyError(QStringLiteral("The library folder is being changed. Start the import again once it has changed."));
    }
    m_root = PhotoLibraryService::instance().root();
    ++g_runs;
}

LibraryRun::~LibraryRun() { --g_runs; }

bool LibraryRun::anyInProgress() { return g_runs > 0; }

LibrarySwitch::LibrarySwitch() {
    if (g_runs > 0) {
        Log::warn(kTag, QStringLiteral("Refused to change the library folder while an import runs"));
        throw LibraryBusyError(runInProgressText());
    }
    if (g_switching) throw LibraryBusyError(QStringLiteral("The library folder is already being changed."));
    g_switching = true;
}

LibrarySwitch::~LibrarySwitch() { g_switching = false; }

QString libraryFailureText(const std::exception_ptr& error, const QString& prefix) {
    try {
        std::rethrow_exception(error);
    } catch (const LibraryBusyError& busy) {
        return busy.text();
    } catch (const LibraryNotWritableError& refused) {
        if (const std::optional<QString> reason = refused.reason()) return prefix + *reason + QStringLiteral(". ") + refused.advice();
    } catch (...) {
    }
    return prefix + errorText(error);
}

} // namespace tarnwick
