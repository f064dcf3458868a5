// The record readers: any JSON object given to any reader is refused with a format failure
// or read, never more. The first byte picks the reader, the rest is the JSON text.
#include <QJsonDocument>
#include <functional>

#include "core/clock.h"
#include "core/exceptions.h"
#include "core/json_read.h"
#include "data/history/amplify_history_repository.h"
#include "data/lesson/amplify_scenario_repository.h"
#include "data/lesson_progress/amplify_lesson_progress_repository.h"
#include "data/listening/amplify_listening_repository.h"
#include "data/progress/amplify_progress_repository.h"
#include "data/roadmap/amplify_roadmap_repository.h"
#include "data/vocabulary/amplify_vocabulary_repository.h"
#include "domain/cloud_user_profile.h"
#include "domain/content_generation_job.h"
#include "domain/exercise.h"
#include "domain/guest_session.h"
#include "domain/learning_progress.h"
#include "domain/listening_session.h"
#include "domain/phrase_card.h"
#include "domain/quota_status.h"
#include "domain/reading_session.h"
#include "domain/roadmap.h"
#include "domain/scenario.h"
#include "domain/tutor_records.h"
#include "domain/tutor_session_response.h"
#include "fuzz/fuzz_support.h"
#include "tests/support/fixed_time.h"

namespace {

// A fixed time makes the readers that take a clock repeatable, so a saved input behaves the same
// on every run.
const FixedClock kClock(DateTime::utc(2026, 1, 1));

// Gives unrelated record types one common signature so that they fit in kReaders. The record is
// dropped, since only the way the call ends matters.
template <typename T>
std::function<void(const QJsonObject &)> reader() {
    return [](const QJsonObject &json) { (void)T::fromJson(json); };
}

// Every strict and forgiving helper on every member.
void readEveryMember(const QJsonObject &json) {
    // The keys come from the input itself, so the helpers meet each kind of JSON value. The first
    // four calls stand outside the try below: a throw from one of them ends the walk over the
    // members.
    for (const QString &key : json.keys()) {
        (void)JsonLoose::integer(json, key);
        (void)JsonLoose::optionalDateTime(json, key);
        (void)truncatedJsonInteger(json.value(key));
        (void)clampedJsonInteger(json.value(key));
        // Each helper that may refuse gets its own closure, so a refusal by one does not keep the
        // next from running on the same member.
        for (const auto &read : std::initializer_list<std::function<void()>>{
                 [&] { (void)JsonRead::integer(json, key, 0); },
                 [&] { (void)JsonRead::real(json, key, 0); },
                 [&] { (void)JsonRead::optionalDateTime(json, key); },
                 [&] { (void)JsonRead::optionalObjectArray(json, key); }}) {
            // Only a format failure is swallowed here; any other exception leaves the function.
            try {
                read();
            } catch (const FormatException &) {
            }
        }
    }
}

// The position in this table is what the first input byte selects, so inserting, removing or
// reordering entries sends saved inputs to other readers. With 29 entries, byte 30 picks index 1,
// RoadmapStep.
const std::function<void(const QJsonObject &)> kReaders[] = {
    reader<Roadmap>(),
    reader<RoadmapStep>(),
    reader<ContentGenerationJob>(),
    reader<ListeningSession>(),
    reader<ReadingSession>(),
    reader<Scenario>(),
    reader<SentenceScrambleExercises>(),
    reader<FillInBlankExercises>(),
    reader<MatchingPairsExercise>(),
    reader<SwipeExercise>(),
    reader<PhraseDrill>(),
    reader<TutorSessionResponse>(),
    reader<LevelEstimate>(),
    reader<CreditRequestResult>(),
    reader<Badge>(),
    reader<CloudUserProfile>(),
    reader<GuestSession>(),
    [](const QJsonObject &json) { (void)QuotaStatus::fromJson(json, kClock); },
    [](const QJsonObject &json) { (void)AmplifyRoadmapRepository::mapRoadmapData(json); },
    [](const QJsonObject &json) {
        (void)AmplifyListeningRepository::mapToListeningSession(json, kClock);
    },
    [](const QJsonObject &json) { (void)AmplifyScenarioRepository::mapScenarioData(json); },
    [](const QJsonObject &json) { (void)AmplifyHistoryRepository::itemFromCloud(json); },
    [](const QJsonObject &json) { (void)AmplifyProgressRepository::progressFromAnswer(json); },
    [](const QJsonObject &json) { (void)AmplifyProgressRepository::progressFromAward(json); },
    [](const QJsonObject &json) { (void)AmplifyVocabularyRepository::mapToVocabularyWord(json); },
    [](const QJsonObject &json) { (void)AmplifyVocabularyRepository::mapQueueItem(json); },
    [](const QJsonObject &json) { (void)AmplifyVocabularyRepository::mapTrainingWord(json); },
    [](const QJsonObject &json) { (void)decodeCloudLessonProgress(json); },
    readEveryMember,
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // The reader choice needs one byte. An input of exactly one byte leaves an empty text, which
    // is no object and stops at the check below.
    if (size < 1) return 0;
    const QJsonDocument document = QJsonDocument::fromJson(fuzzBytes(data + 1, size - 1));
    // Text that does not parse gives a null document, so it leaves here together with arrays.
    if (!document.isObject()) return 0;
    const auto &read = kReaders[data[0] % std::size(kReaders)];
    // Exception and the types derived from it count as a refusal; an exception of another type
    // escapes and ends the run as a crash.
    try {
        read(document.object());
    } catch (const Exception &) {
    }
    return 0;
}
