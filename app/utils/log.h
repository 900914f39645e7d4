#pragma once
// The one log facility: developer log (logger name = tag) plus a breadcrumb with the crash reporter.
// Paths are logged through Log::path so the angler's folder names stay out of the log.

#include "exceptions/exceptions.h"

#include <QElapsedTimer>
#include <QString>
#include <QVariantMap>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <optional>
#include <type_traits>

namespace tarnwick {

enum class LogLevel { Info = 800, Warning = 900, Error = 1000 };

class Log {
public:
    Log() = delete;

    static void info(const QString& tag, const QString& message);
    static void warn(const QString& tag, const QString& message, std::exception_ptr error = nullptr);
    static void warn(const QString& tag, const QString& message, const std::exception& error);
    static void error(const QString& tag, const QString& message, std::exception_ptr error = nullptr,
                      const std::optional<QString>& stackTrace = std::nullopt);
    static void error(const QString& tag, const QString& message, const std::exception& error,
                      const std::optional<QString>& stackTrace = std::nullopt);

    // A breadcrumb only (for components that write their own developer-log entry).
    static void _breadcrumb(const QString& category, const QString& message, LogLevel level,
                            const std::optional<QVariantMap>& data = std::nullopt);
    // None for no error, else {"error": its text form}.
    static std::optional<QVariantMap> _errorData(std::exception_ptr error);

    static void setLibraryRoot(const std::optional<QString>& root);
    static std::optional<QString> libraryRoot();
    static QString path(const QString& path);
    static QString redactPath(const QString& path, const std::optional<QString>& root);

    // Runs and awaits the action, logging "<label> completed in <ms>ms" or, on failure,
    // "<label> failed after <ms>ms" at error level before rethrowing the same error.
    template <typename T>
    static QCoro::Task<T> time(QString tag, QString label, std::function<QCoro::Task<T>()> action);
};

template <typename T>
QCoro::Task<T> Log::time(QString tag, QString label, std::function<QCoro::Task<T>()> action) {
    QElapsedTimer timer;
    timer.start();
    std::exception_ptr failure;
    if constexpr (std::is_void_v<T>) {
        try {
            co_await action();
        } catch (...) {
            failure = std::current_exception();
        }
        if (!failure) {
            info(tag, label + QStringLiteral(" completed in ") + QString::number(timer.elapsed()) + QStringLiteral("ms"));
            co_return;
        }
    } else {
        std::optional<T> result;
        try {
            result.emplace(co_await action());
        } catch (...) {
            failure = std::current_exception();
        }
        if (!failure) {
            info(tag, label + QStringLiteral(" completed in ") + QString::number(timer.elapsed()) + QStringLiteral("ms"));
            co_return std::move(*result);
        }
    }
    error(tag, label + QStringLiteral(" failed after ") + QString::number(timer.elapsed()) + QStringLiteral("ms"), failure);
    std::rethrow_exception(failure);
}

} // namespace tarnwick
