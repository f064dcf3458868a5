// One second of the reading countdown as the application runs it: the holder's tick publishes
// the new state, the reading page shows it on its 2,000-word article, pending layouts run and
// what changed is painted. Against setting the same text on a label of a bare page, laid out and
// painted the same way in the same run. The article must not be laid out again per second.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <chrono>

#include "frame/analytics_service.h"
#include "listening/reading_cubit.h"
#include "listening/session_fakes.h"
#include "listening/ui/reading_display.h"
#include "listening/ui/reading_page.h"
#include "listening/ui/reading_parts.h"
#include "listening/ui/reading_view.h"
#include "support/manual_time.h"
#include "support/ratio.h"
#include "support/roadmap_bench_screen.h"

namespace {

const QSize kWindow{1280, 800};
constexpr int kWords = 2000;
constexpr int kWordsPerParagraph = 100;

ReadingSession longArticle() {
    ReadingSession session;
    session.id = QStringLiteral("rs-bench");
    session.targetLanguage = QStringLiteral("es");
    session.title = QStringLiteral("Un paseo largo por la ciudad");
    QStringList paragraphs;
    QStringList words;
    for (int i = 0; i < kWords; ++i) {
        words.append(i % 7 == 0 ? QStringLiteral("ciudad")
                                : QStringLiteral("palabra%1").arg(i % 13));
        if (words.size() == kWordsPerParagraph) {
            paragraphs.append(words.join(u' ') + u'.');
            words.clear();
        }
    }
    session.content = paragraphs.join(QStringLiteral("\n\n"));
    session.wordCount = kWords;
    // Long enough that no run of the benchmark reaches the questions.
    session.estimatedDurationSeconds = 100'000'000;
    session.questions.append(
        {QStringLiteral("¿Dónde?"), {QStringLiteral("a"), QStringLiteral("b")}, 0, QString()});
    return session;
}

// Runs what one tick left behind: posted events, pending layouts, and the paint of `painted`.
void settle(QWidget &painted) {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QImage frame = painted.grab().toImage();
    benchmark::DoNotOptimize(frame);
}

void show(QWidget &view) {
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.resize(kWindow);
    view.show();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QImage frame = view.grab().toImage();
    benchmark::DoNotOptimize(frame);
}

void BM_CountdownTick(benchmark::State &state) {
    RoadmapBenchScreen screen(1);
    ManualTime time;
    QStringList journal;
    FakeReadingRepository repository(journal);
    repository.sessions.insert(QStringLiteral("rs-bench"), longArticle());
    SilentRoadmapStore roadmaps;
    FakeLearningProgressService progress;
    FirebaseAnalyticsService analytics;
    StepCelebrationService celebrations;
    ReadingCubit cubit(
        {repository, roadmaps, nullptr, progress, analytics, celebrations, time, time},
        SessionArgs{QStringLiteral("rs-bench"), {}, {}, {}});
    while (!cubit.state().is<ReadingReady>()) QCoreApplication::processEvents();
    ReadingPage page({cubit, progress, screen.router, std::nullopt});
    show(page);
    cubit.startReading();
    settle(page);
    ReadingView *view = page.readingView();
    if (!view) {
        state.SkipWithError("the reading view is not on show");
        return;
    }
    const int layouts = view->article()->layoutCount();
    // One untimed tick first, so caches are warm for every measured one.
    time.advance(std::chrono::seconds(1));
    settle(*view->chip());
    for (auto _ : state) {
        time.advance(std::chrono::seconds(1));
        settle(*view->chip());
    }
    if (page.readingView() != view || view->article()->layoutCount() != layouts)
        state.SkipWithError("the article was built or laid out again");
}

void BM_BareLabelText(benchmark::State &state) {
    QWidget page;
    auto *column = new QVBoxLayout(&page);
    auto *label = new QLabel(ReadingDisplay::formatTime(0));
    column->addWidget(label, 0, Qt::AlignTop | Qt::AlignRight);
    show(page);
    qint64 seconds = 100'000'000;
    label->setText(ReadingDisplay::formatTime(--seconds));
    settle(*label);
    for (auto _ : state) {
        label->setText(ReadingDisplay::formatTime(--seconds));
        settle(*label);
    }
}

}  // namespace

BENCHMARK(BM_CountdownTick)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareLabelText)->Unit(benchmark::kMicrosecond);

VAMU_RATIO("reading countdown tick on a 2,000-word article", "BM_CountdownTick", "BM_BareLabelText",
           2.0);
