/*
 * Walks the visitor from greeting to native pick, target pick and handoff, publishing each step as
 * a whole new state through emitState. A native pick navigates to a location holding the codes,
 * from which opening() starts at the target step. A target pick locks the state, then in order
 * switches the interface language, finds or starts a guest session, seeds the profile and
 * navigates to the tutor. A missing service or session goes through failHandoff, which returns to
 * the target step. The page can go during a wait, so pickTarget checks its lifetime watch before
 * using members again.
 */
#include "account/pages/welcome_cubit.h"

#include "account/guest_session_service.h"
#include "account/language_catalog.h"
#include "account/user_profile_cubit.h"
#include "core/diagnostics.h"
#include "core/exceptions.h"
#include "domain/language_constants.h"
#include "domain/record_text.h"
#include "frame/i18n/transloco.h"
#include "frame/router/app_router.h"
#include "frame/state/language_cubit.h"
#include "frame/state/theme_cubit.h"

using namespace Qt::StringLiterals;

namespace {

void logDeveloper(const QString &line) {
    VAMU_DEBUG(line);
    // Keeps the parameter used even where the macro expands to nothing.
    Q_UNUSED(line);
}

WelcomeState opening(const std::optional<QString> &target, const std::optional<QString> &native) {
    WelcomeState state;
    if (target && !target->isEmpty()) {
        const QString normalised = LanguageConstants::normalize(*target);
        if (LanguageCatalog::byCode(normalised)) state.targetCode = normalised;
    }
    const std::optional<WelcomeLanguage> picked = LanguageCatalog::byCode(native);
    // A native code that is absent, unknown or no interface language leaves the state at Hello,
    // though a valid target is still kept.
    if (picked && picked->isInterfaceLanguage) {
        state.nativeCode = picked->code;
        // Nobody learns the language they speak: with "de" for both, the native choice wins and
        // the target is emptied.
        if (state.targetCode == state.nativeCode) state.targetCode.reset();
        state.moment = WelcomeState::Moment::TargetPick;
    }
    return state;
}

}  // namespace

QString WelcomeState::toString() const {
    // Indexed by the numeric value of Moment, so the order must match the enum.
    static const char16_t *const moments[] = {u"hello", u"nativePick", u"targetPick", u"handoff"};
    return RecordText(u"WelcomeState")
        .field(u"moment", moments[static_cast<int>(moment)])
        .field(u"nativeCode", nativeCode)
        .field(u"targetCode", targetCode)
        .field(u"handingOff", handingOff)
        .field(u"errorText", errorText)
        .toString();
}

WelcomeCubit::WelcomeCubit(Services services, AppRouter &router, std::optional<QString> target,
                           std::optional<QString> native, QObject *parent)
    : QObject(parent), _services(services), _router(router), _state(opening(target, native)) {}

WelcomeCubit::~WelcomeCubit() { close(); }

void WelcomeCubit::emitState(WelcomeState next) {
    // The signal carries the cell's own state because `next` has been moved from by then.
    if (_state.update(std::move(next))) Q_EMIT stateChanged(_state.get());
}

void WelcomeCubit::shown() {
    if (_themeSet || !_services.theme) return;
    _themeSet = true;
    (void)_services.theme->setTheme(ThemeMode::Light);
}

void WelcomeCubit::greeted() {
    // A greeting that ends late must not pull a visitor at a later step back to the native pick.
    if (_state.get().moment != WelcomeState::Moment::Hello) return;
    WelcomeState next = _state.get();
    next.moment = WelcomeState::Moment::NativePick;
    emitState(std::move(next));
}

void WelcomeCubit::back() {
    if (!_state.get().canGoBack()) return;
    WelcomeState next = _state.get();
    // The native code stays, so stepping back forgets only the target and the error.
    next.targetCode.reset();
    next.errorText.reset();
    next.moment = WelcomeState::Moment::NativePick;
    emitState(std::move(next));
}

QCoro::Task<> WelcomeCubit::pick(QString code) {
    // At Hello and Handoff neither branch matches, so a pick there does nothing.
    const WelcomeState::Moment moment = _state.get().moment;
    if (moment == WelcomeState::Moment::NativePick)
        co_await pickNative(code);
    else if (moment == WelcomeState::Moment::TargetPick)
        co_await pickTarget(code);
}

QCoro::Task<> WelcomeCubit::pickNative(QString code) {
    if (_state.get().handingOff) co_return;
    WelcomeState next = _state.get();
    next.nativeCode = code;
    if (next.targetCode == code) next.targetCode.reset();
    // Taken out before `next` is moved away, since the location below still needs it.
    const std::optional<QString> target = next.targetCode;
    emitState(std::move(next));
    // The location now holds the pick and this page gives way to one at the target step.
    // Nothing of this holder is touched after the navigation.
    LanguageCubit *interfaceLanguage = _services.language;
    _router.go(WelcomeArgs{target, code}.toLocation());
    // The call is static and its arguments are held by the coroutines, so it can finish without
    // this cubit.
    co_await changeInterfaceLanguage(interfaceLanguage, code, std::nullopt);
}

QCoro::Task<> WelcomeCubit::changeInterfaceLanguage(LanguageCubit *language, QString nativeCode,
                                                    std::optional<QString> targetCode) {
    std::optional<Language> supported = LanguageConstants::getByCode(nativeCode);
    // With an unsupported native language the target is tried instead; pickNative passes none and
    // so has no such fallback.
    if (!supported && targetCode) supported = LanguageConstants::getByCode(*targetCode);
    if (!supported || !language) co_return;
    const QString code = supported->code;
    try {
        co_await language->changeLanguage(code);
    } catch (...) {
        logDeveloper(u"[WelcomePage] set interface language failed: "_s +
                     describeException(std::current_exception()));
    }
}

QCoro::Task<> WelcomeCubit::pickTarget(QString code) {
    if (_state.get().handingOff) co_return;
    const Lifetime::Watch alive = _lifetime.watch();
    WelcomeState next = _state.get();
    next.handingOff = true;
    next.targetCode = code;
    next.moment = WelcomeState::Moment::Handoff;
    next.errorText.reset();
    // Passed as a copy because `next` is read again below. Emitting before the first wait sets the
    // lock, so a second pick finds the handoff under way.
    emitState(next);
    if (!next.nativeCode || !next.targetCode) {
        failHandoff(u"welcome.error_pick_both"_s);
        co_return;
    }
    const QString nativeCode = *next.nativeCode;
    const QString targetCode = *next.targetCode;
    co_await changeInterfaceLanguage(_services.language, nativeCode, targetCode);
    if (!alive.alive()) co_return;

    IGuestSessionService *guests = _services.guestSessions;
    if (!guests) {
        failHandoff(u"welcome.error_service_unavailable"_s);
        co_return;
    }
    std::optional<GuestSession> session;
    try {
        session = co_await guests->getCurrentSession();
        // Raises ReleasedError if the cubit went during the lookup, so no guest session is started
        // for a page that has gone.
        alive.check();
        if (!session) session = co_await guests->startSession();
    } catch (const ReleasedError &) {
        co_return;
    } catch (...) {
        logDeveloper(u"[WelcomePage] startGuestSession threw: "_s +
                     describeException(std::current_exception()));
        // An exception thus ends like an empty result, at the one error branch below.
        session.reset();
    }
    if (!alive.alive()) co_return;
    if (!session) {
        failHandoff(u"welcome.error_guest_session"_s);
        co_return;
    }

    UserProfileCubit *profile = _services.profile;
    // Seeding is optional: a failure skips the remaining profile calls but the tutor still opens,
    // since both codes travel in its location.
    if (profile) {
        try {
            co_await profile->setNativeLanguage(nativeCode);
            alive.check();
            co_await profile->setTargetLanguage(targetCode);
            alive.check();
            co_await profile->persistWelcomeSelection(nativeCode, targetCode);
        } catch (const ReleasedError &) {
            co_return;
        } catch (...) {
            logDeveloper(u"[WelcomePage] local profile seed threw: "_s +
                         describeException(std::current_exception()));
        }
    }
    // Covers the last profile call, which no check follows, and the path through the logging
    // handler.
    if (!alive.alive()) co_return;
    _router.go(TutorArgs::guestWelcome(nativeCode, targetCode).toLocation());
}

void WelcomeCubit::failHandoff(const QString &key) {
    logDeveloper(u"[WelcomePage] Handoff failed: "_s + key);
    // Both codes survive, and clearing the lock lets the visitor pick again or go back.
    WelcomeState next = _state.get();
    next.handingOff = false;
    next.moment = WelcomeState::Moment::TargetPick;
    next.errorText = Transloco::tr(key);
    emitState(std::move(next));
}

#include "moc_welcome_cubit.cpp"
