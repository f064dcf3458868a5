#include "account/keychain_secure_store.h"

#include "core/diagnostics.h"

#include <QCoro/QCoroSignal>
#include <qt6keychain/keychain.h>

#include <memory>

namespace {

constexpr QStringView kComponent = u"SecureStore";

// No secret service to talk to: treated as "no store" rather than as a failure.
bool isBackendMissing(const QKeychain::Job &job) {
    switch (job.error()) {
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented: return true;
    case QKeychain::OtherError: {
        const QString text = job.errorString().toLower();
        return text.contains(u"d-bus") || text.contains(u"dbus") ||
               text.contains(u"secret service") || text.contains(u"no keychain") ||
               text.contains(u"not available") || text.contains(u"unavailable");
    }
    default: return false;
    }
}

template <typename JobType>
QCoro::Task<void> run(JobType *job) {
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->start();
    co_await qCoro(static_cast<QKeychain::Job *>(job), &QKeychain::Job::finished);
}

}  // namespace

KeychainSecureStore::KeychainSecureStore(QString service) : _service(std::move(service)) {}

QCoro::Task<std::optional<QString>> KeychainSecureStore::read(QString key) {
    if (_unavailable) co_return std::nullopt;
    auto job = std::make_unique<QKeychain::ReadPasswordJob>(_service);
    job->setKey(key);
    co_await run(job.get());
    if (job->error() == QKeychain::NoError) co_return job->textData();
    if (job->error() == QKeychain::EntryNotFound) co_return std::nullopt;
    if (isBackendMissing(*job)) {
        _unavailable = true;
        diag::print(kComponent, QStringLiteral("No keychain service available; secrets are not kept"));
        co_return std::nullopt;
    }
    throw SecureStoreException(u"Reading from the keychain failed: " + job->errorString());
}

QCoro::Task<bool> KeychainSecureStore::write(QString key, QString value) {
    if (_unavailable) co_return false;
    auto job = std::make_unique<QKeychain::WritePasswordJob>(_service);
    job->setKey(key);
    job->setTextData(value);
    co_await run(job.get());
    if (job->error() == QKeychain::NoError) co_return true;
    if (isBackendMissing(*job)) {
        _unavailable = true;
        diag::print(kComponent, QStringLiteral("No keychain service available; secrets are not kept"));
        co_return false;
    }
    throw SecureStoreException(u"Writing to the keychain failed: " + job->errorString());
}

QCoro::Task<void> KeychainSecureStore::remove(QString key) {
    if (_unavailable) co_return;
    auto job = std::make_unique<QKeychain::DeletePasswordJob>(_service);
    job->setKey(key);
    co_await run(job.get());
    if (job->error() == QKeychain::NoError || job->error() == QKeychain::EntryNotFound) co_return;
    if (isBackendMissing(*job)) {
        _unavailable = true;
        co_return;
    }
    throw SecureStoreException(u"Removing from the keychain failed: " + job->errorString());
}
