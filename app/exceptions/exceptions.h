#pragma once
// The one exception hierarchy of App. text() is what a screen shows after its own prefix.

#include <QList>
#include <QString>

#include <exception>
#include <optional>
#include <string>

namespace tarnwick {

class TarnwickError : public std::exception {
public:
    explicit TarnwickError(QString message) : m_message(std::move(message)), m_what(m_message.toStdString()) {}
    const QString& message() const noexcept { return m_message; }
    // The error's text form as logs and screens show it.
    virtual QString text() const { return m_message; }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    QString m_message;
    std::string m_what;
};

// Invalid data refused before anything is saved.
class ValidationException : public TarnwickError {
public:
    // One refused field: the record's field name ("weightGrams") and why.
    struct Problem {
        QString field;
        QString message;
    };
    using TarnwickError::TarnwickError;
    ValidationException(QString message, QList<Problem> problems)
        : TarnwickError(std::move(message)), m_problems(std::move(problems)) {}
    QString text() const override;
    // What was refused, so a form can say it next to the field; empty when not known.
    const QList<Problem>& problems() const noexcept { return m_problems; }

private:
    QList<Problem> m_problems;
};

// A refused request or a protocol failure of the web service; screens show the message as it is.
class HttpError : public TarnwickError {
public:
    using TarnwickError::TarnwickError;
    QString text() const override;
};

// An operation called in a state that does not allow it.
class StateError : public TarnwickError {
public:
    using TarnwickError::TarnwickError;
    QString text() const override;
};

// A deadline passed.
class TimeoutError : public TarnwickError {
public:
    using TarnwickError::TarnwickError;
    QString text() const override;
};

// Text or data that does not have the expected form (JSON, dates, numbers).
class FormatError : public TarnwickError {
public:
    using TarnwickError::TarnwickError;
    QString text() const override;
};

// A file-system step failed (copy, rename, create, delete, read).
class FileSystemError : public TarnwickError {
public:
    using TarnwickError::TarnwickError;
    QString text() const override;
};

// A transport failure of a web request (refused connection, DNS, TLS) before any status arrived.
class NetworkError : public TarnwickError {
public:
    using TarnwickError::TarnwickError;
    QString text() const override;
};

// Why a disk refused a write, by the system's error number: "the disk is full", "the disk is
// read-only", "the folder is not writable"; none for another cause.
std::optional<QString> diskFaultReason(int errorCode);
// What to do about it: free space, or make the folder writable or choose another.
QString diskFaultAdvice(int errorCode);

// The text form of any caught exception: text() for ours, what() otherwise.
QString errorText(const std::exception& error);
QString errorText(const std::exception_ptr& error);

} // namespace tarnwick
