#pragma once

// The format of every owner's database file: table and column names, the statements that
// create a new file and the numbered upgrade steps. Changing a text here changes users' files.
namespace AppDatabaseSchema {

// Written as SQLite's user_version once the creation or upgrade steps have run.
inline constexpr int kSchemaVersion = 4;

inline constexpr char kLessonProgressTable[] = "local_lesson_progress_table";
inline constexpr char kVocabularyWordTable[] = "local_vocabulary_word_table";
inline constexpr char kOfflineContentTable[] = "local_offline_content_table";

// Column names, in table order.
namespace LessonProgressColumns {
inline constexpr char kId[] = "id";
inline constexpr char kScenarioId[] = "scenario_id";
inline constexpr char kCompletedStepsJson[] = "completed_steps_json";
inline constexpr char kStepProgressJson[] = "step_progress_json";
inline constexpr char kLastAccessedAt[] = "last_accessed_at";
inline constexpr char kIsFullyCompleted[] = "is_fully_completed";
inline constexpr int kCompletedStepsJsonMaxLength = 10000;
inline constexpr int kStepProgressJsonMaxLength = 50000;
}  // namespace LessonProgressColumns

namespace VocabularyWordColumns {
inline constexpr char kId[] = "id";
inline constexpr char kWordId[] = "word_id";
inline constexpr char kWord[] = "word";
inline constexpr char kTranslation[] = "translation";
inline constexpr char kDefinition[] = "definition";
inline constexpr char kIpa[] = "ipa";
inline constexpr char kAudioHint[] = "audio_hint";
inline constexpr char kPartOfSpeech[] = "part_of_speech";
inline constexpr char kExamplesJson[] = "examples_json";
inline constexpr char kGrammarJson[] = "grammar_json";
inline constexpr char kDifficulty[] = "difficulty";
inline constexpr char kScenarioId[] = "scenario_id";
inline constexpr char kInterval[] = "interval";
inline constexpr char kEaseFactor[] = "ease_factor";
inline constexpr char kRepetitions[] = "repetitions";
inline constexpr char kNextReview[] = "next_review";
inline constexpr char kIsHardWord[] = "is_hard_word";
inline constexpr char kTargetLanguage[] = "target_language";
inline constexpr char kSourceLanguage[] = "source_language";
}  // namespace VocabularyWordColumns

namespace OfflineContentColumns {
inline constexpr char kId[] = "id";
inline constexpr char kContentId[] = "content_id";
inline constexpr char kContentType[] = "content_type";
inline constexpr char kTitle[] = "title";
inline constexpr char kDescription[] = "description";
inline constexpr char kRoadmapStepId[] = "roadmap_step_id";
inline constexpr char kStatus[] = "status";
inline constexpr char kDownloadProgress[] = "download_progress";
inline constexpr char kAudioFilePath[] = "audio_file_path";
inline constexpr char kDataJson[] = "data_json";
inline constexpr char kSizeBytes[] = "size_bytes";
inline constexpr char kSavedAt[] = "saved_at";
inline constexpr char kLastAccessedAt[] = "last_accessed_at";
inline constexpr char kExpiresAt[] = "expires_at";
}  // namespace OfflineContentColumns

// Creation step of a new file, run in this order.
inline constexpr char kCreateLessonProgressTable[] =
    "CREATE TABLE IF NOT EXISTS \"local_lesson_progress_table\" ("
    "\"id\" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "
    "\"scenario_id\" TEXT NOT NULL UNIQUE, "
    "\"completed_steps_json\" TEXT NOT NULL DEFAULT '[]', "
    "\"step_progress_json\" TEXT NOT NULL DEFAULT '{}', "
    "\"last_accessed_at\" INTEGER NULL, "
    "\"is_fully_completed\" INTEGER NOT NULL DEFAULT 0 CHECK (\"is_fully_completed\" IN (0, 1)));";

inline constexpr char kCreateVocabularyWordTable[] =
    "CREATE TABLE IF NOT EXISTS \"local_vocabulary_word_table\" ("
    "\"id\" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "
    "\"word_id\" TEXT NOT NULL UNIQUE, "
    "\"word\" TEXT NOT NULL, "
    "\"translation\" TEXT NOT NULL, "
    "\"definition\" TEXT NULL, "
    "\"ipa\" TEXT NULL, "
    "\"audio_hint\" TEXT NULL, "
    "\"part_of_speech\" TEXT NULL, "
    "\"examples_json\" TEXT NULL, "
    "\"grammar_json\" TEXT NULL, "
    "\"difficulty\" TEXT NULL, "
    "\"scenario_id\" TEXT NULL, "
    "\"interval\" INTEGER NOT NULL DEFAULT 0, "
    "\"ease_factor\" REAL NOT NULL DEFAULT 2.5, "
    "\"repetitions\" INTEGER NOT NULL DEFAULT 0, "
    "\"next_review\" INTEGER NULL, "
    "\"is_hard_word\" INTEGER NOT NULL DEFAULT 0 CHECK (\"is_hard_word\" IN (0, 1)), "
    "\"target_language\" TEXT NULL, "
    "\"source_language\" TEXT NULL);";

inline constexpr char kCreateOfflineContentTable[] =
    "CREATE TABLE IF NOT EXISTS \"local_offline_content_table\" ("
    "\"id\" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "
    "\"content_id\" TEXT NOT NULL UNIQUE, "
    "\"content_type\" TEXT NOT NULL, "
    "\"title\" TEXT NOT NULL, "
    "\"description\" TEXT NULL, "
    "\"roadmap_step_id\" TEXT NULL, "
    "\"status\" TEXT NOT NULL DEFAULT 'notDownloaded', "
    "\"download_progress\" REAL NOT NULL DEFAULT 0.0, "
    "\"audio_file_path\" TEXT NULL, "
    "\"data_json\" TEXT NULL, "
    "\"size_bytes\" INTEGER NOT NULL DEFAULT 0, "
    "\"saved_at\" INTEGER NOT NULL, "
    "\"last_accessed_at\" INTEGER NULL, "
    "\"expires_at\" INTEGER NULL);";

// The vocabulary queues and figures read one language's words in queue order: hard words
// first, then by next review (never scheduled first) and ease. With the source language and
// the interval in the index, the queue conditions and the figures need no table rows.
inline constexpr char kCreateVocabularyQueueIndex[] =
    "CREATE INDEX IF NOT EXISTS \"local_vocabulary_word_queue_idx\" ON "
    "\"local_vocabulary_word_table\" (\"target_language\", \"is_hard_word\" DESC, "
    "\"next_review\", \"ease_factor\", \"source_language\", \"interval\");";
// The same order across every language.
inline constexpr char kCreateVocabularyAnyLanguageQueueIndex[] =
    "CREATE INDEX IF NOT EXISTS \"local_vocabulary_word_any_language_queue_idx\" ON "
    "\"local_vocabulary_word_table\" (\"is_hard_word\" DESC, \"next_review\", "
    "\"ease_factor\");";

// Upgrade step to version 2: version 1 lacked this last column of the vocabulary table.
inline constexpr char kAddSourceLanguageColumn[] =
    "ALTER TABLE \"local_vocabulary_word_table\" ADD COLUMN \"source_language\" TEXT NULL;";

// Upgrade step to version 3: the queue indexes above. Files of version 2 may hold them
// already, made by earlier builds on the first queue call, with the same definitions.

// Upgrade step to version 4 (and part of a new file): XP awards that never reached the
// backend, kept until it answers. The local date is the learner's day of the award.
inline constexpr char kCreatePendingXpAwardTable[] =
    "CREATE TABLE IF NOT EXISTS \"local_pending_xp_award_table\" ("
    "\"id\" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "
    "\"action\" TEXT NOT NULL, "
    "\"target_language\" TEXT NOT NULL, "
    "\"score\" INTEGER NULL, "
    "\"topic_id\" TEXT NULL, "
    "\"words_learned_count\" INTEGER NULL, "
    "\"client_local_date\" TEXT NOT NULL);";

}  // namespace AppDatabaseSchema
