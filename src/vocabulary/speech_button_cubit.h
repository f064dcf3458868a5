#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <optional>

#include "core/lifetime.h"
#include "core/state_cell.h"
#include "speech/tts_service.h"

struct SpeechButtonState {
    // Audio that was not cached is being prepared.
    bool loading = false;
    // Grows by one for each speech the usage quota refused; the button tells the learner.
    int quotaRefusals = 0;

    bool operator==(const SpeechButtonState &) const = default;
    [[nodiscard]] QString toString() const;
};

// What one speaker button says.
struct SpeechRequest {
    QString text;
    // Blank: no speech service is asked.
    QString language;
    std::optional<QString> voiceId;
    TtsMode mode = TtsMode::defaultMode;
    // The caller's knowledge whether the audio is cached; none: the service is asked.
    std::optional<bool> cached;
};

// One speaker button's speech: a tap speaks through the speech service, and audio that has
// to be prepared first shows as loading until playback starts. A tap while loading is ignored.
class SpeechButtonCubit final : public QObject {
    Q_OBJECT
public:
    explicit SpeechButtonCubit(ITtsService *tts, QObject *parent = nullptr);

    [[nodiscard]] const SpeechButtonState &state() const { return _state.get(); }
    // Never fails outwards: a quota refusal is counted, any other failure logged.
    QCoro::Task<> tap(SpeechRequest request);
    void close() { _state.close(); }

Q_SIGNALS:
    void stateChanged(const SpeechButtonState &state);

private:
    void setLoading(bool loading);
    void emitState(SpeechButtonState next) {
        if (_state.update(std::move(next))) Q_EMIT stateChanged(_state.get());
    }

    ITtsService *_tts;
    StateCell<SpeechButtonState> _state;
    Lifetime _lifetime;
};
