#pragma once
// The sign-in screen's view state: four panels (browser sign-in, e-mail log-in, registration,
// password reset) over one set of fields, checked only when a submit button is pressed.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace tarnwick {

// What the screen asks of the account: the sign-in holder for the three sign-ins, the account
// client for the reset request.
class AuthActions {
public:
    virtual ~AuthActions() = default;
    virtual QCoro::Task<void> login(QString email, QString password) = 0;
    virtual QCoro::Task<void> registerAccount(QString email, QString password, QString displayName) = 0;
    virtual QCoro::Task<void> requestPasswordReset(QString email) = 0;
    virtual QCoro::Task<void> signInWithGoogle() = 0;
};

using AuthActionsFactory = std::function<std::shared_ptr<AuthActions>()>;
// How a screen made by QML reaches the account; tests install fakes.
void setAuthActionsFactory(AuthActionsFactory factory);

class AuthScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Mode mode READ mode WRITE setMode NOTIFY modeChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY messagesChanged)
    Q_PROPERTY(QString confirmationText READ confirmationText NOTIFY messagesChanged)
    Q_PROPERTY(QString email MEMBER m_email NOTIFY emailChanged)
    Q_PROPERTY(QString password MEMBER m_password NOTIFY passwordChanged)
    Q_PROPERTY(QString confirmation MEMBER m_confirmation NOTIFY confirmationChanged)
    Q_PROPERTY(QString displayName MEMBER m_displayName NOTIFY displayNameChanged)
    Q_PROPERTY(bool passwordsHidden MEMBER m_passwordsHidden NOTIFY passwordsHiddenChanged)
    Q_PROPERTY(QString emailError READ emailError NOTIFY fieldErrorsChanged)
    Q_PROPERTY(QString passwordError READ passwordError NOTIFY fieldErrorsChanged)
    Q_PROPERTY(QString confirmationError READ confirmationError NOTIFY fieldErrorsChanged)
    Q_PROPERTY(QString displayNameError READ displayNameError NOTIFY fieldErrorsChanged)

public:
    // The panels, in this order.
    enum Mode { Google, Login, Register, ForgotPassword };
    Q_ENUM(Mode)

    enum class Request { Login, Register, ForgotPassword, Google };

    explicit AuthScreenModel(QObject* parent = nullptr);
    AuthScreenModel(std::shared_ptr<AuthActions> actions, QObject* parent = nullptr);

    Mode mode() const { return m_mode; }
    void setMode(Mode mode);
    bool loading() const { return m_loading; }
    QString errorText() const { return m_errorText.value_or(QString()); }
    QString confirmationText() const { return m_confirmationText.value_or(QString()); }
    QString emailError() const { return m_emailError; }
    QString passwordError() const { return m_passwordError; }
    QString confirmationError() const { return m_confirmationError; }
    QString displayNameError() const { return m_displayNameError; }

    void setEmail(const QString& text);
    void setPassword(const QString& text);
    void setConfirmation(const QString& text);
    void setDisplayName(const QString& text);

    // Field checks; "" when the text passes.
    static QString validateEmail(const QString& text);
    static QString validatePassword(const QString& text, Mode mode);
    static QString validateDisplayName(const QString& text);
    static QString validateConfirmation(const QString& text, const QString& password);

    // What the error banner shows for a failed request, none for nothing. Failures other than
    // HttpError are logged here.
    static std::optional<QString> failureMessage(Request request, std::exception_ptr error);

    Q_INVOKABLE void forgotPasswordPressed();
    Q_INVOKABLE void submitLogin();
    Q_INVOKABLE void submitRegister();
    Q_INVOKABLE void submitForgotPassword();
    Q_INVOKABLE void signInWithGoogle();

    QCoro::Task<void> submitLoginTask();
    QCoro::Task<void> submitRegisterTask();
    QCoro::Task<void> submitForgotPasswordTask();
    QCoro::Task<void> signInWithGoogleTask();

Q_SIGNALS:
    void modeChanged();
    void loadingChanged();
    void messagesChanged();
    void emailChanged();
    void passwordChanged();
    void confirmationChanged();
    void displayNameChanged();
    void passwordsHiddenChanged();
    void fieldErrorsChanged();

private:
    // Checks the fields of the panel shown; true when all pass.
    bool validateForm();
    void clearFieldErrors();
    void startLoading();
    void stopLoading();
    void setError(const std::optional<QString>& text);
    QCoro::Task<void> runSignIn(Request request, std::function<QCoro::Task<void>(AuthActions&)> call);

    std::shared_ptr<AuthActions> m_actions;
    Mode m_mode = Google;
    bool m_loading = false;
    std::optional<QString> m_errorText;
    std::optional<QString> m_confirmationText;
    QString m_email;
    QString m_password;
    QString m_confirmation;
    QString m_displayName;
    bool m_passwordsHidden = true;
    QString m_emailError;
    QString m_passwordError;
    QString m_confirmationError;
    QString m_displayNameError;
};

} // namespace tarnwick
