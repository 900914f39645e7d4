/*
 * Turns what is typed and pressed on the sign-in panels into account requests, and their outcome
 * into banner texts, field errors and a loading flag. A submit slot spawns its task, which checks
 * the fields of the current panel, copies them and sends them through the AuthActions the model
 * got at construction. The three sign-ins share runSignIn; the reset request has a path of its own
 * because its success leaves a message on the screen. A request may outlive the model, so after
 * the wait a task checks that the screen is still shown before it touches a member.
 */
#include "auth_screen_model.h"

#include "core/async/async.h"
#include "exceptions/exceptions.h"
#include "platform/platform.h"
#include "ui/still_shown.h"
#include "utils/log.h"

namespace tarnwick {

namespace {

const QString kTag = QStringLiteral("AuthScreen");

// A static inside a function is built on first use, so a factory can be installed from another
// file's static initializer, whatever order those run in.
AuthActionsFactory& actionsFactory() {
    static AuthActionsFactory factory;
    return factory;
}

// Null when no factory is installed or the factory has no account to give; the request tasks test
// for that.
std::shared_ptr<AuthActions> makeActions() {
    auto& factory = actionsFactory();
    return factory ? factory() : nullptr;
}

} // namespace

// Reaches only models built afterwards, as a model keeps the actions it got in its constructor.
void setAuthActionsFactory(AuthActionsFactory factory) { actionsFactory() = std::move(factory); }

AuthScreenModel::AuthScreenModel(QObject* parent) : AuthScreenModel(makeActions(), parent) {}

AuthScreenModel::AuthScreenModel(std::shared_ptr<AuthActions> actions, QObject* parent)
    : QObject(parent), m_actions(std::move(actions)) {}

// Messages and field errors go even when the mode stays the same, which is why the early return
// comes after them. The typed fields stay, so an email entered for log-in is still there on the
// registration panel.
void AuthScreenModel::setMode(Mode mode) {
    const bool hadMessages = m_errorText || m_confirmationText;
    m_errorText.reset();
    m_confirmationText.reset();
    clearFieldErrors();
    if (hadMessages) emit messagesChanged();
    if (mode == m_mode) return;
    m_mode = mode;
    emit modeChanged();
}

// Here and in the setters below the text is not checked: a field's error stays until the next
// submit or setMode.
void AuthScreenModel::setEmail(const QString& text) {
    if (text == m_email) return;
    m_email = text;
    emit emailChanged();
}

void AuthScreenModel::setPassword(const QString& text) {
    if (text == m_password) return;
    m_password = text;
    emit passwordChanged();
}

void AuthScreenModel::setConfirmation(const QString& text) {
    if (text == m_confirmation) return;
    m_confirmation = text;
    emit confirmationChanged();
}

void AuthScreenModel::setDisplayName(const QString& text) {
    if (text == m_displayName) return;
    m_displayName = text;
    emit displayNameChanged();
}

// A light check on the trimmed text: "  " gives "Required", "perch" is not valid, "a@" passes.
QString AuthScreenModel::validateEmail(const QString& text) {
    if (text.trimmed().isEmpty()) return QStringLiteral("Required");
    if (!text.contains(QLatin1Char('@'))) return QStringLiteral("Enter a valid email");
    return {};
}

// Spaces count, as the password is sent untrimmed. The length rule holds for registration only:
// "abcdefg" (7) is refused there but accepted for log-in.
QString AuthScreenModel::validatePassword(const QString& text, Mode mode) {
    if (text.isEmpty()) return QStringLiteral("Required");
    if (mode == Register && text.size() < 8) return QStringLiteral("Password must be at least 8 characters");
    return {};
}

QString AuthScreenModel::validateDisplayName(const QString& text) {
    return text.trimmed().isEmpty() ? QStringLiteral("Required") : QString();
}

// Two empty texts match, so an empty password is reported by validatePassword alone.
QString AuthScreenModel::validateConfirmation(const QString& text, const QString& password) {
    return text == password ? QString() : QStringLiteral("Passwords do not match");
}

// Needs a non-null error, since rethrowing a null exception_ptr is undefined. Rethrowing sorts the
// stored exception by type: an HttpError supplies its own message, while other failures get a
// fixed text for the request.
std::optional<QString> AuthScreenModel::failureMessage(Request request, std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const HttpError& http) {
        // A cancelled browser sign-in shows no banner. The match is case-sensitive, and the same
        // message on a log-in would be shown.
        if (request == Request::Google && http.message().contains(QStringLiteral("cancelled"))) return std::nullopt;
        return http.message();
    } catch (...) {
    }
    // The fixed texts do not carry the cause, so the exception itself goes to the log.
    switch (request) {
    case Request::Login:
        Log::warn(kTag, QStringLiteral("Password login failed"), error);
        return QStringLiteral("Login failed. Check your connection and try again.");
    case Request::Register:
        Log::warn(kTag, QStringLiteral("Registration failed"), error);
        return QStringLiteral("Registration failed. Check your connection and try again.");
    case Request::ForgotPassword:
        Log::warn(kTag, QStringLiteral("Forgot-password request failed"), error);
        return QStringLiteral("Request failed. Check your connection and try again.");
    case Request::Google:
        Log::warn(kTag, QStringLiteral("Google sign-in failed"), error);
        // C++ exceptions carry no call stack; the entry is written with what there is.
        if (auto log = platform::services().developerLog)
            log->log(QStringLiteral("stack"), kTag, 0, tarnwick::errorText(error), std::nullopt);
        return QStringLiteral("Sign-in failed. Check your connection and try again.");
    }
    // The cases above all return, so only a value outside the enumerators gets here.
    return std::nullopt;
}

void AuthScreenModel::clearFieldErrors() {
    if (m_emailError.isEmpty() && m_passwordError.isEmpty() && m_confirmationError.isEmpty()
        && m_displayNameError.isEmpty())
        return;
    m_emailError.clear();
    m_passwordError.clear();
    m_confirmationError.clear();
    m_displayNameError.clear();
    emit fieldErrorsChanged();
}

bool AuthScreenModel::validateForm() {
    // The result below tests all four errors, including those of fields the panel lacks, so all
    // are emptied first.
    m_emailError.clear();
    m_passwordError.clear();
    m_confirmationError.clear();
    m_displayNameError.clear();
    switch (m_mode) {
    case Google: break;
    case Login:
        m_emailError = validateEmail(m_email);
        m_passwordError = validatePassword(m_password, m_mode);
        break;
    case Register:
        // All fields are checked, without stopping at the first error: name " ", email "perch",
        // password "1234567" and an empty confirmation give four errors under one signal.
        m_displayNameError = validateDisplayName(m_displayName);
        m_emailError = validateEmail(m_email);
        m_passwordError = validatePassword(m_password, m_mode);
        m_confirmationError = validateConfirmation(m_confirmation, m_password);
        break;
    case ForgotPassword:
        m_emailError = validateEmail(m_email);
        break;
    }
    emit fieldErrorsChanged();
    return m_emailError.isEmpty() && m_passwordError.isEmpty() && m_confirmationError.isEmpty()
        && m_displayNameError.isEmpty();
}

void AuthScreenModel::startLoading() {
    const bool hadMessages = m_errorText || m_confirmationText;
    m_errorText.reset();
    m_confirmationText.reset();
    if (hadMessages) emit messagesChanged();
    if (!m_loading) {
        m_loading = true;
        emit loadingChanged();
    }
}

void AuthScreenModel::stopLoading() {
    if (!m_loading) return;
    m_loading = false;
    emit loadingChanged();
}

void AuthScreenModel::setError(const std::optional<QString>& text) {
    if (text == m_errorText) return;
    m_errorText = text;
    emit messagesChanged();
}

// Only the email is emptied; setMode leaves the password and the other fields as they are.
void AuthScreenModel::forgotPasswordPressed() {
    setEmail(QString());
    setMode(ForgotPassword);
}

void AuthScreenModel::submitLogin() { spawn(submitLoginTask(), kTag); }
void AuthScreenModel::submitRegister() { spawn(submitRegisterTask(), kTag); }
void AuthScreenModel::submitForgotPassword() { spawn(submitForgotPasswordTask(), kTag); }
void AuthScreenModel::signInWithGoogle() { spawn(signInWithGoogleTask(), kTag); }

QCoro::Task<void> AuthScreenModel::runSignIn(Request request, std::function<QCoro::Task<void>(AuthActions&)> call) {
    // Made before the first co_await, while the model still exists; afterwards the model may be
    // gone, and this local is what tells.
    const StillShown shown(this);
    // The actions are kept here: the screen is removed as soon as a sign-in publishes a token.
    const std::shared_ptr<AuthActions> actions = m_actions;
    startLoading();
    std::exception_ptr failure;
    try {
        // Thrown inside the try, so a model without an account ends like a failed request, with a
        // banner and loading switched off, and the null pointer is not dereferenced.
        if (!actions) throw StateError(QStringLiteral("No account service"));
        co_await call(*actions);
    } catch (...) {
        failure = std::current_exception();
    }
    std::optional<QString> message;
    // failureMessage is static and needs no model, so it can run before the check below; a failure
    // is logged even when the screen has gone.
    if (failure) message = failureMessage(request, failure);
    if (!shown) co_return;
    // There is no message after a success or a cancelled Google sign-in; then only the loading
    // state ends.
    if (message) setError(message);
    stopLoading();
}

QCoro::Task<void> AuthScreenModel::submitLoginTask() {
    if (!validateForm()) co_return;
    // Copied before the wait, so edits made while the request runs do not change what is sent.
    const QString email = m_email.trimmed();
    const QString password = m_password;
    // Named outside the co_await: g++ 12 destroys a capturing lambda temporary of a co_await
    // expression twice.
    const auto login = [email, password](AuthActions& a) { return a.login(email, password); };
    co_await runSignIn(Request::Login, login);
}

QCoro::Task<void> AuthScreenModel::submitRegisterTask() {
    if (!validateForm()) co_return;
    const QString email = m_email.trimmed();
    const QString password = m_password;
    const QString name = m_displayName.trimmed();
    const auto registerAccount = [email, password, name](AuthActions& a) {
        return a.registerAccount(email, password, name);
    };
    co_await runSignIn(Request::Register, registerAccount);
}

QCoro::Task<void> AuthScreenModel::signInWithGoogleTask() {
    // No fields to check here, and the lambda captures nothing, so it can stand inside the
    // co_await.
    co_await runSignIn(Request::Google, [](AuthActions& a) { return a.signInWithGoogle(); });
}

QCoro::Task<void> AuthScreenModel::submitForgotPasswordTask() {
    if (!validateForm()) co_return;
    const StillShown shown(this);
    const std::shared_ptr<AuthActions> actions = m_actions;
    const QString email = m_email.trimmed();
    startLoading();
    std::exception_ptr failure;
    try {
        if (!actions) throw StateError(QStringLiteral("No account service"));
        co_await actions->requestPasswordReset(email);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        if (!shown) co_return;
        m_confirmationText = QStringLiteral("If that email is registered, a reset link has been sent.");
        m_errorText.reset();
        // Both members get their final values before either signal, so a handler of
        // messagesChanged already sees loading as false.
        m_loading = false;
        emit messagesChanged();
        emit loadingChanged();
        co_return;
    }
    const std::optional<QString> message = failureMessage(Request::ForgotPassword, failure);
    if (!shown) co_return;
    if (message) setError(message);
    stopLoading();
}

} // namespace tarnwick
