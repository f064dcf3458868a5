/*
 * Turns quiz questions into JSON and derives a session's readiness and choice of content from its
 * id alone, with no stored state, so an id gives the same answer on each call.
 */
#include "localcloud/operations/session_content.h"

#include <QRegularExpression>

#include "domain/record_text.h"
#include "localcloud/operations/listening_operations.h"

using namespace Qt::StringLiterals;

namespace localcloud::SessionContent {

OrderedJson questionJson(const Question &question) {
    return OrderedJson::object({{u"question"_s, question.question},
                                {u"options"_s, jsonTextListOf(question.options)},
                                {u"correctIndex"_s, question.correctIndex},
                                {u"explanation"_s, question.explanation}});
}

OrderedJson questionsJson(const QList<Question> &questions) {
    OrderedJson::Array items;
    for (const Question &question : questions) items.push_back(questionJson(question));
    return OrderedJson(std::move(items));
}

bool hasSessionsIn(const QString &language) {
    static const QStringList kLanguages{u"es"_s, u"fr"_s, u"de"_s, u"en"_s, u"it"_s, u"pt"_s,
                                        u"ru"_s, u"el"_s, u"sq"_s, u"ar"_s, u"ja"_s, u"zh"_s};
    return kLanguages.contains(language);
}

Readiness readinessOf(const QString &id) {
    static const QRegularExpression kParts(u"[^a-z0-9]+"_s);
    // Lowercasing must come first, since the pattern treats capitals as separators. "x-Pending-2"
    // gives the parts x, pending and 2. Whole parts are compared, so "regenerating" stays ready.
    const QStringList parts = id.toLower().split(kParts, Qt::SkipEmptyParts);
    if (parts.contains(u"generating")) return Readiness::generating;
    if (parts.contains(u"pending")) return Readiness::pending;
    return Readiness::ready;
}

qint64 wordCount(const QString &text) {
    static const QRegularExpression kSpaces(u"\\s+"_s);
    // Text without spaces counts as one word, and blank text as 0.
    return text.split(kSpaces, Qt::SkipEmptyParts).size();
}

qsizetype stableIndex(const QString &id, qsizetype count) {
    // count must be at least 1, as a remainder by zero is undefined. A hash of 10 with count 3
    // gives index 1.
    return static_cast<qsizetype>(LocalListening::stableHash(id) % static_cast<quint32>(count));
}

}  // namespace localcloud::SessionContent
