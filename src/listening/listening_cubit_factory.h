#pragma once

#include <QObject>
#include <functional>
#include <memory>

#include "frame/router/routes.h"
#include "listening/listening_cubit.h"

class DefineWordCubit;
class DocumentsDirectory;

// One visit of the listening page: its state holder with the session cache, the repository
// and the audio cache that belong to this visit alone. Closing it closes the holder.
class ListeningVisit final {
public:
    ListeningVisit(std::unique_ptr<ListeningCacheService> sessionCache,
                   std::unique_ptr<IListeningRepository> repository,
                   std::unique_ptr<ListeningCacheService> audioCache,
                   std::function<std::unique_ptr<ListeningCubit>(IListeningRepository &,
                                                                 ListeningCacheService &)>
                       makeCubit);
    ~ListeningVisit();
    ListeningVisit(const ListeningVisit &) = delete;
    ListeningVisit &operator=(const ListeningVisit &) = delete;

    [[nodiscard]] ListeningCubit &cubit() const { return *_cubit; }
    // Stops the player; nothing is published afterwards.
    void close();

private:
    std::unique_ptr<ListeningCacheService> _sessionCache;
    std::unique_ptr<IListeningRepository> _repository;
    std::unique_ptr<ListeningCacheService> _audioCache;
    std::unique_ptr<ListeningCubit> _cubit;
};

// What the listening route needs for each visit; the composition publishes one.
class ListeningCubitFactory final {
public:
    struct Services {
        const DocumentsDirectory &documents;
        // A listening repository over the visit's own session cache.
        std::function<std::unique_ptr<IListeningRepository>(ListeningCacheService &)>
            makeRepository;
        ILearningProgressService &learningProgress;
        IRoadmapRepository &roadmapRepository;
        RoadmapCubit &roadmapCubit;
        StepCelebrationService &celebrations;
        // The visit's audio player.
        std::function<std::unique_ptr<IAudioPlayer>()> makePlayer;
        // A word look-up for the transcript's tappable words.
        std::function<std::unique_ptr<DefineWordCubit>()> makeLookup;
    };

    explicit ListeningCubitFactory(Services services) : _services(std::move(services)) {}

    // The visit of these route values; the roadmap holder is handed over only with a roadmap
    // id. The holder starts loading at once.
    [[nodiscard]] std::unique_ptr<ListeningVisit> make(const SessionArgs &args) const;
    [[nodiscard]] const std::function<std::unique_ptr<DefineWordCubit>()> &lookupMaker() const {
        return _services.makeLookup;
    }
    // The player later visits get; tests hand in one they drive.
    void setPlayerMakerForTesting(std::function<std::unique_ptr<IAudioPlayer>()> makePlayer) {
        _services.makePlayer = std::move(makePlayer);
    }

private:
    Services _services;
};
