#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "core/ordered_json.h"

namespace localcloud {

// What the generated listening and reading sessions of localcloud have in common.
namespace SessionContent {

struct Question {
    QString question;
    QStringList options;
    int correctIndex = 0;
    QString explanation;
};

// The languages that have listening and reading sessions of their own; others get English.
[[nodiscard]] bool hasSessionsIn(const QString &language);

// How far a generated session is, read from its id: a part "generating" gives a session still
// being made (listening "AUDIO_GENERATING" without audio, reading "GENERATING"); a part
// "pending" a listening session whose last part has no audio yet; otherwise ready.
enum class Readiness { ready, pending, generating };
[[nodiscard]] Readiness readinessOf(const QString &id);

// "createdAt" and "updatedAt" of every generated session.
inline const QString kFixedTime = QStringLiteral("2024-01-01T00:00:00.000Z");

// {question, options, correctIndex, explanation}
[[nodiscard]] OrderedJson questionJson(const Question &question);
[[nodiscard]] OrderedJson questionsJson(const QList<Question> &questions);
[[nodiscard]] qint64 wordCount(const QString &text);
// An index below count chosen by a stable hash of the id: the same in every run.
[[nodiscard]] qsizetype stableIndex(const QString &id, qsizetype count);

// The item in the id's language that the id picks; the language must have one.
template <typename Item>
[[nodiscard]] const Item &pickInLanguage(const QList<Item> &items, const QString &language,
                                         const QString &id) {
    QList<const Item *> candidates;
    for (const Item &item : items)
        if (item.language == language) candidates.append(&item);
    return *candidates.at(stableIndex(id, candidates.size()));
}

}  // namespace SessionContent

}  // namespace localcloud
