// The whole application as a returning learner meets it: the program's composition root in a
// window of the default 1280×800, motion on, a saved session, every cloud call it waits for
// answered by localcloud in this process. Against a bare window of one plain label per roadmap
// step in the same run:
// - a signed-in start, from the root view's creation through the dashboard it lands on, painted,
//   until the learner's 200-step roadmap opened from there is painted, against the bare window
//   made, shown and painted (goal: within 2x);
// - the lesson of the roadmap's current step opened through its route until it is painted,
//   against a bare client that asks the same stand-in the same two questions the lesson waits
//   for, one after the other, and then makes, shows and paints a bare window of the sentences'
//   texts (goal: within 3x); and, for reference only, against that bare window alone;
// - the process's CPU time per second at rest on each main screen once it has landed and its
//   open has finished its work: the dashboard a signed-in start lands on, the roadmap with 200
//   steps, and a lesson opened from its step, against the bare window at rest (goal: at most
//   3 ms per second); the roadmap also against a window holding only one square the size of its
//   focal dot, repainted at the pulse's frame rate by a plain timer, the least any pulse costs in
//   this process, measured in alternate seconds with the screen (goal: within 2x), as are the
//   dashboard and the lesson under their tours, whose ring pulses.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "account/sign_in_client.h"
#include "account/sign_in_current_user.h"
#include "account/user_profile_cubit.h"
#include "account/user_profile_service.h"
#include "app/ui/main_common.h"
#include "app/ui/my_app.h"
#include "app/ui/page_wrapper.h"
#include "app/ui/restart_widget.h"
#include "core/documents_directory.h"
#include "core/exceptions.h"
#include "dashboard/ui/dashboard_page.h"
#include "data/auth/auth_repository.h"
#include "data/graphql/cloud_clients.h"
#include "data/lesson/amplify_scenario_repository.h"
#include "data/lesson/scenario_repository.h"
#include "data/progress/amplify_progress_repository.h"
#include "data/roadmap/roadmap_repository.h"
#include "data/storage/key_value_store.h"
#include "frame/router/app_router.h"
#include "frame/router/routes.h"
#include "frame/ui/coach_tour.h"
#include "frame/ui/navigation_host.h"
#include "lesson/ui/lesson_flow_page.h"
#include "roadmap/ui/roadmap_page.h"
#include "roadmap/ui/roadmap_painted.h"
#include "roadmap/ui/roadmap_style.h"
#include "support/account_fakes.h"
#include "support/at_rest.h"
#include "support/await_task.h"
#include "support/bare_pulse.h"
#include "support/local_cloud_fixture.h"
#include "support/ratio.h"
#include "support/roadmap_bench_learner.h"
#include "support/scripted_tutor_audio.h"
#include "ui/motion.h"
#include "ui/style/frame_tokens.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int kSteps = 200;
constexpr int kPatience = 30'000;
const QString kEmail = u"returning@example.com"_s;
const QString kPassword = u"Bench-Password-42"_s;

// The event loop runs as the application's does, asked every millisecond whether it is done:
// the waiting thread sleeps in between, leaving the processor to the application's threads.
template <typename Done>
bool waitFor(Done done, int milliseconds = kPatience) {
    if (done()) return true;
    QEventLoop loop;
    QTimer poll;
    poll.setTimerType(Qt::PreciseTimer);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done()) loop.quit();
    });
    poll.start(1);
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

// The system browser is never needed: the learner signs in with e-mail.
class NoBrowser final : public UrlLauncher {
public:
    bool openUrl(const QUrl &) override { return false; }
};

using Clock = std::chrono::steady_clock;

// Notes the first frame, after it is armed, that paints a widget inside a widget of type Page
// that shows its content (`shown`), or, for the bare window, inside the window itself; and when
// that frame ended: at the first event after the paint that is not one of the frame's own paints.
// The time then holds the whole frame, its other widgets and its hand-over to the screen, and
// not whatever the event loop runs next (the stand-in's answers to requests the frame does not
// wait for among them).
class PaintWatch final : public QObject {
public:
    PaintWatch() { qApp->installEventFilter(this); }
    ~PaintWatch() override { qApp->removeEventFilter(this); }
    PaintWatch(const PaintWatch &) = delete;
    PaintWatch &operator=(const PaintWatch &) = delete;

    void arm(std::function<bool(QWidget *)> wanted) {
        _wanted = std::move(wanted);
        _painting = false;
        _painted = false;
    }
    [[nodiscard]] bool painted() const { return _painted; }
    // Seconds from `start` to the end of the frame; meaningful once painted.
    [[nodiscard]] double secondsSince(Clock::time_point start) const {
        return std::chrono::duration<double>(_paintedAt - start).count();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (_painted || !_wanted) return false;
        const bool paint = event->type() == QEvent::Paint;
        if (_painting && !paint) {
            _paintedAt = Clock::now();
            _painted = true;
        } else if (paint && !_painting && watched->isWidgetType() &&
                   _wanted(static_cast<QWidget *>(watched))) {
            _painting = true;
        }
        return false;
    }

private:
    std::function<bool(QWidget *)> _wanted;
    bool _painting = false;
    bool _painted = false;
    Clock::time_point _paintedAt;
};

template <typename Page>
Page *enclosing(QWidget *widget) {
    for (; widget != nullptr; widget = widget->parentWidget())
        if (auto *page = qobject_cast<Page *>(widget)) return page;
    return nullptr;
}

bool paintsShownRoadmap(QWidget *widget) {
    const RoadmapPage *page = enclosing<RoadmapPage>(widget);
    return page != nullptr && page->face() == RoadmapPage::Face::roadmap;
}

// A learner who signed up on this device, onboarded in Spanish at B1, with a roadmap of 200
// steps a third of the way through in the cloud and the lesson of its current step generated;
// the session is kept in the secret store, as the program keeps it between starts.
struct ReturningLearner {
    LocalCloudFixture cloud;
    QTemporaryDir dir;
    AppEnvironment environment;
    std::shared_ptr<ScriptedTutorAudio::Microphone> microphone =
        std::make_shared<ScriptedTutorAudio::Microphone>();
    QString roadmapId;
    QString scenarioId;
    QString userId;
    // The lesson's sentences, in the language learned and the learner's own.
    QStringList lessonTexts;
    int currentStep = kSteps / 3;
    bool ready = false;

    ReturningLearner() {
        // The shared preferences file goes where test programs keep theirs, not the user's.
        QStandardPaths::setTestModeEnabled(true);
        QFile::remove(KeyValueStore::defaultFilePath());
        CloudClients::instance().resetForTesting();
        SignInClient::instance().resetForTesting();
        const QString path = dir.filePath(u"amplify_outputs.json"_s);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) return;
        file.write(cloud.configurationText());
        file.close();
        environment.configAssetPath = path;
        environment.documents = std::make_shared<FixedDocumentsDirectory>(dir.path());
        environment.secureStore = std::make_shared<MemorySecureStore>();
        environment.urlLauncher = std::make_shared<NoBrowser>();
        environment.currentUser = std::make_shared<SignInCurrentUser>();
        environment.tutorAudio = ScriptedTutorAudio::maker(microphone);
        try {
            ready = signUpAndPrepare();
        } catch (const std::exception &error) {
            std::fprintf(stderr, "preparing the learner failed: %s\n",
                         qPrintable(describeException(error)));
        }
    }

    [[nodiscard]] std::unique_ptr<RestartWidget> makeWindow() const {
        auto root = std::make_unique<RestartWidget>(
            [this](QWidget *parent) { return new MyApp(environment, parent); });
        root->resize(kDefaultWindowSize);
        return root;
    }

    static MyApp *app(const RestartWidget &root) { return qobject_cast<MyApp *>(root.child()); }
    static QWidget *screen(const RestartWidget &root) {
        MyApp *current = app(root);
        if (!current || !current->published()) return nullptr;
        return current->published()->host().currentScreen();
    }

private:
    bool signUpAndPrepare() {
        std::unique_ptr<RestartWidget> first = makeWindow();
        first->show();
        if (!waitFor([&] { return screen(*first) != nullptr; })) return false;
        IAuthRepository &auth = app(*first)->state().registry()->get<IAuthRepository>();
        awaitInEventLoop(auth.signUp(kEmail, u"Ada"_s, u"Lovelace"_s, kPassword));
        awaitInEventLoop(auth.confirmSignUp(kEmail, cloud.mailedCode(kEmail, u"signUp"_s)));
        awaitInEventLoop(auth.signIn(kEmail, kPassword));
        // Started signed out, the tree is rebuilt for the learner.
        if (!waitFor([&] { return first->restartCount() == 1 && screen(*first) != nullptr; }))
            return false;
        ServiceRegistry &registry = *app(*first)->state().registry();
        userId = awaitInEventLoop(environment.currentUser->sub());

        ProfileSyncInput profile;
        profile.nativeLanguageCode = u"en"_s;
        profile.targetLanguageCode = u"es"_s;
        profile.cefrLevel = u"B1"_s;
        profile.motivation = u"travel"_s;
        profile.dailyGoalMinutes = 15;
        profile.displayName = u"Ada"_s;
        profile.onboardingCompletedAt = DateTime::utc(2026, 1, 1);
        if (!awaitInEventLoop(registry.get<UserProfileService>().syncProfile(profile)))
            return false;

        Roadmap draft = roadmapOf(kSteps);
        draft.id.reset();
        draft.userId = userId;
        for (RoadmapStep &step : draft.steps) step.generatedContentId.reset();
        auto &roadmaps = registry.get<IRoadmapRepository>();
        const Roadmap saved = awaitInEventLoop(roadmaps.saveRoadmap(draft));
        if (!saved.id) return false;
        roadmapId = *saved.id;
        auto job = awaitInEventLoop(roadmaps.ensureNodeContent(roadmapId, currentStep, u"en"_s));
        for (int poll = 0; poll < 20 && job && !job->isScenarioReady(); ++poll)
            job = awaitInEventLoop(roadmaps.getContentJob(job->id));
        if (!job || !job->scenarioContentId) return false;
        scenarioId = *job->scenarioContentId;
        const auto scenario =
            awaitInEventLoop(registry.get<IScenarioRepository>().getScenario(scenarioId));
        if (!scenario) return false;
        for (const Sentence &sentence : scenario->sentences)
            lessonTexts << sentence.target.text << sentence.source.text;
        return true;
    }
};

// Made on first use and ended with the application object, before the toolkit goes: the
// stand-in's server and the sign-in client's hold on the learner's secret store go with it.
ReturningLearner &learner() {
    static ReturningLearner *instance = nullptr;
    if (instance == nullptr) {
        instance = new ReturningLearner;
        qAddPostRoutine([] {
            SignInClient::instance().resetForTesting();
            CloudClients::instance().resetForTesting();
            delete std::exchange(instance, nullptr);
        });
    }
    return *instance;
}

// Whether the learner's profile stands, as the roadmap's route needs it: before, the route
// takes the learner for one without a language.
bool profileLoaded(const RestartWidget &root) {
    const UserProfileState &profile =
        ReturningLearner::app(root)->state().registry()->get<UserProfileCubit>().state();
    return !profile.isLoading && profile.hasCompletedOnboarding();
}

bool paintsDashboard(QWidget *widget) { return enclosing<DashboardPage>(widget) != nullptr; }

// A signed-in start as the learner meets it, up to their roadmap painted: the root view made and
// shown, the composition root standing, the dashboard the start lands on painted, and the roadmap
// opened from there as soon as it is. Opened any sooner, the roadmap would replace the start's
// splash before the landing is built, a path no learner takes, in some starts and not in
// others. Answers the window, or none when it did not get there.
std::unique_ptr<RestartWidget> startToRoadmap(ReturningLearner &who, PaintWatch &watch) {
    watch.arm(paintsDashboard);
    std::unique_ptr<RestartWidget> root = who.makeWindow();
    root->show();
    bool sent = false;
    const bool painted = waitFor([&] {
        if (!sent && watch.painted() && profileLoaded(*root)) {
            sent = true;
            watch.arm(paintsShownRoadmap);
            ReturningLearner::app(*root)->state().router()->go(locationOf(RoutePaths::kRoadmap));
        }
        return sent && watch.painted();
    });
    if (!painted || root->restartCount() != 0) return nullptr;
    return root;
}

// One plain label per step, in a scroll area filling the window.
std::unique_ptr<QWidget> bareRows() {
    auto window = std::make_unique<QWidget>();
    window->resize(kDefaultWindowSize);
    auto *layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    auto *area = new QScrollArea;
    area->setWidgetResizable(true);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    for (const RoadmapStep &step : roadmapOf(kSteps).steps)
        column->addWidget(new QLabel(step.title));
    area->setWidget(content);
    layout->addWidget(area);
    return window;
}

LessonFlowPage *shownLesson(const RestartWidget &root) {
    QWidget *screen = ReturningLearner::screen(root);
    if (screen == nullptr) return nullptr;
    auto *page = qobject_cast<LessonFlowPage *>(screen);
    if (page == nullptr) page = screen->findChild<LessonFlowPage *>();
    return page;
}

bool paintsShownLesson(QWidget *widget) {
    const LessonFlowPage *page = enclosing<LessonFlowPage>(widget);
    return page != nullptr && page->face() == LessonFlowPage::Face::active;
}

QUrl lessonLocation(const ReturningLearner &who) {
    return ConversationArgs{who.scenarioId, who.roadmapId, who.currentStep, std::nullopt}
        .toLocation();
}

void settle() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    runFor(200);
}

void closeWindow(std::unique_ptr<RestartWidget> &root) {
    root.reset();
    settle();
}

void BM_SignedInStartToRoadmap(benchmark::State &state) {
    Motion::setReduced(false);
    ReturningLearner &who = learner();
    if (!who.ready) return state.SkipWithError("the learner could not be prepared");
    PaintWatch watch;
    // A first start fills the device's copy of the roadmap, as an earlier session had.
    if (!startToRoadmap(who, watch)) return state.SkipWithError("the roadmap was not painted");
    settle();
    for (auto _ : state) {
        const Clock::time_point started = Clock::now();
        std::unique_ptr<RestartWidget> root = startToRoadmap(who, watch);
        if (!root) return state.SkipWithError("the roadmap was not painted");
        state.SetIterationTime(watch.secondsSince(started));
        // Its open's own work finishes before the window goes, not timed.
        runFor(300);
        root.reset();
        settle();
    }
}

// Each iteration makes a bare window with `make`, shows it and waits until one of its labels is
// painted.
template <typename Make>
void bareWindowsPainted(benchmark::State &state, Make make) {
    PaintWatch watch;
    for (auto _ : state) {
        const Clock::time_point started = Clock::now();
        std::unique_ptr<QWidget> window = make();
        QWidget *const shown = window.get();
        watch.arm([shown](QWidget *widget) {
            return qobject_cast<QLabel *>(widget) != nullptr && widget->window() == shown;
        });
        window->show();
        const bool painted = waitFor([&] { return watch.painted(); });
        if (!painted) return state.SkipWithError("the bare window was not painted");
        state.SetIterationTime(watch.secondsSince(started));
        window.reset();
        settle();
    }
}

void BM_BareRowsPainted(benchmark::State &state) {
    Motion::setReduced(false);
    (void)learner();
    bareWindowsPainted(state, bareRows);
}

// Counts, over a second after the measured ones, the timer events and paints of the UI thread by
// the class of their receiver, and notes the busiest: what ticks at rest.
class RestCensus final : public QObject {
public:
    static void note(const std::string &screen) {
        RestCensus census;
        qApp->installEventFilter(&census);
        runFor(1000);
        qApp->removeEventFilter(&census);
        std::vector<std::pair<int, QString>> busiest;
        for (auto it = census._counts.cbegin(); it != census._counts.cend(); ++it)
            busiest.emplace_back(it.value(), it.key());
        std::sort(busiest.begin(), busiest.end(), std::greater<>());
        QString text = QString::fromStdString(screen) + u" at rest, events in one second:"_s;
        if (busiest.empty()) text += u" none"_s;
        // The busiest of each kind: a timer that ticks shows among the paints it causes.
        for (const QString &kind : {u"timer:"_s, u"update:"_s, u"paint:"_s}) {
            int listed = 0;
            for (const auto &[count, name] : busiest) {
                if (!name.startsWith(kind) || ++listed > 4) continue;
                if (qEnvironmentVariableIsSet("VAMU_BENCH_CENSUS_ALL")) listed = 0;
                text += u' ' + name + u" x" + QString::number(count);
            }
        }
        benchNote("census " + screen, text.toStdString());
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        const char *kind = nullptr;
        if (event->type() == QEvent::Timer) kind = "timer";
        if (event->type() == QEvent::Paint) kind = "paint";
        if (event->type() == QEvent::UpdateRequest) kind = "update";
        if (kind != nullptr) {
            QString name = QString::fromLatin1(kind) + u':' +
                           QString::fromLatin1(watched->metaObject()->className());
            if (QObject *parent = watched->parent())
                name += u'<' + QString::fromLatin1(parent->metaObject()->className());
            if (!watched->objectName().isEmpty()) name += u'#' + watched->objectName();
            ++_counts[name];
        }
        return false;
    }

private:
    QHash<QString, int> _counts;
};

void atRest(benchmark::State &state, const std::string &screen) {
    measureAtRest(state, 2000);
    RestCensus::note(screen);
}

// A screen whose pulse is put against the bare pulse's, measured in alternate seconds with it
// and recorded as "<screen>:pulse".
void atRestBesidePulse(benchmark::State &state, const std::string &screen, QWidget &window,
                       std::chrono::milliseconds pulseFrame) {
    measureAtRestBesidePulse(state, window, screen + ":pulse", PulsingDot::extent(true), pulseFrame,
                             2000);
    RestCensus::note(screen);
}

// The tours the learner has seen are kept in the device's preferences: forgotten, the next
// screen with a tour shows it, as it does to a learner who has never seen it.
void forgetTours() {
    KeyValueStore *store = awaitInEventLoop(KeyValueStore::shared());
    for (const QString &key : store->keys())
        if (key.startsWith(u"coach_mark_seen_"_s)) store->remove(key);
}

// A screen's tour, if it comes up (the first time the learner sees the screen), finished as
// Next on its last stop would finish it: at rest is after the tour, whichever rows ran before.
// Its fade-out ends within the settling time.
void finishTour() {
    waitFor([] { return CoachTourMixin::currentTour() != nullptr; }, 1500);
    CoachTourMixin::dismissActiveTour();
}

bool tourShows() {
    return waitFor([] { return CoachTourMixin::currentTour() != nullptr; });
}

void BM_BareWindowAtRest(benchmark::State &state) {
    Motion::setReduced(false);
    (void)learner();
    std::unique_ptr<QWidget> window = bareRows();
    window->show();
    atRest(state, "bare window");
}

// The least any pulse costs in this process, against which the roadmap's own pulse is put.
void BM_BarePulseAtRest(benchmark::State &state) {
    Motion::setReduced(false);
    (void)learner();
    BarePulseWindow window(kDefaultWindowSize, PulsingDot::extent(true), RoadmapStyle::kPulseFrame);
    window.show();
    atRest(state, "bare pulse");
}

// The screen a signed-in start lands on.
void BM_DashboardAtRest(benchmark::State &state) {
    Motion::setReduced(false);
    ReturningLearner &who = learner();
    if (!who.ready) return state.SkipWithError("the learner could not be prepared");
    std::unique_ptr<RestartWidget> root = who.makeWindow();
    root->show();
    if (!waitFor([&] {
            return ReturningLearner::screen(*root) != nullptr &&
                   ReturningLearner::app(*root)->state().router() != nullptr;
        }))
        return state.SkipWithError("the application was not published");
    finishTour();
    atRest(state, "dashboard");
    closeWindow(root);
}

// The dashboard as a learner first sees it: under its tour, whose ring pulses.
void BM_DashboardTourAtRest(benchmark::State &state) {
    Motion::setReduced(false);
    ReturningLearner &who = learner();
    if (!who.ready) return state.SkipWithError("the learner could not be prepared");
    forgetTours();
    std::unique_ptr<RestartWidget> root = who.makeWindow();
    root->show();
    if (!tourShows()) return state.SkipWithError("the dashboard's tour did not show");
    atRestBesidePulse(state, "dashboard with its tour", *root, FrameTokens::Coach::kPulseFrame);
    closeWindow(root);
}

// The learner's window after a signed-in start, on the painted roadmap; none, the benchmark
// skipped, when it did not get there.
std::unique_ptr<RestartWidget> startedOnRoadmap(benchmark::State &state, PaintWatch &watch) {
    Motion::setReduced(false);
    ReturningLearner &who = learner();
    if (!who.ready) {
        state.SkipWithError("the learner could not be prepared");
        return nullptr;
    }
    std::unique_ptr<RestartWidget> root = startToRoadmap(who, watch);
    if (!root) state.SkipWithError("the roadmap was not painted");
    return root;
}

void BM_RoadmapAtRest(benchmark::State &state) {
    PaintWatch watch;
    std::unique_ptr<RestartWidget> root = startedOnRoadmap(state, watch);
    if (!root) return;
    atRestBesidePulse(state, "roadmap", *root, RoadmapStyle::kPulseFrame);
    closeWindow(root);
}

// Half seconds go by until nine in a row pass with under a millisecond of the process's time
// each, for at most twenty seconds: what a screen fetches once it has opened has come. A lesson
// warms the speech of its next sentences with pauses of two and then four seconds between them.
void untilQuiet() {
    int quiet = 0;
    for (int half = 0; half < 40 && quiet < 9; ++half) {
        quiet = cpuSecondsOver(500) < 0.001 ? quiet + 1 : 0;
    }
}

// The learner's window on the lesson of the roadmap's current step, opened from the painted
// roadmap through its route as the step's card opens it, its tour finished and what it fetches
// once come; none, the benchmark skipped, when it did not get there.
std::unique_ptr<RestartWidget> onOpenedLesson(benchmark::State &state, PaintWatch &watch) {
    std::unique_ptr<RestartWidget> root = startedOnRoadmap(state, watch);
    if (!root) return nullptr;
    runFor(500);
    ReturningLearner::app(*root)->state().router()->go(lessonLocation(learner()));
    const bool shown = waitFor([&] {
        const LessonFlowPage *page = shownLesson(*root);
        return page != nullptr && page->face() == LessonFlowPage::Face::active;
    });
    if (!shown) {
        state.SkipWithError("the lesson did not open");
        return nullptr;
    }
    finishTour();
    untilQuiet();
    return root;
}

void BM_LessonAtRest(benchmark::State &state) {
    PaintWatch watch;
    std::unique_ptr<RestartWidget> root = onOpenedLesson(state, watch);
    if (!root) return;
    atRest(state, "lesson");
    closeWindow(root);
}

// The lesson's first step as a learner first sees it: under its tour. It is opened once before,
// as in the row above, so that what it fetches once has come.
void BM_LessonTourAtRest(benchmark::State &state) {
    PaintWatch watch;
    std::unique_ptr<RestartWidget> root = onOpenedLesson(state, watch);
    if (!root) return;
    AppRouter &router = *ReturningLearner::app(*root)->state().router();
    router.go(locationOf(RoutePaths::kRoadmap));
    settle();
    forgetTours();
    router.go(lessonLocation(learner()));
    if (!tourShows()) return state.SkipWithError("the lesson's tour did not show");
    atRestBesidePulse(state, "lesson with its tour", *root, FrameTokens::Coach::kPulseFrame);
    closeWindow(root);
}

// The roadmap's current step opened as its card opens it: from the route's change until the
// lesson is painted with its content. Each lesson is left, untimed, once its open's deferred work
// has finished, back to the roadmap.
void BM_LessonOpenPainted(benchmark::State &state) {
    PaintWatch watch;
    std::unique_ptr<RestartWidget> root = startedOnRoadmap(state, watch);
    if (!root) return;
    AppRouter &router = *ReturningLearner::app(*root)->state().router();
    runFor(1000);
    for (auto _ : state) {
        watch.arm(paintsShownLesson);
        const Clock::time_point started = Clock::now();
        router.go(lessonLocation(learner()));
        const bool painted = waitFor([&] { return watch.painted(); });
        if (!painted) return state.SkipWithError("the lesson was not painted");
        state.SetIterationTime(watch.secondsSince(started));
        // What the lesson does once it is open (its tour, the stand-in making the speech of
        // its sentences in the steps of the warm-up) is over before the next open.
        runFor(1500);
        CoachTourMixin::dismissActiveTour();
        untilQuiet();
        router.go(locationOf(RoutePaths::kRoadmap));
        settle();
        runFor(500);
    }
    closeWindow(root);
}

// A bare window of one plain label per text, in a column.
std::unique_ptr<QWidget> bareTexts(const QStringList &texts) {
    auto window = std::make_unique<QWidget>();
    window->resize(kDefaultWindowSize);
    auto *column = new QVBoxLayout(window.get());
    for (const QString &text : texts) column->addWidget(new QLabel(text));
    return window;
}

// A bare window of one plain label per sentence of the lesson, in both languages, made, shown
// and painted.
void BM_BareLessonPainted(benchmark::State &state) {
    Motion::setReduced(false);
    const ReturningLearner &who = learner();
    bareWindowsPainted(state, [&who] { return bareTexts(who.lessonTexts); });
}

// The sentences' texts, in the language learned and the learner's own, of a scenario as the
// stand-in keeps it.
QStringList textsOfScenario(const QJsonObject &answer) {
    const QJsonObject record =
        answer.value(u"data"_s).toObject().value(u"getScenario"_s).toObject();
    const QJsonObject scenario =
        QJsonDocument::fromJson(record.value(u"scenario"_s).toString().toUtf8()).object();
    QStringList texts;
    for (const QJsonValue &sentence : scenario.value(u"sentences"_s).toArray())
        texts << sentence[u"target"_s][u"text"_s].toString()
              << sentence[u"source"_s][u"text"_s].toString();
    return texts;
}

// A plain client of the stand-in, signed in as the learner, that opens the lesson as a bare
// program would: the same two questions the lesson waits for asked of the same stand-in one after
// the other (the scenario, then the learner's progress in its language), then a bare window of
// its sentences' texts made, shown and painted.
class BareLessonClient {
public:
    explicit BareLessonClient(ReturningLearner &who)
        : _who(who),
          _url(who.cloud.configuration().graphqlUrl),
          _signedIn(who.cloud.tokenHeaders(who.userId)) {}

    // Seconds from the first question until the end of the frame that paints the texts; none
    // when they were not painted.
    std::optional<double> open() {
        _watch.arm([](QWidget *) { return false; });
        const Clock::time_point started = Clock::now();
        std::optional<QJsonObject> scenario;
        std::optional<QJsonObject> progress;
        QStringList texts;
        bool asked = false;
        std::unique_ptr<QWidget> window;
        post(AmplifyScenarioRepository::kGetScenarioDocument, {{u"id"_s, _who.scenarioId}},
             scenario);
        const bool painted = waitFor([&] {
            if (scenario && !asked) {
                asked = true;
                texts = textsOfScenario(*scenario);
                post(AmplifyProgressRepository::kGetProgressDocument,
                     {{u"targetLanguage"_s,
                       scenario->value(u"data"_s)[u"getScenario"_s][u"targetLanguage"_s]}},
                     progress);
            }
            if (progress && !window) {
                window = bareTexts(texts);
                QWidget *const shown = window.get();
                _watch.arm([shown](QWidget *widget) {
                    return qobject_cast<QLabel *>(widget) != nullptr && widget->window() == shown;
                });
                window->show();
            }
            return _watch.painted();
        });
        // An answer still on its way would land in this call's variables once they are gone.
        for (QNetworkReply *pending : _network.findChildren<QNetworkReply *>()) pending->abort();
        if (!painted) return std::nullopt;
        const double seconds = _watch.secondsSince(started);
        window.reset();
        settle();
        return seconds;
    }

private:
    // Posts one GraphQL request with the learner's token; its answer's JSON is parsed whole into
    // `answer` when it comes.
    void post(const QString &document, const QJsonObject &variables,
              std::optional<QJsonObject> &answer) {
        QNetworkRequest request(_url);
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QByteArrayLiteral("application/json"));
        for (const auto &[name, value] : _signedIn) request.setRawHeader(name, value);
        const QByteArray body =
            QJsonDocument(QJsonObject{{u"query"_s, document}, {u"variables"_s, variables}})
                .toJson(QJsonDocument::Compact);
        QNetworkReply *reply = _network.post(request, body);
        QObject::connect(reply, &QNetworkReply::finished, reply, [reply, &answer] {
            answer = QJsonDocument::fromJson(reply->readAll()).object();
            reply->deleteLater();
        });
    }

    ReturningLearner &_who;
    QNetworkAccessManager _network;
    QUrl _url;
    HttpHeaders _signedIn;
    PaintWatch _watch;
};

// The lesson opened by the bare client above. What the application adds to an open is what it
// does beyond these. Its connection to the stand-in is open before the first, as the
// application's is once the roadmap has shown.
void BM_BareLessonFetchedAndPainted(benchmark::State &state) {
    Motion::setReduced(false);
    ReturningLearner &who = learner();
    if (!who.ready) return state.SkipWithError("the learner could not be prepared");
    BareLessonClient client(who);
    if (!client.open()) return state.SkipWithError("the bare lesson was not painted");
    for (auto _ : state) {
        const std::optional<double> seconds = client.open();
        if (!seconds) return state.SkipWithError("the bare lesson was not painted");
        state.SetIterationTime(*seconds);
    }
}

}  // namespace

BENCHMARK(BM_BareLessonPainted)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BareLessonFetchedAndPainted)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_LessonOpenPainted)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BareRowsPainted)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_SignedInStartToRoadmap)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK(BM_BareWindowAtRest)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BarePulseAtRest)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DashboardAtRest)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DashboardTourAtRest)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RoadmapAtRest)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LessonAtRest)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LessonTourAtRest)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

VAMU_RATIO("signed-in start to a painted 200-step roadmap vs bare rows",
           "BM_SignedInStartToRoadmap", "BM_BareRowsPainted", 2.0);
VAMU_RATIO("lesson opened until painted vs bare texts fetched and painted", "BM_LessonOpenPainted",
           "BM_BareLessonFetchedAndPainted", 3.0);
VAMU_RATIO("lesson opened until painted vs bare texts painted, no cloud calls",
           "BM_LessonOpenPainted", "BM_BareLessonPainted", 0);
VAMU_TIME("bare window at rest, CPU us per s", "BM_BareWindowAtRest", 3000.0);
VAMU_TIME("dashboard at rest, CPU us per s", "BM_DashboardAtRest", 3000.0);
VAMU_TIME("roadmap 200 steps at rest, CPU us per s", "BM_RoadmapAtRest", 3000.0);
VAMU_TIME("lesson at rest, CPU us per s", "BM_LessonAtRest", 3000.0);
VAMU_TIME("bare pulse at rest, CPU us per s", "BM_BarePulseAtRest", 0);
VAMU_TIME("bare pulse beside the roadmap, CPU us per s", "roadmap:pulse", 0);
VAMU_RATIO("roadmap at rest vs the bare pulse beside it", "BM_RoadmapAtRest", "roadmap:pulse", 2.0);
VAMU_TIME("dashboard with its tour at rest, CPU us per s", "BM_DashboardTourAtRest", 3000.0);
VAMU_TIME("bare pulse beside the dashboard's tour, CPU us per s", "dashboard with its tour:pulse",
          0);
VAMU_RATIO("dashboard's tour at rest vs the bare pulse beside it", "BM_DashboardTourAtRest",
           "dashboard with its tour:pulse", 2.0);
VAMU_TIME("lesson with its tour at rest, CPU us per s", "BM_LessonTourAtRest", 3000.0);
VAMU_TIME("bare pulse beside the lesson's tour, CPU us per s", "lesson with its tour:pulse", 0);
VAMU_RATIO("lesson's tour at rest vs the bare pulse beside it", "BM_LessonTourAtRest",
           "lesson with its tour:pulse", 2.0);
