#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

#include "core/ordered_json.h"
#include "domain/scenario.h"

// The hand-written lessons localcloud serves: Spanish, French and German from A1 to B2, and
// one beginner conversation for each other supported target language.
namespace LessonCorpus {

// How the stored record keeps its lesson document.
enum class StoredShape { Sentences, Segments };

struct Entry {
    Scenario scenario;  // full content, as the client reads it
    QString topic;
    StoredShape shape = StoredShape::Sentences;
    // Explanations of highlighted words, by word.
    QHash<QString, QString> notes;
};

// Every lesson, read once from the bundled resources. Throws FormatException on a broken
// resource, which is a build fault.
[[nodiscard]] const QList<Entry> &entries();
[[nodiscard]] const Entry *find(QStringView scenarioId);

// The lessons a roadmap of that language and level walks through, in order: the language's
// lessons at the level (C1 and C2 use B2, unknown levels A1), else all of its lessons (a
// language without graded lessons has its beginner conversation only); empty for a language
// without lessons.
[[nodiscard]] QList<const Entry *> lessonsFor(const QString &targetLanguage,
                                              const QString &cefrLevel);

// The lesson for a roadmap step: the step index picks among the lessons of the target language
// at that level (C1 and C2 use B2, unknown levels A1). A language without its own graded
// lessons gets its beginner conversation; an unknown language gets the English one.
[[nodiscard]] QString scenarioIdFor(const QString &targetLanguage, const QString &cefrLevel,
                                    qint64 stepIndex);

// The object under "getScenario": the record with its lesson document as JSON text.
[[nodiscard]] OrderedJson storedRecord(const Entry &entry);

}  // namespace LessonCorpus
