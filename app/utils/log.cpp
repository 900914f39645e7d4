/*
 * Sends log entries to a developer log and, when the platform supplies a crash reporter, to that
 * as breadcrumbs. The public overloads turn an error into text, replace the library root in it and
 * hand it to writeWarning or writeError, which do both writes; an error-level entry that carries
 * an error is also captured as an exception. The remembered root is shared state: until
 * setLibraryRoot has run, error texts pass unchanged and Log::path gives bare file names.
 */
#include "utils/log.h"

#include "core/time/date_time.h"
#include "platform/developer_log_default.h"
#include "platform/platform.h"

namespace tarnwick {

namespace {

const QString kRootMarker = QStringLiteral("<library-root>");

// Kept inside a function so that it is built on first use, whatever the order in which other
// statics start.
std::optional<QString>& rememberedRoot() {
    static std::optional<QString> root;
    return root;
}

// Looked up again on each call, so a log service installed later takes over from the fallback.
platform::DeveloperLog& developerLog() {
    if (const auto& log = platform::services().developerLog) return *log;
    static platform::DefaultDeveloperLog fallback;
    return fallback;
}

// Gives one spelling to compare with: "C:\Lib\" becomes "C:/Lib", and "/" becomes empty.
QString normalizedRoot(QString root) {
    root.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (root.endsWith(QLatin1Char('/'))) root.chop(1);
    return root;
}

// Error texts name real paths, as the screens show them; the log keeps the library root out.
QString scrubbed(QString text) {
    const auto& root = rememberedRoot();
    if (!root || root->isEmpty()) return text;
    // The root is stored with forward slashes, but an error text may spell it with backslashes, so
    // both forms are replaced.
    QString native = *root;
    native.replace(QLatin1Char('/'), QLatin1Char('\\'));
    text.replace(*root, kRootMarker);
    if (native != *root) text.replace(native, kRootMarker);
    return text;
}

// None means there was no error at all, which stays distinct from an error whose text is empty.
std::optional<QString> textOf(std::exception_ptr error) {
    if (!error) return std::nullopt;
    return scrubbed(errorText(error));
}

std::optional<QVariantMap> dataOf(const std::optional<QString>& errorText) {
    if (!errorText) return std::nullopt;
    return QVariantMap{{QStringLiteral("error"), *errorText}};
}

void writeWarning(const QString& tag, const QString& message, const std::optional<QString>& error) {
    developerLog().log(message, tag, static_cast<int>(LogLevel::Warning), error, std::nullopt);
    Log::_breadcrumb(tag, message, LogLevel::Warning, dataOf(error));
}

void writeError(const QString& tag, const QString& message, const std::optional<QString>& error,
                const std::optional<QString>& stackTrace) {
    developerLog().log(message, tag, static_cast<int>(LogLevel::Error), error, stackTrace);
    Log::_breadcrumb(tag, message, LogLevel::Error, dataOf(error));
    // Without an error there is nothing to capture; the entry ends as a log line and a breadcrumb.
    // The breadcrumb goes in first, so the reporter already has it when the exception arrives.
    if (!error) return;
    if (const auto& reporter = platform::services().crashReporter) {
        reporter->captureException(*error, stackTrace.value_or(QString()),
                                   QVariantMap{{QStringLiteral("logger"), tag}, {QStringLiteral("message"), message}});
    }
}

} // namespace

void Log::info(const QString& tag, const QString& message) {
    developerLog().log(message, tag, static_cast<int>(LogLevel::Info), std::nullopt, std::nullopt);
    _breadcrumb(tag, message, LogLevel::Info);
}

void Log::warn(const QString& tag, const QString& message, std::exception_ptr error) {
    writeWarning(tag, message, textOf(error));
}

void Log::warn(const QString& tag, const QString& message, const std::exception& error) {
    writeWarning(tag, message, scrubbed(errorText(error)));
}

void Log::error(const QString& tag, const QString& message, std::exception_ptr error,
                const std::optional<QString>& stackTrace) {
    writeError(tag, message, textOf(error), stackTrace);
}

void Log::error(const QString& tag, const QString& message, const std::exception& error,
                const std::optional<QString>& stackTrace) {
    writeError(tag, message, scrubbed(errorText(error)), stackTrace);
}

void Log::_breadcrumb(const QString& category, const QString& message, LogLevel level,
                      const std::optional<QVariantMap>& data) {
    const auto& reporter = platform::services().crashReporter;
    if (!reporter) return;
    platform::Breadcrumb crumb;
    crumb.message = message;
    crumb.category = category;
    crumb.level = level == LogLevel::Error     ? platform::BreadcrumbLevel::Error
                  : level == LogLevel::Warning ? platform::BreadcrumbLevel::Warning
                                               : platform::BreadcrumbLevel::Info;
    crumb.data = data;
    crumb.timestampUtcMs = DateTime::now().toUtc().millisecondsSinceEpoch();
    reporter->addBreadcrumb(crumb);
}

std::optional<QVariantMap> Log::_errorData(std::exception_ptr error) { return dataOf(textOf(error)); }

void Log::setLibraryRoot(const std::optional<QString>& root) {
    if (!root || root->isEmpty()) {
        rememberedRoot().reset();
        return;
    }
    // May end up empty (a root of slashes only); such a root matches nothing.
    rememberedRoot() = normalizedRoot(*root);
}

std::optional<QString> Log::libraryRoot() { return rememberedRoot(); }

QString Log::path(const QString& path) { return redactPath(path, rememberedRoot()); }

// With root "/a/Lib", "/a/Lib/x/1.jpg" becomes "<library-root>/x/1.jpg", while "/b/c/2.jpg" lies
// outside it and keeps only "2.jpg".
QString Log::redactPath(const QString& path, const std::optional<QString>& root) {
    if (path.isEmpty()) return path;
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (root && !root->isEmpty()) {
        // Callers may pass a root in any spelling; for the remembered one this changes nothing.
        const QString r = normalizedRoot(*root);
        // A plain text prefix, not a folder boundary: "/a/Library2" counts as under "/a/Library".
        if (!r.isEmpty() && p.startsWith(r)) {
            const QString rest = p.mid(r.size());
            if (rest.isEmpty()) return kRootMarker;
            return kRootMarker + (rest.startsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) + rest;
        }
    }
    // Backslashes are already converted here, so one search finds the last separator of either
    // style. A path that ends in a slash gives an empty text.
    const qsizetype slash = p.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? p : p.mid(slash + 1);
}

} // namespace tarnwick
