// Opening the dashboard as its route does, for a learner with 5,000 words on the device and a
// 200-step roadmap in the cache: a fresh holder and page are made, the page is shown in the
// application's window at its default 1280×800 (the two-column layout; the window, like the
// application's, outlives the pages it shows), and it counts as shown once every card holds its
// figures (the roadmap, the progress, the vocabulary statistics and the word of the day) and the
// page has painted them. Against a bare scroll area holding as many plain labels as the
// dashboard shows, put in the same window, laid out and painted the same way in the same run.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "dashboard/dashboard_cubit.h"
#include "dashboard/ui/dashboard_page.h"
#include "data/vocabulary/local_vocabulary_repository.h"
#include "support/await_task.h"
#include "support/fixed_time.h"
#include "support/ratio.h"
#include "support/roadmap_bench_screen.h"
#include "support/test_database.h"
#include "ui/motion.h"
#include "vocabulary/word_study_fakes.h"

using namespace Qt::StringLiterals;

namespace {

const QSize kWindow{1280, 800};
constexpr int kWords = 5000;
constexpr int kSteps = 200;

// Words at every stage of review, so the statistics and the forecast have work to do.
QList<VocabularyWord> wordsOf(int count, const DateTime &now) {
    QList<VocabularyWord> words;
    words.reserve(count);
    for (int i = 0; i < count; ++i) {
        VocabularyWord word;
        word.id = u"w-"_s + QString::number(i);
        word.word = u"palabra %1"_s.arg(i, 5, 10, QChar(u'0'));
        word.translation = u"word number "_s + QString::number(i);
        word.partOfSpeech = u"noun"_s;
        word.ipa = u"/pa.la.βɾa/"_s;
        word.examples = {u"Es una palabra. | It is a word."_s};
        word.interval = i % 40;
        word.easeFactor = 2.2 + (i % 7) * 0.1;
        word.repetitions = i % 6;
        word.nextReview = now.addDays(1 + i % 9);
        words.append(word);
    }
    return words;
}

// The app-wide holders and services a dashboard finds, over the learner's cached roadmap and
// device vocabulary.
struct Screen {
    Screen() {
        awaitInEventLoop(roadmap.cubit.loadRoadmap(u"es"_s));
        awaitInEventLoop(local.saveAll(wordsOf(kWords, clock.now()), u"es"_s, u"en"_s));
        training.trainingPool = wordsOf(30, clock.now());
        LearningProgress known;
        known.totalXp = 4200;
        known.level = 9;
        known.currentStreak = 12;
        known.longestStreak = 30;
        known.todayXp = 35;
        progress.current = known;
    }

    [[nodiscard]] DashboardCubit::Services services() {
        DashboardCubit::Services s;
        s.roadmap = &roadmap.cubit;
        s.progress = &progress;
        s.profile = &roadmap.learner.profile;
        s.router = &roadmap.router;
        s.localVocabulary = &local;
        s.preferences = &roadmap.learner.preferences;
        s.vocabulary = &training;
        s.userContext = &roadmap.learner.userContext;
        return s;
    }

    RoadmapBenchScreen roadmap{kSteps};
    FakeLearningProgressService progress;
    TestDatabase device{u"learner-1"_s};
    FixedClock clock{DateTime::local(2026, 3, 7, 9, 0)};
    LocalVocabularyRepository local{device.database, clock};
    FakeVocabularyRepository training;
};

bool filled(const DashboardState &s) {
    return s.roadmap.roadmap && !s.roadmap.isLoading && s.stats && !s.wordLoading && s.word;
}

// The application's one window, which every page of a run is shown in.
QWidget &window() {
    static QWidget *host = [] {
        auto *made = new QWidget;
        auto *layout = new QVBoxLayout(made);
        layout->setContentsMargins(0, 0, 0, 0);
        made->setAttribute(Qt::WA_DontShowOnScreen);
        made->resize(kWindow);
        made->show();
        return made;
    }();
    return *host;
}

// Puts the page in the window, lets the loop run until it is ready, as the window would,
// and paints it.
template <typename Ready>
void present(QWidget *page, Ready ready) {
    window().layout()->addWidget(page);
    QElapsedTimer waited;
    waited.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    } while (!ready() && waited.elapsed() < 10'000);
}

void paintOnce(QWidget &view) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QImage frame = view.grab().toImage();
    benchmark::DoNotOptimize(frame);
}

void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// One untimed round first, so fonts and the toolkit's caches are warm for every case.
template <typename Open>
void measure(benchmark::State &state, Open open) {
    open();
    for (auto _ : state) open();
}

// The labels of the last dashboard shown, for the baseline to match.
int &dashboardLabels() {
    static int count = 0;
    return count;
}

void openDashboard(benchmark::State &state) {
    Motion::setReduced(true);
    Screen screen;
    if (!screen.roadmap.cubit.state().roadmap ||
        screen.roadmap.cubit.state().roadmap->steps.size() != kSteps) {
        state.SkipWithError("the cached roadmap was not published");
        return;
    }
    bool shown = true;
    measure(state, [&] {
        DashboardCubit cubit(screen.services(), QtTimerSource::instance(), screen.clock);
        auto *view = new DashboardPage(cubit);
        present(view, [&] { return filled(cubit.state()); });
        shown = shown && filled(cubit.state()) &&
                view->widthClass() == DashboardRules::WidthClass::desktop;
        paintOnce(window());
        dashboardLabels() = static_cast<int>(view->findChildren<QLabel *>().size());
        delete view;
        cubit.close();
        flushDeletes();
    });
    if (!shown) state.SkipWithError("the dashboard did not fill its cards");
    state.counters["labels"] = dashboardLabels();
}

void bareLabels(benchmark::State &state) {
    const int count = std::max(dashboardLabels(), 1);
    measure(state, [&] {
        auto *area = new QScrollArea;
        area->setWidgetResizable(true);
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        for (int i = 0; i < count; ++i)
            column->addWidget(new QLabel(u"Label number "_s + QString::number(i)));
        area->setWidget(content);
        present(area, [] { return true; });
        paintOnce(window());
        delete area;
        flushDeletes();
    });
    state.counters["labels"] = count;
}

void BM_Dashboard(benchmark::State &state) { openDashboard(state); }
void BM_BareLabels(benchmark::State &state) { bareLabels(state); }

}  // namespace

// The dashboard runs first, so the baseline knows how many labels to build.
BENCHMARK(BM_Dashboard)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareLabels)->Unit(benchmark::kMillisecond);

VAMU_RATIO("dashboard vs bare labels, 5,000 words and 200 steps", "BM_Dashboard", "BM_BareLabels",
           3.0);
