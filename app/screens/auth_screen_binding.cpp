// The sign-in screen's way to the account: the sign-in holder of the application's root
// container for the three sign-ins, the program's account client for the reset request.

#include "auth_screen_model.h"
#include "core/state/app_container.h"
#include "providers/auth_provider.h"
#include "services/auth_service.h"

namespace tarnwick {

namespace {

class ContainerAuthActions : public AuthActions {
public:
    explicit ContainerAuthActions(ProviderContainer& container) : m_container(container) {}

    QCoro::Task<void> login(QString email, QString password) override {
        co_await m_container.notifier(authProvider).login(std::move(email), std::move(password));
    }
    QCoro::Task<void> registerAccount(QString email, QString password, QString displayName) override {
        co_await m_container.notifier(authProvider)
            .registerAccount(std::move(email), std::move(password), std::move(displayName));
    }
    QCoro::Task<void> requestPasswordReset(QString email) override {
        co_await AuthService::_instance().requestPasswordReset(std::move(email));
    }
    QCoro::Task<void> signInWithGoogle() override { co_await m_container.notifier(authProvider).signInWithGoogle(); }

private:
    // The root container outlives every screen.
    ProviderContainer& m_container;
};

// Installed when App is loaded. A screen made without a root container (a view test) gets no
// account and stays inert.
const bool kInstalled = [] {
    setAuthActionsFactory([]() -> std::shared_ptr<AuthActions> {
        ProviderContainer* container = appContainer();
        if (!container) return nullptr;
        return std::make_shared<ContainerAuthActions>(*container);
    });
    return true;
}();

} // namespace

} // namespace tarnwick
