/*
 * Sends developer log messages to Qt logging, with one cached category per logger name.
 */
#include "platform/developer_log_default.h"

#include <QDebug>

namespace tarnwick::platform {

const QLoggingCategory& DefaultDeveloperLog::category(const QString& name) {
    auto it = m_categories.find(name);
    if (it == m_categories.end()) {
        Entry entry;
        // An unnamed logger logs as "tarnwick" but stays cached under its own empty key.
        entry.name = name.isEmpty() ? QByteArrayLiteral("tarnwick") : name.toUtf8();
        // A std::map does not move its entries when others are added, so name pointers held by
        // earlier categories stay valid.
        it = m_categories.emplace(name, std::move(entry)).first;
        // Made after the entry is in place, so the name's bytes no longer move.
        it->second.category = std::make_unique<QLoggingCategory>(it->second.name.constData());
    }
    return *it->second.category;
}

void DefaultDeveloperLog::log(const QString& message, const QString& name, int level,
                              const std::optional<QString>& error, const std::optional<QString>& stackTrace) {
    QString text = message;
    if (error) text += QStringLiteral("\n") + *error;
    if (stackTrace && !stackTrace->isEmpty()) text += QStringLiteral("\n") + *stackTrace;
    const QLoggingCategory& cat = category(name);
    // 1000 and above is critical, 900 to 999 a warning, the rest info; noquote keeps the line
    // breaks of the joined text readable.
    if (level >= 1000) {
        qCCritical(cat).noquote() << text;
    } else if (level >= 900) {
        qCWarning(cat).noquote() << text;
    } else {
        qCInfo(cat).noquote() << text;
    }
}

} // namespace tarnwick::platform
