/*
 * Drives one speaker button from tap to playback. A tap finds out whether the audio is cached,
 * shows loading if it is not, listens for the service's first state other than paused to end the
 * loading, and then awaits the speech. Failures of the speech itself are counted or logged inside,
 * while a released button unwinds to the outer handler, which leaves the state untouched.
 */
#include "vocabulary/speech_button_cubit.h"

#include <memory>

#include "core/diagnostics.h"
#include "core/exceptions.h"
#include "data/quota/quota_signal.h"

using namespace Qt::StringLiterals;

QString SpeechButtonState::toString() const {
    return u"SpeechButtonState(loading: %1, quotaRefusals: %2)"_s.arg(loading).arg(quotaRefusals);
}

SpeechButtonCubit::SpeechButtonCubit(ITtsService *tts, QObject *parent)
    : QObject(parent), _tts(tts) {}

void SpeechButtonCubit::setLoading(bool loading) {
    SpeechButtonState next = state();
    next.loading = loading;
    emitState(next);
}

QCoro::Task<> SpeechButtonCubit::tap(SpeechRequest request) {
    if (state().loading || request.text.trimmed().isEmpty()) co_return;
    // A blank language takes the same exit as a missing service.
    ITtsService *tts = request.language.trimmed().isEmpty() ? nullptr : _tts;
    if (!tts) co_return;
    const Lifetime::Watch alive = _lifetime.watch();
    // The slot has to disconnect itself, yet its handle exists only once connect returns. Sharing
    // the handle lets the slot and the coroutine both reach it.
    auto listening = std::make_shared<QMetaObject::Connection>();
    try {
        bool cached = request.cached.value_or(false);
        if (!request.cached) {
            try {
                cached = co_await tts->isCached(request.text, request.language, request.voiceId,
                                                request.mode);
            } catch (const ReleasedError &) {
                throw;
            } catch (...) {
                // A failed cache query counts as not cached, so the tap still speaks and merely
                // shows loading.
                cached = false;
            }
            alive.check();
        }
        if (!cached) {
            setLoading(true);
            *listening =
                connect(tts, &ITtsService::stateChanged, this, [this, listening](TtsState played) {
                    if (played == TtsState::paused) return;
                    disconnect(*listening);
                    setLoading(false);
                });
        }
        try {
            co_await tts->speak(request.text, request.language, request.voiceId, request.mode);
            alive.check();
        } catch (const ReleasedError &) {
            throw;
        } catch (...) {
            if (isQuotaExceededSignal(std::current_exception())) {
                // A count rather than a flag makes a second refusal in a row a different state
                // from the first.
                SpeechButtonState next = state();
                ++next.quotaRefusals;
                emitState(next);
            } else {
                diag::print(u"TtsSoundButton",
                            u"Speech failed: "_s + describeException(std::current_exception()));
            }
        }
        // Also runs after a counted or logged failure, so loading ends even if playback never
        // reported a state. Disconnecting an unset or already cut connection does nothing.
        disconnect(*listening);
        setLoading(false);
    } catch (...) {
        // The button went while its speech was running.
        disconnect(*listening);
    }
}

#include "moc_speech_button_cubit.cpp"
