#pragma once
// App's own developer log: Qt logging with one logging category per logger name, so a tag can be
// switched on or off with QT_LOGGING_RULES.

#include "platform/platform_services.h"

#include <QByteArray>
#include <QLoggingCategory>

#include <map>
#include <memory>

namespace tarnwick::platform {

class DefaultDeveloperLog : public DeveloperLog {
public:
    void log(const QString& message, const QString& name, int level, const std::optional<QString>& error,
             const std::optional<QString>& stackTrace) override;

    // The category of a logger name, made on first use and kept for the run.
    const QLoggingCategory& category(const QString& name);

private:
    struct Entry {
        QByteArray name; // QLoggingCategory keeps only the pointer
        std::unique_ptr<QLoggingCategory> category;
    };
    std::map<QString, Entry> m_categories;
};

} // namespace tarnwick::platform
