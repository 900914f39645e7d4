/*
 * Swaps the developer log and crash reporter in platform::services() for recorders while a
 * LogCapture lives, and answers questions about what they received. Both recorders and the capture
 * hold one shared Records object: the recorders append to it, the query methods filter it in order
 * of arrival. Messages caught here do not reach the previous services, which come back on
 * destruction.
 */
#include "support/log_capture.h"

#include "platform/platform.h"

namespace tarnwick {

struct LogCapture::Records {
    QList<LogEntry> entries;
    QList<platform::Breadcrumb> breadcrumbs;
    QList<CapturedException> exceptions;
    // A call without a user id is kept as an empty optional, so a sign-out shows up as an entry
    // too.
    QList<std::optional<QString>> users;
};

namespace {

// The recording halves share the records with the capture, so a half that App still holds after
// the capture is gone writes into memory that is still alive.
class RecordingDeveloperLog : public platform::DeveloperLog {
public:
    explicit RecordingDeveloperLog(std::shared_ptr<LogCapture::Records> records) : m_records(std::move(records)) {}
    void log(const QString& message, const QString& name, int level, const std::optional<QString>& error,
             const std::optional<QString>& stackTrace) override {
        m_records->entries.append(LogEntry{message, name, level, error, stackTrace});
    }

private:
    std::shared_ptr<LogCapture::Records> m_records;
};

class RecordingCrashReporter : public platform::CrashReporter {
public:
    explicit RecordingCrashReporter(std::shared_ptr<LogCapture::Records> records) : m_records(std::move(records)) {}
    void addBreadcrumb(const platform::Breadcrumb& crumb) override { m_records->breadcrumbs.append(crumb); }
    void captureException(const QString& errorText, const QString& stackTrace, const QVariantMap& hint) override {
        m_records->exceptions.append(CapturedException{errorText, stackTrace, hint});
    }
    void setUser(const std::optional<QString>& userId) override { m_records->users.append(userId); }

private:
    std::shared_ptr<LogCapture::Records> m_records;
};

} // namespace

// The previous services are saved before they are replaced, since the destructor has nothing else
// to restore them from.
LogCapture::LogCapture() : m_records(std::make_shared<Records>()) {
    auto& services = platform::services();
    m_previousLog = services.developerLog;
    m_previousReporter = services.crashReporter;
    services.developerLog = std::make_shared<RecordingDeveloperLog>(m_records);
    services.crashReporter = std::make_shared<RecordingCrashReporter>(m_records);
}

// Puts back what this capture found, so nested captures must end in the reverse order of their
// creation; otherwise an ended capture's recorders would be installed again.
LogCapture::~LogCapture() {
    auto& services = platform::services();
    services.developerLog = m_previousLog;
    services.crashReporter = m_previousReporter;
}

// An empty tag means no filter and returns the entries of every tag.
QList<LogEntry> LogCapture::entries(const QString& tag) const {
    if (tag.isEmpty()) return m_records->entries;
    QList<LogEntry> result;
    for (const auto& entry : m_records->entries)
        if (entry.name == tag) result.append(entry);
    return result;
}

// Filters through entries(), so an empty tag gives all messages here as well.
QStringList LogCapture::messages(const QString& tag) const {
    QStringList result;
    for (const auto& entry : entries(tag)) result.append(entry.message);
    return result;
}

// Both tag and message must match exactly; unlike in entries(), an empty tag matches only entries
// logged with an empty name.
int LogCapture::count(const QString& tag, const QString& message) const {
    int n = 0;
    for (const auto& entry : m_records->entries)
        if (entry.name == tag && entry.message == message) ++n;
    return n;
}

QList<LogEntry> LogCapture::startingWith(const QString& tag, const QString& prefix) const {
    QList<LogEntry> result;
    for (const auto& entry : m_records->entries)
        if (entry.name == tag && entry.message.startsWith(prefix)) result.append(entry);
    return result;
}

// Matches the level exactly rather than as a minimum: asking for 900 leaves out an entry at 1000.
QList<LogEntry> LogCapture::entriesAt(const QString& tag, int level) const {
    QList<LogEntry> result;
    for (const auto& entry : m_records->entries)
        if (entry.name == tag && entry.level == level) result.append(entry);
    return result;
}

QStringList LogCapture::messagesAt(const QString& tag, int level) const {
    QStringList result;
    for (const auto& entry : entriesAt(tag, level)) result.append(entry.message);
    return result;
}

// These lists are returned by value, so a result already taken does not grow with later records.
QList<platform::Breadcrumb> LogCapture::breadcrumbs() const { return m_records->breadcrumbs; }
QList<CapturedException> LogCapture::exceptions() const { return m_records->exceptions; }
QList<std::optional<QString>> LogCapture::users() const { return m_records->users; }

// Empties the shared object in place. Pointing m_records at a new one would leave the installed
// recorders writing to the old object, and nothing logged afterwards would be seen here.
void LogCapture::clear() { *m_records = Records{}; }

} // namespace tarnwick
