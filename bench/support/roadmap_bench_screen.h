#pragma once

// What a roadmap page stands on in the benchmarks: the onboarded learner and the holders the
// page's route would hand it.
#include "account/auth_bloc.h"
#include "account/placement_level_cubit.h"
#include "account/placement_level_service.h"
#include "frame/router/app_router.h"
#include "roadmap/roadmap_cubit.h"
#include "support/roadmap_bench_learner.h"

struct RoadmapBenchScreen {
    explicit RoadmapBenchScreen(int steps)
        : learner(steps), bloc(learner.auth), router(bloc, learner.profile) {
        onboard(learner.profile);
    }

    Learner learner;
    AuthBloc bloc;
    AppRouter router;
    RoadmapCubit cubit{learner.generator,    learner.userContext, learner.store,
                       learner.celebrations, learner.storage,     learner.currentUser};
    PlacementLevelService placementLevels{learner.profile, learner.preferences};
    PlacementLevelCubit placement{placementLevels};
};
