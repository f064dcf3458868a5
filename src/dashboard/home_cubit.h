#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>

#include "core/lifetime.h"
#include "core/random_source.h"
#include "core/state_cell.h"
#include "core/timer_source.h"

class AppRouter;
class AuthBloc;
class IGuestSessionService;
class ThemeCubit;
class UserProfileCubit;

// A language the landing page's hero shows: its picture, English name, code and a greeting.
struct HeroLanguage {
    QString name;
    QString code;
    QString image;
    QString phrase;
    bool operator==(const HeroLanguage &) const = default;
};

// A language card of the landing page: the hero's language with its lesson figure.
struct LanguageCardEntry {
    HeroLanguage language;
    QString lessons;
};

namespace HomeContent {
// The eleven languages in their base order.
[[nodiscard]] const QList<HeroLanguage> &heroLanguages();
[[nodiscard]] const QList<LanguageCardEntry> &languageCards();
// "languages." and the lower-cased English name.
[[nodiscard]] QString languageNameKey(const HeroLanguage &language);
}  // namespace HomeContent

struct HomeState {
    // The hero's languages in the order they take turns (shuffled once the hero shows).
    QList<HeroLanguage> heroItems = HomeContent::heroLanguages();
    int heroIndex = 0;
    // A start action clears the visitor's traces before the welcome flow opens.
    bool starting = false;

    [[nodiscard]] const HeroLanguage &shownLanguage() const { return heroItems.at(heroIndex); }
    [[nodiscard]] QString toString() const;
    bool operator==(const HomeState &) const = default;
};

// The landing page's holder: the hero's rotation through its languages and the page's ways
// in (the welcome flow for visitors, their own home for signed-in learners, the sign-in).
class HomeCubit final : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kRotation{4000};

    struct Services {
        AuthBloc *auth = nullptr;
        UserProfileCubit *profile = nullptr;
        ThemeCubit *theme = nullptr;
        // Absent when no guest sessions are offered.
        IGuestSessionService *guestSessions = nullptr;
    };

    HomeCubit(Services services, AppRouter &router, TimerSource &timers, RandomSource &random,
              QObject *parent = nullptr);
    ~HomeCubit() override;

    [[nodiscard]] const HomeState &state() const { return _state.get(); }
    [[nodiscard]] bool isRotating() const { return _rotation != nullptr; }

    // The hero came into view: the first time its languages are shuffled; from then on the
    // next one takes over every four seconds while it stays in view.
    void heroShown();
    void heroHidden();

    // A start button: signed-in learners go to their own home; anybody else starts the
    // welcome flow afresh (light theme, no profile, no guest session), with the language
    // to learn when one is given.
    QCoro::Task<> startWelcomeOnboarding(std::optional<QString> targetLanguageCode);
    // A language card: a signed-in learner adds the language; anybody else starts with it.
    QCoro::Task<> openLanguage(QString code);
    void openSignIn();

    void close();

Q_SIGNALS:
    void stateChanged(const HomeState &state);

private:
    void emitState(HomeState next);
    void scheduleRotation();
    void rotate();
    [[nodiscard]] bool isSignedIn() const;

    Services _services;
    AppRouter &_router;
    TimerSource &_timers;
    RandomSource &_random;
    StateCell<HomeState> _state;
    std::unique_ptr<ScheduledCall> _rotation;
    bool _shuffled = false;
    Lifetime _lifetime;
};
