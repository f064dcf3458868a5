/*
 * Gives a flashcard its JSON form, its text form, and an equality and hash that agree with each
 * other. The two comparisons treat the optional next review by its instant in microseconds, so
 * they must be changed together.
 */
#include "domain/flashcard_item.h"

#include <QHashFunctions>

#include "domain/record_text.h"

OrderedJson FlashcardItem::toJson() const {
    return OrderedJson::object({
        {QStringLiteral("id"), id},
        {QStringLiteral("front"), front},
        {QStringLiteral("back"), back},
        {QStringLiteral("details"), jsonTextListOf(details)},
        {QStringLiteral("interval"), OrderedJson(static_cast<long long>(interval))},
        {QStringLiteral("easeFactor"), easeFactor},
        {QStringLiteral("repetitions"), OrderedJson(static_cast<long long>(repetitions))},
        {QStringLiteral("nextReview"), jsonOf(nextReview)},
        {QStringLiteral("isHardWord"), isHardWord},
    });
}

QString FlashcardItem::toString() const {
    return RecordText(u"FlashcardItem")
        .field(u"id", id)
        .field(u"front", front)
        .field(u"back", back)
        .field(u"details", details)
        .field(u"interval", interval)
        .field(u"easeFactor", easeFactor)
        .field(u"repetitions", repetitions)
        .field(u"nextReview", nextReview)
        .field(u"isHardWord", isHardWord)
        .toString();
}

bool FlashcardItem::operator==(const FlashcardItem &o) const {
    // Two missing reviews match, and one missing review never matches a present one. The has_value
    // test comes first so that neither optional is dereferenced when empty.
    const bool sameReview = nextReview.has_value() == o.nextReview.has_value() &&
                            (!nextReview || nextReview->microsecondsSinceEpoch() ==
                                                o.nextReview->microsecondsSinceEpoch());
    return id == o.id && front == o.front && back == o.back && details == o.details &&
           interval == o.interval && easeFactor == o.easeFactor && repetitions == o.repetitions &&
           sameReview && isHardWord == o.isHardWord;
}

// Hashes the review as the same microsecond count that equality uses; otherwise two equal cards
// holding different kinds of DateTime could hash apart. A missing review leaves the seed as it is.
size_t qHash(const FlashcardItem &v, size_t seed) noexcept {
    seed = qHashMulti(seed, v.id, v.front, v.back, v.details, v.interval, v.easeFactor,
                      v.repetitions, v.isHardWord);
    return v.nextReview ? qHash(v.nextReview->microsecondsSinceEpoch(), seed) : seed;
}
