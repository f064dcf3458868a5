// Opening the roadmap screen as the application does: the page is built, its own open() loads
// the learner's cached roadmap through the holder, and it counts as shown once it shows the
// roadmap and has painted it, in the application's default 1280×800 window with motion on, for
// 20, 200 and 2,000 steps. Against a bare scroll area holding one plain label per step, built,
// laid out and painted the same way in the same run.
// Ten pages of 200 steps against one of 2,000 show whether the cost per step grows.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "roadmap/ui/roadmap_page.h"
#include "support/ratio.h"
#include "support/roadmap_bench_screen.h"
#include "ui/motion.h"

namespace {

const QSize kWindow{1280, 800};

// Lays out and paints the view once, as its first frame on screen would, once `ready` holds
// (the events the view posted meanwhile run).
template <typename Ready>
void showOnce(QWidget &view, Ready ready) {
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.resize(kWindow);
    view.show();
    do {
        QCoreApplication::processEvents();
    } while (!ready());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QImage frame = view.grab().toImage();
    benchmark::DoNotOptimize(frame);
}

void showOnce(QWidget &view) {
    showOnce(view, [] { return true; });
}

// Widgets the page let go of are deleted now, inside the measured time.
void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// The holders with the learner's roadmap loaded, as the page finds it on a return visit.
struct Screen : RoadmapBenchScreen {
    explicit Screen(int steps) : RoadmapBenchScreen(steps) {
        awaitInEventLoop(cubit.loadRoadmap(QStringLiteral("es")));
    }
};

// One untimed round first: fonts, resource pictures and the toolkit's caches are loaded before
// the clock runs, so every case, screen and baseline alike, measures the steady state.
template <typename Open>
void measure(benchmark::State &state, int items, Open open) {
    open();
    for (auto _ : state) open();
    state.SetItemsProcessed(state.iterations() * items);
}

void openScreen(benchmark::State &state, int steps, int pages = 1) {
    Motion::setReduced(false);
    Screen screen(steps);
    if (!screen.cubit.state().roadmap || screen.cubit.state().roadmap->steps.size() != steps) {
        state.SkipWithError("the cached roadmap was not published");
        return;
    }
    bool shown = true;
    measure(state, steps * pages, [&] {
        for (int page = 0; page < pages; ++page) {
            auto *view = new RoadmapPage(
                {screen.cubit, screen.learner.profile, screen.placement, screen.router, nullptr});
            QElapsedTimer waited;
            waited.start();
            showOnce(*view, [&] {
                const RoadmapState &now = screen.cubit.state();
                const bool settled = !now.isLoading && !now.isGenerating;
                return (settled && view->face() == RoadmapPage::Face::roadmap) ||
                       waited.elapsed() > 5000;
            });
            shown = shown && view->face() == RoadmapPage::Face::roadmap;
            delete view;
            flushDeletes();
        }
    });
    if (!shown) state.SkipWithError("the roadmap is not on show");
}

void bareRows(benchmark::State &state, int steps) {
    const Roadmap roadmap = roadmapOf(steps);
    measure(state, steps, [&] {
        auto *area = new QScrollArea;
        area->setWidgetResizable(true);
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        for (const RoadmapStep &step : roadmap.steps) column->addWidget(new QLabel(step.title));
        area->setWidget(content);
        showOnce(*area);
        delete area;
        flushDeletes();
    });
}

void BM_RoadmapScreen20(benchmark::State &state) { openScreen(state, 20); }
void BM_RoadmapScreen200(benchmark::State &state) { openScreen(state, 200); }
void BM_RoadmapScreen2000(benchmark::State &state) { openScreen(state, 2000); }
void BM_RoadmapScreen200TenTimes(benchmark::State &state) { openScreen(state, 200, 10); }
void BM_BareRows20(benchmark::State &state) { bareRows(state, 20); }
void BM_BareRows200(benchmark::State &state) { bareRows(state, 200); }
void BM_BareRows2000(benchmark::State &state) { bareRows(state, 2000); }

}  // namespace

BENCHMARK(BM_RoadmapScreen20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoadmapScreen200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoadmapScreen2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoadmapScreen200TenTimes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareRows20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareRows200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareRows2000)->Unit(benchmark::kMillisecond);

VAMU_RATIO("screen vs bare rows, 20 steps", "BM_RoadmapScreen20", "BM_BareRows20", 10.0);
VAMU_RATIO("screen vs bare rows, 200 steps", "BM_RoadmapScreen200", "BM_BareRows200", 3.0);
VAMU_RATIO("screen vs bare rows, 2,000 steps", "BM_RoadmapScreen2000", "BM_BareRows2000", 3.0);
VAMU_RATIO("2,000 steps vs ten screens of 200", "BM_RoadmapScreen2000",
           "BM_RoadmapScreen200TenTimes", 1.0);
