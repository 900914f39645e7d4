/*
 * Each operation makes one QtKeychain job for the service and key, waits for it in run(), then
 * reads the outcome from the job itself. A missing entry is a normal result for read and remove;
 * other errors are thrown as PlatformError built by failure().
 */
#include "keychain_secure_store.h"

#include <qcoro/qcorosignal.h>
#include <qt6keychain/keychain.h>

#include <memory>

namespace tarnwick::host {

using platform::PlatformError;

namespace {

// Deletion goes through the event loop, so a job that is still on the call stack can unwind before
// it is destroyed.
struct JobDeleter {
    void operator()(QKeychain::Job* job) const { job->deleteLater(); }
};

template <typename J>
std::unique_ptr<J, JobDeleter> makeJob(const QString& service, const QString& key) {
    std::unique_ptr<J, JobDeleter> job(new J(service));
    // The unique_ptr owns the job; with auto-delete on, the job would also delete itself after
    // finishing, while callers still read its error and text.
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

// Starts the job and waits for its end (a backend may finish it before start() returns).
QCoro::Task<void> run(QKeychain::Job* job) {
    // The flag is connected before start(): awaiting a signal that had already been emitted would
    // leave the coroutine suspended for good.
    auto finished = std::make_shared<bool>(false);
    QObject::connect(job, &QKeychain::Job::finished, job, [finished] { *finished = true; });
    job->start();
    if (!*finished) co_await qCoro(job, &QKeychain::Job::finished);
}

PlatformError failure(const char* what, const QKeychain::Job& job) {
    return PlatformError(QStringLiteral("Secure store %1 failed: %2").arg(QLatin1String(what), job.errorString()).toStdString());
}

} // namespace

KeychainSecureStore::KeychainSecureStore(QString service) : m_service(std::move(service)) {}

QCoro::Task<std::optional<QString>> KeychainSecureStore::read(const QString& key) {
    auto job = makeJob<QKeychain::ReadPasswordJob>(m_service, key);
    co_await run(job.get());
    // Not found gives nullopt, which stays distinct from a stored empty string: that comes back as
    // an optional holding a value.
    if (job->error() == QKeychain::EntryNotFound) co_return std::nullopt;
    if (job->error() != QKeychain::NoError) throw failure("read", *job);
    co_return std::optional<QString>(job->textData());
}

QCoro::Task<void> KeychainSecureStore::write(const QString& key, const QString& value) {
    auto job = makeJob<QKeychain::WritePasswordJob>(m_service, key);
    job->setTextData(value);
    co_await run(job.get());
    if (job->error() != QKeychain::NoError) throw failure("write", *job);
}

QCoro::Task<void> KeychainSecureStore::remove(const QString& key) {
    auto job = makeJob<QKeychain::DeletePasswordJob>(m_service, key);
    co_await run(job.get());
    // Deleting what is not there has the wanted outcome.
    if (job->error() == QKeychain::EntryNotFound) co_return;
    if (job->error() != QKeychain::NoError) throw failure("delete", *job);
}

} // namespace tarnwick::host
