#pragma once
// Who is signed in, for the screens: the sign-in gate shows the sign-in screen while the state
// holds no token and the navigation shell once it holds one. The account client does the work;
// the holder awaits it and publishes the result.

#include "core/state/provider_container.h"
#include "services/auth_service.h"

#include <qcoro/qcorotask.h>

#include <memory>

namespace tarnwick {

class AuthNotifier : public Notifier<AuthStatePtr>, public std::enable_shared_from_this<AuthNotifier> {
public:
    // Starts with the signed-out state; use create(), which also starts the restore.
    AuthNotifier(Ref& ref, AuthService& service);

    // Makes the holder and starts _init without awaiting it.
    static std::shared_ptr<AuthNotifier> create(Ref& ref, AuthService& service);

    // Each completes once the new state is published; a failure of the account client reaches the
    // caller and the previous state stays.
    QCoro::Task<void> login(QString email, QString password);
    QCoro::Task<void> registerAccount(QString email, QString password, QString displayName);
    QCoro::Task<void> signInWithGoogle();
    // Publishes the signed-out state even when the store could not forget the session (the
    // failure is then reported after that), so the window never stays signed in without a token
    // in the client.
    QCoro::Task<void> signOut();

    AuthService& service() const { return m_service; }

private:
    // Awaits the account client's restore and publishes the session it found.
    static QCoro::Task<void> _init(std::weak_ptr<AuthNotifier> self);
    void publish(AuthStatePtr state);

    AuthService& m_service;
};

// The application's one sign-in state holder, made on its first read with the program's client.
inline const NotifierProvider<AuthNotifier> authProvider{
    [](Ref& ref) { return AuthNotifier::create(ref, AuthService::_instance()); }};

} // namespace tarnwick
