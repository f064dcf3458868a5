/*
 * Builds the list of learned languages from the learner's roadmaps and carries a switch between
 * them through its phases. Each change copies the whole state, edits the copy and hands it to one
 * emitting method, so listeners get complete states. A switch goes from Switching to
 * RestartPending once both profile writes succeed, or to Error after trying to put the old
 * language back. Both coroutines check their lifetime watch after a wait, before they touch
 * members again.
 */
#include "frame/state/active_languages_cubit.h"

#include <QMap>

#include "account/user_profile_cubit.h"
#include "core/diagnostics.h"
#include "core/exceptions.h"
#include "data/auth/auth_repository.h"
#include "data/roadmap/roadmap_repository.h"

using namespace Qt::StringLiterals;

namespace {

QString phaseText(SwitchPhase phase) {
    switch (phase) {
        case SwitchPhase::Idle:
            return u"idle"_s;
        case SwitchPhase::Switching:
            return u"switching"_s;
        case SwitchPhase::RestartPending:
            return u"restartPending"_s;
        case SwitchPhase::Error:
            return u"error"_s;
    }
    return {};
}

}  // namespace

// Also empty when the current code has no entry, as after `requestRestart` with a code outside the
// list.
std::optional<ActiveLanguage> ActiveLanguagesState::current() const {
    if (!currentCode) return std::nullopt;
    for (const ActiveLanguage &language : languages)
        if (language.code == *currentCode) return language;
    return std::nullopt;
}

QString ActiveLanguagesState::toString() const {
    QStringList entries;
    for (const ActiveLanguage &language : languages)
        entries.append(language.code + u':' + language.cefrLevel);
    return u"ActiveLanguagesState(languages=[" + entries.join(u", ") + u"], current=" +
           currentCode.value_or(u"null"_s) + u", switch=" + phaseText(switchStatus.phase) + u'/' +
           switchStatus.targetCode.value_or(u"null"_s) + u'/' +
           switchStatus.errorMessage.value_or(u"null"_s) + u", isInitialLoading=" +
           (isInitialLoading ? u"true" : u"false") + u')';
}

ActiveLanguagesCubit::ActiveLanguagesCubit(IAuthRepository &auth, IRoadmapRepository &roadmaps,
                                           UserProfileCubit &profile, QObject *parent)
    : QObject(parent), _auth(auth), _roadmaps(roadmaps), _profile(profile) {}

void ActiveLanguagesCubit::emitState(ActiveLanguagesState next) {
    if (_state.update(std::move(next))) Q_EMIT stateChanged(_state.get());
}

QCoro::Task<> ActiveLanguagesCubit::loadFromRoadmaps() {
    const Lifetime::Watch alive = _lifetime.watch();
    IAuthRepository *auth = &_auth;
    IRoadmapRepository *roadmaps = &_roadmaps;
    ActiveLanguagesState loading = _state.get();
    loading.isInitialLoading = true;
    emitState(loading);
    try {
        const AuthUser user = co_await auth->getCurrentUser();
        alive.check();
        if (user.isEmpty()) {
            ActiveLanguagesState none = _state.get();
            none.languages.clear();
            none.currentCode.reset();
            none.isInitialLoading = false;
            emitState(none);
            co_return;
        }
        const QList<Roadmap> found = co_await roadmaps->listByUser(user.userId);
        alive.check();
        // Read after the last wait, so the level and target code are current and the reference is
        // not held across a suspension.
        const UserProfileState &profile = _profile.state();
        const QString fallbackLevel = profile.cefrLevel.value_or(QString());
        QMap<QString, QString> levels;  // ordered by code
        for (const Roadmap &roadmap : found) {
            if (!roadmap.targetLanguage || roadmap.targetLanguage->isEmpty()) continue;
            QString level = roadmap.cefrLevel.value_or(QString());
            if (level.isEmpty()) level = fallbackLevel.isEmpty() ? u"A1"_s : fallbackLevel;
            // A later roadmap for the same language replaces the earlier level. With no level in
            // the profile, es/B1, de without a level and es/B2 give de:A1 and es:B2; if the
            // profile's target is fr, the current code becomes de, the first entry.
            levels.insert(*roadmap.targetLanguage, level);
        }
        // Copied only now, so a switch status that changed during the waits is kept.
        ActiveLanguagesState next = _state.get();
        next.languages.clear();
        for (auto it = levels.cbegin(); it != levels.cend(); ++it)
            next.languages.append({it.key(), it.value()});
        next.currentCode.reset();
        if (profile.targetLanguageCode && levels.contains(*profile.targetLanguageCode))
            next.currentCode = profile.targetLanguageCode;
        else if (!next.languages.isEmpty())
            next.currentCode = next.languages.first().code;
        next.isInitialLoading = false;
        emitState(next);
    } catch (const std::exception &) {
        // The exception may have come out of a wait, so the watch is checked again before the
        // state is read.
        alive.check();
        ActiveLanguagesState failed = _state.get();
        failed.isInitialLoading = false;
        emitState(failed);
    }
}

QCoro::Task<> ActiveLanguagesCubit::switchTo(QString code) {
    const Lifetime::Watch alive = _lifetime.watch();
    const ActiveLanguagesState &current = _state.get();
    const SwitchPhase phase = current.switchStatus.phase;
    if (phase == SwitchPhase::Switching || phase == SwitchPhase::RestartPending) co_return;
    if (current.currentCode == code) co_return;
    // A copy, because `current` refers to the cell's own state, which a load may replace during
    // the waits below.
    std::optional<ActiveLanguage> entry;
    for (const ActiveLanguage &language : current.languages)
        if (language.code == code) entry = language;
    if (!entry) co_return;

    const std::optional<QString> previous = current.currentCode;
    ActiveLanguagesState switching = current;
    switching.switchStatus = {SwitchPhase::Switching, code, std::nullopt};
    emitState(switching);

    UserProfileCubit *profile = &_profile;
    // C++ allows no co_await inside a catch handler, so the failure is kept here and the old
    // language is restored after the handler.
    std::exception_ptr failure;
    try {
        co_await profile->setTargetLanguage(code);
        alive.check();
        co_await profile->setCefrLevel(entry->cefrLevel);
    } catch (...) {
        failure = std::current_exception();
    }
    // Repeated outside the try, since the catch above takes whatever is thrown inside it.
    alive.check();
    if (!failure) {
        requestRestart(code);
        co_return;
    }
    // A failed restore is only logged, so the error shown stays the one that stopped the switch.
    if (previous) {
        try {
            co_await profile->setTargetLanguage(*previous);
        } catch (...) {
            diag::print(u"ActiveLanguagesCubit",
                        u"The previous language could not be restored: "_s +
                            describeException(std::current_exception()));
        }
        alive.check();
    }
    ActiveLanguagesState failed = _state.get();
    failed.switchStatus = {SwitchPhase::Error, code, describeException(failure)};
    emitState(failed);
}

// The last step of a successful switch. Nothing in this class leads out of RestartPending:
// `switchTo` returns early, `dismissError` acts on Error alone and a load keeps the status.
void ActiveLanguagesCubit::requestRestart(const QString &code) {
    ActiveLanguagesState next = _state.get();
    next.currentCode = code;
    next.switchStatus = {SwitchPhase::RestartPending, code, std::nullopt};
    emitState(next);
}

void ActiveLanguagesCubit::dismissError() {
    if (_state.get().switchStatus.phase != SwitchPhase::Error) return;
    ActiveLanguagesState next = _state.get();
    next.switchStatus = {};
    emitState(next);
}

#include "moc_active_languages_cubit.cpp"
