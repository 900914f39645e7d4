// Sign-in screen models whose account refuses every request at once with a given message, as the
// browser sign-in does when the loopback port is taken: reachable from QML as the singleton
// AuthFixture of the module "TarnwickTest".

#include "exceptions/exceptions.h"
#include "screens/auth_screen_model.h"

#include <QQmlEngine>

#include <memory>

namespace tarnwick {

namespace {

class RefusingActions : public AuthActions {
public:
    explicit RefusingActions(QString message) : m_message(std::move(message)) {}
    QCoro::Task<void> login(QString, QString) override { throw HttpError(m_message); co_return; }
    QCoro::Task<void> registerAccount(QString, QString, QString) override { throw HttpError(m_message); co_return; }
    QCoro::Task<void> requestPasswordReset(QString) override { throw HttpError(m_message); co_return; }
    QCoro::Task<void> signInWithGoogle() override { throw HttpError(m_message); co_return; }

private:
    QString m_message;
};

} // namespace

class AuthViewFixture : public QObject {
    Q_OBJECT
public:
    // A model for AuthScreen's `model`, kept by the fixture for the run (a screen's property alone
    // would not keep it from the garbage collector).
    Q_INVOKABLE QObject* refusingModel(const QString& message) {
        auto* model = new AuthScreenModel(std::make_shared<RefusingActions>(message), this);
        QQmlEngine::setObjectOwnership(model, QQmlEngine::CppOwnership);
        return model;
    }
};

} // namespace tarnwick

static void registerAuthViewFixture() {
    qmlRegisterSingletonType<tarnwick::AuthViewFixture>(
        "TarnwickTest", 1, 0, "AuthFixture", [](QQmlEngine*, QJSEngine*) -> QObject* { return new tarnwick::AuthViewFixture(); });
}
Q_COREAPP_STARTUP_FUNCTION(registerAuthViewFixture)

#include "auth_view_fixture.moc"
