/*
 * Holds the landing page's state and turns its events into hero rotation and navigation. Changes
 * pass through emitState, which signals only when the state cell reports an update. The first
 * heroShown shuffles the languages; each show then makes sure one timed call is pending, and
 * rotate schedules its own successor until heroHidden or close drops it. The start actions branch
 * on sign-in: signed-in users are routed at once, while others wait for three clearing steps, with
 * a lifetime check after each, before the welcome route opens.
 */
#include "dashboard/home_cubit.h"

#include "account/auth_bloc.h"
#include "account/guest_session_service.h"
#include "account/user_profile_cubit.h"
#include "core/diagnostics.h"
#include "core/exceptions.h"
#include "core/slot_guard.h"
#include "frame/router/app_router.h"
#include "frame/state/theme_cubit.h"

using namespace Qt::StringLiterals;

const QList<HeroLanguage> &HomeContent::heroLanguages() {
    static const QList<HeroLanguage> list = {
        {u"Spanish"_s, u"es"_s, u":/res/images/spanish-madrid.jpg"_s, u"¡Hola amigo!"_s},
        {u"French"_s, u"fr"_s, u":/res/images/paris.jpg"_s, u"Bonjour!"_s},
        {u"German"_s, u"de"_s, u":/res/images/german-berlin.jpg"_s, u"Guten Tag!"_s},
        {u"Italian"_s, u"it"_s, u":/res/images/italian-rome.jpg"_s, u"Ciao bella!"_s},
        {u"Japanese"_s, u"ja"_s, u":/res/images/japan.jpg"_s, u"こんにちは!"_s},
        {u"Chinese"_s, u"zh"_s, u":/res/images/chinese-beijing.jpg"_s, u"你好!"_s},
        {u"Portuguese"_s, u"pt"_s, u":/res/images/portuguese-lisbon.jpg"_s, u"Olá!"_s},
        {u"Arabic"_s, u"ar"_s, u":/res/images/arabic-cairo.jpg"_s, u"مرحبا!"_s},
        {u"Albanian"_s, u"sq"_s, u":/res/images/tirana.jpg"_s, u"Përshëndetje!"_s},
        {u"Russian"_s, u"ru"_s, u":/res/images/moscow.jpg"_s, u"Привет!"_s},
        {u"Greek"_s, u"el"_s, u":/res/images/athens.jpg"_s, u"Γειά σου!"_s},
    };
    return list;
}

const QList<LanguageCardEntry> &HomeContent::languageCards() {
    static const QList<LanguageCardEntry> list = [] {
        const QStringList lessons = {u"500"_s, u"450"_s, u"400"_s, u"380"_s, u"350"_s, u"400"_s,
                                     u"320"_s, u"300"_s, u"250"_s, u"200"_s, u"180"_s};
        QList<LanguageCardEntry> cards;
        // Languages and lesson figures pair up by position, so a language added to heroLanguages
        // needs a figure at the same index; `at` must not run past the end of `lessons`.
        for (qsizetype i = 0; i < heroLanguages().size(); ++i)
            cards.append({heroLanguages().at(i), lessons.at(i)});
        return cards;
    }();
    return list;
}

QString HomeContent::languageNameKey(const HeroLanguage &language) {
    return u"languages."_s + language.name.toLower();
}

QString HomeState::toString() const {
    QStringList codes;
    for (const HeroLanguage &language : heroItems) codes.append(language.code);
    return u"HomeState(heroItems: [%1], heroIndex: %2, starting: %3)"_s.arg(codes.join(u", "))
        .arg(heroIndex)
        .arg(starting ? u"true"_s : u"false"_s);
}

HomeCubit::HomeCubit(Services services, AppRouter &router, TimerSource &timers,
                     RandomSource &random, QObject *parent)
    : QObject(parent), _services(services), _router(router), _timers(timers), _random(random) {}

HomeCubit::~HomeCubit() { close(); }

// The pending call goes first so that it cannot reach a closed state cell. Releasing the lifetime
// then makes a start action that is still waiting stop at its next check.
void HomeCubit::close() {
    _rotation.reset();
    _state.close();
    _lifetime.release();
}

void HomeCubit::emitState(HomeState next) {
    if (_state.update(std::move(next))) Q_EMIT stateChanged(_state.get());
}

void HomeCubit::heroShown() {
    if (_state.isClosed()) return;
    if (!_shuffled) {
        _shuffled = true;
        HomeState next = _state.get();
        // Fisher-Yates: every order equally likely.
        for (qsizetype i = next.heroItems.size() - 1; i > 0; --i)
            next.heroItems.swapItemsAt(i, _random.nextInt(static_cast<std::uint32_t>(i + 1)));
        next.heroIndex = 0;
        emitState(std::move(next));
    }
    // A show while a call is already pending leaves it alone, so repeated shows neither restart
    // the four seconds nor run two chains.
    if (!_rotation) scheduleRotation();
}

void HomeCubit::heroHidden() { _rotation.reset(); }

void HomeCubit::scheduleRotation() {
    _rotation =
        _timers.callAfter(kRotation, [this] { guardSlot(u"HomeCubit", [this] { rotate(); }); });
}

void HomeCubit::rotate() {
    HomeState next = _state.get();
    // Wraps to the front: with eleven languages, index 10 becomes 11 % 11 = 0. The list must not
    // be empty, as its size is the divisor.
    next.heroIndex = (next.heroIndex + 1) % static_cast<int>(next.heroItems.size());
    emitState(std::move(next));
    scheduleRotation();
}

bool HomeCubit::isSignedIn() const {
    return _services.auth && std::holds_alternative<AuthAuthenticated>(_services.auth->state());
}

void HomeCubit::openSignIn() { _router.go(locationOf(RoutePaths::kLogin)); }

QCoro::Task<> HomeCubit::openLanguage(QString code) {
    if (isSignedIn()) {
        _router.go(locationOf(RoutePaths::kAddLanguage));
        co_return;
    }
    std::optional<QString> target = code;
    co_await startWelcomeOnboarding(std::move(target));
}

QCoro::Task<> HomeCubit::startWelcomeOnboarding(std::optional<QString> targetLanguageCode) {
    if (isSignedIn()) {
        // Without a profile service the onboarding counts as unfinished, which leads to the
        // add-language page.
        const bool finished =
            _services.profile && _services.profile->state().hasCompletedOnboarding();
        _router.go(locationOf(finished ? RoutePaths::kDashboard : RoutePaths::kAddLanguage));
        co_return;
    }
    // A second press while the first is still clearing ends here, so the steps run once and one
    // navigation follows.
    if (_state.get().starting) co_return;
    // Each await may outlast this object. The check after it leaves through ReleasedError, which
    // has its own handler ahead of the catch-all, so no member is touched after a release.
    const Lifetime::Watch alive = _lifetime.watch();
    HomeState next = _state.get();
    next.starting = true;
    emitState(std::move(next));
    ThemeCubit *theme = _services.theme;
    UserProfileCubit *profile = _services.profile;
    IGuestSessionService *guests = _services.guestSessions;
    try {
        if (theme) co_await theme->setTheme(ThemeMode::Light);
        alive.check();
        if (profile) co_await profile->clearProfile();
        alive.check();
        if (guests) co_await guests->clearSession();
        alive.check();
    } catch (const ReleasedError &) {
        co_return;
    } catch (...) {
        // A step that failed leaves less cleared; the welcome flow starts all the same.
        diag::print(u"HomeCubit", u"Clearing before the welcome failed: "_s +
                                      describeException(std::current_exception()));
        if (!alive.alive()) co_return;
    }
    HomeState done = _state.get();
    done.starting = false;
    emitState(std::move(done));
    // An empty code is treated like a missing one: both reach the welcome flow without a target
    // language.
    const QString target = targetLanguageCode.value_or(QString());
    _router.go(WelcomeArgs{target.isEmpty() ? std::nullopt : std::optional(target), std::nullopt}
                   .toLocation());
}

#include "moc_home_cubit.cpp"
