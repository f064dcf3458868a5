/*
 * Drives the lookup of one word from tap to saved entry. define() publishes loading, awaits the
 * backend, publishes the outcome, and then enrols the word and saves it locally as two independent
 * steps whose failures are only logged. States go out through emitState(), while a counter of
 * running lookups backs isBusy(). Since the object may be destroyed during an await, the coroutine
 * keeps its own pointers to the repositories and asks the lifetime watch before it touches a
 * member again.
 */
#include "vocabulary/define_word_cubit.h"

#include "core/diagnostics.h"
#include "core/exceptions.h"
#include "data/vocabulary/local_vocabulary_repository.h"
#include "data/vocabulary/vocabulary_repository.h"
#include "domain/language_constants.h"
#include "speech/tts_service.h"

using namespace Qt::StringLiterals;

namespace {

constexpr QStringView kDefineWordCubitComponent = u"DefineWord";

void logDefineWordCubit(const QString &message) { diag::print(kDefineWordCubitComponent, message); }

QString quoted(const QString &text) { return u'"' + text + u'"'; }

}  // namespace

// Each factory fills just the fields its phase uses and leaves the rest empty, so two states of
// the same phase compare equal exactly when their meaningful fields do.
DefineWordState DefineWordState::loading(QString word) {
    return {Phase::loading, std::move(word), std::nullopt, {}};
}
DefineWordState DefineWordState::loaded(VocabularyWord entry) {
    return {Phase::loaded, {}, std::move(entry), {}};
}
DefineWordState DefineWordState::notFound(QString word) {
    return {Phase::notFound, std::move(word), std::nullopt, {}};
}
DefineWordState DefineWordState::error(QString word, QString message) {
    return {Phase::error, std::move(word), std::nullopt, std::move(message)};
}

QString DefineWordState::toString() const {
    switch (phase) {
        case Phase::initial:
            // Leaves the switch for the return below, which also covers a value outside the enum.
            break;
        case Phase::loading:
            return u"DefineWordState.loading(word: "_s + word + u')';
        case Phase::loaded:
            return u"DefineWordState.loaded(word: "_s + (entry ? entry->toString() : QString()) +
                   u')';
        case Phase::notFound:
            return u"DefineWordState.notFound(word: "_s + word + u')';
        case Phase::error:
            return u"DefineWordState.error(word: "_s + word + u", message: "_s + message + u')';
    }
    return u"DefineWordState.initial()"_s;
}

DefineWordCubit::DefineWordCubit(IVocabularyRepository &vocabulary,
                                 LocalVocabularyRepository &localVocabulary, ITtsService &tts,
                                 const Clock &clock, QObject *parent)
    : QObject(parent),
      _vocabulary(vocabulary),
      _localVocabulary(localVocabulary),
      _tts(tts),
      _clock(clock) {}

// The request is taken by value because the coroutine still reads it after its awaits, when a
// caller's object could be gone.
QCoro::Task<> DefineWordCubit::define(DefineWordRequest request) {
    const QString trimmed = request.word.trimmed();
    const QString lemma = trimmed.toLower();
    // A blank word ends here, before the counter and the loading state, so it emits neither
    // stateChanged nor lookupEnded.
    if (lemma.isEmpty()) co_return;
    const Lifetime::Watch alive = _lifetime.watch();
    // The repositories belong to the composition and outlive this holder: a lookup whose
    // holder went still enrols and saves the word it found.
    IVocabularyRepository *vocabulary = &_vocabulary;
    LocalVocabularyRepository *localVocabulary = &_localVocabulary;
    const Clock *clock = &_clock;
    // A counter and not a flag, because lookups may overlap: with two running it is 2, and when
    // the first ends it drops to 1, so isBusy() stays true until the second ends.
    ++_running;
    emitState(DefineWordState::loading(trimmed));
    try {
        const QString target = LanguageConstants::normalize(request.targetLanguage);
        std::optional<QString> source;
        // An empty native language is passed on as no value and is not normalised.
        if (!request.sourceLanguage.isEmpty())
            source = LanguageConstants::normalize(request.sourceLanguage);
        logDefineWordCubit(u"Looking up "_s + quoted(lemma) + u" (target "_s + target +
                           u", source "_s + source.value_or(u"none"_s) + u", scenario "_s +
                           request.scenarioId.value_or(u"none"_s) + u')');
        const std::optional<VocabularyWord> found =
            co_await vocabulary->defineWord(request.cefrLevel, lemma, source, target);
        if (!found) {
            logDefineWordCubit(u"Not found or not enriched: "_s + quoted(lemma));
            if (alive.alive()) emitState(DefineWordState::notFound(trimmed));
        } else {
            logDefineWordCubit(u"Resolved "_s + found->id + u' ' + quoted(found->word) + u" = "_s +
                               quoted(found->translation));
            // The entry is shown before the enrolment and the save, so the reader does not wait
            // for either, and their failure cannot turn a found word into an error.
            if (alive.alive()) emitState(DefineWordState::loaded(*found));
            VocabularyWord::Changes changes;
            if (request.scenarioId) changes.scenarioId = set(*request.scenarioId);
            // A review time of now makes the new word due immediately.
            changes.nextReview = set(clock->now().toLocal());
            const VocabularyWord enrolled = found->copyWith(changes);
            // Only logged: both calls below still run with such a word.
            if (enrolled.id.isEmpty())
                logDefineWordCubit(
                    u"WARNING: resolved word has empty id; enrollment will be skipped by the "
                    "backend for "_s +
                    quoted(lemma));
            // This try is separate from the next one so that a failed enrolment still leaves the
            // word to be saved on the device.
            try {
                const QList<VocabularyWord> words{enrolled};
                co_await vocabulary->enrollLessonVocabulary(request.scenarioId, source, target,
                                                            words);
                logDefineWordCubit(u"Enrolled "_s + quoted(enrolled.word));
            } catch (const ReleasedError &) {
                // Rethrown past the local save to the outer handler, because this exception means
                // the services themselves are going away, not that one step failed.
                throw;
            } catch (...) {
                logDefineWordCubit(u"Enrollment failed: "_s +
                                   describeException(std::current_exception()));
            }
            try {
                const QString sourceLanguage = source.value_or(QString());
                co_await localVocabulary->saveWord(enrolled, target, sourceLanguage);
                logDefineWordCubit(u"Saved locally "_s + quoted(enrolled.word));
            } catch (const ReleasedError &) {
                throw;
            } catch (...) {
                logDefineWordCubit(u"Local save failed: "_s +
                                   describeException(std::current_exception()));
            }
        }
    } catch (const ReleasedError &) {
        // The composition went away: nothing is left to tell.
    } catch (...) {
        const QString message = describeException(std::current_exception());
        logDefineWordCubit(u"Lookup failed for "_s + quoted(lemma) + u": "_s + message);
        // Reached when normalising or the lookup itself fails; enrolment and save failures were
        // handled above.
        if (alive.alive()) emitState(DefineWordState::error(trimmed, message));
    }
    // Success, not found and failure all meet here. A destroyed holder has no counter or signal to
    // touch; one that was merely closed still counts down and reports the end.
    if (!alive.alive()) co_return;
    --_running;
    Q_EMIT lookupEnded();
}

// Leaves running lookups alone, so one that finishes later can replace this entry with its own
// result.
void DefineWordCubit::show(VocabularyWord entry) { emitState(DefineWordState::loaded(entry)); }

QCoro::Task<> DefineWordCubit::speak(QString text, QString language) {
    try {
        // Inside the try, so that a failure to normalise the language is swallowed like a failure
        // to play.
        const QString code = LanguageConstants::normalize(language);
        co_await _tts.speak(text, code, std::nullopt, TtsMode::vocab);
    } catch (...) {
        // A word that cannot be spoken, quota refusals included, stays silent.
    }
}

void DefineWordCubit::close() {
    // A repeated close() returns here and does not ask the speech service to stop again.
    if (_state.isClosed()) return;
    _state.close();
    // The service is a parameter and not a capture: the coroutine frame keeps its parameters,
    // whereas captures would die with the temporary lambda at the end of this statement, while
    // stop() may still be pending.
    [](ITtsService *tts) -> QCoro::Task<> {
        try {
            co_await tts->stop();
        } catch (...) {
            logDefineWordCubit(u"Could not stop speech: "_s +
                               describeException(std::current_exception()));
        }
    }(&_tts);
}

#include "moc_define_word_cubit.cpp"
