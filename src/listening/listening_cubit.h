#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

#include "core/lifetime.h"
#include "core/state_cell.h"
#include "frame/router/routes.h"
#include "listening/listening_state.h"
#include "listening/session_rules.h"

class IAudioPlayer;
class IListeningRepository;
class ILearningProgressService;
class IRoadmapRepository;
class ListeningCacheService;
class RoadmapCubit;
class StepCelebrationService;

// One listening session from load to the end: plays each section's audio (from the cache's
// file, from bytes in memory, or downloaded first), asks the section's questions when the
// audio ends, scores them, and at the end records the activity, completes the roadmap step or
// satellite that opened it and celebrates. Lives as long as its page and owns its player.
class ListeningCubit final : public QObject {
    Q_OBJECT
public:
    static constexpr int kEnvelopeBuckets = 240;
    // A progress change smaller than this publishes nothing.
    static constexpr double kProgressStep = 0.005;
    static constexpr qint64 kPassPercent = SessionRules::kPassPercent;
    static constexpr qint64 kPartialPercent = SessionRules::kPartialPercent;

    // The application's services it works with.
    struct Services {
        IListeningRepository &repository;
        // Section audio: the page's own cache service.
        ListeningCacheService &cache;
        ILearningProgressService &learningProgress;
        IRoadmapRepository &roadmapRepository;
        // The app-wide roadmap holder, only when the page was opened from a roadmap.
        RoadmapCubit *roadmapCubit = nullptr;
        StepCelebrationService &celebrations;
    };

    // Starts loading the session at once when the arguments name one.
    ListeningCubit(Services services, SessionArgs args, std::unique_ptr<IAudioPlayer> player,
                   QObject *parent = nullptr);
    ~ListeningCubit() override;

    [[nodiscard]] const ListeningState &state() const { return _state.get(); }
    // The loudness of the section being played, kEnvelopeBuckets values from 0 to 1; empty
    // until known. Not published as state: the playback view reads it when it next renders.
    [[nodiscard]] const QList<double> &waveformEnvelope() const { return _waveformEnvelope; }

    QCoro::Task<> loadSessionById(QString sessionId);
    // Loads the last session again, from its first section.
    QCoro::Task<> retryGeneration();
    QCoro::Task<> start();
    void togglePlayPause();
    QCoro::Task<> replaySection();
    void selectAnswer(qint64 questionIndex, qint64 optionIndex);
    void submitAnswers();
    void nextSection();
    void retrySection();
    void goBack();
    // Stops and releases the player; nothing is published afterwards.
    QCoro::Task<> close();

    // The loudness envelope of 16-bit PCM WAV data in kEnvelopeBuckets buckets, scaled to the
    // loudest; empty for anything else.
    [[nodiscard]] static QList<double> computeWavEnvelope(const QByteArray &bytes);

Q_SIGNALS:
    void stateChanged(const ListeningState &state);

private:
    struct Playback;
    struct SectionResult {
        qint64 section = 0;
        qint64 score = 0;
        qint64 total = 0;
    };

    void emitState(ListeningState next);
    QCoro::Task<> playBackendAudio(ListeningSession session, qint64 sectionIndex);
    QCoro::Task<> preloadAudio(ListeningSession session, qint64 sectionIndex);
    QCoro::Task<> loadEnvelope(QString sessionId, qint64 sectionIndex,
                               std::optional<QByteArray> bytes);
    void subscribe(const ListeningSession &session, qint64 sectionIndex);
    void cancelSubscriptions();
    void onPosition(qint64 positionMs);
    void transitionToQuestions(const ListeningSession &session, qint64 sectionIndex);
    void finishSession(const ListeningSession &session);
    [[nodiscard]] bool hasPassedEveryExpectedSection(const ListeningSession &session) const;
    [[nodiscard]] qint64 expectedSectionCount(const ListeningSession &session) const;

    Services _services;
    SessionArgs _args;
    std::unique_ptr<IAudioPlayer> _player;
    std::optional<QString> _sessionId;
    QList<SectionResult> _sectionResults;
    qint64 _expectedSections = 2;
    QList<double> _waveformEnvelope;
    QMetaObject::Connection _completion;
    QMetaObject::Connection _position;
    bool _closing = false;
    StateCell<ListeningState> _state;
    Lifetime _lifetime;
};
