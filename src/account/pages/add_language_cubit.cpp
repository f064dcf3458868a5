/*
 * Drives the steps of adding a language to a learner's profile. Each action copies the current
 * flow, changes the copy and emits it through emitFlow() and emitState(), so listeners receive
 * whole states. Signals from the profile and the active languages keep the state current, and
 * open() starts the flow once the profile has loaded. commit() then saves the picks one after
 * another, builds the roadmap and requests a restart, while failCommit() makes the form usable
 * again after a failure.
 */
#include "account/pages/add_language_cubit.h"

#include <utility>

#include "account/user_profile_cubit.h"
#include "core/diagnostics.h"
#include "core/exceptions.h"
#include "domain/record_text.h"
#include "frame/router/app_router.h"
#include "frame/state/active_languages_cubit.h"

using namespace Qt::StringLiterals;

namespace {

QSet<QString> codesOf(const ActiveLanguagesState &state) {
    QSet<QString> codes;
    for (const ActiveLanguage &language : state.languages) codes.insert(language.code);
    return codes;
}

}  // namespace

QString AddLanguageState::toString() const {
    // Indexed by the numeric value of the step, so the names must stay in the order of the enum
    // and a new step needs its name here.
    static const char16_t *const steps[] = {u"pickNative", u"pickLanguage", u"pickProficiency",
                                            u"pickMotivation"};
    QStringList active(activeCodes.cbegin(), activeCodes.cend());
    // A QSet has no fixed order; sorting gives equal states the same text.
    active.sort();
    return RecordText(u"AddLanguageState")
        .field(u"opened", opened)
        .field(u"nativeLanguageCode", nativeLanguageCode)
        .field(u"activeCodes", active)
        .field(u"step", steps[static_cast<int>(flow.step)])
        .field(u"nativeFirst", flow.nativeFirst)
        .field(u"isFirstLanguage", flow.isFirstLanguage)
        .field(u"estimateBand", flow.estimateBand)
        .field(u"resumingTarget", flow.resumingTarget)
        .field(u"targetCode", flow.targetCode)
        .field(u"cefrLevel", flow.cefrLevel)
        .field(u"motivation", flow.motivation.code)
        .field(u"profession", flow.motivation.profession)
        .field(u"shakeMotivation", flow.shakeMotivation)
        .field(u"committing", flow.committing)
        .field(u"errorKey", flow.errorKey)
        .field(u"alreadyLearningCode", flow.alreadyLearningCode)
        .field(u"statusKey", flow.statusKey)
        .toString();
}

AddLanguageCubit::AddLanguageCubit(UserProfileCubit &profile, ActiveLanguagesCubit &activeLanguages,
                                   std::unique_ptr<IRoadmapBuilder> roadmap, AppRouter &router,
                                   QObject *parent)
    : QObject(parent),
      _profile(profile),
      _activeLanguages(activeLanguages),
      _roadmap(std::move(roadmap)),
      _router(router),
      _state(AddLanguageState{.nativeLanguageCode = profile.state().nativeLanguageCode,
                              .activeCodes = codesOf(activeLanguages.state())}) {
    // The signals report only later changes, which is why the initial state above is read from
    // both sources directly.
    followSources();
}

AddLanguageCubit::~AddLanguageCubit() { close(); }

void AddLanguageCubit::emitState(AddLanguageState next) {
    // The new state was moved into the cell, so the signal carries the cell's own value.
    if (_state.update(std::move(next))) Q_EMIT stateChanged(_state.get());
}

void AddLanguageCubit::emitFlow(AddLanguageFlow flow) {
    AddLanguageState next = _state.get();
    next.flow = std::move(flow);
    emitState(std::move(next));
}

void AddLanguageCubit::followSources() {
    connect(&_profile, &UserProfileCubit::stateChanged, this,
            [this](const UserProfileState &profile) {
                AddLanguageState next = _state.get();
                next.nativeLanguageCode = profile.nativeLanguageCode;
                emitState(std::move(next));
                // An opening asked for while the profile was loading is tried again on each
                // profile change until it succeeds.
                if (_openRequested && !_state.get().opened) openNow();
            });
    connect(&_activeLanguages, &ActiveLanguagesCubit::stateChanged, this,
            [this](const ActiveLanguagesState &languages) {
                AddLanguageState next = _state.get();
                // Only the set of codes follows the list; a flow that is already open is not
                // opened again from it.
                next.activeCodes = codesOf(languages);
                emitState(std::move(next));
            });
}

void AddLanguageCubit::open() {
    // The request is remembered because openNow() may return without opening; once the flow is
    // open, further calls change nothing.
    _openRequested = true;
    if (!_state.get().opened) openNow();
}

void AddLanguageCubit::openNow() {
    // A profile still loading would read as empty and ask a returning learner for the native
    // language again: the opening waits for it.
    const UserProfileState &profile = _profile.state();
    if (profile.isLoading) return;
    AddLanguageFlow::Opening opening;
    opening.nativeLanguageCode = profile.nativeLanguageCode;
    opening.targetLanguageCode = profile.targetLanguageCode;
    if (profile.placementEstimate) opening.placementBand = profile.placementEstimate->cefrBand;
    // A list that is still loading counts as empty: a first language.
    const ActiveLanguagesState &languages = _activeLanguages.state();
    if (!languages.isInitialLoading) opening.activeCodes = codesOf(languages);
    AddLanguageState next = _state.get();
    next.opened = true;
    next.flow = AddLanguageFlow::opened(opening);
    next.nativeLanguageCode = profile.nativeLanguageCode;
    emitState(std::move(next));
}

// The flow decides on a copy: a move is emitted, leaving navigates, and another outcome changes
// nothing.
void AddLanguageCubit::back() {
    AddLanguageFlow flow = _state.get().flow;
    const AddLanguageFlow::Back outcome = flow.back();
    if (outcome == AddLanguageFlow::Back::Moved) emitFlow(std::move(flow));
    if (outcome != AddLanguageFlow::Back::Leave) return;
    // With no page underneath there is nothing to pop, so the root page is opened instead.
    if (_router.canPop())
        _router.pop();
    else
        _router.go(locationOf(RoutePaths::kRoot));
}

QCoro::Task<> AddLanguageCubit::pickNative(QString code) {
    const Lifetime::Watch alive = _lifetime.watch();
    UserProfileCubit *profile = &_profile;
    try {
        co_await profile->setNativeLanguage(code);
    } catch (...) {
        // A failed save is only logged, and the learner still moves on to the next step.
        diag::print(u"AddLanguagePage", u"Could not store the native language: "_s +
                                            describeException(std::current_exception()));
    }
    if (!alive.alive()) co_return;
    // The flow is read after the wait, so changes emitted in the meantime are not overwritten.
    AddLanguageFlow flow = _state.get().flow;
    flow.pickedNative();
    emitFlow(std::move(flow));
}

void AddLanguageCubit::pickTarget(const QString &code) {
    AddLanguageFlow flow = _state.get().flow;
    flow.pickedTarget(code, _state.get().activeCodes);
    emitFlow(std::move(flow));
}

void AddLanguageCubit::pickLevel(const QString &code) {
    AddLanguageFlow flow = _state.get().flow;
    flow.pickedLevel(code);
    emitFlow(std::move(flow));
}

void AddLanguageCubit::changeMotivation(MotivationSelection selection) {
    AddLanguageFlow flow = _state.get().flow;
    flow.motivationChanged(std::move(selection));
    emitFlow(std::move(flow));
}

QCoro::Task<> AddLanguageCubit::switchInstead() {
    const std::optional<QString> known = _state.get().flow.alreadyLearningCode;
    if (!known) co_return;
    const Lifetime::Watch alive = _lifetime.watch();
    ActiveLanguagesCubit *active = &_activeLanguages;
    const QString code = *known;
    try {
        co_await active->switchTo(code);
        // If the holder was released during the switch, this raises ReleasedError, which is
        // swallowed below, and the router is not touched.
        alive.check();
        _router.go(locationOf(RoutePaths::kRoadmap));
    } catch (const ReleasedError &) {
    } catch (...) {
        // A failed switch stays on the page and leaves the state as it was.
        diag::print(u"AddLanguagePage",
                    u"Switch failed: "_s + describeException(std::current_exception()));
    }
}

QCoro::Task<> AddLanguageCubit::commit() {
    AddLanguageFlow flow = _state.get().flow;
    // This guard relies on committing being emitted before the first wait below; without it a
    // second tap would start the same writes again.
    if (flow.committing) co_return;
    // The motivation is checked first, so an incomplete one is signalled by the shake even when
    // the target or level is missing too.
    if (!flow.motivation.isCommittable()) {
        flow.shakeMotivation = true;
        emitFlow(std::move(flow));
        co_return;
    }
    if (!flow.targetCode || !flow.cefrLevel) {
        flow.errorKey = u"add_language.error.missing_fields"_s;
        emitFlow(std::move(flow));
        co_return;
    }
    // Every wait below is on an object of the composition, which a restart may release with
    // this holder while the wait runs: each resumption checks the watch before going on.
    const Lifetime::Watch alive = _lifetime.watch();
    UserProfileCubit *profile = &_profile;
    IRoadmapBuilder *roadmap = _roadmap.get();
    ActiveLanguagesCubit *active = &_activeLanguages;
    // The picks are copied before flow is moved away, and they stay the same for the whole commit
    // whatever the state does during the waits.
    const QString target = *flow.targetCode;
    const QString level = *flow.cefrLevel;
    const bool firstLanguage = flow.isFirstLanguage;
    const MotivationSelection motivation = flow.motivation;
    flow.committing = true;
    flow.errorKey.reset();
    flow.statusKey = u"add_language.status.saving"_s;
    emitFlow(std::move(flow));
    try {
        co_await profile->setTargetLanguage(target);
        alive.check();
        co_await profile->setCefrLevel(level);
        alive.check();
        if (firstLanguage) {
            co_await profile->markPlacementPending();
            alive.check();
        }
        const QString motivationCode = motivation.code.value_or(QString());
        co_await profile->setMotivation(motivationCode);
        alive.check();
        // The profession is written only for "work", where isCommittable() has ensured it is not
        // blank: " nurse " is saved as "nurse". For other motivations the stored profession is
        // left alone.
        if (motivation.code == u"work"_s) {
            const QString profession = motivation.profession.value_or(QString()).trimmed();
            co_await profile->setProfession(profession);
            alive.check();
        }
        // The profile is complete before the roadmap is built. If a later step fails, these writes
        // remain and a new commit repeats them.
        co_await profile->markOnboardingCompleted();
        alive.check();
        showCommitStatus(u"add_language.status.building"_s);
        co_await roadmap->build(level, target);
        alive.check();
        // A build can also end in a failure without raising, so its result is asked for; returning
        // here skips the reload and the restart.
        if (const std::optional<QString> failure = roadmap->failure()) {
            diag::print(u"AddLanguagePage", u"Roadmap failed: "_s + *failure);
            failCommit(u"add_language.error.roadmap"_s);
            co_return;
        }
        showCommitStatus(u"add_language.status.almost_ready"_s);
        co_await active->loadFromRoadmaps();
        alive.check();
        // On success committing stays set, so the form accepts no second commit while the restart
        // is pending.
        active->requestRestart(target);
    } catch (const ReleasedError &) {
    } catch (...) {
        diag::print(u"AddLanguagePage",
                    u"Commit failed: "_s + describeException(std::current_exception()));
        // The exception may arrive after the holder is gone, and failCommit() uses its members.
        if (alive.alive()) failCommit(u"add_language.error.generic"_s);
    }
}

void AddLanguageCubit::showCommitStatus(const QString &statusKey) {
    // Starting from the current flow keeps committing set and changes only the status line.
    AddLanguageFlow flow = _state.get().flow;
    flow.statusKey = statusKey;
    emitFlow(std::move(flow));
}

void AddLanguageCubit::failCommit(const QString &errorKey) {
    AddLanguageFlow flow = _state.get().flow;
    // Clearing committing lets the learner try again; the target, level and motivation are kept.
    flow.committing = false;
    flow.statusKey.reset();
    flow.errorKey = errorKey;
    emitFlow(std::move(flow));
}

#include "moc_add_language_cubit.cpp"
