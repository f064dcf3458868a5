// The roadmap holder's hot paths: loading a cached roadmap until its state is published (what
// stands between opening the roadmap screen and seeing the path), and merging a cloud copy
// with the one on show. Each against a bare parse of the same cached JSON text, at 200 steps
// and at 2,000, so a cost that grows faster than the roadmap shows as a growing ratio.
#include <benchmark/benchmark.h>

#include <QJsonDocument>
#include <QTemporaryDir>

#include "account/user_context_service.h"
#include "account/user_profile_cubit.h"
#include "account/user_profile_service.h"
#include "data/storage/local_preferences_service.h"
#include "data/storage/local_storage_service.h"
#include "roadmap/celebration/step_celebration_service.h"
#include "roadmap/gen_ui_service.h"
#include "roadmap/roadmap_cubit.h"
#include "roadmap/roadmap_state_helpers.h"
#include "support/account_fakes.h"
#include "support/await_task.h"
#include "support/fake_graphql_client.h"
#include "support/fixed_current_user.h"
#include "support/frame_fakes.h"
#include "support/ratio.h"
#include "support/roadmap_bench_learner.h"

namespace {

LatencySamples load200Latencies;
LatencySamples load2000Latencies;

// `loads` loads per iteration, each into a new holder, so that ten loads of 200 steps and one of
// 2,000 compare step for step.
void loadCached(benchmark::State &state, int steps, int loads = 1) {
    LatencySamples &latencies = steps < 1000 ? load200Latencies : load2000Latencies;
    Learner learner(steps);
    for (auto _ : state) {
        for (int load = 0; load < loads; ++load) {
            RoadmapCubit cubit(learner.generator, learner.userContext, learner.store,
                               learner.celebrations, learner.storage, learner.currentUser);
            awaitTimed(latencies, [&] { return cubit.loadRoadmap(QStringLiteral("es")); });
            if (!cubit.state().roadmap || cubit.state().roadmap->steps.size() != steps)
                state.SkipWithError("the cached roadmap was not published");
            benchmark::DoNotOptimize(cubit.state());
        }
    }
    state.SetItemsProcessed(state.iterations() * steps * loads);
}

// The cloud copy and the one on show, read from the same text: every step compared, nothing
// kept, the cloud copy answered.
void mergeCopies(benchmark::State &state, int steps) {
    const QString text = roadmapOf(steps).toJson().toJsonString();
    const Roadmap shown = Roadmap::fromJson(QJsonDocument::fromJson(text.toUtf8()).object());
    const Roadmap fetched = Roadmap::fromJson(QJsonDocument::fromJson(text.toUtf8()).object());
    for (auto _ : state) {
        Roadmap merged = mergeKeepingLocalCompletions(shown, fetched);
        benchmark::DoNotOptimize(merged);
    }
    state.SetItemsProcessed(state.iterations() * steps);
}

// A copy on show one completion ahead of the cloud in every third step: the merge keeps them.
void mergeAhead(benchmark::State &state, int steps) {
    const Roadmap fetched = roadmapOf(steps);
    Roadmap shown = fetched;
    for (int i = steps / 3; i < steps; i += 3) shown.steps[i].status = QStringLiteral("completed");
    for (auto _ : state) {
        Roadmap merged = mergeKeepingLocalCompletions(shown, fetched);
        benchmark::DoNotOptimize(merged);
    }
    state.SetItemsProcessed(state.iterations() * steps);
}

void bareParse(benchmark::State &state, int steps) {
    const QString text = roadmapOf(steps).toJson().toJsonString();
    for (auto _ : state) {
        QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
        benchmark::DoNotOptimize(document);
    }
    state.SetItemsProcessed(state.iterations() * steps);
}

void BM_LoadCached200(benchmark::State &state) { loadCached(state, 200); }
void BM_LoadCached2000(benchmark::State &state) { loadCached(state, 2000); }
void BM_LoadCached200TenTimes(benchmark::State &state) { loadCached(state, 200, 10); }
void BM_MergeCopies200(benchmark::State &state) { mergeCopies(state, 200); }
void BM_MergeCopies2000(benchmark::State &state) { mergeCopies(state, 2000); }
void BM_MergeAhead200(benchmark::State &state) { mergeAhead(state, 200); }
void BM_MergeAhead2000(benchmark::State &state) { mergeAhead(state, 2000); }
void BM_BareParse200(benchmark::State &state) { bareParse(state, 200); }
void BM_BareParse2000(benchmark::State &state) { bareParse(state, 2000); }

}  // namespace

BENCHMARK(BM_LoadCached200);
BENCHMARK(BM_LoadCached2000);
BENCHMARK(BM_LoadCached200TenTimes);
BENCHMARK(BM_MergeCopies200);
BENCHMARK(BM_MergeCopies2000);
BENCHMARK(BM_MergeAhead200);
BENCHMARK(BM_MergeAhead2000);
BENCHMARK(BM_BareParse200);
BENCHMARK(BM_BareParse2000);

VAMU_RATIO("cached load to published state (200)", "BM_LoadCached200", "BM_BareParse200", 3.0);
VAMU_RATIO("cached load to published state (2,000)", "BM_LoadCached2000", "BM_BareParse2000", 3.0);
// Against itself: one roadmap of 2,000 steps over ten of 200.
VAMU_RATIO("cached load per step, 2,000 over 200", "BM_LoadCached2000", "BM_LoadCached200TenTimes",
           1.2);
VAMU_RATIO("merge of two copies (200)", "BM_MergeCopies200", "BM_BareParse200", 3.0);
VAMU_RATIO("merge of two copies (2,000)", "BM_MergeCopies2000", "BM_BareParse2000", 3.0);
VAMU_RATIO("merge keeping completions (200)", "BM_MergeAhead200", "BM_BareParse200", 3.0);
VAMU_RATIO("merge keeping completions (2,000)", "BM_MergeAhead2000", "BM_BareParse2000", 3.0);
VAMU_LATENCY("cached load to published state (200)", load200Latencies, 0);
VAMU_LATENCY("cached load to published state (2,000)", load2000Latencies, 0);
