/*
 * Builds one page visit as a set of objects that lean on each other: the repository is made over
 * the session cache, and the state holder gets the repository and the audio cache. make prepares
 * the parts and passes a function that builds the holder last, once the visit owns what it refers
 * to.
 */
#include "listening/listening_cubit_factory.h"

#include "data/listening/listening_cache_service.h"
#include "data/listening/listening_repository.h"
#include "listening/session_rules.h"
#include "speech/audio_player.h"

// Members are initialised in declaration order, so _cubit has to stay declared last: makeCubit
// dereferences the two members before it, and destruction in reverse order removes the holder
// first.
ListeningVisit::ListeningVisit(
    std::unique_ptr<ListeningCacheService> sessionCache,
    std::unique_ptr<IListeningRepository> repository,
    std::unique_ptr<ListeningCacheService> audioCache,
    std::function<std::unique_ptr<ListeningCubit>(IListeningRepository &, ListeningCacheService &)>
        makeCubit)
    : _sessionCache(std::move(sessionCache)),
      _repository(std::move(repository)),
      _audioCache(std::move(audioCache)),
      _cubit(makeCubit(*_repository, *_audioCache)) {}

ListeningVisit::~ListeningVisit() = default;

void ListeningVisit::close() {
    // The players stop at once; what is left of the closing is dropped with the holder.
    SessionRules::unattended(u"ListeningCubit", _cubit->close());
}

std::unique_ptr<ListeningVisit> ListeningCubitFactory::make(const SessionArgs &args) const {
    auto sessionCache = std::make_unique<ListeningCacheService>(_services.documents);
    // Moving the unique_ptr below leaves the cache at the same address, so a reference to it still
    // holds.
    auto repository = _services.makeRepository(*sessionCache);
    auto audioCache = std::make_unique<ListeningCacheService>(_services.documents);
    const Services services = _services;
    return std::make_unique<ListeningVisit>(
        std::move(sessionCache), std::move(repository), std::move(audioCache),
        [services, args](IListeningRepository &visitRepository, ListeningCacheService &cache) {
            RoadmapCubit *roadmap = args.roadmapId ? &services.roadmapCubit : nullptr;
            return std::make_unique<ListeningCubit>(
                ListeningCubit::Services{visitRepository, cache, services.learningProgress,
                                         services.roadmapRepository, roadmap,
                                         services.celebrations},
                args, services.makePlayer());
        });
}
