/*
 * Gathers what the dashboard shows from several services into one DashboardState and turns the
 * page's taps into navigation or roadmap starts. Service signals and finished coroutines copy the
 * current state, change their own fields and hand the copy to emitState, the one place that emits
 * stateChanged. Progress also feeds two queues, timed motivations and badge dialogs, each showing
 * one entry at a time. The constructor takes a first snapshot and subscribes, start() sets off the
 * loading once, and close() stops all further publishing. Coroutines that touch members after a
 * wait check a lifetime watch first.
 */
#include "dashboard/dashboard_cubit.h"

#include <QVariant>

#include "account/account_advisor_service.h"
#include "account/user_context_service.h"
#include "account/user_profile_cubit.h"
#include "core/current_user.h"
#include "core/diagnostics.h"
#include "core/exceptions.h"
#include "data/storage/local_preferences_service.h"
#include "data/vocabulary/local_vocabulary_repository.h"
#include "data/vocabulary/vocabulary_repository.h"
#include "domain/language_constants.h"
#include "domain/record_text.h"
#include "frame/coach/coach_marks.h"
#include "frame/router/app_location.h"
#include "frame/router/app_router.h"
#include "frame/router/routes.h"
#include "roadmap/learning/learning_progress_service.h"
#include "roadmap/roadmap_cubit.h"
#include "roadmap/roadmap_state_helpers.h"
#include "settings/quota/quota_cubit.h"
#include "settings/settings_cubit.h"
#include "speech/tts_service.h"
#include "vocabulary/vocabulary_practice_request.h"

using namespace Qt::StringLiterals;

namespace {

// Tags the lines about the start button and its navigation; failures in the coroutines are logged
// under DashboardCubit instead.
constexpr QStringView kComponent = u"WelcomeCard";

void logLine(const QString &line) { diag::print(kComponent, line); }

// A profile without a target language gives an empty string, which the rest of the code tests with
// isEmpty().
QString profileTarget(const UserProfileState &profile) {
    return profile.targetLanguageCode.value_or(QString());
}

}  // namespace

// Covers only part of the state: user name, level, word, statistics and quota are left out, so two
// states that differ can print the same text.
QString DashboardState::toString() const {
    return RecordText(u"DashboardState")
        .field(u"roadmap", roadmap.toString())
        .field(u"progress", progress.toString())
        .field(u"targetLanguage", targetLanguage)
        .field(u"unlockedBadge", unlockedBadge)
        .field(u"motivation", motivation ? motivation->motivation.title : u"null"_s)
        .field(u"accountAdvice", accountAdvice)
        .toString();
}

// Roadmap, progress and profile are used without a check and must be present, while settings and
// quota may be null. The first state goes straight into the cell without a signal, as nobody can
// be connected yet.
DashboardCubit::DashboardCubit(Services services, TimerSource &timers, const Clock &clock,
                               QObject *parent)
    : QObject(parent), _services(services), _timers(timers), _clock(clock) {
    DashboardState initial;
    initial.roadmap = _services.roadmap->state();
    initial.progress = _services.progress->currentProgress().value_or(LearningProgress{});
    // Later progress is compared with this value to find rises, although the first progress signal
    // only replaces it.
    _baseline = initial.progress;
    const UserProfileState &profile = _services.profile->state();
    initial.targetLanguage = profileTarget(profile);
    initial.cefrLevel = profile.cefrLevel;
    initial.placementPending = profile.placementPending;
    if (_services.settings)
        initial.userName = _services.settings->state().userName.value_or(QString());
    if (_services.quota) initial.quota = _services.quota->state();
    (void)_state.update(initial);

    // Passing this as the context object ends the connection together with the cubit, so the
    // lambda cannot run on a destroyed holder.
    connect(_services.roadmap, &RoadmapCubit::stateChanged, this,
            [this](const RoadmapState &next) { onRoadmapState(next); });
    connect(_services.profile, &UserProfileCubit::stateChanged, this,
            [this](const UserProfileState &next) { onProfileState(next); });
    connect(_services.progress, &ILearningProgressService::progressChanged, this,
            [this](const LearningProgress &next) { onProgress(next); });
    if (_services.settings)
        connect(_services.settings, &SettingsCubit::stateChanged, this,
                [this](const SettingsState &settings) {
                    // Starting from a copy of the current state keeps the fields that other
                    // sources have set; an unchanged name makes the copy equal, and nothing is
                    // emitted.
                    DashboardState next = state();
                    next.userName = settings.userName.value_or(QString());
                    emitState(next);
                });
    if (_services.quota)
        connect(_services.quota, &QuotaCubit::stateChanged, this,
                [this](const std::optional<QuotaStatus> &quota) {
                    DashboardState next = state();
                    next.quota = quota;
                    emitState(next);
                });
    // The figures come from the device's own database: asked for as the holder is made, the
    // worker reads them while the page builds its cards, so that its first paint holds them.
    followStatistics(initial.targetLanguage);
}

DashboardCubit::~DashboardCubit() = default;

// Dropping the handles cancels the scheduled calls, so no motivation appears later. Coroutines
// still waiting may resume after this, but their emitState calls then do nothing.
void DashboardCubit::close() {
    _pendingMotivations.clear();
    _motivationTimer.reset();
    _statsWatch.reset();
    _state.close();
}

void DashboardCubit::emitState(DashboardState next) {
    if (_state.isClosed()) return;
    // The new state is stored before the signal goes out, so a listener that reads state() sees
    // the same value it was sent.
    if (_state.update(std::move(next))) Q_EMIT stateChanged(state());
}

// Runs its body once, however often the page calls it. The coroutines started here run at once up
// to their first wait and go on by themselves, as QCoro tasks do when the returned task is
// dropped.
void DashboardCubit::start() {
    if (_started) return;
    _started = true;
    const UserProfileState &profile = _services.profile->state();
    const QString target = profileTarget(profile);
    const bool configured =
        profile.onboardingCompletedAt && profile.isLearningProfileConfigured() && !target.isEmpty();
    logLine(u"first frame: roadmap "_s +
            state().roadmap.roadmap.value_or(Roadmap{}).id.value_or(u"null"_s) + u", loading "_s +
            (state().roadmap.isLoading ? u"true"_s : u"false"_s));
    // A configured profile reloads progress and roadmap in any case. Otherwise the roadmap is
    // requested only when a language is known and no roadmap is there or on its way.
    if (configured) {
        _services.progress->loadProgress(target);
        RoadmapLoadOptions options;
        options.cefrLevel = profile.cefrLevel;
        _services.roadmap->loadRoadmap(target, options);
    } else if (!state().roadmap.roadmap && !state().roadmap.isLoading && !target.isEmpty()) {
        logLine(u"triggering the first roadmap load"_s);
        RoadmapLoadOptions options;
        options.cefrLevel = profile.cefrLevel;
        _services.roadmap->loadRoadmap(target, options);
    }
    // Does nothing when the constructor already follows this language; it matters when the profile
    // changed in a way that left no watch.
    followStatistics(target);
    loadSeenBadges();
    loadWord();
    checkAccountAdvice();
}

// Callers get a usable reference even without a coach mark service; the fallback is static, so the
// reference stays valid after the return.
ICoachMarks &DashboardCubit::coachMarks() const {
    static AllToursSeen none;
    return _services.coachMarks ? *_services.coachMarks : none;
}

// Asks for the same profile conditions as start(), except that the target language is not tested
// here.
bool DashboardCubit::coachTourWanted() const {
    const UserProfileState &profile = _services.profile->state();
    return profile.onboardingCompletedAt && profile.isLearningProfileConfigured();
}

// Looks up the identity, then asks the advisor about it. Either service missing, a failure or an
// empty answer leaves the state as it was.
QCoro::Task<> DashboardCubit::checkAccountAdvice() {
    const Lifetime::Watch alive = _lifetime.watch();
    AccountAdvisorService *advisor = _services.accountAdvisor;
    CurrentUser *currentUser = _services.currentUser;
    if (!advisor || !currentUser) co_return;
    try {
        const QString sub = co_await currentUser->sub();
        // The cubit may be gone after any wait, so the check has to come before the next use of a
        // member; it raises ReleasedError, which ends the coroutine quietly.
        alive.check();
        const std::optional<AccountAdvice> advice = co_await advisor->check(sub);
        alive.check();
        if (!advice) co_return;
        // Kept before the advice is published, because a listener may dismiss it at once and the
        // dismissal needs this identity.
        _adviceSub = sub;
        DashboardState next = state();
        next.accountAdvice = DashboardRules::providerNames(advice->otherProviders);
        emitState(next);
    } catch (const ReleasedError &) {
    } catch (const std::exception &) {
        // Without an identity or an answer there is simply no advice.
    }
}

void DashboardCubit::dismissAccountAdvice() {
    if (!state().accountAdvice) return;
    // The identity is passed by value, so the coroutine holds its own copy while the write is
    // under way.
    storeAdviceDismissal(_adviceSub);
    closeAccountAdvice();
}

// Hides the advice without storing anything; only dismissAccountAdvice records that the user
// declined it.
void DashboardCubit::closeAccountAdvice() {
    DashboardState next = state();
    next.accountAdvice.reset();
    emitState(next);
}

QCoro::Task<> DashboardCubit::storeAdviceDismissal(QString sub) {
    // The advisor outlives the page, so the write finishes even when the page closes first.
    AccountAdvisorService *advisor = _services.accountAdvisor;
    try {
        // No member is touched after this wait, so no lifetime watch is needed. The advisor is
        // present, since advice reaches the state only through it.
        co_await advisor->dismiss(sub);
    } catch (const std::exception &error) {
        diag::print(u"DashboardCubit", u"advice dismissal: "_s + describeException(error));
    }
}

void DashboardCubit::onRoadmapState(const RoadmapState &published) {
    // Both states are copied before emitState: the old one is about to be overwritten, and the
    // published reference could change if a listener acts on the roadmap.
    const RoadmapState previous = state().roadmap;
    const RoadmapState next = published;
    DashboardState changed = state();
    changed.roadmap = next;
    emitState(changed);
    // Only a start made by tapNextStep raises this flag, so roadmap changes with another cause
    // refresh the page without navigating.
    if (!_followingStart) return;
    // Only a new id counts as an arrival: going from none to s1 is one, and a further state that
    // still carries s1 is not.
    const bool scenarioArrived =
        next.generatedScenarioId && next.generatedScenarioId != previous.generatedScenarioId;
    const bool pathArrived = next.navigationPath && next.navigationPath != previous.navigationPath;
    const QString target = state().targetLanguage;
    // A path takes precedence when a path and a scenario arrive in the same state.
    if (pathArrived) {
        // Lowered before the navigation, so a roadmap state published during it cannot open the
        // page a second time.
        _followingStart = false;
        logLine(u"navigating to "_s + *next.navigationPath);
        const QUrl location = AppLocation::fromText(*next.navigationPath);
        _services.roadmap->openPath(_services.router, location, target, _lifetime.watch());
    } else if (scenarioArrived && next.roadmap) {
        _followingStart = false;
        logLine(u"generated content ready: "_s + *next.generatedScenarioId);
        // Without a step index the lesson opens at step 0.
        RoadmapState located = next;
        if (!located.loadingStepIndex) located.loadingStepIndex = 0;
        const QUrl location = lessonLocationFor(located).value_or(QUrl());
        // The location was built with step 0 filled in, but the call receives the original index,
        // which may be empty.
        _services.roadmap->openLesson(_services.router, location, next.loadingStepIndex, target,
                                      _lifetime.watch());
    } else if (!next.isLoading && (next.error || next.loadingStepIndex) &&
               !next.generatedScenarioId && !next.navigationPath && previous.isLoading) {
        // A start that failed keeps its marks in the roadmap's holder; clear them so the button
        // takes taps again.
        _followingStart = false;
        // Reached when loading has just ended with an error or a leftover step index and nothing
        // to open: loading with index 2, then not loading, still index 2 and no scenario. The flag
        // is already down, so what the reset publishes only refreshes the page.
        _services.roadmap->resetGeneration();
    }
}

void DashboardCubit::onProfileState(const UserProfileState &profile) {
    const QString target = profileTarget(profile);
    DashboardState next = state();
    // Compared before the field is overwritten. A change of level alone is published but causes no
    // reload.
    const bool languageChanged = target != next.targetLanguage;
    next.targetLanguage = target;
    next.cefrLevel = profile.cefrLevel;
    next.placementPending = profile.placementPending;
    emitState(next);
    if (!languageChanged) return;
    // Called for an empty language too, which ends the old watch and clears its figures; the
    // reload below needs a real language.
    followStatistics(target);
    if (!target.isEmpty()) reloadForLanguage(target, profile.cefrLevel);
}

// The arguments are taken by value because the coroutine outlives the call, and references to the
// caller's values could dangle after the first wait.
QCoro::Task<> DashboardCubit::reloadForLanguage(QString language, std::optional<QString> level) {
    const Lifetime::Watch alive = _lifetime.watch();
    try {
        // Not awaited, so progress and roadmap load side by side; new progress comes back through
        // the progressChanged connection.
        _services.progress->loadProgress(language);
        const QString cefrLevel = level.value_or(QString());
        co_await _services.roadmap->loadAndRefresh(cefrLevel, language);
        alive.check();
    } catch (const ReleasedError &) {
    } catch (const std::exception &error) {
        diag::print(u"DashboardCubit", describeException(error));
    }
}

void DashboardCubit::followStatistics(const QString &language) {
    // The same language is skipped while its watch exists. Without a watch a non-empty language is
    // tried again, and an empty one has nothing to follow.
    if (language == _statsLanguage && (_statsWatch || language.isEmpty())) return;
    _statsLanguage = language;
    // The old watch goes before the new one is made, so figures of the previous language cannot
    // reach the state any more.
    _statsWatch.reset();
    DashboardState next = state();
    next.stats.reset();
    // Stays false without a language or a local vocabulary, which tells figures that are still to
    // come from figures that nobody supplies.
    next.statsFollowed = false;
    if (!language.isEmpty() && _services.localVocabulary) {
        _statsWatch = _services.localVocabulary->watchStatistics(language);
        next.statsFollowed = true;
        connect(_statsWatch.get(), &VocabularyStatsWatch::statsChanged, this,
                [this](const VocabularyStats &stats) {
                    DashboardState changed = state();
                    changed.stats = stats;
                    emitState(changed);
                });
    }
    emitState(next);
}

// Publishes the progress, schedules a motivation for each rise since the last one, then looks for
// new badges.
void DashboardCubit::onProgress(const LearningProgress &progress) {
    DashboardState next = state();
    next.progress = progress;
    emitState(next);
    // The first progress only sets the baseline, so what the user had already reached is not
    // announced as a rise.
    if (_primed) {
        // An empty slot is inserted first because the callback must capture its own position to
        // erase itself. The container therefore has to keep iterators valid while other slots come
        // and go.
        for (const DashboardRules::Motivation &motivation :
             DashboardRules::motivationsFor(_baseline, progress)) {
            // Each rise shows two seconds later, in the order the rises arose.
            auto slot = _pendingMotivations.insert(_pendingMotivations.end(), nullptr);
            *slot = _timers.callAfter(kMotivationDelay, [this, motivation, slot] {
                // Erasing the slot ends this call's closure: only locals are used after it.
                DashboardCubit *self = this;
                // The motivation belongs to the closure, so it is copied into the queue before the
                // slot is erased.
                self->_motivationQueue.append(motivation);
                self->_pendingMotivations.erase(slot);
                self->showNextMotivation();
            });
        }
    }
    // Moving the baseline every time reports a rise once: with values 2, 3, 3 the second call
    // compares 2 with 3 and the third 3 with 3.
    _baseline = progress;
    _primed = true;
    considerBadges();
}

// Shows one motivation at a time; while one is visible the others wait in the queue until
// dismissMotivation calls back here.
void DashboardCubit::showNextMotivation() {
    if (_motivationQueue.isEmpty() || state().motivation || _state.isClosed()) return;
    const ShownMotivation shown{_nextHandle++, _motivationQueue.takeFirst()};
    DashboardState next = state();
    next.motivation = shown;
    emitState(next);
    // The timer captures the handle rather than the text, so it can end only the motivation it was
    // started for.
    const quint64 handle = shown.handle;
    _motivationTimer =
        _timers.callAfter(kMotivationStay, [this, handle] { dismissMotivation(handle); });
}

void DashboardCubit::dismissMotivation(quint64 handle) {
    // A late call for an entry already replaced is ignored: once handle 8 is showing, dismissing 7
    // changes nothing.
    if (!state().motivation || state().motivation->handle != handle) return;
    // When the timer itself made this call, the reset destroys the scheduled call that is running;
    // QtTimerSource allows for that by running the callback from a local.
    _motivationTimer.reset();
    DashboardState next = state();
    next.motivation.reset();
    emitState(next);
    showNextMotivation();
}

QCoro::Task<> DashboardCubit::loadSeenBadges() {
    const Lifetime::Watch alive = _lifetime.watch();
    try {
        std::optional<QStringList> stored;
        if (_services.preferences) stored = co_await _services.preferences->getSeenBadgeIds();
        alive.check();
        const QStringList ids = stored.value_or(QStringList());
        // An engaged set, even an empty one, means the stored badges are known. If reading fails
        // it stays unset and considerBadges celebrates nothing, rather than treating old badges as
        // new.
        _seen = QSet<QString>(ids.cbegin(), ids.cend());
        considerBadges();
    } catch (const ReleasedError &) {
    } catch (const std::exception &error) {
        diag::print(u"DashboardCubit", u"seen badges: "_s + describeException(error));
    }
}

// Waits until the seen badges are loaded and no celebration is running. Badges earned during one
// are picked up when closeUnlockDialog calls this again.
void DashboardCubit::considerBadges() {
    if (!_seen || _celebrating || _state.isClosed()) return;
    const DashboardRules::BadgeCelebration decision =
        DashboardRules::celebrateBadges(state().progress.earnedBadges, *_seen, _clock.now());
    if (!decision.storeSeen) return;
    // Updated before the write has finished, so progress arriving meanwhile is measured against
    // the new set and does not pick the same badges twice.
    _seen = decision.storeSeen;
    storeSeenThenCelebrate(*decision.storeSeen, decision.fresh);
}

QCoro::Task<> DashboardCubit::storeSeenThenCelebrate(QSet<QString> seen, QStringList fresh) {
    const Lifetime::Watch alive = _lifetime.watch();
    // Raised before the first wait, so considerBadges is already held back while the ids are being
    // stored.
    if (!fresh.isEmpty()) _celebrating = true;
    try {
        QStringList ids(seen.cbegin(), seen.cend());
        // A QSet has no fixed order, and sorting makes equal sets give equal stored lists.
        ids.sort();
        // Stored before any dialog shows, so a badge is never celebrated twice.
        if (_services.preferences) co_await _services.preferences->setSeenBadgeIds(ids);
        alive.check();
    } catch (const ReleasedError &) {
        co_return;
    } catch (const std::exception &error) {
        diag::print(u"DashboardCubit", u"storing seen badges: "_s + describeException(error));
    }
    // With nothing fresh only the stored set needed updating. A failed write is logged and does
    // not stop the celebration.
    if (fresh.isEmpty()) co_return;
    _unlockQueue = fresh;
    // The same method opens the first dialog, since closing means moving on to the next queued
    // badge.
    closeUnlockDialog();
}

// With badges A and B queued, the first call shows A, the second B, and the third clears the
// dialog and ends the celebration.
void DashboardCubit::closeUnlockDialog() {
    DashboardState next = state();
    next.unlockedBadge.reset();
    if (!_unlockQueue.isEmpty()) {
        next.unlockedBadge = _unlockQueue.takeFirst();
    } else if (_celebrating) {
        // Has to be lowered before considerBadges, which returns at once while it is up.
        _celebrating = false;
        emitState(next);
        considerBadges();
        return;
    }
    emitState(next);
}

QCoro::Task<> DashboardCubit::loadWord() {
    const Lifetime::Watch alive = _lifetime.watch();
    std::optional<VocabularyWord> word;
    try {
        if (_services.userContext && _services.vocabulary) {
            const LearningProfile profile = _services.userContext->learningProfile();
            const QString target = profile.targetLanguage();
            const std::optional<QString> source = profile.nativeLanguage();
            const QList<VocabularyWord> pool =
                co_await _services.vocabulary->getForTraining(target, 30, source);
            alive.check();
            // The day follows the user's local calendar rather than UTC, so the date changes at
            // local midnight.
            const QDate today = _clock.now().toLocal().date();
            if (const std::optional<int> index =
                    DashboardRules::wordOfTheDayIndex(today, pool.size()))
                word = pool.at(*index);
        }
    } catch (const ReleasedError &) {
        co_return;
    } catch (const std::exception &) {
        // An unconfigured profile or a failed pool shows the empty text.
    }
    // Read after the wait, so changes made meanwhile are kept. Every outcome but a released cubit
    // gets here, which ends the loading mark even without a word.
    DashboardState next = state();
    next.wordLoading = false;
    next.word = word;
    emitState(next);
}

void DashboardCubit::pronounceWord() {
    if (!state().word || !_services.tts || !_services.userContext) return;
    try {
        const QString language = _services.userContext->learningProfile().targetLanguage();
        // Word and language are copied into the coroutine, so a state change during playback does
        // not affect them.
        speak(state().word->word, language);
    } catch (const std::exception &) {
        // Nothing to say without a profile.
    }
}

QCoro::Task<> DashboardCubit::speak(QString word, QString language) {
    try {
        const QString normalised = LanguageConstants::normalize(language);
        const std::optional<QString> voice;
        co_await _services.tts->speak(word, normalised, voice, TtsMode::vocab);
    } catch (...) {
        // Speech failures, a quota refusal included, are silent here.
    }
}

void DashboardCubit::tapNextStep() {
    const DashboardState &current = state();
    // A start that is still loading swallows further taps.
    if (DashboardRules::nextStepButton(current.roadmap, false).loading) return;
    const std::optional<Roadmap> &roadmap = current.roadmap.roadmap;
    const std::optional<NextActivity> bookmark =
        roadmap ? DashboardRules::resumeBookmark(*roadmap) : std::optional<NextActivity>();
    logLine(u"tap, roadmap "_s + (roadmap ? roadmap->id.value_or(u"null"_s) : u"null"_s));
    // Without an activity to resume the tap opens the scenarios page, and the following flag stays
    // as it was.
    if (!bookmark) {
        logLine(u"no active activity"_s);
        push(RoutePaths::kScenarios.toString());
        return;
    }
    // Copied, because starting it may publish a new roadmap and replace the state that the
    // reference above points into.
    const RoadmapStep step = roadmap->steps.at(bookmark->stepIndex);
    const int stepIndex = static_cast<int>(bookmark->stepIndex);
    // Raised before the start call, so a roadmap state published during that call is already
    // followed.
    _followingStart = true;
    if (!bookmark->satelliteIndex) {
        logLine(u"starting step "_s + step.title + u" at "_s + QString::number(stepIndex));
        _services.roadmap->startStep(step, stepIndex);
        return;
    }
    const int satelliteIndex = static_cast<int>(*bookmark->satelliteIndex);
    // Relies on resumeBookmark naming a satellite only for a step that has satellites.
    const RoadmapSatelliteStep satellite = step.satelliteSteps->at(satelliteIndex);
    logLine(u"starting satellite "_s + satellite.title + u" at "_s + QString::number(stepIndex) +
            u"/"_s + QString::number(satelliteIndex));
    _services.roadmap->startSatelliteStep(stepIndex, satellite, satelliteIndex);
}

void DashboardCubit::push(const QString &location) { pushAndForget(location); }

// Owns its copy of the location and touches no member after the wait, so it needs no lifetime
// watch; a failed push is only logged.
QCoro::Task<> DashboardCubit::pushAndForget(QString location) {
    try {
        const QUrl url = AppLocation::fromText(location);
        co_await _services.router->push(url);
    } catch (const std::exception &error) {
        diag::print(u"DashboardCubit", u"push: "_s + describeException(error));
    }
}

// The index is the option's position on the page, so the cases must keep the page's order; other
// values do nothing.
void DashboardCubit::openLearningOption(int index) {
    switch (index) {
        case 0:
            push(RoutePaths::kFlashcards.toString());
            break;
        case 1:
            push(RoutePaths::kFlashcards.toString() + u"?mode=cram"_s);
            break;
        case 2:
            push(RoutePaths::kVocabulary.toString());
            break;
        case 3:
            openDrill();
            break;
        default:
            break;
    }
}

QCoro::Task<> DashboardCubit::openDrill() {
    const Lifetime::Watch alive = _lifetime.watch();
    try {
        if (!_services.userContext) co_return;
        const LearningProfile profile = _services.userContext->learningProfile();
        // The progress reloaded afterwards is the one of the language active now.
        const QString remembered = state().targetLanguage;
        VocabularyPracticeRequest request{{}, profile.targetLanguage(), profile.nativeLanguage()};
        const QUrl location = locationOf(RoutePaths::kVocabularyPractice);
        const QVariant extra = QVariant::fromValue(request);
        co_await _services.router->push(location, extra);
        alive.check();
        // Practice may have changed the progress, so it is loaded again once the push has
        // finished, unless the cubit is gone or no language was set.
        if (!remembered.isEmpty()) co_await _services.progress->loadProgress(remembered);
    } catch (const ReleasedError &) {
    } catch (const std::exception &error) {
        diag::print(u"DashboardCubit", u"drill: "_s + describeException(error));
    }
}

void DashboardCubit::openTutor() { push(RoutePaths::kTutor.toString()); }

// Ignores the tap while a roadmap is being generated; showRoadmap opens the same page without that
// condition.
void DashboardCubit::openRoadmap() {
    if (state().roadmap.isGenerating) return;
    push(RoutePaths::kRoadmap.toString());
}

void DashboardCubit::showRoadmap() { push(RoutePaths::kRoadmap.toString()); }

void DashboardCubit::openSettings() { push(RoutePaths::kSettings.toString()); }

void DashboardCubit::goTo(const QString &location) {
    _services.router->go(AppLocation::fromText(location));
}

#include "moc_dashboard_cubit.cpp"
