/*
 * Keeps secrets in the system keychain by running one QtKeychain job per read, write or removal.
 * Each operation first awaits usable(), then sends its job through run() and passes an unexpected
 * error to noteFailure(). A negative probe or a missing backend sets the shared _unavailable flag,
 * which nothing here resets, so later calls return before creating a job. After each wait in a
 * member function the lifetime watch is checked before a member is touched again.
 */
#include "account/keychain_secure_store.h"

#include <qt6keychain/keychain.h>

#include <QCoro/QCoroSignal>
#include <memory>

#include "core/diagnostics.h"

using namespace Qt::StringLiterals;

namespace {

constexpr QStringView kKeychainSecureStoreComponent = u"SecureStore";

// No secret service to talk to (no backend, no D-Bus, an error it cannot name): treated
// as "no store", so a secret is dropped rather than kept anywhere else.
bool isBackendMissing(QKeychain::Error error) {
    return error == QKeychain::NoBackendAvailable || error == QKeychain::NotImplemented ||
           error == QKeychain::OtherError;
}

template <typename JobType>
QCoro::Task<void> run(JobType *job) {
    // The caller's unique_ptr owns the job and reads its error and text after the wait; QtKeychain
    // would otherwise delete the finished job itself.
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->start();
    co_await qCoro(static_cast<QKeychain::Job *>(job), &QKeychain::Job::finished);
}

}  // namespace

KeychainSecureStore::KeychainSecureStore(QString service, std::shared_ptr<SecretServiceProbe> probe)
    : _service(std::move(service)), _probe(std::move(probe)) {}

QCoro::Task<bool> KeychainSecureStore::usable() {
    if (_unavailable) co_return false;
    // Without a probe the store counts as usable, and the first failing job decides instead.
    if (_probed || !_probe) co_return true;
    const Lifetime::Watch alive = _lifetime.watch();
    // This copy keeps the probe alive during the wait even if the store is destroyed meanwhile.
    const std::shared_ptr<SecretServiceProbe> probe = _probe;
    const bool present = co_await probe->isPresent();
    alive.check();
    _probed = true;
    // _probed is set only after the answer, so two early calls may both ask; testing the flag
    // again logs the absence once.
    if (!present && !_unavailable) {
        diag::print(kKeychainSecureStoreComponent,
                    u"No Secret Service on the session bus; secrets are not kept"_s);
        _unavailable = true;
    }
    // The flag is returned rather than the probe's answer, so a backend failure noted during the
    // wait counts too.
    co_return !_unavailable;
}

// A missing backend closes the store for later calls; another error, such as denied access, is
// only logged and the next call tries again.
void KeychainSecureStore::noteFailure(int error, const QString &text) {
    if (isBackendMissing(static_cast<QKeychain::Error>(error))) {
        if (!_unavailable)
            diag::print(kKeychainSecureStoreComponent,
                        u"No keychain service available (" + text + u"); secrets are not kept");
        _unavailable = true;
    } else {
        diag::print(kKeychainSecureStoreComponent, u"Keychain refused the request: " + text);
    }
}

QCoro::Task<std::optional<QString>> KeychainSecureStore::read(QString key) {
    const Lifetime::Watch alive = _lifetime.watch();
    const bool ready = co_await usable();
    alive.check();
    if (!ready) co_return std::nullopt;
    auto job = std::make_unique<QKeychain::ReadPasswordJob>(_service);
    job->setKey(key);
    co_await run(job.get());
    alive.check();
    if (job->error() == QKeychain::NoError) co_return job->textData();
    // An entry that was never stored is a normal answer and is not logged.
    if (job->error() != QKeychain::EntryNotFound) noteFailure(job->error(), job->errorString());
    co_return std::nullopt;
}

QCoro::Task<bool> KeychainSecureStore::write(QString key, QString value) {
    const Lifetime::Watch alive = _lifetime.watch();
    const bool ready = co_await usable();
    alive.check();
    if (!ready) co_return false;
    auto job = std::make_unique<QKeychain::WritePasswordJob>(_service);
    job->setKey(key);
    job->setTextData(value);
    co_await run(job.get());
    alive.check();
    if (job->error() == QKeychain::NoError) co_return true;
    noteFailure(job->error(), job->errorString());
    co_return false;
}

QCoro::Task<void> KeychainSecureStore::remove(QString key) {
    const Lifetime::Watch alive = _lifetime.watch();
    const bool ready = co_await usable();
    alive.check();
    if (!ready) co_return;
    auto job = std::make_unique<QKeychain::DeletePasswordJob>(_service);
    job->setKey(key);
    co_await run(job.get());
    alive.check();
    // Removing an absent entry already gives the wanted result, so it counts as success.
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        noteFailure(job->error(), job->errorString());
}
