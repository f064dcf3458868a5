#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <chrono>
#include <list>
#include <memory>
#include <optional>

#include "core/clock.h"
#include "core/lifetime.h"
#include "core/state_cell.h"
#include "core/timer_source.h"
#include "dashboard/dashboard_rules.h"
#include "domain/learning_progress.h"
#include "domain/quota_status.h"
#include "domain/vocabulary_stats.h"
#include "domain/vocabulary_word.h"
#include "roadmap/roadmap_state.h"

class AccountAdvisorService;
class AppRouter;
class CurrentUser;
class ICoachMarks;
class ILearningProgressService;
class ITtsService;
class IVocabularyRepository;
class LocalPreferencesService;
class LocalVocabularyRepository;
class QuotaCubit;
class RoadmapCubit;
class SettingsCubit;
class UserContextService;
class UserProfileCubit;
struct UserProfileState;
class VocabularyStatsWatch;

// A pop-up on show, known by its handle so that only its own dismissal closes it.
struct ShownMotivation {
    quint64 handle = 0;
    DashboardRules::Motivation motivation;
    bool operator==(const ShownMotivation &) const = default;
};

struct DashboardState {
    RoadmapState roadmap;
    LearningProgress progress;
    QString userName;
    QString targetLanguage;
    std::optional<QString> cefrLevel;
    bool placementPending = false;
    // None until the first figures of a followed language arrive.
    std::optional<VocabularyStats> stats;
    bool statsFollowed = false;
    std::optional<QuotaStatus> quota;
    bool wordLoading = true;
    std::optional<VocabularyWord> word;
    // The badge whose unlock dialog is on show.
    std::optional<QString> unlockedBadge;
    std::optional<ShownMotivation> motivation;
    // The other sign-in providers' names while the account advice is on show.
    std::optional<QString> accountAdvice;

    [[nodiscard]] QString toString() const;
    bool operator==(const DashboardState &) const = default;
};

// The signed-in home's holder: follows the roadmap, the progress, the learner's figures, the
// quota and the settings; starts and follows the next step (opening what a start it began
// publishes, and clearing the start marks once that page closes, so the button never keeps
// a spinner that ignores taps); celebrates new badges (stored as seen before their dialog)
// and streak and level rises, one dialog at a time.
class DashboardCubit final : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kMotivationDelay{2000};
    static constexpr std::chrono::milliseconds kMotivationStay{3600};

    struct Services {
        RoadmapCubit *roadmap = nullptr;
        ILearningProgressService *progress = nullptr;
        UserProfileCubit *profile = nullptr;
        AppRouter *router = nullptr;
        // Each optional: a card without its source shows its defaults.
        SettingsCubit *settings = nullptr;
        QuotaCubit *quota = nullptr;
        LocalVocabularyRepository *localVocabulary = nullptr;
        LocalPreferencesService *preferences = nullptr;
        IVocabularyRepository *vocabulary = nullptr;
        UserContextService *userContext = nullptr;
        ITtsService *tts = nullptr;
        // Without these the account advice is never asked for.
        AccountAdvisorService *accountAdvisor = nullptr;
        CurrentUser *currentUser = nullptr;
        // The page's tour reads and marks its flag here; none shows without it.
        ICoachMarks *coachMarks = nullptr;
    };

    DashboardCubit(Services services, TimerSource &timers,
                   const Clock &clock = SystemClock::instance(), QObject *parent = nullptr);
    ~DashboardCubit() override;

    [[nodiscard]] const DashboardState &state() const { return _state.get(); }

    // The page's first frame: the loads, the seen badges, the word of the day. Once.
    void start();
    // The next-step button; nothing while loading.
    void tapNextStep();
    // The learning grid's entries in their order (flashcards, cram, vocabulary, drill).
    void openLearningOption(int index);
    void openTutor();
    // The roadmap card: nothing while a roadmap is being generated.
    void openRoadmap();
    // The path overview and the goal card open the roadmap page whatever it is doing.
    void showRoadmap();
    void openSettings();
    // The bottom bar: replaces the pages shown.
    void goTo(const QString &location);
    void pronounceWord();
    void closeUnlockDialog();
    // The advice's one button: this identity is not asked again.
    void dismissAccountAdvice();
    // Closed any other way: nothing is stored, so the advice comes again next visit.
    void closeAccountAdvice();
    // The tour is for learners who finished onboarding with a configured profile.
    [[nodiscard]] bool coachTourWanted() const;
    // The tour flags; where none are kept, every tour counts as seen.
    [[nodiscard]] ICoachMarks &coachMarks() const;
    // Closes the pop-up with this handle only; a stale handle does nothing.
    void dismissMotivation(quint64 handle);
    void close();
    // Pop-ups raised and not shown yet (their delay running, or queued).
    [[nodiscard]] int waitingMotivations() const {
        return static_cast<int>(_pendingMotivations.size() + _motivationQueue.size());
    }

Q_SIGNALS:
    void stateChanged(const DashboardState &state);

private:
    void emitState(DashboardState next);
    void onRoadmapState(const RoadmapState &next);
    void onProfileState(const UserProfileState &next);
    void onProgress(const LearningProgress &progress);
    void followStatistics(const QString &language);
    void push(const QString &location);
    void considerBadges();
    void showNextMotivation();
    QCoro::Task<> reloadForLanguage(QString language, std::optional<QString> level);
    QCoro::Task<> loadSeenBadges();
    QCoro::Task<> storeSeenThenCelebrate(QSet<QString> seen, QStringList fresh);
    QCoro::Task<> loadWord();
    QCoro::Task<> speak(QString word, QString language);
    QCoro::Task<> openDrill();
    QCoro::Task<> pushAndForget(QString location);
    QCoro::Task<> checkAccountAdvice();
    QCoro::Task<> storeAdviceDismissal(QString sub);

    Services _services;
    TimerSource &_timers;
    const Clock &_clock;
    StateCell<DashboardState> _state;
    bool _started = false;
    // A start this page began: only those are opened here (the roadmap page opens its own).
    bool _followingStart = false;
    LearningProgress _baseline;
    bool _primed = false;
    std::optional<QSet<QString>> _seen;
    bool _celebrating = false;
    QStringList _unlockQueue;
    QList<DashboardRules::Motivation> _motivationQueue;
    quint64 _nextHandle = 1;
    std::list<std::unique_ptr<ScheduledCall>> _pendingMotivations;
    std::unique_ptr<ScheduledCall> _motivationTimer;
    std::unique_ptr<VocabularyStatsWatch> _statsWatch;
    QString _statsLanguage;
    // The identity the advice on show was asked for.
    QString _adviceSub;
    Lifetime _lifetime;
};
