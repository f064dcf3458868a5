// The roadmap screen as the learner meets it: the page opened through its own open() over a
// signed-in learner's cached roadmap, motion on, in a window shown like the application's, and
// against a bare window holding one plain label per step in the same run:
// - the process's CPU time per second at rest on the roadmap with 200 steps, in the default
//   1280×800 window (the wide overview, its current step's dot pulsing) and in a narrow one (the
//   timeline), against the bare window (goal: at most 3 ms per second); and the wide one against
//   a window as large with only one square in it, repainted at the pulse's frame rate: the
//   least any pulse costs on the machine, measured in alternate seconds with the roadmap (goal:
//   within 2x);
// - wheel scrolling through the timeline at 200 and 2,000 steps, one notch per frame, each frame
//   painted: milliseconds per frame, p50 and p99, against the bare rows (goals: within 2x per
//   frame, p99 under 8 ms);
// - the resident memory opening the screen adds at 200 and 2,000 steps against the bare rows'
//   (goal: within 2x).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cstdio>
#include <memory>

#include "roadmap/ui/roadmap_page.h"
#include "roadmap/ui/roadmap_painted.h"
#include "roadmap/ui/roadmap_style.h"
#include "roadmap/ui/roadmap_timeline.h"
#include "support/at_rest.h"
#include "support/bare_pulse.h"
#include "support/ratio.h"
#include "support/roadmap_bench_screen.h"
#include "ui/lazy_column.h"
#include "ui/motion.h"

namespace {

const QSize kDefaultWindow{1280, 800};
const QSize kNarrowWindow{900, 800};
constexpr int kScrollFrames = 240;
// The open's own work (the cloud copy fetched and merged, the view built again, pictures made,
// the glide to the current step) ends before a measure starts, as it has when a learner sits
// back or reaches for the wheel.
constexpr int kSettle = 1500;

double residentMegabytes() {
    QFile status(QStringLiteral("/proc/self/statm"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = status.readAll().split(' ');
    if (fields.size() < 2) return 0;
    return fields[1].toDouble() * 4096.0 / (1024.0 * 1024.0);
}

using Screen = RoadmapBenchScreen;

// A window as the application shows it, the page filling it, opened and painted.
struct OpenPage {
    OpenPage(Screen &screen, QSize size) {
        window.resize(size);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        page = new RoadmapPage(
            {screen.cubit, screen.learner.profile, screen.placement, screen.router, nullptr});
        layout->addWidget(page);
        window.show();
        QElapsedTimer waited;
        waited.start();
        while (page->face() != RoadmapPage::Face::roadmap && waited.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // The open's own work, the hand-back of the memory its reading freed included.
        runFor(400);
    }
    [[nodiscard]] bool shown() const { return page->face() == RoadmapPage::Face::roadmap; }

    QWidget window;
    RoadmapPage *page = nullptr;
};

struct BareRows {
    BareRows(int steps, QSize size) {
        window.resize(size);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        area = new QScrollArea;
        area->setWidgetResizable(true);
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        for (const RoadmapStep &step : roadmapOf(steps).steps)
            column->addWidget(new QLabel(step.title));
        area->setWidget(content);
        layout->addWidget(area);
        window.show();
        runFor(100);
    }

    QWidget window;
    QScrollArea *area = nullptr;
};

void BM_RoadmapAtRestWide(benchmark::State &state) {
    Motion::setReduced(false);
    Screen screen(200);
    OpenPage open(screen, kDefaultWindow);
    if (!open.shown()) return state.SkipWithError("the roadmap is not on show");
    measureAtRestBesidePulse(state, open.window, "roadmap wide:pulse", PulsingDot::extent(true),
                             RoadmapStyle::kPulseFrame, kSettle);
}

void BM_RoadmapAtRestNarrow(benchmark::State &state) {
    Motion::setReduced(false);
    Screen screen(200);
    OpenPage open(screen, kNarrowWindow);
    if (!open.shown()) return state.SkipWithError("the roadmap is not on show");
    measureAtRest(state, kSettle);
}

void BM_BareWindowAtRest(benchmark::State &state) {
    Motion::setReduced(false);
    BareRows bare(200, kDefaultWindow);
    measureAtRest(state, kSettle);
}

void BM_BarePulseAtRest(benchmark::State &state) {
    Motion::setReduced(false);
    BarePulseWindow window(kDefaultWindow, PulsingDot::extent(true), RoadmapStyle::kPulseFrame);
    window.show();
    measureAtRest(state, kSettle);
}

// One notch of the wheel per frame, and the frame painted before the next; back to the top at
// the end. Each iteration is one frame.
void scrollFrames(benchmark::State &state, QAbstractScrollArea &area, LatencySamples &frames) {
    QWidget *viewport = area.viewport();
    const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
    QScrollBar *bar = area.verticalScrollBar();
    for (auto _ : state) {
        QElapsedTimer frame;
        frame.start();
        QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &wheel);
        QCoreApplication::processEvents();
        frames.add(std::chrono::nanoseconds(frame.nsecsElapsed()));
        if (bar->value() >= bar->maximum()) {
            state.PauseTiming();
            bar->setValue(0);
            QCoreApplication::processEvents();
            state.ResumeTiming();
        }
    }
}

LatencySamples screenFrames200;
LatencySamples screenFrames2000;
LatencySamples bareFrames200;
LatencySamples bareFrames2000;

void scrollScreen(benchmark::State &state, int steps, LatencySamples &frames) {
    Motion::setReduced(false);
    Screen screen(steps);
    OpenPage open(screen, kNarrowWindow);
    if (!open.shown() || !open.page->timeline())
        return state.SkipWithError("the timeline is not on show");
    runFor(kSettle);
    scrollFrames(state, *open.page->timeline()->column(), frames);
}

void scrollBare(benchmark::State &state, int steps, LatencySamples &frames) {
    BareRows bare(steps, kNarrowWindow);
    runFor(kSettle);
    scrollFrames(state, *bare.area, frames);
}

void BM_ScrollRoadmap200(benchmark::State &state) { scrollScreen(state, 200, screenFrames200); }
void BM_ScrollRoadmap2000(benchmark::State &state) { scrollScreen(state, 2000, screenFrames2000); }
void BM_ScrollBare200(benchmark::State &state) { scrollBare(state, 200, bareFrames200); }
void BM_ScrollBare2000(benchmark::State &state) { scrollBare(state, 2000, bareFrames2000); }

// The resident memory the open screen adds, in MB, as the iteration's "time" in seconds.
template <typename Make>
void residentAdded(benchmark::State &state, const char *key, int steps, Make make) {
    for (auto _ : state) {
        malloc_trim(0);
        const double before = residentMegabytes();
        auto shown = make();
        const double after = residentMegabytes();
        state.SetIterationTime(std::max(0.001, after - before));
        char note[160];
        std::snprintf(note, sizeof note, "%s, %d steps: %.1f MB resident added", key, steps,
                      after - before);
        benchNote(std::string(key) + std::to_string(steps), note);
        shown.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

void memoryOfScreen(benchmark::State &state, int steps) {
    Motion::setReduced(false);
    Screen screen(steps);
    residentAdded(state, "roadmap screen", steps,
                  [&] { return std::make_unique<OpenPage>(screen, kNarrowWindow); });
}

void memoryOfBare(benchmark::State &state, int steps) {
    residentAdded(state, "bare rows", steps,
                  [&] { return std::make_unique<BareRows>(steps, kNarrowWindow); });
}

void BM_MemoryRoadmap200(benchmark::State &state) { memoryOfScreen(state, 200); }
void BM_MemoryRoadmap2000(benchmark::State &state) { memoryOfScreen(state, 2000); }
void BM_MemoryBare200(benchmark::State &state) { memoryOfBare(state, 200); }
void BM_MemoryBare2000(benchmark::State &state) { memoryOfBare(state, 2000); }

}  // namespace

BENCHMARK(BM_BareWindowAtRest)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BarePulseAtRest)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RoadmapAtRestWide)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RoadmapAtRestNarrow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ScrollBare200)->Unit(benchmark::kMillisecond)->Iterations(kScrollFrames);
BENCHMARK(BM_ScrollRoadmap200)->Unit(benchmark::kMillisecond)->Iterations(kScrollFrames);
BENCHMARK(BM_ScrollBare2000)->Unit(benchmark::kMillisecond)->Iterations(kScrollFrames);
BENCHMARK(BM_ScrollRoadmap2000)->Unit(benchmark::kMillisecond)->Iterations(kScrollFrames);
BENCHMARK(BM_MemoryBare200)->UseManualTime()->Iterations(1);
BENCHMARK(BM_MemoryRoadmap200)->UseManualTime()->Iterations(1);
BENCHMARK(BM_MemoryBare2000)->UseManualTime()->Iterations(1);
BENCHMARK(BM_MemoryRoadmap2000)->UseManualTime()->Iterations(1);

VAMU_TIME("bare window at rest, CPU us per s", "BM_BareWindowAtRest", 3000.0);
VAMU_TIME("roadmap 200 steps at rest, wide, CPU us per s", "BM_RoadmapAtRestWide", 3000.0);
VAMU_TIME("roadmap 200 steps at rest, narrow, CPU us per s", "BM_RoadmapAtRestNarrow", 3000.0);
VAMU_TIME("bare pulse at rest, CPU us per s", "BM_BarePulseAtRest", 0);
VAMU_TIME("bare pulse beside the roadmap, CPU us per s", "roadmap wide:pulse", 0);
VAMU_RATIO("roadmap at rest, wide, vs the bare pulse beside it", "BM_RoadmapAtRestWide",
           "roadmap wide:pulse", 2.0);
VAMU_RATIO("scroll frame vs bare rows, 200 steps", "BM_ScrollRoadmap200", "BM_ScrollBare200", 2.0);
VAMU_RATIO("scroll frame vs bare rows, 2,000 steps", "BM_ScrollRoadmap2000", "BM_ScrollBare2000",
           2.0);
VAMU_LATENCY("roadmap scroll frame, 200 steps", screenFrames200, 8000.0);
VAMU_LATENCY("roadmap scroll frame, 2,000 steps", screenFrames2000, 8000.0);
VAMU_LATENCY("bare rows scroll frame, 200 steps", bareFrames200, 0);
VAMU_LATENCY("bare rows scroll frame, 2,000 steps", bareFrames2000, 0);
VAMU_RATIO("resident memory added vs bare rows, 200 steps", "BM_MemoryRoadmap200",
           "BM_MemoryBare200", 2.0);
VAMU_RATIO("resident memory added vs bare rows, 2,000 steps", "BM_MemoryRoadmap2000",
           "BM_MemoryBare2000", 2.0);
