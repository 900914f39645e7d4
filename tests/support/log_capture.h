#pragma once
// Records what App writes to the developer log and hands to the crash reporter, by putting
// recording halves into those two platform slots for the object's lifetime (the previous halves
// come back afterwards).

#include "platform/platform_services.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace tarnwick {

struct LogEntry {
    QString message;
    QString name; // the tag
    int level = 0;
    std::optional<QString> error;
    std::optional<QString> stackTrace;
};

struct CapturedException {
    QString errorText;
    QString stackTrace;
    QVariantMap hint;
};

class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Developer-log entries in the order written; with a tag, only that logger's.
    QList<LogEntry> entries(const QString& tag = {}) const;
    QStringList messages(const QString& tag = {}) const;
    // How many entries of the tag carry exactly this message.
    int count(const QString& tag, const QString& message) const;
    bool contains(const QString& tag, const QString& message) const { return count(tag, message) > 0; }
    // Entries of the tag whose message starts with the prefix (for texts that end in a duration or a path).
    QList<LogEntry> startingWith(const QString& tag, const QString& prefix) const;
    // Entries of the tag at one level (800 info, 900 warning, 1000 error), and their messages.
    QList<LogEntry> entriesAt(const QString& tag, int level) const;
    QStringList messagesAt(const QString& tag, int level) const;

    QList<platform::Breadcrumb> breadcrumbs() const;
    QList<CapturedException> exceptions() const;
    // Every value handed to CrashReporter::setUser, in order.
    QList<std::optional<QString>> users() const;

    void clear();

    struct Records;

private:
    std::shared_ptr<Records> m_records;
    std::shared_ptr<platform::DeveloperLog> m_previousLog;
    std::shared_ptr<platform::CrashReporter> m_previousReporter;
};

} // namespace tarnwick
