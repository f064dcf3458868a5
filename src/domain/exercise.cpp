/*
 * Converts the four lesson games between JSON objects and typed records, and gives those records
 * text forms and hashes. A record with nested items hands the item's own fromJson to the list
 * reader, so parsing runs from the outer object down to the single card, word or sentence. Writing
 * follows the same shape upwards and uses the same keys. An exercise type is tied to its wire name
 * by its position in one table, which serves both directions of the lookup. Hashing threads one
 * seed through a kind tag and the fields, so it stays in step with the defaulted equality in the
 * header.
 */
#include "domain/exercise.h"

#include <QHashFunctions>
#include <array>

#include "core/json_read.h"
#include "domain/record_reading.h"
#include "domain/record_text.h"

namespace {

// Keeps the order of the numbers, which carries meaning for correctOrder. Each number is passed on
// as long long, the same type that blankPosition is cast to, so both reach OrderedJson as the same
// kind of integer.
OrderedJson integerList(const QList<qint64> &numbers) {
    OrderedJson::Array items;
    items.reserve(static_cast<size_t>(numbers.size()));
    for (qint64 number : numbers) items.emplace_back(static_cast<long long>(number));
    return OrderedJson(std::move(items));
}

// Feeds each result in as the seed of the next value, so order matters: for [1, 2] the result is
// qHash(2, qHash(1, seed)). An empty list returns the seed unchanged, so it is the kind tag mixed
// in by the callers that keeps an empty record from hashing to the bare seed.
template <typename T>
size_t hashList(const QList<T> &values, size_t seed) {
    for (const T &value : values) seed = qHash(value, seed);
    return seed;
}

// Indexed by the numeric value of ExerciseType, so the order must match the enum: swipe is 3 and
// takes the fourth name. Reordering one side alone would swap games on the wire without a compile
// error. The size 4 is written out, so a new enum value needs both a new name and a larger size.
constexpr std::array<const char16_t *, 4> kWireNames = {u"sentenceScramble", u"fillInBlank",
                                                        u"matchingPairs", u"swipe"};

// Tags mixed into the hashes so that records of different types with the same fields hash apart: a
// WordItem and a CorrectPair may both hold the texts "a" and "b", but start from different tags.
// Values count up from the first, so kScrambleKind is 0x4532 and kSwipeKind is 0x453A. They must
// stay distinct; inserting one in the middle shifts the later ones and changes their hashes.
enum RecordKind : size_t {
    kTypeInfoKind = 0x4531,
    kScrambleKind,
    kScramblesKind,
    kFillKind,
    kFillsKind,
    kWordItemKind,
    kPairKind,
    kMatchingKind,
    kSwipeCardKind,
    kSwipeKind,
};

}  // namespace

// The bounds-checked at() makes a type cast from a number above 3 throw std::out_of_range instead
// of reading past the table.
QString exerciseTypeWireName(ExerciseType type) {
    return QString::fromUtf16(kWireNames.at(static_cast<size_t>(type)));
}

// Inverse of exerciseTypeWireName: the index of the matching name is cast back to the enum. The
// match is exact and case-sensitive, so "swipe" is found at index 3, while "Swipe" or an empty
// text gives nullopt.
std::optional<ExerciseType> exerciseTypeFromWireName(QStringView name) {
    for (size_t i = 0; i < kWireNames.size(); ++i)
        if (name == QStringView(kWireNames[i])) return static_cast<ExerciseType>(i);
    return std::nullopt;
}

QString exerciseTypeText(ExerciseType type) {
    return u"ExerciseType." + exerciseTypeWireName(type);
}

// --- ExerciseTypeInfo ----------------------------------------------------------------------

const QList<ExerciseTypeInfo> &ExerciseTypeInfo::all() {
    // Built on the first call and then shared, so callers may keep the reference. The title and
    // description entries are dotted keys such as "exercises.swipe.title", not finished wording; a
    // caller that shows them has to resolve them first.
    static const QList<ExerciseTypeInfo> infos = {
        {ExerciseType::sentenceScramble, QStringLiteral("exercises.sentence_scramble.title"),
         QStringLiteral("\U0001F500"), QStringLiteral("exercises.sentence_scramble.description")},
        {ExerciseType::fillInBlank, QStringLiteral("exercises.fill_in_blank.title"),
         QStringLiteral("\U0001F4DD"), QStringLiteral("exercises.fill_in_blank.description")},
        {ExerciseType::matchingPairs, QStringLiteral("exercises.matching_pairs.title"),
         QStringLiteral("\U0001F517"), QStringLiteral("exercises.matching_pairs.description")},
        {ExerciseType::swipe, QStringLiteral("exercises.swipe.title"), QStringLiteral("\U0001F446"),
         QStringLiteral("exercises.swipe.description")},
    };
    return infos;
}

// The type is written as its wire name, which exerciseTypeFromWireName can read back; toString
// uses the longer "ExerciseType." form, which it cannot.
OrderedJson ExerciseTypeInfo::toJson() const {
    return OrderedJson::object({
        {QStringLiteral("type"), exerciseTypeWireName(type)},
        {QStringLiteral("displayName"), displayName},
        {QStringLiteral("icon"), icon},
        {QStringLiteral("description"), description},
    });
}

QString ExerciseTypeInfo::toString() const {
    return RecordText(u"ExerciseTypeInfo")
        .field(u"type", exerciseTypeText(type))
        .field(u"displayName", displayName)
        .field(u"icon", icon)
        .field(u"description", description)
        .toString();
}

// --- sentence scramble ---------------------------------------------------------------------

SentenceScrambleExercise SentenceScrambleExercise::fromJson(const QJsonObject &json) {
    // Designated initializers must follow the declaration order of the members, so moving a field
    // in the header means moving it here too. Only chunks goes through an optional reader; the
    // other five keys are required.
    return {
        .sentenceId = JsonRead::requiredString(json, u"sentenceId"),
        .sourceText = JsonRead::requiredString(json, u"sourceText"),
        .scrambledWords = RecordRead::requiredStringList(json, u"scrambledWords"),
        .correctOrder = RecordRead::requiredIntegerList(json, u"correctOrder"),
        .targetLanguage = JsonRead::requiredString(json, u"targetLanguage"),
        .chunks = RecordRead::optionalStringList(json, u"chunks"),
    };
}

// The chunks key is written even when the list is empty, although fromJson treats it as optional.
OrderedJson SentenceScrambleExercise::toJson() const {
    return OrderedJson::object({
        {QStringLiteral("sentenceId"), sentenceId},
        {QStringLiteral("sourceText"), sourceText},
        {QStringLiteral("scrambledWords"), jsonTextListOf(scrambledWords)},
        {QStringLiteral("correctOrder"), integerList(correctOrder)},
        {QStringLiteral("targetLanguage"), targetLanguage},
        {QStringLiteral("chunks"), jsonTextListOf(chunks)},
    });
}

// The integer list is turned into text by listText first, while the string lists go to field()
// directly.
QString SentenceScrambleExercise::toString() const {
    return RecordText(u"SentenceScrambleExercise")
        .field(u"sentenceId", sentenceId)
        .field(u"sourceText", sourceText)
        .field(u"scrambledWords", scrambledWords)
        .field(u"correctOrder", listText(correctOrder))
        .field(u"targetLanguage", targetLanguage)
        .field(u"chunks", chunks)
        .toString();
}

// The outer object holds just the "exercises" list, and each element is parsed by the
// single-exercise fromJson. FillInBlankExercises uses the same outer key, so the caller must know
// which game it asked for.
SentenceScrambleExercises SentenceScrambleExercises::fromJson(const QJsonObject &json) {
    return {RecordRead::requiredObjectList<SentenceScrambleExercise>(
        json, u"exercises", &SentenceScrambleExercise::fromJson)};
}

OrderedJson SentenceScrambleExercises::toJson() const {
    return OrderedJson::object({{QStringLiteral("exercises"), jsonListOf(exercises)}});
}

QString SentenceScrambleExercises::toString() const {
    return RecordText(u"SentenceScrambleExercises").field(u"exercises", exercises).toString();
}

// --- fill in the blank ---------------------------------------------------------------------

FillInBlankExercise FillInBlankExercise::fromJson(const QJsonObject &json) {
    // Every key is required here. Each one is read on its own, so blankPosition is not compared
    // with where the blank stands in sentenceWithBlank.
    return {
        .sentenceId = JsonRead::requiredString(json, u"sentenceId"),
        .sentenceWithBlank = JsonRead::requiredString(json, u"sentenceWithBlank"),
        .blankPosition = RecordRead::requiredInteger(json, u"blankPosition"),
        .correctAnswer = JsonRead::requiredString(json, u"correctAnswer"),
        .options = RecordRead::requiredStringList(json, u"options"),
        .targetLanguage = JsonRead::requiredString(json, u"targetLanguage"),
    };
}

OrderedJson FillInBlankExercise::toJson() const {
    return OrderedJson::object({
        {QStringLiteral("sentenceId"), sentenceId},
        {QStringLiteral("sentenceWithBlank"), sentenceWithBlank},
        {QStringLiteral("blankPosition"), static_cast<long long>(blankPosition)},
        {QStringLiteral("correctAnswer"), correctAnswer},
        {QStringLiteral("options"), jsonTextListOf(options)},
        {QStringLiteral("targetLanguage"), targetLanguage},
    });
}

QString FillInBlankExercise::toString() const {
    return RecordText(u"FillInBlankExercise")
        .field(u"sentenceId", sentenceId)
        .field(u"sentenceWithBlank", sentenceWithBlank)
        .field(u"blankPosition", blankPosition)
        .field(u"correctAnswer", correctAnswer)
        .field(u"options", options)
        .field(u"targetLanguage", targetLanguage)
        .toString();
}

// Same wrapper shape as SentenceScrambleExercises, with the element parser for this game.
FillInBlankExercises FillInBlankExercises::fromJson(const QJsonObject &json) {
    return {RecordRead::requiredObjectList<FillInBlankExercise>(json, u"exercises",
                                                                &FillInBlankExercise::fromJson)};
}

OrderedJson FillInBlankExercises::toJson() const {
    return OrderedJson::object({{QStringLiteral("exercises"), jsonListOf(exercises)}});
}

QString FillInBlankExercises::toString() const {
    return RecordText(u"FillInBlankExercises").field(u"exercises", exercises).toString();
}

// --- matching pairs ------------------------------------------------------------------------

WordItem WordItem::fromJson(const QJsonObject &json) {
    return {
        .id = JsonRead::requiredString(json, u"id"),
        .word = JsonRead::requiredString(json, u"word"),
    };
}

OrderedJson WordItem::toJson() const {
    return OrderedJson::object({{QStringLiteral("id"), id}, {QStringLiteral("word"), word}});
}

QString WordItem::toString() const {
    return RecordText(u"WordItem").field(u"id", id).field(u"word", word).toString();
}

CorrectPair CorrectPair::fromJson(const QJsonObject &json) {
    return {
        .sourceId = JsonRead::requiredString(json, u"sourceId"),
        .targetId = JsonRead::requiredString(json, u"targetId"),
    };
}

OrderedJson CorrectPair::toJson() const {
    return OrderedJson::object(
        {{QStringLiteral("sourceId"), sourceId}, {QStringLiteral("targetId"), targetId}});
}

QString CorrectPair::toString() const {
    return RecordText(u"CorrectPair")
        .field(u"sourceId", sourceId)
        .field(u"targetId", targetId)
        .toString();
}

// Both word columns use WordItem, and their order is kept as received. The ids in correctPairs are
// read as plain texts and are not looked up in the two columns.
MatchingPairsExercise MatchingPairsExercise::fromJson(const QJsonObject &json) {
    return {
        .sourceWords =
            RecordRead::requiredObjectList<WordItem>(json, u"sourceWords", &WordItem::fromJson),
        .targetWords =
            RecordRead::requiredObjectList<WordItem>(json, u"targetWords", &WordItem::fromJson),
        .correctPairs = RecordRead::requiredObjectList<CorrectPair>(json, u"correctPairs",
                                                                    &CorrectPair::fromJson),
    };
}

OrderedJson MatchingPairsExercise::toJson() const {
    return OrderedJson::object({
        {QStringLiteral("sourceWords"), jsonListOf(sourceWords)},
        {QStringLiteral("targetWords"), jsonListOf(targetWords)},
        {QStringLiteral("correctPairs"), jsonListOf(correctPairs)},
    });
}

QString MatchingPairsExercise::toString() const {
    return RecordText(u"MatchingPairsExercise")
        .field(u"sourceWords", sourceWords)
        .field(u"targetWords", targetWords)
        .field(u"correctPairs", correctPairs)
        .toString();
}

// --- swipe ---------------------------------------------------------------------------------

SwipeCard SwipeCard::fromJson(const QJsonObject &json) {
    // isCorrect must be present in the JSON; the member's default of false applies only to cards
    // built in code.
    return {
        .id = JsonRead::requiredString(json, u"id"),
        .word = JsonRead::requiredString(json, u"word"),
        .translation = JsonRead::requiredString(json, u"translation"),
        .isCorrect = RecordRead::requiredBool(json, u"isCorrect"),
        .sourceLanguage = JsonRead::requiredString(json, u"sourceLanguage"),
        .targetLanguage = JsonRead::requiredString(json, u"targetLanguage"),
    };
}

OrderedJson SwipeCard::toJson() const {
    return OrderedJson::object({
        {QStringLiteral("id"), id},
        {QStringLiteral("word"), word},
        {QStringLiteral("translation"), translation},
        {QStringLiteral("isCorrect"), isCorrect},
        {QStringLiteral("sourceLanguage"), sourceLanguage},
        {QStringLiteral("targetLanguage"), targetLanguage},
    });
}

QString SwipeCard::toString() const {
    return RecordText(u"SwipeCard")
        .field(u"id", id)
        .field(u"word", word)
        .field(u"translation", translation)
        .field(u"isCorrect", isCorrect)
        .field(u"sourceLanguage", sourceLanguage)
        .field(u"targetLanguage", targetLanguage)
        .toString();
}

// The cards sit under "cards", not under "exercises" as in the two sentence games.
SwipeExercise SwipeExercise::fromJson(const QJsonObject &json) {
    return {RecordRead::requiredObjectList<SwipeCard>(json, u"cards", &SwipeCard::fromJson)};
}

OrderedJson SwipeExercise::toJson() const {
    return OrderedJson::object({{QStringLiteral("cards"), jsonListOf(cards)}});
}

QString SwipeExercise::toString() const {
    return RecordText(u"SwipeExercise").field(u"cards", cards).toString();
}

// --- hashing -------------------------------------------------------------------------------

size_t qHash(const ExerciseTypeInfo &v, size_t seed) noexcept {
    // Covers the same four fields as the defaulted equality, so equal infos hash alike. A field
    // added to a record joins operator== by itself but must be added to its hash by hand.
    return qHashMulti(seed, kTypeInfoKind, static_cast<int>(v.type), v.displayName, v.icon,
                      v.description);
}

// The seed passes through three steps so that correctOrder can go through hashList between the
// other fields. Dropping the reassignment in any step would lose the fields hashed before it.
size_t qHash(const SentenceScrambleExercise &v, size_t seed) noexcept {
    seed = qHashMulti(seed, kScrambleKind, v.sentenceId, v.sourceText, v.scrambledWords);
    seed = hashList(v.correctOrder, seed);
    return qHashMulti(seed, v.targetLanguage, v.chunks);
}

// The tag is hashed first and its result seeds the list, so an empty wrapper hashes to
// qHash(kScramblesKind, seed), which differs in input from an empty FillInBlankExercises.
size_t qHash(const SentenceScrambleExercises &v, size_t seed) noexcept {
    return hashList(v.exercises, qHash(kScramblesKind, seed));
}

size_t qHash(const FillInBlankExercise &v, size_t seed) noexcept {
    return qHashMulti(seed, kFillKind, v.sentenceId, v.sentenceWithBlank, v.blankPosition,
                      v.correctAnswer, v.options, v.targetLanguage);
}

size_t qHash(const FillInBlankExercises &v, size_t seed) noexcept {
    return hashList(v.exercises, qHash(kFillsKind, seed));
}

size_t qHash(const WordItem &v, size_t seed) noexcept {
    return qHashMulti(seed, kWordItemKind, v.id, v.word);
}

// Source and target are hashed in that order, so the pair ("a", "b") is a different input from
// ("b", "a"), just as equality tells them apart.
size_t qHash(const CorrectPair &v, size_t seed) noexcept {
    return qHashMulti(seed, kPairKind, v.sourceId, v.targetId);
}

// Chains the tag and the three lists through one seed; each item adds its own kind tag through its
// qHash overload.
size_t qHash(const MatchingPairsExercise &v, size_t seed) noexcept {
    seed = qHash(kMatchingKind, seed);
    seed = hashList(v.sourceWords, seed);
    seed = hashList(v.targetWords, seed);
    return hashList(v.correctPairs, seed);
}

size_t qHash(const SwipeCard &v, size_t seed) noexcept {
    return qHashMulti(seed, kSwipeCardKind, v.id, v.word, v.translation, v.isCorrect,
                      v.sourceLanguage, v.targetLanguage);
}

// Card order counts, as it does in equality: the same cards shuffled make a different exercise.
size_t qHash(const SwipeExercise &v, size_t seed) noexcept {
    return hashList(v.cards, qHash(kSwipeKind, seed));
}
