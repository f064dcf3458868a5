#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/ordered_json.h"

namespace localcloud {

// The stand-in's roadmap generator. A level's path walks through the corpus lessons of the
// language at that level (a language without graded lessons starts from its beginner
// conversation, which higher levels take up as a warm-up), one step per lesson. Each step is a
// conversation lesson with the satellites the language has content for: listening and reading
// sessions, and a tutor conversation on the lesson's topic, mandatory as the level asks. The
// same request always gives the same roadmap.
namespace RoadmapGenerator {

struct Request {
    QString targetLanguage;  // a supported code
    QString cefrLevel;       // "A1" to "C2"
    qint64 stepOffset = 0;
    qint64 stepLimit = 1;
    std::optional<QString> motivation;
    QStringList interests;

    // Reads the client's context: the generation context (the target as an English name
    // under "targetLang") or the prefetch context (a code under "targetLanguage"). Throws
    // FormatException for a target language that is not supported.
    [[nodiscard]] static Request fromContext(const QJsonObject &context);
};

// How many steps the level's path has in that language.
[[nodiscard]] qint64 stepTotal(const QString &targetLanguage, const QString &cefrLevel);

// The roadmap with the steps from the offset, at most `stepLimit` of them, none past the
// level's total.
[[nodiscard]] OrderedJson generate(const Request &request);

}  // namespace RoadmapGenerator

}  // namespace localcloud
