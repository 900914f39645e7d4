/*
 * Sign-in state starts empty, and a restore started by create() replaces it later, so readers can
 * see the signed-out state first. Every operation follows one path: await the service, lock a weak
 * reference, then pass the result to publish(). The service is held by reference and used across
 * awaits, so it must outlive the holder and its running operations.
 */
#include "providers/auth_provider.h"

#include "core/async/async.h"

namespace tarnwick {

AuthNotifier::AuthNotifier(Ref& ref, AuthService& service) : Notifier(ref, AuthState::empty()), m_service(service) {}

std::shared_ptr<AuthNotifier> AuthNotifier::create(Ref& ref, AuthService& service) {
    auto holder = std::make_shared<AuthNotifier>(ref, service);
    // Started here, not in the constructor, because no shared_ptr owns the object until
    // make_shared returns.
    spawn(_init(holder), QStringLiteral("AuthProvider"));
    return holder;
}

QCoro::Task<void> AuthNotifier::_init(std::weak_ptr<AuthNotifier> self) {
    AuthService* service = nullptr;
    // The lock ends with this statement, so a slow restore does not keep the holder alive.
    if (auto holder = self.lock()) service = &holder->m_service;
    if (!service) co_return;
    co_await service->init();
    if (auto holder = self.lock()) holder->publish(service->authState());
}

// Operations hold the holder weakly: one that outlives it (the container gone) or its build
// (invalidated) publishes nothing.
void AuthNotifier::publish(AuthStatePtr state) {
    if (mounted()) setState(std::move(state));
}

QCoro::Task<void> AuthNotifier::login(QString email, QString password) {
    // Taken before the await, since `this` may be destroyed by the time the coroutine resumes.
    const std::weak_ptr<AuthNotifier> self = weak_from_this();
    AuthStatePtr next = co_await m_service.loginWithEmailPassword(std::move(email), std::move(password));
    if (auto holder = self.lock()) holder->publish(std::move(next));
}

QCoro::Task<void> AuthNotifier::registerAccount(QString email, QString password, QString displayName) {
    const std::weak_ptr<AuthNotifier> self = weak_from_this();
    AuthStatePtr next = co_await m_service.registerWithEmailPassword(std::move(email), std::move(password), std::move(displayName));
    if (auto holder = self.lock()) holder->publish(std::move(next));
}

QCoro::Task<void> AuthNotifier::signInWithGoogle() {
    const std::weak_ptr<AuthNotifier> self = weak_from_this();
    AuthStatePtr next = co_await m_service.signInWithGoogle();
    if (auto holder = self.lock()) holder->publish(std::move(next));
}

QCoro::Task<void> AuthNotifier::signOut() {
    const std::weak_ptr<AuthNotifier> self = weak_from_this();
    std::exception_ptr failure;
    try {
        co_await m_service.signOut();
    } catch (...) {
        // Kept so that the publish below runs before the caller sees the error.
        failure = std::current_exception();
    }
    // The client has already forgotten the session in memory, so the screens must follow it.
    if (auto holder = self.lock()) holder->publish(AuthState::empty());
    if (failure) std::rethrow_exception(failure);
}

} // namespace tarnwick
