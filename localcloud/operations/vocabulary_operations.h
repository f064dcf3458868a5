#pragma once

#include <QJsonObject>
#include <QString>

#include "core/date_time.h"
#include "core/ordered_json.h"

class SqliteDatabase;

namespace localcloud {

class LocalCloud;

// The dictionary and the learner vocabulary of localcloud. Every function works on the
// given connection of localcloud's own file and answers the "data" object of its operation;
// the owner always comes from the verified token. Invalid input raises OperationFailure.
namespace LocalVocabulary {

// The review state the server keeps for one word of one learner.
struct Schedule {
    qint64 interval = 0;
    double easeFactor = 2.5;
    qint64 repetitions = 0;
    std::optional<DateTime> nextReview;
    bool isHardWord = false;

    bool operator==(const Schedule &) const = default;
};

// SM-2: a quality of 3 or more extends the interval (1, 6, then interval x ease), below 3
// starts again at one day; the ease moves with the quality and never drops below 1.3. A
// quality below 3 marks the word hard, 4 or 5 clears the mark.
[[nodiscard]] Schedule nextSchedule(const Schedule &previous, int quality, const DateTime &now);

// The tables of the dictionary and of the learner records.
extern const char kSchema[];
void ensureSchema(SqliteDatabase &db);

// --- the dictionary: answers are the data objects of the operations ---
[[nodiscard]] OrderedJson dictionaryByLemma(SqliteDatabase &db, const QJsonObject &variables);
[[nodiscard]] OrderedJson listDictionary(SqliteDatabase &db, const QJsonObject &variables);
[[nodiscard]] OrderedJson enrichVocabulary(SqliteDatabase &db, const QJsonObject &variables);

// --- the learner's records ---
[[nodiscard]] OrderedJson enrollLessonVocabulary(SqliteDatabase &db, const QString &owner,
                                                 const QJsonObject &variables, const DateTime &now);
[[nodiscard]] OrderedJson recordVocabularyReview(SqliteDatabase &db, const QString &owner,
                                                 const QJsonObject &variables, const DateTime &now);
[[nodiscard]] OrderedJson reviewQueue(SqliteDatabase &db, const QString &owner,
                                      const QJsonObject &variables, const DateTime &now);
[[nodiscard]] OrderedJson userVocabulary(SqliteDatabase &db, const QString &owner,
                                         const QJsonObject &variables);
[[nodiscard]] OrderedJson vocabularyForTraining(SqliteDatabase &db, const QString &owner,
                                                const QJsonObject &variables);

}  // namespace LocalVocabulary

// GetDictWordByLemma, ListGlobalDictionaries, EnrichVocabulary, EnrollLessonVocabulary,
// RecordVocabularyReview, GetReviewQueue, GetUserVocabulary, GetVocabularyForTraining.
void registerVocabularyOperations(LocalCloud &cloud);

}  // namespace localcloud
