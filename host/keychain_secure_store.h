#pragma once
// The secure credential store: the platform keyring through QtKeychain (the Secret Service on
// Linux, the Keychain on macOS). QtKeychain's plain-text fallback is never used: without a
// keyring every call fails with PlatformError.

#include "platform/platform_services.h"

namespace tarnwick::host {

class KeychainSecureStore : public platform::SecureStore {
public:
    // Entries are kept under this service name.
    explicit KeychainSecureStore(QString service = QStringLiteral("Tarnwick"));

    QCoro::Task<std::optional<QString>> read(const QString& key) override;
    QCoro::Task<void> write(const QString& key, const QString& value) override;
    QCoro::Task<void> remove(const QString& key) override;

private:
    QString m_service;
};

} // namespace tarnwick::host
