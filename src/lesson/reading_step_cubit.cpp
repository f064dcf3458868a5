/*
 * Runs the reading step: it speaks single sentences or the whole text, fetches audio ahead, and
 * keeps the marks the screen shows. Changes go through a copy of the state that is published when
 * the cell accepts it, and closing the cell is what ends the step. Several coroutines may be
 * suspended at once, so they settle who goes on through the shared state: chainIndex names the
 * single speech that owns the step, and stopRequested ends a chain or a full run at its next test.
 * Looked-up words and the time on screen are handed to the lesson.
 */
#include "lesson/reading_step_cubit.h"

#include <QTimer>
#include <QVariantMap>
#include <memory>

#include "core/diagnostics.h"
#include "core/exceptions.h"
#include "core/slot_guard.h"
#include "data/quota/quota_signal.h"
#include "lesson/lesson_flow_cubit.h"
#include "speech/tts_service.h"

using namespace Qt::StringLiterals;

namespace {

constexpr QStringView kReadingStepCubitComponent = u"ReadingMode";
constexpr int kPreviewLength = 50;

void log(const QString &message) { diag::print(kReadingStepCubitComponent, message); }

QString flagsText(const QList<bool> &flags) {
    QString text;
    // One digit per sentence: true, false, true becomes "101".
    for (const bool flag : flags) text += flag ? u'1' : u'0';
    return text;
}

// Stops the speech service without being waited for; a failure to stop changes nothing.
QCoro::Task<> stopQuietly(ITtsService *tts) {
    try {
        co_await tts->stop();
    } catch (...) {
        log(u"Could not stop speech: "_s + describeException(std::current_exception()));
    }
}

}  // namespace

QString ReadingStepState::toString() const {
    QStringList defined;
    for (const VocabularyWord &word : definedWords) defined.append(word.word);
    // QString::arg fills the lowest-numbered marker still left, so the arguments must follow the
    // order of %1 to %12.
    return u"ReadingStepState(translationShown: %1, autoplay: %2, playingAll: %3, "
           "activeSentence: %4, chainIndex: %5, stopRequested: %6, preparing: %7, cached: %8, "
           "loading: %9, definedWords: [%10], sidePanelTab: %11, quotaRefusals: %12)"_s
               .arg(translationShown)
               .arg(autoplay)
               .arg(playingAll)
               .arg(activeSentence)
               .arg(chainIndex)
               .arg(stopRequested)
               .arg(preparing)
               .arg(flagsText(cached), flagsText(loading), defined.join(u", "))
               .arg(sidePanelTab)
               .arg(quotaRefusals);
}

ReadingStepCubit::ReadingStepCubit(Services services, LessonFlowCubit &lesson, Scenario scenario,
                                   QObject *parent)
    : QObject(parent),
      _services(std::move(services)),
      _lesson(lesson),
      _scenario(std::move(scenario)),
      _voices(LessonSentenceVoiceResolver::fromScenario(_scenario)) {
    // Both lists get one entry per sentence, so code that has checked an index against count() may
    // write to them directly. The voices are built from the member _scenario, since the parameter
    // has been moved from by then; that needs _scenario declared before _voices.
    ReadingStepState initial;
    initial.cached = QList<bool>(count(), false);
    initial.loading = QList<bool>(count(), false);
    _state = StateCell<ReadingStepState>(std::move(initial));
}

ReadingStepCubit::~ReadingStepCubit() = default;

QString ReadingStepCubit::voiceFor(int index) const {
    // An index out of range gets the fallback voice instead of failing.
    if (index < 0 || index >= count()) return _voices.fallbackVoice();
    return _voices.voiceFor(_scenario.sentences[index]);
}

void ReadingStepCubit::setFlag(QList<bool> ReadingStepState::*flags, int index, bool value) {
    change([&](ReadingStepState &s) {
        // The member pointer picks which list is written, cached or loading; an index outside it
        // changes nothing.
        if (index >= 0 && index < (s.*flags).size()) (s.*flags)[index] = value;
    });
}

void ReadingStepCubit::open() {
    _openedAt = _services.clock.now();
    // Neither task is awaited: both run on while the step is shown, and their results arrive as
    // state changes. The first sentence is preloaded without asking for missing audio to be
    // generated.
    checkAllCached();
    preloadSentence(0);
}

void ReadingStepCubit::leave() {
    // A second call ends here, so the time is reported at most once.
    if (!isShown()) return;
    const DateTime now = _services.clock.now();
    const std::int64_t micros =
        _openedAt ? now.microsecondsSinceEpoch() - _openedAt->microsecondsSinceEpoch() : 0;
    // Whole seconds, cut off: 2,700,000 microseconds report 2, and 999,999 give 0 and no report.
    // Without an earlier open() the time is 0 too.
    const qint64 seconds = micros / 1'000'000;
    if (_dictionary) _dictionary->close();
    _state.close();
    if (seconds <= 0) return;
    // Later, not now: the step is left while the lesson's page may be taking itself down.
    LessonFlowCubit *lesson = &_lesson;
    // The lesson is the timer's context object, so the call is dropped if the lesson is destroyed
    // first. The lambda captures the lesson and the seconds but not this cubit, which may be gone
    // by then.
    QTimer::singleShot(0, lesson, [lesson, seconds] {
        guardSlot(kReadingStepCubitComponent, [&] {
            QVariantMap report{{u"durationInSeconds"_s, seconds}};
            lesson->updateStepProgress(LessonStep::Reading, std::move(report));
        });
    });
}

QCoro::Task<> ReadingStepCubit::checkAllCached() {
    const Lifetime::Watch alive = _lifetime.watch();
    try {
        // The answers are gathered apart and published in one change at the end, so a failure
        // halfway leaves the earlier marks as they were.
        QList<bool> found;
        for (int i = 0; i < count(); ++i) {
            const Sentence sentence = _scenario.sentences[i];
            const QString voice = voiceFor(i);
            const QString language = _scenario.targetLanguage;
            const bool cached = co_await _services.tts.isCached(sentence.target.text, language,
                                                                voice, TtsMode::defaultMode);
            alive.check();
            found.append(cached);
        }
        change([&](ReadingStepState &s) { s.cached = found; });
    } catch (const ReleasedError &) {
    } catch (...) {
        log(u"Cached check failed: "_s + describeException(std::current_exception()));
    }
}

QCoro::Task<> ReadingStepCubit::preloadSentence(int index, bool generateIfMissing) {
    if (index < 0 || index >= count()) co_return;
    const Lifetime::Watch alive = _lifetime.watch();
    // Set before the await so that the mark shows while the audio is fetched; success and failure
    // both take it down again.
    setFlag(&ReadingStepState::loading, index, true);
    try {
        const QString text = _scenario.sentences[index].target.text;
        const QString language = _scenario.targetLanguage;
        const std::optional<QString> voice = voiceFor(index);
        co_await _services.tts.preload(text, language, voice, generateIfMissing);
        alive.check();
        change([&](ReadingStepState &s) {
            s.cached[index] = true;
            s.loading[index] = false;
        });
        log(u"Preloaded sentence %1/%2"_s.arg(index + 1).arg(count()));
    } catch (const ReleasedError &) {
    } catch (...) {
        log(u"Preload failed for sentence %1: %2"_s.arg(index).arg(
            describeException(std::current_exception())));
        // The cubit may have gone while the preload was failing, and setFlag touches its members.
        // The question is asked without throwing, as a throw from this handler would leave the
        // coroutine.
        if (alive.alive()) setFlag(&ReadingStepState::loading, index, false);
    }
}

void ReadingStepCubit::preloadAhead(int index) {
    // Covers at most the next two sentences: in a text of six, index 3 preloads 4 and 5, index 4
    // only 5, and index 5 nothing. The tasks are not awaited, so they run beside the speech, and
    // missing audio may be generated.
    for (int next = index + 1; next <= index + 2 && next < count(); ++next)
        preloadSentence(next, true);
}

void ReadingStepCubit::tapSpeaker(int index) {
    if (index < 0 || index >= count()) return;
    if (_scenario.sentences[index].target.text.trimmed().isEmpty()) return;
    // A stop that came while the audio was still being prepared: the tap waits for it.
    if (state().preparing && state().activeSentence < 0) return;
    speak(index, true);
}

QCoro::Task<> ReadingStepCubit::speak(int index, bool isManualClick) {
    try {
        // speakSentence deals with speech failures itself and passes a release on; that ends here,
        // since callers such as tapSpeaker drop the task.
        co_await speakSentence(index, isManualClick);
    } catch (...) {
        // The step went while its speech was running.
    }
}

QCoro::Task<> ReadingStepCubit::speakSentence(int index, bool isManualClick) {
    if (index < 0 || index >= count()) co_return;
    const Lifetime::Watch alive = _lifetime.watch();
    // Shared because the handler must be able to disconnect itself through a handle that connect()
    // returns only after the lambda is made. For cached audio it stays empty, and disconnecting an
    // empty or already broken connection does nothing.
    auto listening = std::make_shared<QMetaObject::Connection>();
    try {
        // Only a manual speech stops the one playing. A sentence that follows in a chain starts
        // after its predecessor has ended, so it needs neither the stop nor the pause.
        if (isManualClick && state().activeSentence >= 0) {
            co_await _services.tts.stop();
            alive.check();
            co_await _services.sleeper.sleep(kTakeOverPause);
            alive.check();
        }
        const QString text = _scenario.sentences[index].target.text;
        const QString language = _scenario.targetLanguage;
        const std::optional<QString> voice = voiceFor(index);
        const bool cached =
            co_await _services.tts.isCached(text, language, voice, TtsMode::defaultMode);
        alive.check();
        // From here this sentence owns the step. If 2 was playing and 5 is tapped, chainIndex
        // becomes 5; when the speech of 2 resumes it finds a foreign index, so it neither goes on
        // to 3 nor clears the active mark of 5.
        change([&](ReadingStepState &s) {
            s.activeSentence = index;
            s.chainIndex = index;
            s.stopRequested = false;
            s.preparing = !cached;
            s.loading[index] = !cached;
        });
        // The preparing marks fall at the first playing signal instead of when speak() returns.
        // The handler disconnects at once, so a later sentence's playing signal can't touch the
        // marks of this one.
        if (!cached) {
            const int sentence = index;
            *listening = connect(&_services.tts, &ITtsService::stateChanged, this,
                                 [this, sentence, listening](TtsState played) {
                                     if (played != TtsState::playing) return;
                                     disconnect(*listening);
                                     change([&](ReadingStepState &s) {
                                         s.preparing = false;
                                         s.loading[sentence] = false;
                                     });
                                 });
        }
        // Started before the speech is awaited, so the next sentences are fetched while this one
        // is spoken.
        preloadAhead(index);
        co_await _services.tts.speak(text, language, voice, TtsMode::defaultMode);
        alive.check();
        disconnect(*listening);
        change([&](ReadingStepState &s) {
            s.cached[index] = true;
            s.preparing = false;
            s.loading[index] = false;
        });
        const ReadingStepState &now = state();
        if (now.autoplay && !now.stopRequested && index + 1 < count() && now.chainIndex == index &&
            isShown()) {
            // A tap or a stop can come during this pause, so ownership and the stop are tested
            // again after it. Autoplay is not: switching it off during the pause still lets the
            // next sentence start.
            co_await _services.sleeper.sleep(kSentencePause);
            alive.check();
            // A stop during the pause has cleared the marks; a newer speech keeps its own.
            if (!state().stopRequested && state().chainIndex == index && isShown()) {
                // Counted from one for the log: after index 2 of five sentences the next is index
                // 3, written as 4/5.
                log(u"Auto-playing next sentence %1/%2"_s.arg(index + 2).arg(count()));
                // Awaited inside this call, so the task of the first sentence ends only when the
                // whole chain has ended, and a release travels back through each level.
                co_await speakSentence(index + 1, false);
            }
        } else if (now.chainIndex == index || now.chainIndex < 0) {
            // Reached when no sentence follows: at the last one, with autoplay off, or after a
            // stop, which has set chainIndex to -1. A newer speech with its own index is left
            // alone.
            change([&](ReadingStepState &s) {
                s.activeSentence = -1;
                s.chainIndex = -1;
                s.preparing = false;
                s.loading[index] = false;
            });
        }
    } catch (const ReleasedError &) {
        throw;
    } catch (...) {
        const QString error = describeException(std::current_exception());
        log(u"Speech failed: "_s + error);
        disconnect(*listening);
        const bool quota = isQuotaExceededSignal(std::current_exception());
        change([&](ReadingStepState &s) {
            // A counter rather than a flag, so that a second refusal is again a change of state.
            if (quota) ++s.quotaRefusals;
            // A failure ends the chain: no next sentence is tried, and the error goes no further
            // than the log and these marks.
            s.activeSentence = -1;
            s.chainIndex = -1;
            s.preparing = false;
            s.loading[index] = false;
        });
    }
    disconnect(*listening);
}

QCoro::Task<> ReadingStepCubit::playAll() {
    // The same call starts and stops: playingAll is set before the first await, so a second call
    // during the run lands here.
    if (state().playingAll) {
        stopAll();
        co_return;
    }
    const Lifetime::Watch alive = _lifetime.watch();
    log(u"playAll: Starting with %1 sentences"_s.arg(count()));
    change([](ReadingStepState &s) {
        s.stopRequested = false;
        s.playingAll = true;
        s.preparing = false;
    });
    try {
        // The stop is tested before each sentence, so one that came during the speech or the pause
        // keeps the next from starting.
        for (int index = 0; index < count() && isShown() && !state().stopRequested; ++index) {
            const QString text = _scenario.sentences[index].target.text;
            // An empty sentence is passed over without its pause, as continue also skips the sleep
            // at the end of the loop.
            if (text.isEmpty()) {
                log(u"playAll: Sentence %1 has no text"_s.arg(index));
                continue;
            }
            const QString language = _scenario.targetLanguage;
            const std::optional<QString> voice = voiceFor(index);
            try {
                const bool cached =
                    co_await _services.tts.isCached(text, language, voice, TtsMode::defaultMode);
                alive.check();
                // chainIndex is not set here: the order of a full run comes from the loop, not
                // from the autoplay chain.
                change([&](ReadingStepState &s) {
                    s.activeSentence = index;
                    s.preparing = !cached;
                    s.loading[index] = !cached;
                });
                preloadAhead(index);
                log(u"playAll: Playing sentence %1: %2"_s.arg(index).arg(
                    text.left(kPreviewLength)));
                co_await _services.tts.speak(text, language, voice, TtsMode::defaultMode);
                alive.check();
                change([&](ReadingStepState &s) {
                    s.preparing = false;
                    s.cached[index] = true;
                    s.loading[index] = false;
                });
            } catch (const ReleasedError &) {
                throw;
            } catch (...) {
                log(u"Failed to play sentence %1: %2"_s.arg(index).arg(
                    describeException(std::current_exception())));
                const bool quota = isQuotaExceededSignal(std::current_exception());
                // A quota refusal stops the whole run, whereas another failure costs only its own
                // sentence: if index 1 of five fails, index 2 is still read after the pause.
                change([&](ReadingStepState &s) {
                    if (quota) {
                        ++s.quotaRefusals;
                        s.stopRequested = true;
                    }
                    s.preparing = false;
                    s.loading[index] = false;
                });
            }
            // No pause after the last sentence or once a stop is requested, so the closing change
            // follows at once.
            if (!state().stopRequested && index + 1 < count()) {
                co_await _services.sleeper.sleep(kSentencePause);
                alive.check();
            }
        }
        change([](ReadingStepState &s) {
            s.playingAll = false;
            s.activeSentence = -1;
        });
    } catch (...) {
        // The step went while reading aloud.
    }
}

void ReadingStepCubit::stopAll() {
    // The state changes before the service is told to stop, so a speech that resumes because of it
    // already finds the request. The preparing mark is left standing: together with no active
    // sentence it tells tapSpeaker that stopped audio is still pending.
    change([](ReadingStepState &s) {
        s.stopRequested = true;
        s.playingAll = false;
        s.activeSentence = -1;
        s.chainIndex = -1;
    });
    stopQuietly(&_services.tts);
}

void ReadingStepCubit::setTranslationShown(bool shown) {
    change([&](ReadingStepState &s) { s.translationShown = shown; });
}

void ReadingStepCubit::toggleAutoplay() {
    // speakSentence reads this when a sentence has ended, so a change made while one is spoken
    // decides whether the next follows.
    change([](ReadingStepState &s) { s.autoplay = !s.autoplay; });
}

void ReadingStepCubit::setSidePanelTab(int tab) {
    // Values other than 1 select the lesson words, so 2 and -1 both become 0.
    change([&](ReadingStepState &s) { s.sidePanelTab = tab == 1 ? 1 : 0; });
}

DefineWordCubit &ReadingStepCubit::dictionary() {
    // The cubit keeps ownership of the holder. One that was never asked for is never made, which
    // is why leave() tests the pointer before closing it.
    if (!_dictionary) _dictionary = makeLookup();
    return *_dictionary;
}

std::unique_ptr<DefineWordCubit> ReadingStepCubit::makeLookup() const {
    // The caller owns this holder, and leave() does not close it.
    return _services.makeLookup();
}

DefineWordRequest ReadingStepCubit::requestFor(const QString &word) const {
    return {word, _scenario.targetLanguage, _scenario.sourceLanguage, _scenario.cefrLevel,
            _scenario.id};
}

void ReadingStepCubit::defineInPanel(const QString &word) {
    // Without this test a late tap could make a new holder after leave() had already done its
    // closing.
    if (!isShown()) return;
    dictionary().define(requestFor(word));
    setSidePanelTab(1);
}

void ReadingStepCubit::dictionaryWordResolved(const VocabularyWord &word) {
    if (!isShown()) return;
    // The lesson gets the word even when the panel already lists it; only the list below is kept
    // free of repeats.
    _lesson.addDefinedWord(word);
    change([&](ReadingStepState &s) {
        // Compared in lower case: with "Haus" listed, "haus" adds nothing and the older entry
        // keeps its place. The return leaves only the lambda, with the copied state unchanged.
        const QString key = word.word.toLower();
        for (const VocabularyWord &known : s.definedWords)
            if (known.word.toLower() == key) return;
        s.definedWords.prepend(word);
    });
}

void ReadingStepCubit::sheetWordResolved(const VocabularyWord &word) {
    // There is no test for the step being shown, so a sheet's word reaches the lesson even after
    // leave(). The panel's list is not touched.
    _lesson.addDefinedWord(word);
}

#include "moc_reading_step_cubit.cpp"
