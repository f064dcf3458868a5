/*
 * Converts lesson content between JSON, typed records, debug text and hashes. Work follows the
 * nesting: a scenario reads its sentences, a sentence its source and target parts, and a part its
 * highlighted words, and writing, text and hashing descend the same way. A failure while reading
 * an inner record propagates out, so no partly filled scenario is returned. Each record lists its
 * fields separately for reading, writing, text and hashing, so a new field has to be added in all
 * four places.
 */
#include "domain/scenario.h"

#include <QHashFunctions>

#include "core/json_read.h"
#include "domain/record_reading.h"
#include "domain/record_text.h"

namespace {

// An absent value still changes the seed, by mixing in a constant, and takes a different path from
// a present but empty string. Equality tells those two apart as well.
size_t hashOptionalScenario(const std::optional<QString> &value, size_t seed) {
    return value ? qHash(*value, seed) : seed ^ 0x9e3779b9U;
}

// Distinct per record kind, so records of different kinds with equal fields differ.
constexpr size_t kHighlightedWordKind = 0x4857;
// Each kind value must stay different from the others; it is mixed in before the fields of its
// record.
constexpr size_t kSentencePartKind = 0x5350;
constexpr size_t kSentenceKind = 0x534e;
constexpr size_t kScenarioKind = 0x5343;

}  // namespace

// --- HighlightedWord -----------------------------------------------------------------------

HighlightedWord HighlightedWord::fromJson(const QJsonObject &json) {
    // Designated initializers must follow the declaration order of the struct and are evaluated in
    // that order, so when several keys are bad, the failure of the first one is the one thrown.
    return {
        .word = JsonRead::requiredString(json, u"word"),
        .translation = JsonRead::requiredString(json, u"translation"),
        .examples = RecordRead::requiredStringList(json, u"examples"),
    };
}

OrderedJson HighlightedWord::toJson() const {
    return OrderedJson::object({
        {QStringLiteral("word"), word},
        {QStringLiteral("translation"), translation},
        {QStringLiteral("examples"), jsonTextListOf(examples)},
    });
}

QString HighlightedWord::toString() const {
    return RecordText(u"HighlightedWord")
        .field(u"word", word)
        .field(u"translation", translation)
        .field(u"examples", examples)
        .toString();
}

// --- SentencePart --------------------------------------------------------------------------

SentencePart SentencePart::fromJson(const QJsonObject &json) {
    // The JSON key is highlighted_words, while the debug text shows highlightedWords; reading and
    // writing must keep the same spelling. Chunks may be missing in the input, but the field is a
    // plain list, so the record does not keep whether the key was there.
    return {
        .text = JsonRead::requiredString(json, u"text"),
        .highlightedWords = RecordRead::requiredObjectList<HighlightedWord>(
            json, u"highlighted_words", &HighlightedWord::fromJson),
        .chunks = RecordRead::optionalStringList(json, u"chunks"),
    };
}

OrderedJson SentencePart::toJson() const {
    return OrderedJson::object({
        {QStringLiteral("text"), text},
        {QStringLiteral("highlighted_words"), jsonListOf(highlightedWords)},
        {QStringLiteral("chunks"), jsonTextListOf(chunks)},
    });
}

QString SentencePart::toString() const {
    return RecordText(u"SentencePart")
        .field(u"text", text)
        .field(u"highlightedWords", highlightedWords)
        .field(u"chunks", chunks)
        .toString();
}

// --- Sentence ------------------------------------------------------------------------------

Sentence Sentence::fromJson(const QJsonObject &json) {
    // Both sides are required objects and go through the same reader, so a malformed highlighted
    // word in either one fails the whole sentence.
    return {
        .id = JsonRead::requiredString(json, u"id"),
        .source = SentencePart::fromJson(RecordRead::requiredObject(json, u"source")),
        .target = SentencePart::fromJson(RecordRead::requiredObject(json, u"target")),
        .speaker = JsonRead::optionalString(json, u"speaker"),
        .gender = JsonRead::optionalString(json, u"gender"),
    };
}

OrderedJson Sentence::toJson() const {
    return OrderedJson::object({
        {QStringLiteral("id"), id},
        {QStringLiteral("source"), source.toJson()},
        {QStringLiteral("target"), target.toJson()},
        {QStringLiteral("speaker"), speaker},
        {QStringLiteral("gender"), gender},
    });
}

QString Sentence::toString() const {
    // The two parts are passed as finished text from their own toString, unlike the lists
    // elsewhere, which are passed as records.
    return RecordText(u"Sentence")
        .field(u"id", id)
        .field(u"source", source.toString())
        .field(u"target", target.toString())
        .field(u"speaker", speaker)
        .field(u"gender", gender)
        .toString();
}

// --- Scenario ------------------------------------------------------------------------------

Scenario Scenario::fromJson(const QJsonObject &json) {
    // Unlike the highlighted_words key of a sentence part, the keys at this level are in camel
    // case, as in cefrLevel.
    return {
        .id = JsonRead::requiredString(json, u"id"),
        .name = JsonRead::requiredString(json, u"name"),
        .description = JsonRead::requiredString(json, u"description"),
        .cefrLevel = JsonRead::requiredString(json, u"cefrLevel"),
        .sourceLanguage = JsonRead::requiredString(json, u"sourceLanguage"),
        .targetLanguage = JsonRead::requiredString(json, u"targetLanguage"),
        .sentences =
            RecordRead::requiredObjectList<Sentence>(json, u"sentences", &Sentence::fromJson),
        .category = JsonRead::optionalString(json, u"category"),
        .personalInterests = RecordRead::optionalStringList(json, u"personalInterests"),
        .learningStyle = JsonRead::optionalString(json, u"learningStyle"),
    };
}

OrderedJson Scenario::toJson() const {
    return OrderedJson::object({
        {QStringLiteral("id"), id},
        {QStringLiteral("name"), name},
        {QStringLiteral("description"), description},
        {QStringLiteral("cefrLevel"), cefrLevel},
        {QStringLiteral("sourceLanguage"), sourceLanguage},
        {QStringLiteral("targetLanguage"), targetLanguage},
        {QStringLiteral("sentences"), jsonListOf(sentences)},
        {QStringLiteral("category"), category},
        {QStringLiteral("personalInterests"), jsonTextListOf(personalInterests)},
        {QStringLiteral("learningStyle"), learningStyle},
    });
}

QString Scenario::toString() const {
    return RecordText(u"Scenario")
        .field(u"id", id)
        .field(u"name", name)
        .field(u"description", description)
        .field(u"cefrLevel", cefrLevel)
        .field(u"sourceLanguage", sourceLanguage)
        .field(u"targetLanguage", targetLanguage)
        .field(u"sentences", sentences)
        .field(u"category", category)
        .field(u"personalInterests", personalInterests)
        .field(u"learningStyle", learningStyle)
        .toString();
}

// --- hashing -------------------------------------------------------------------------------

size_t qHash(const HighlightedWord &v, size_t seed) noexcept {
    // Covers the same three fields as equality, so equal words give equal hashes.
    return qHashMulti(seed, kHighlightedWordKind, v.word, v.translation, v.examples);
}

size_t qHash(const SentencePart &v, size_t seed) noexcept {
    seed = qHashMulti(seed, kSentencePartKind, v.text);
    // Each result becomes the seed of the next call, so order counts: words A and B give qHash(B,
    // qHash(A, seed)). An empty list leaves the seed as it was.
    for (const HighlightedWord &word : v.highlightedWords) seed = qHash(word, seed);
    return qHash(v.chunks, seed);
}

size_t qHash(const Sentence &v, size_t seed) noexcept {
    seed = qHashMulti(seed, kSentenceKind, v.id);
    // The inner call runs first: source is hashed, and its result seeds target. The nesting keeps
    // a sentence with its sides swapped from being treated as the same input.
    seed = qHash(v.target, qHash(v.source, seed));
    return hashOptionalScenario(v.gender, hashOptionalScenario(v.speaker, seed));
}

size_t qHash(const Scenario &v, size_t seed) noexcept {
    // The required texts go in together, then the sentences one by one, then the remaining fields.
    // All ten fields take part, matching the defaulted equality.
    seed = qHashMulti(seed, kScenarioKind, v.id, v.name, v.description, v.cefrLevel,
                      v.sourceLanguage, v.targetLanguage);
    for (const Sentence &sentence : v.sentences) seed = qHash(sentence, seed);
    seed = hashOptionalScenario(v.category, seed);
    seed = qHash(v.personalInterests, seed);
    return hashOptionalScenario(v.learningStyle, seed);
}
