/*
 * Keeps the learner's current progress, records activities as XP awards and holds back awards the
 * backend could not be reached for. Progress from the repository goes through publish, which
 * caches it and tells listeners. A failed award is stored only when it surely was not sent;
 * loadProgress and the next successful award then start sendPendingAwards, which runs one pass at
 * a time. Activities need a language, so loadProgress or getProgress has to come first.
 */
#include "roadmap/learning/learning_progress_service.h"

#include <QCoro/QCoroSignal>
#include <QMetaObject>

#include "core/diagnostics.h"
#include "core/exceptions.h"
#include "core/json_read.h"
#include "data/graphql/backend_exception.h"
#include "data/progress/pending_xp_awards.h"
#include "data/progress/progress_repository.h"

namespace {

// A missing or null entry is simply absent; any other value that is not an integer raises.
std::optional<qint64> wholeNumberEntry(const QJsonObject &metadata, QStringView key) {
    const QJsonValue value = metadata.value(key);
    if (value.isUndefined() || value.isNull()) return std::nullopt;
    if (!isJsonInteger(value)) throw FormatException(u"Expected an integer for \"" + key + u'"');
    return value.toInteger();
}

// True when the request cannot have reached the backend, so sending it again cannot count
// the award twice.
bool neverReachedBackend(const std::exception_ptr &failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const NetworkException &error) {
        return error.neverSent();
    } catch (...) {
        // An unknown failure counts as possibly delivered, as losing an award is preferred to
        // granting it twice.
        return false;
    }
}

AwardXpOptions awardOptions(const QJsonObject &metadata) {
    AwardXpOptions options;
    options.score = wholeNumberEntry(metadata, u"score");
    options.topicId = JsonRead::optionalString(metadata, u"topicId");
    options.wordsLearnedCount = wholeNumberEntry(metadata, u"wordsLearnedCount");
    return options;
}

}  // namespace

void LearningProgressService::publish(LearningProgress progress) {
    _current = progress;
    // The cache changes at once but the signal waits for the event loop, so listeners do not run
    // inside the caller. The queued call is dropped if the service is destroyed first.
    QMetaObject::invokeMethod(
        this, [this, progress = std::move(progress)] { Q_EMIT progressChanged(progress); },
        Qt::QueuedConnection);
}

QCoro::Task<> LearningProgressService::loadProgress(QString targetLanguage) {
    const Lifetime::Watch alive = _lifetime.watch();
    // Set before the fetch, so activities recorded while it runs already have their language.
    _language = targetLanguage;
    const auto fetched = co_await _repository.getProgress(targetLanguage);
    if (!alive.alive()) co_return;
    if (fetched) publish(*fetched);
    // Not awaited, so loading does not wait for kept awards.
    sendPendingAwards();
}

QCoro::Task<LearningProgress> LearningProgressService::getProgress(QString targetLanguage) {
    if (_language == targetLanguage && _current) {
        // A copy: co_return of a non-const lvalue moves from it.
        const LearningProgress cached = *_current;
        co_return cached;
    }
    const Lifetime::Watch alive = _lifetime.watch();
    const auto fetched = co_await _repository.getProgress(targetLanguage);
    // Without fetched progress the caller gets empty defaults, and the cached language and
    // progress stay as they were.
    if (!fetched) co_return LearningProgress{};
    alive.check();
    _language = targetLanguage;
    publish(*fetched);
    co_return *fetched;
}

QCoro::Task<> LearningProgressService::recordActivity(QString activityType, QJsonObject metadata) {
    if (!_language) co_return;
    const Lifetime::Watch alive = _lifetime.watch();
    PendingXpAward award;
    try {
        // Metadata is read before anything is sent, so an invalid entry drops the activity instead
        // of sending part of it.
        award = PendingXpAward{0, activityType, *_language, awardOptions(metadata)};
    } catch (const std::exception &error) {
        diag::print(u"Error recording activity: " + describeException(error));
        co_return;
    }
    std::exception_ptr failure;
    try {
        LearningProgress awarded =
            co_await _repository.awardXp(award.action, award.targetLanguage, award.options);
        if (!alive.alive()) co_return;
        publish(std::move(awarded));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive.alive()) co_return;
    if (!failure) {
        // The backend answers again: what it missed meanwhile follows, without holding up the
        // learner's action.
        sendPendingAwards();
        co_return;
    }
    if (!_pending || !neverReachedBackend(failure)) {
        diag::print(u"Error recording activity: " + describeException(failure));
        co_return;
    }
    // The date is fixed now, so an award sent days later still carries the day it was earned.
    award.options.clientLocalDate = _clock.now().toLocalDateText();
    co_await keep(std::move(award));
}

QCoro::Task<> LearningProgressService::keep(PendingXpAward award) {
    try {
        co_await _pending->add(std::move(award));
    } catch (...) {
        diag::print(u"An XP award the backend did not get could not be kept: " +
                    describeException(std::current_exception()));
    }
}

QCoro::Task<> LearningProgressService::sendPendingAwards() {
    if (!_pending) co_return;
    // A second caller joins the running pass. The local copy keeps the notice alive while it
    // waits, even after _sending is reset.
    if (const std::shared_ptr<OneShotNotice> running = _sending) {
        if (!running->hasFired()) co_await qCoro(running.get(), &OneShotNotice::fired);
        co_return;
    }
    const Lifetime::Watch alive = _lifetime.watch();
    const auto done = std::make_shared<OneShotNotice>();
    _sending = done;
    try {
        co_await sendEachPendingAward();
    } catch (...) {
        if (alive.alive())
            diag::print(u"Sending kept XP awards failed: " +
                        describeException(std::current_exception()));
    }
    // Cleared before firing, so a caller woken by the notice can start a new pass.
    if (alive.alive() && _sending == done) _sending.reset();
    done->fire();
}

QCoro::Task<> LearningProgressService::sendEachPendingAward() {
    const Lifetime::Watch alive = _lifetime.watch();
    const QList<PendingXpAward> awards = co_await _pending->all();
    alive.check();
    for (const PendingXpAward &award : awards) {
        // Out of the store before it is sent: a send that ends the process half way, or a
        // second sending, cannot award it twice.
        co_await _pending->remove(award.id);
        alive.check();
        std::optional<LearningProgress> awarded;
        std::exception_ptr failure;
        try {
            awarded =
                co_await _repository.awardXp(award.action, award.targetLanguage, award.options);
        } catch (...) {
            failure = std::current_exception();
        }
        alive.check();
        // The first unreachable send ends the pass: of awards 1, 2 and 3, if 2 fails this way, it
        // is put back and 3 was never taken out.
        if (failure && neverReachedBackend(failure)) {
            // Still away: back under its old id, so it keeps its place, oldest first.
            co_await keep(award);
            co_return;
        }
        if (failure) {
            diag::print(u"A kept XP award may have reached the backend and is not sent again: " +
                        describeException(failure));
        } else if (award.targetLanguage == _language) {
            // An award for another language still counts at the backend but must not replace the
            // progress shown for the current one.
            publish(*awarded);
        }
    }
}

#include "moc_learning_progress_service.cpp"
