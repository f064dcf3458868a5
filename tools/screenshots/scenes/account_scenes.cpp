// The account screens and onboarding flows in the states worth looking at: each field rule,
// the refusals of the user pool, the password reset's refusals, the welcome moments
// and the add-language steps of a learner who adds a third language.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>

#include "../scene.h"
#include "account/ui/add_language_page.h"
#include "account/ui/auth_widgets.h"
#include "app/ui/my_app.h"
#include "app/ui/page_wrapper.h"
#include "core/diagnostics.h"
#include "core/exceptions.h"
#include "data/auth/auth_repository.h"
#include "frame/router/app_router.h"
#include "frame/service_registry.h"
#include "frame/state/language_cubit.h"

using namespace Qt::StringLiterals;

namespace {

// The pending account is made with this password, and the taken-address scene enters it twice, so
// there the two password fields agree and the refusal comes from the pool.
const QString kAccountPassword = u"Correct-Horse-9"_s;
const QString kPendingEmail = u"pending@example.com"_s;

// Inside this namespace the name hides the template of scene.h, so the waits written here give up
// after 10 s instead of 20. finish() keeps the template and its longer limit. A condition that
// already holds returns at once, without handling an event.
bool waitUntil(const std::function<bool()> &done, int ms = 10'000) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    // Asked once more, so a condition met during the last pass counts even when the time has run
    // out. The scenes ignore the answer and go on with whatever is on screen.
    return done();
}

// Null until the application has published a page; the helpers below turn that into doing nothing.
QWidget *screen(SceneContext &context) {
    PageWrapper *published = context.app.published();
    return published ? published->host().currentScreen() : nullptr;
}

// Several widgets may share an object name, so hidden matches are passed over. The search starts
// from the current screen on every call, so keep no result across a step that may change the page.
template <typename T = QWidget>
T *visible(SceneContext &context, const QString &name) {
    QWidget *page = screen(context);
    if (!page) return nullptr;
    for (T *found : page->findChildren<T *>(name))
        if (found->isVisible()) return found;
    return nullptr;
}

// A name that isn't visible is skipped silently, so a renamed button shows up only as a wrong
// picture. Handling events after the click lets the page react before the next helper looks for
// its widgets.
void clickAccount(SceneContext &context, const QString &name) {
    if (auto *button = visible<QAbstractButton>(context, name)) button->click();
    QCoreApplication::processEvents();
}

void type(SceneContext &context, const QString &name, const QString &text) {
    if (auto *edit = visible<QLineEdit>(context, name)) edit->setText(text);
}

// Sets the state instead of clicking, so a box that is already ticked stays ticked.
void tickConsent(SceneContext &context) {
    if (auto *box = visible<QCheckBox>(context, u"consentBox"_s)) box->setChecked(true);
    QCoreApplication::processEvents();
}

void waitForError(SceneContext &context) {
    waitUntil([&] {
        auto *box = visible<AuthMessageBox>(context, u"errorBox"_s);
        return box != nullptr;
    });
}

// An account the pool knows but that was never confirmed, made once.
void ensurePendingAccount(SceneContext &context) {
    static bool made = false;
    if (made) return;
    // Set before the attempt, so a failed sign-up isn't tried again by the next scene that needs
    // the account.
    made = true;
    bool done = false;
    // The coroutine gets its references as parameters because they live in its frame; captures
    // would die with the temporary lambda while the sign-up is still suspended.
    [](IAuthRepository &auth, bool &done) -> QCoro::Task<> {
        try {
            co_await auth.signUp(kPendingEmail, u"Pat"_s, u"Pending"_s, kAccountPassword);
        } catch (...) {
            diag::print(u"Screenshots", u"The pending account could not be made: "_s +
                                            describeException(std::current_exception()));
        }
        // Outside the try block, so a failed sign-up ends the wait below as well.
        done = true;
    }(context.registry.get<IAuthRepository>(), done);
    waitUntil([&] { return done; });
}

// Returns after the click without waiting for a reply; a scene that expects the pool's refusal
// calls waitForError itself.
void fillSignUp(SceneContext &context, const QString &email, const QString &password,
                const QString &confirmation) {
    type(context, u"firstNameField"_s, u"Ada"_s);
    type(context, u"lastNameField"_s, u"Lovelace"_s);
    type(context, u"emailField"_s, email);
    type(context, u"passwordField"_s, password);
    type(context, u"confirmPasswordField"_s, confirmation);
    tickConsent(context);
    clickAccount(context, u"createAccountButton"_s);
}

// A scene's location holds only a URL, while this page also takes the address as an extra. Its
// scenes therefore start at the login page and come here from act.
void openVerification(SceneContext &context, const QString &email) {
    context.router.go(locationOf(RoutePaths::kVerifyEmail), VerifyEmailArgs{email}.toExtra());
    QCoreApplication::processEvents();
}

// finish() holds the scene until the language has changed and rethrows a failure; the events
// handled afterwards let the widgets follow before the picture.
void speak(SceneContext &context, const QString &code) {
    finish(context.registry.get<LanguageCubit>().changeLanguage(code));
    QCoreApplication::processEvents();
}

// The page is looked up once, before the wait, so it must already be the current screen when this
// is called.
AddLanguagePage *openedAddLanguage(SceneContext &context) {
    auto *page = qobject_cast<AddLanguagePage *>(screen(context));
    waitUntil([&] { return page && page->hasOpened(); });
    return page;
}

// The outer lambda runs while static objects are initialised and only appends descriptions; the
// act and reset functions run later, when the tool takes each scene.
const SceneRegistrar account([](QList<Scene> &scenes) {
    const auto signedOut = [&](QString name, QUrl location,
                               std::function<void(SceneContext &, QWidget &)> act = {}) {
        scenes.append({.name = std::move(name),
                       .session = SceneSession::SignedOut,
                       .location = std::move(location),
                       .act = std::move(act)});
    };
    const QUrl login = locationOf(RoutePaths::kLogin);
    const QUrl signupEmail = SignupArgs{}.toLocation(RoutePaths::kSignupEmail);
    const QUrl forgot = locationOf(RoutePaths::kForgotPassword);

    signedOut(u"login-empty-fields"_s, login,
              [](SceneContext &c, QWidget &) { clickAccount(c, u"signInButton"_s); });
    // The rules' messages and the rest of the form after the switch to Arabic, right to left.
    const auto inArabic = [&](QString name, QUrl location,
                              std::function<void(SceneContext &)> before) {
        // The given step runs in English and the switch comes after it, so messages already on
        // screen have to change language too. The language belongs to the application and outlives
        // the view, hence the reset to English.
        scenes.append({.name = std::move(name),
                       .session = SceneSession::SignedOut,
                       .location = std::move(location),
                       .act =
                           [before = std::move(before)](SceneContext &c, QWidget &) {
                               before(c);
                               speak(c, u"ar"_s);
                           },
                       .reset = [](SceneContext &c) { speak(c, u"en"_s); }});
    };
    inArabic(u"login-empty-fields-arabic"_s, login,
             [](SceneContext &c) { clickAccount(c, u"signInButton"_s); });
    inArabic(u"signup-email-empty-fields-arabic"_s,
             SignupArgs{}.toLocation(RoutePaths::kSignupEmail), [](SceneContext &c) {
                 tickConsent(c);
                 clickAccount(c, u"createAccountButton"_s);
             });
    signedOut(u"login-wrong-password"_s, login, [](SceneContext &c, QWidget &) {
        type(c, u"emailField"_s, u"someone@example.com"_s);
        type(c, u"passwordField"_s, u"not-the-one"_s);
        clickAccount(c, u"signInButton"_s);
        waitForError(c);
    });
    // The keyboard's ring on a provider button and on the submit button, as Tab leaves them.
    signedOut(u"login-keyboard-focus"_s, login, [](SceneContext &c, QWidget &) {
        type(c, u"emailField"_s, u"someone@example.com"_s);
        // Looks up the focused widget for each key, because Tab moves the focus between presses.
        // sendEvent delivers at once, which is why the event can live on the stack.
        const auto press = [](int key) {
            QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
            if (QWidget *focused = QApplication::focusWidget())
                QCoreApplication::sendEvent(focused, &event);
            QCoreApplication::processEvents();
        };
        // The Tab reason marks this as keyboard focus. Tab then goes one stop forward and Backtab
        // one stop back.
        if (auto *google = visible(c, u"googleButton"_s)) google->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Shift);
        press(Qt::Key_Tab);
        press(Qt::Key_Backtab);
    });
    signedOut(u"signup-welcome-consented"_s, SignupArgs{true}.toLocation(),
              [](SceneContext &c, QWidget &) { tickConsent(c); });
    signedOut(u"signup-email-empty-fields"_s, signupEmail, [](SceneContext &c, QWidget &) {
        tickConsent(c);
        clickAccount(c, u"createAccountButton"_s);
    });
    signedOut(u"signup-email-password-rules"_s, signupEmail, [](SceneContext &c, QWidget &) {
        fillSignUp(c, u"ada@example.com"_s, u"short"_s, u"shorter"_s);
    });
    signedOut(u"signup-email-taken"_s, signupEmail, [](SceneContext &c, QWidget &) {
        // The account has to exist before the form is sent, or the address would not be taken.
        ensurePendingAccount(c);
        fillSignUp(c, kPendingEmail, kAccountPassword, kAccountPassword);
        waitForError(c);
    });
    // Unlike the next scene, this one makes no account and awaits no reply after the three-digit
    // code.
    signedOut(u"verify-email-short-code"_s, login, [](SceneContext &c, QWidget &) {
        openVerification(c, kPendingEmail);
        type(c, u"codeField"_s, u"123"_s);
        clickAccount(c, u"verifyButton"_s);
    });
    signedOut(u"verify-email-resent-and-refused"_s, login, [](SceneContext &c, QWidget &) {
        ensurePendingAccount(c);
        openVerification(c, kPendingEmail);
        clickAccount(c, u"resendLink"_s);
        // Waits for the resend to be answered first, so its notice and the refusal of the code
        // don't overlap.
        waitUntil([&] { return visible(c, u"infoBox"_s) != nullptr; });
        type(c, u"codeField"_s, u"000000"_s);
        clickAccount(c, u"verifyButton"_s);
        waitForError(c);
    });
    signedOut(u"forgot-password-no-email"_s, forgot,
              [](SceneContext &c, QWidget &) { clickAccount(c, u"submitButton"_s); });
    signedOut(u"forgot-password-unknown-address"_s, forgot, [](SceneContext &c, QWidget &) {
        type(c, u"emailField"_s, u"nobody@example.com"_s);
        clickAccount(c, u"submitButton"_s);
        waitForError(c);
    });
    signedOut(u"welcome-hello"_s, WelcomeArgs{u"es"_s}.toLocation());
    // The condition never holds, so this is a plain pause with the event loop running, 200 ms
    // longer than the moment it waits out.
    signedOut(u"welcome-native"_s, WelcomeArgs{}.toLocation(), [](SceneContext &, QWidget &) {
        // The hello moment lasts 1.5 s.
        waitUntil([] { return false; }, 1'700);
    });
    signedOut(u"welcome-target"_s, WelcomeArgs{u"es"_s, u"de"_s}.toLocation());

    // A learner of Spanish and French adds a third language.
    const QUrl addLanguage = locationOf(RoutePaths::kAddLanguage);
    scenes.append({.name = u"add-language-target"_s,
                   .location = addLanguage,
                   .act = [](SceneContext &c, QWidget &) { openedAddLanguage(c); }});
    // Each click needs the step opened by the one before it, so the order matters. The last click
    // goes back after B2 was chosen.
    scenes.append({.name = u"add-language-cefr-level"_s,
                   .location = addLanguage,
                   .act = [](SceneContext &c, QWidget &) {
                       openedAddLanguage(c);
                       clickAccount(c, u"languagePill_de"_s);
                       clickAccount(c, u"cefrPill_B2"_s);
                       clickAccount(c, u"backChip"_s);
                   }});
    scenes.append({.name = u"add-language-motivation-work"_s,
                   .location = addLanguage,
                   .act = [](SceneContext &c, QWidget &) {
                       openedAddLanguage(c);
                       clickAccount(c, u"languagePill_de"_s);
                       clickAccount(c, u"cefrPill_B1"_s);
                       clickAccount(c, u"motivationPill_work"_s);
                       clickAccount(c, u"buildButton"_s);
                   }});
});

}  // namespace
