/*
 * Copies, writes, compares and hashes vocabulary words. The member lists are kept by hand, so a
 * new field has to be added to copyWith, toJson, toString, the equality and, where it should
 * spread the hash, qHash. Equality and hash must agree: both take the next review as an instant in
 * microseconds, so words that compare equal also hash equal.
 */
#include "domain/vocabulary_word.h"

#include <QHashFunctions>
#include <QJsonDocument>

#include "domain/record_text.h"

namespace {

// Absent grammar stays absent instead of becoming the text "{}", which is what an empty object
// gives.
std::optional<QString> grammarText(const std::optional<QJsonObject> &grammar) {
    if (!grammar) return std::nullopt;
    return QString::fromUtf8(QJsonDocument(*grammar).toJson(QJsonDocument::Compact));
}

// Once both sides are known to agree on presence, testing a alone is enough: if it is empty, so is
// b, and otherwise both can be dereferenced.
bool sameInstant(const std::optional<DateTime> &a, const std::optional<DateTime> &b) {
    if (a.has_value() != b.has_value()) return false;
    return !a || a->microsecondsSinceEpoch() == b->microsecondsSinceEpoch();
}

// An absent value still changes the seed through a fixed constant, so a gap in one field is mixed
// in before the next field is hashed.
template <typename T>
size_t hashOptionalVocabularyWord(const std::optional<T> &value, size_t seed) {
    return value ? qHash(*value, seed) : seed ^ 0x9e3779b9U;
}

}  // namespace

// Starts from a default word and sends each field through its patch together with the current
// value; this word is not changed. A field forgotten here would silently fall back to its default
// in the copy, such as 2.5 for easeFactor.
VocabularyWord VocabularyWord::copyWith(const Changes &c) const {
    VocabularyWord next;
    next.id = c.id.applyTo(id);
    next.word = c.word.applyTo(word);
    next.translation = c.translation.applyTo(translation);
    next.definition = c.definition.applyTo(definition);
    next.ipa = c.ipa.applyTo(ipa);
    next.audioHint = c.audioHint.applyTo(audioHint);
    next.partOfSpeech = c.partOfSpeech.applyTo(partOfSpeech);
    next.grammar = c.grammar.applyTo(grammar);
    next.cefrLevel = c.cefrLevel.applyTo(cefrLevel);
    next.scenarioId = c.scenarioId.applyTo(scenarioId);
    next.examples = c.examples.applyTo(examples);
    next.interval = c.interval.applyTo(interval);
    next.easeFactor = c.easeFactor.applyTo(easeFactor);
    next.repetitions = c.repetitions.applyTo(repetitions);
    next.nextReview = c.nextReview.applyTo(nextReview);
    next.isHardWord = c.isHardWord.applyTo(isHardWord);
    return next;
}

// Every key is written even when its optional value is absent; absent grammar becomes a
// default-made OrderedJson.
OrderedJson VocabularyWord::toJson() const {
    return OrderedJson::object({
        {QStringLiteral("id"), id},
        {QStringLiteral("word"), word},
        {QStringLiteral("translation"), translation},
        {QStringLiteral("definition"), definition},
        {QStringLiteral("ipa"), ipa},
        {QStringLiteral("audioHint"), audioHint},
        {QStringLiteral("partOfSpeech"), partOfSpeech},
        {QStringLiteral("grammar"), grammar ? OrderedJson::fromQJson(*grammar) : OrderedJson()},
        {QStringLiteral("cefrLevel"), cefrLevel},
        {QStringLiteral("scenarioId"), scenarioId},
        {QStringLiteral("examples"), jsonTextListOf(examples)},
        {QStringLiteral("interval"), OrderedJson(static_cast<long long>(interval))},
        {QStringLiteral("easeFactor"), easeFactor},
        {QStringLiteral("repetitions"), OrderedJson(static_cast<long long>(repetitions))},
        {QStringLiteral("nextReview"), jsonOf(nextReview)},
        {QStringLiteral("isHardWord"), isHardWord},
    });
}

QString VocabularyWord::toString() const {
    return RecordText(u"VocabularyWord")
        .field(u"id", id)
        .field(u"word", word)
        .field(u"translation", translation)
        .field(u"definition", definition)
        .field(u"ipa", ipa)
        .field(u"audioHint", audioHint)
        .field(u"partOfSpeech", partOfSpeech)
        .field(u"grammar", grammarText(grammar))
        .field(u"cefrLevel", cefrLevel)
        .field(u"scenarioId", scenarioId)
        .field(u"examples", examples)
        .field(u"interval", interval)
        .field(u"easeFactor", easeFactor)
        .field(u"repetitions", repetitions)
        .field(u"nextReview", nextReview)
        .field(u"isHardWord", isHardWord)
        .toString();
}

// Written out because a defaulted comparison would use DateTime's own equality for nextReview
// instead of sameInstant. easeFactor is compared exactly, without a tolerance, so a tiny rounding
// difference makes two words unequal.
bool VocabularyWord::operator==(const VocabularyWord &o) const {
    return id == o.id && word == o.word && translation == o.translation &&
           definition == o.definition && ipa == o.ipa && audioHint == o.audioHint &&
           partOfSpeech == o.partOfSpeech && grammar == o.grammar && cefrLevel == o.cefrLevel &&
           scenarioId == o.scenarioId && examples == o.examples && interval == o.interval &&
           easeFactor == o.easeFactor && repetitions == o.repetitions &&
           sameInstant(nextReview, o.nextReview) && isHardWord == o.isHardWord;
}

// Chains the seed through the fields, so their order affects the result and each step must pass on
// the seed of the one before.
size_t qHash(const VocabularyWord &v, size_t seed) noexcept {
    seed = qHashMulti(seed, v.id, v.word, v.translation);
    seed = hashOptionalVocabularyWord(v.definition, seed);
    seed = hashOptionalVocabularyWord(v.ipa, seed);
    seed = hashOptionalVocabularyWord(v.audioHint, seed);
    seed = hashOptionalVocabularyWord(v.partOfSpeech, seed);
    seed = hashOptionalVocabularyWord(v.grammar, seed);
    seed = hashOptionalVocabularyWord(v.cefrLevel, seed);
    seed = hashOptionalVocabularyWord(v.scenarioId, seed);
    seed = qHashMulti(seed, v.examples, v.interval, v.easeFactor, v.repetitions, v.isHardWord);
    // Uses the same microsecond value as sameInstant; hashing the kind of time as well could give
    // equal words different hashes. An absent review leaves the seed as it is, which is allowed,
    // since unequal words may share a hash.
    return v.nextReview ? qHash(v.nextReview->microsecondsSinceEpoch(), seed) : seed;
}
