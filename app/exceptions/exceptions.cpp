#include "exceptions/exceptions.h"

#include <cerrno>

namespace tarnwick {

namespace {
QString prefixed(const char* kind, const QString& message) {
    // A bare kind name when there is nothing to add, as "Kind: " with nothing after it reads badly.
    if (message.isEmpty()) return QString::fromLatin1(kind);
    return QString::fromLatin1(kind) + QStringLiteral(": ") + message;
}
} // namespace

QString ValidationException::text() const { return prefixed("ValidationException", message()); }

// The screens show the service's own words.
QString HttpError::text() const { return message(); }

QString StateError::text() const { return prefixed("Bad state", message()); }

QString TimeoutError::text() const { return prefixed("TimeoutException", message()); }

QString FormatError::text() const { return prefixed("FormatException", message()); }

// The message already names the step and the path; the kind's name would only sit in the
// screens' way ("Could not change library folder: FileSystemException: ...").
QString FileSystemError::text() const { return message(); }

QString NetworkError::text() const { return prefixed("NetworkException", message()); }

std::optional<QString> diskFaultReason(int errorCode) {
    switch (errorCode) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("the disk is full");
    case EROFS:
        return QStringLiteral("the disk is read-only");
    case EACCES:
    case EPERM:
        return QStringLiteral("the folder is not writable");
    default:
        return std::nullopt;
    }
}

QString diskFaultAdvice(int errorCode) {
    if (errorCode == ENOSPC || errorCode == EDQUOT) return QStringLiteral("Free some space on that disk, then try again.");
    return QStringLiteral("Make the folder writable, or choose a library folder you can write to.");
}

QString errorText(const std::exception& error) {
    if (const auto* ours = dynamic_cast<const TarnwickError*>(&error)) return ours->text();
    return QString::fromUtf8(error.what());
}

QString errorText(const std::exception_ptr& error) {
    if (!error) return {};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return errorText(e);
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

} // namespace tarnwick
