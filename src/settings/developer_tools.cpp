/*
 * Runs the developer actions against the shared holders and repositories and reports what came of
 * them. An action builds a notice with keyed or written, tell logs and signals it, and
 * developerNoticeText turns it into the text to show. The coroutines watch the tools' lifetime:
 * check leaves through an exception, while alive allows a quiet return. Failures of the awaited
 * work are caught inside the actions and end as a log line or a failure notice. The onboarding
 * reset differs in following the holders' lifetimes instead of its own until the final notice.
 */
#include "settings/developer_tools.h"

#include <QPointer>

#include "account/user_profile_cubit.h"
#include "core/diagnostics.h"
#include "core/exceptions.h"
#include "data/auth/auth_repository.h"
#include "data/listening/listening_repository.h"
#include "data/roadmap/roadmap_repository.h"
#include "domain/language_constants.h"
#include "frame/coach/coach_marks.h"
#include "frame/i18n/transloco.h"
#include "frame/service_registry.h"
#include "frame/state/active_languages_cubit.h"
#include "roadmap/roadmap_cubit.h"

using namespace Qt::StringLiterals;

namespace {

constexpr QStringView kComponent = u"DeveloperTools";
constexpr QStringView kErrorPlaceholder = u"__ERROR__";

using Tone = DeveloperNotice::Tone;

// The text is a translation key here, and the error stays apart from the arguments because
// developerNoticeText inserts it in a separate step.
DeveloperNotice keyed(Tone tone, QString key, QList<std::pair<QString, QString>> args = {},
                      std::optional<QString> error = std::nullopt) {
    return {tone, std::move(key), false, std::move(args), std::move(error)};
}

DeveloperNotice written(Tone tone, QString text) {
    return {tone, std::move(text), true, {}, std::nullopt};
}

}  // namespace

// Quotes mark a literal text, so the log tells it from a translation key. A preset notice for
// German A1 ends in "lang=de, level=a1)".
QString DeveloperNotice::toString() const {
    QStringList parts{literal ? u'"' + text + u'"' : text};
    for (const auto &[name, value] : args) parts.append(name + u'=' + value);
    if (error) parts.append(u"error="_s + *error);
    const QString toneName = tone == Tone::success ? u"success"_s
                             : tone == Tone::info  ? u"info"_s
                                                   : u"failure"_s;
    return u"DeveloperNotice("_s + toneName + u", " + parts.join(u", ") + u')';
}

DeveloperPreset DeveloperPreset::germanA1() {
    return {u"de"_s, u"en"_s, u"a1"_s, {u"Travel"_s, u"Food"_s, u"Culture"_s}};
}

DeveloperPreset DeveloperPreset::spanishC1() {
    return {u"es"_s, u"en"_s, u"c1"_s, {u"Business"_s, u"Technology"_s, u"Science"_s}};
}

// Services holds references, so the registered objects have to outlive the tools.
DeveloperTools::Services DeveloperTools::Services::fromRegistry(ServiceRegistry &registry) {
    return {registry.get<UserProfileCubit>(),     registry.get<ActiveLanguagesCubit>(),
            registry.get<RoadmapCubit>(),         registry.get<IRoadmapRepository>(),
            registry.get<IListeningRepository>(), registry.get<IAuthRepository>(),
            registry.get<ICoachMarks>()};
}

DeveloperTools::DeveloperTools(Services services, QObject *parent)
    : QObject(parent), _services(services) {}

DeveloperTools::~DeveloperTools() { close(); }

void DeveloperTools::tell(DeveloperNotice message) {
    // Logged before the signal, so the outcome is on record before a listener reacts to it.
    diag::print(kComponent, message.toString());
    Q_EMIT notice(message);
}

QString DeveloperTools::languageDisplayName(const QString &code) {
    const std::optional<Language> language = LanguageConstants::getByCode(code);
    return language ? language->nativeName : code.toUpper();
}

// Applies the same test for a missing or empty code as deleteCurrentRoadmap, so a name is offered
// just when that action would go on to look for a roadmap.
std::optional<QString> DeveloperTools::deletionTarget() const {
    const std::optional<QString> &code = _services.profile.state().targetLanguageCode;
    if (!code || code->isEmpty()) return std::nullopt;
    return languageDisplayName(*code);
}

// Applies the preset one field at a time. If a step fails, the earlier ones stay applied, the
// later ones are not tried, and the failure is only logged.
QCoro::Task<> DeveloperTools::loadPreset(DeveloperPreset preset) {
    const Lifetime::Watch alive = _lifetime.watch();
    UserProfileCubit *profile = &_services.profile;
    try {
        co_await profile->setTargetLanguage(preset.targetLanguage);
        alive.check();
        co_await profile->setNativeLanguage(preset.nativeLanguage);
        alive.check();
        co_await profile->setCefrLevel(preset.level);
        alive.check();
        co_await profile->setInterests(preset.interests);
        alive.check();
        // Comes last, so a preset that stopped halfway does not mark onboarding as completed.
        co_await profile->markOnboardingCompleted();
        alive.check();
    } catch (const std::exception &error) {
        diag::print(kComponent, u"Test profile not loaded: "_s + describeException(error));
        co_return;
    }
    tell(keyed(Tone::success, Transloco::key("settings.developer.profile_updated"),
               {{u"lang"_s, preset.targetLanguage}, {u"level"_s, preset.level}}));
}

QCoro::Task<> DeveloperTools::resetOnboarding() {
    const Lifetime::Watch alive = _lifetime.watch();
    // The cleared profile sends the learner to onboarding, which closes the tab: the app-wide
    // holders see the reset through without the tools.
    QPointer<RoadmapCubit> roadmap = &_services.roadmap;
    // A QPointer turns null when its object is destroyed, so testing it after a wait replaces the
    // usual lifetime check, which would stop the reset as soon as the tab closed.
    QPointer<UserProfileCubit> profile = &_services.profile;
    QPointer<ActiveLanguagesCubit> languages = &_services.languages;
    // The repositories are held by plain pointers that give no sign of destruction, so they must
    // live until the reset is over.
    IRoadmapRepository *roadmaps = &_services.roadmaps;
    IAuthRepository *auth = &_services.auth;
    try {
        // Declared outside the inner try, so that when the user or the listing cannot be had it
        // stays empty: no cloud roadmap is deleted, but the local clearing below still happens.
        QList<Roadmap> owned;
        try {
            const AuthUser user = co_await auth->getCurrentUser();
            if (!roadmap) co_return;
            owned = co_await roadmaps->listByUser(user.userId);
            if (!roadmap) co_return;
        } catch (const std::exception &error) {
            if (!roadmap) co_return;
            diag::print(kComponent, u"Roadmaps not listed: "_s + describeException(error));
        }
        // mid returns a copy that lives as long as the loop, across its waits. Of 60 roadmaps the
        // first 50 are tried and the other 10 are left.
        for (const Roadmap &entry : owned.mid(0, kMaxRoadmapsReset)) {
            if (!entry.id || entry.id->isEmpty()) continue;
            try {
                // Each deletion has its own handler, so one refusal is logged and the next roadmap
                // is still tried.
                co_await roadmaps->deleteRoadmap(*entry.id);
            } catch (const std::exception &error) {
                diag::print(kComponent, u"Roadmap not deleted: "_s + describeException(error));
            }
            if (!roadmap) co_return;
        }
        roadmap->clearRoadmap();
        co_await roadmap->clearLocalRoadmapCache();
        if (!profile) co_return;
        // Clearing the profile triggers the move to onboarding, so it waits until the roadmaps and
        // their cache are dealt with.
        co_await profile->clearProfile();
        if (!languages) co_return;
        // Comes after the deletions, since the languages are read from the roadmaps that remain.
        co_await languages->loadFromRoadmaps();
    } catch (const std::exception &error) {
        diag::print(kComponent, u"Onboarding reset stopped: "_s + describeException(error));
        co_return;
    }
    // Only the notice needs the tools themselves; everything before it worked through local
    // pointers.
    if (!alive.alive()) co_return;
    tell(keyed(Tone::success, Transloco::key("settings.developer.onboarding_cleared")));
}

QCoro::Task<> DeveloperTools::clearListeningCache() {
    const Lifetime::Watch alive = _lifetime.watch();
    IListeningRepository *listening = &_services.listening;
    std::optional<QString> failure;
    try {
        co_await listening->clearCache();
    } catch (const std::exception &error) {
        failure = describeException(error);
    }
    // One check after the try covers both outcomes: no notice is sent once the tools are released,
    // whether the clearing worked or not.
    if (!alive.alive()) co_return;
    if (failure)
        tell(keyed(Tone::failure, Transloco::key("settings.developer.clear_listening_error"), {},
                   failure));
    else
        tell(keyed(Tone::success, Transloco::key("settings.developer.listening_cache_cleared")));
}

QCoro::Task<> DeveloperTools::deleteCurrentRoadmap() {
    const Lifetime::Watch alive = _lifetime.watch();
    // A copy, not a reference, because the profile's state can change during the waits below.
    const std::optional<QString> target = _services.profile.state().targetLanguageCode;
    if (!target || target->isEmpty()) {
        tell(keyed(Tone::info, Transloco::key("settings.developer.no_target_language")));
        co_return;
    }
    const QString code = *target;
    const QList<std::pair<QString, QString>> language{{u"language"_s, languageDisplayName(code)}};
    std::optional<QString> failure;
    try {
        const AuthUser user = co_await _services.auth.getCurrentUser();
        alive.check();
        const std::optional<Roadmap> found =
            co_await _services.roadmaps.getRoadmap(code, user.userId);
        alive.check();
        // With nothing in the cloud, a leftover cache on this device is still cleared and the
        // languages are synced. The notice is then informational, since no roadmap was deleted.
        if (!found || !found->id || found->id->isEmpty()) {
            co_await _services.roadmap.clearLocalRoadmapCache();
            alive.check();
            co_await syncLanguagesAfterDeletion(code);
            alive.check();
            tell(keyed(Tone::info, Transloco::key("settings.developer.no_backend_roadmap_toast"),
                       language));
            co_return;
        }
        // A refusal raises here, before anything on this device is cleared.
        co_await _services.roadmaps.deleteRoadmap(*found->id);
        alive.check();
        // Drops the roadmap held in memory first, then the stored copy, and only then syncs the
        // languages, which may set a new target.
        _services.roadmap.clearRoadmap();
        co_await _services.roadmap.clearLocalRoadmapCache();
        alive.check();
        co_await syncLanguagesAfterDeletion(code);
        alive.check();
    } catch (const std::exception &error) {
        failure = describeException(error);
    }
    // Asked before the failure is looked at, so a tab closed halfway gets no notice even when an
    // error was recorded.
    if (!alive.alive()) co_return;
    if (failure) {
        tell(keyed(Tone::failure, Transloco::key("settings.developer.delete_roadmap_failed"), {},
                   failure));
        co_return;
    }
    tell(
        keyed(Tone::success, Transloco::key("settings.developer.roadmap_deleted_toast"), language));
}

// Moves the profile to a language that is still in use. After deleting "de" with "es" now current,
// the target becomes "es"; if no language is current, or it is still the deleted one, the profile
// is left alone. Exceptions pass to deleteCurrentRoadmap, which reports them.
QCoro::Task<> DeveloperTools::syncLanguagesAfterDeletion(QString deletedCode) {
    const Lifetime::Watch alive = _lifetime.watch();
    co_await _services.languages.loadFromRoadmaps();
    alive.check();
    const std::optional<QString> current = _services.languages.state().currentCode;
    if (current && *current != deletedCode) co_await _services.profile.setTargetLanguage(*current);
}

QCoro::Task<> DeveloperTools::unlockCurrentStep() {
    const Lifetime::Watch alive = _lifetime.watch();
    RoadmapCubit *roadmap = &_services.roadmap;
    if (!roadmap->state().roadmap) {
        tell(keyed(Tone::info, Transloco::key("settings.developer.no_roadmap_for_unlock")));
        co_return;
    }
    // Stays empty when the unlock throws, and an empty optional equals no outcome, so the
    // comparison below cannot overwrite the exception's text.
    std::optional<DevUnlockOutcome> outcome;
    std::optional<QString> failure;
    try {
        outcome = co_await roadmap->devUnlockCurrentStep();
    } catch (const std::exception &error) {
        failure = describeException(error);
    }
    if (!alive.alive()) co_return;
    // Kept on this device only: the cloud refused, which is no success.
    if (outcome == DevUnlockOutcome::keptLocallyOnly)
        failure = roadmap->state().error.value_or(u"the cloud did not save the step"_s);
    if (failure) {
        tell(keyed(Tone::failure, Transloco::key("settings.developer.unlock_current_step_failed"),
                   {}, failure));
        co_return;
    }
    // Failures and a step kept only locally have returned by now, so whatever is not saved is told
    // as a roadmap with nothing left to unlock.
    if (outcome == DevUnlockOutcome::saved)
        tell(keyed(Tone::success, Transloco::key("settings.developer.current_step_unlocked")));
    else
        tell(keyed(Tone::info, Transloco::key("settings.developer.roadmap_already_complete")));
}

// Runs without a wait, so it needs no lifetime watch. Its outcomes are written texts that skip
// translation and appear in English in every interface language.
void DeveloperTools::completeNextActivity() {
    RoadmapCubit &roadmap = _services.roadmap;
    if (!roadmap.state().roadmap) {
        tell(keyed(Tone::info, Transloco::key("settings.developer.no_roadmap_for_unlock")));
        return;
    }
    try {
        const std::optional<QString> label = roadmap.devCompleteCurrentActivity();
        // An empty label means there was no activity left to complete, which is information and
        // not a failure.
        if (label)
            tell(written(Tone::success, u"Completed "_s + *label + u'.'));
        else
            tell(written(Tone::info, u"Nothing to complete — roadmap is finished."_s));
    } catch (const std::exception &error) {
        tell(written(Tone::failure,
                     u"Complete next activity failed: "_s + describeException(error)));
    }
}

QCoro::Task<> DeveloperTools::resetTours(QStringList tourIds) {
    const Lifetime::Watch alive = _lifetime.watch();
    ICoachMarks *marks = &_services.coachMarks;
    try {
        co_await marks->resetAll(std::move(tourIds));
    } catch (const std::exception &error) {
        // A failed reset is only logged; the learner sees no notice for it.
        diag::print(kComponent, u"Tours not reset: "_s + describeException(error));
        co_return;
    }
    if (!alive.alive()) co_return;
    tell(keyed(Tone::success, Transloco::key("settings.learning.tutorials_reset")));
}

// Works on a copy of the arguments, so the same notice can be turned into text again, for instance
// after a change of language.
QString developerNoticeText(const DeveloperNotice &notice) {
    if (notice.literal) return notice.text;
    QList<std::pair<QString, QString>> args = notice.args;
    // The translation receives a placeholder instead of the error, so the raw error text never
    // passes through the translator. A translation giving "Failed: __ERROR__" with the error
    // "offline" ends as "Failed: offline".
    if (notice.error) args.append({u"error"_s, kErrorPlaceholder.toString()});
    QString text = Transloco::tr(notice.text, NamedArgs(args));
    if (notice.error) text.replace(kErrorPlaceholder.toString(), *notice.error);
    return text;
}

#include "moc_developer_tools.cpp"
