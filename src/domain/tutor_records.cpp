/*
 * Turns the records of a tutor conversation into ordered JSON, readable text and hash values, and
 * maps two enums to and from their wire words. Reading an enum is lenient and falls back to a
 * default, while LevelEstimate::fromJson throws on bad input. Reading and judging are separate
 * steps: a level estimate can load with an unknown band, and isValid has to be asked afterwards.
 */
#include "domain/tutor_records.h"

#include <QHashFunctions>

#include "core/json_read.h"
#include "domain/record_text.h"

// The texts must stay lower-case, because parseTipCategory compares them with lower-cased input.
// With no default label, a compiler can warn when a new category lacks a case; the last return
// serves only values outside the enumerators.
QString tipCategoryWireText(TipCategory category) {
    switch (category) {
        case TipCategory::Pronunciation:
            return QStringLiteral("pronunciation");
        case TipCategory::Grammar:
            return QStringLiteral("grammar");
        case TipCategory::Vocabulary:
            return QStringLiteral("vocabulary");
        case TipCategory::SentenceStructure:
            return QStringLiteral("sentence_structure");
    }
    return QStringLiteral("grammar");
}

TipCategory parseTipCategory(const std::optional<QString> &text) {
    if (!text) return TipCategory::Grammar;
    const QString lower = text->toLower();
    // Matches against the wire texts themselves, so writing and reading share one spelling:
    // "Sentence_Structure" is lowered and found, while "sentence structure" with a space ends as
    // Grammar. A new category must join this list too, or its text would read back as Grammar.
    for (TipCategory category : {TipCategory::Pronunciation, TipCategory::Grammar,
                                 TipCategory::Vocabulary, TipCategory::SentenceStructure}) {
        if (tipCategoryWireText(category) == lower) return category;
    }
    return TipCategory::Grammar;
}

// The key styles are mixed: the two sentence keys use underscores, recordedAt does not. The
// spelling is part of the output format, so renaming a field must not change its key.
OrderedJson TutorTip::toJson() const {
    return OrderedJson::object({
        {QStringLiteral("category"), tipCategoryWireText(category)},
        {QStringLiteral("original_sentence"), originalSentence},
        {QStringLiteral("corrected_sentence"), correctedSentence},
        {QStringLiteral("explanation"), explanation},
        {QStringLiteral("recordedAt"), recordedAt},
    });
}

QString TutorTip::toString() const {
    return RecordText(u"TutorTip")
        .field(u"category", tipCategoryWireText(category))
        .field(u"originalSentence", originalSentence)
        .field(u"correctedSentence", correctedSentence)
        .field(u"explanation", explanation)
        .field(u"recordedAt", recordedAt)
        .toString();
}

OrderedJson XpAward::toJson() const {
    return OrderedJson::object({
        {QStringLiteral("amount"), amount},
        {QStringLiteral("reason"), reason},
        {QStringLiteral("timestamp"), timestamp},
    });
}

QString XpAward::toString() const {
    return RecordText(u"XpAward")
        .field(u"amount", amount)
        .field(u"reason", reason)
        .field(u"timestamp", timestamp)
        .toString();
}

OrderedJson SpeechScore::toJson() const {
    return OrderedJson::object({
        {QStringLiteral("pronunciationScore"), pronunciationScore},
        {QStringLiteral("fluencyScore"), fluencyScore},
        {QStringLiteral("feedback"), feedback},
        {QStringLiteral("timestamp"), timestamp},
    });
}

QString SpeechScore::toString() const {
    return RecordText(u"SpeechScore")
        .field(u"pronunciationScore", pronunciationScore)
        .field(u"fluencyScore", fluencyScore)
        .field(u"feedback", feedback)
        .field(u"timestamp", timestamp)
        .toString();
}

OrderedJson Encouragement::toJson() const {
    return OrderedJson::object({
        {QStringLiteral("text"), text},
        {QStringLiteral("timestamp"), timestamp},
    });
}

QString Encouragement::toString() const {
    return RecordText(u"Encouragement")
        .field(u"text", text)
        .field(u"timestamp", timestamp)
        .toString();
}

// Both comparisons are case-sensitive and exact: "B1" with "high" passes, while "b1", "High" or
// "C2" makes the estimate invalid.
bool LevelEstimate::isValid() const {
    static const QStringList kBands = {QStringLiteral("A1"), QStringLiteral("A2"),
                                       QStringLiteral("B1"), QStringLiteral("B2"),
                                       QStringLiteral("C1")};
    static const QStringList kConfidences = {QStringLiteral("low"), QStringLiteral("medium"),
                                             QStringLiteral("high")};
    return kBands.contains(cefrBand) && kConfidences.contains(confidence);
}

// Band and confidence are taken as they come, so a band of "C2" loads without an exception and
// only isValid turns it down. The time is stored in UTC whatever form the text had.
LevelEstimate LevelEstimate::fromJson(const QJsonObject &json) {
    LevelEstimate estimate;
    estimate.cefrBand = JsonRead::requiredString(json, u"cefrBand");
    estimate.confidence = JsonRead::requiredString(json, u"confidence");
    const QString recordedAt = JsonRead::requiredString(json, u"recordedAt");
    const auto parsed = DateTime::parse(recordedAt);
    if (!parsed) throw FormatException(u"Invalid date format for \"recordedAt\": " + recordedAt);
    estimate.recordedAt = parsed->toUtc();
    return estimate;
}

// Converts to UTC again because the fields are public and an estimate built without fromJson may
// hold a local time. toString does no such conversion, so its time can read differently from the
// JSON.
OrderedJson LevelEstimate::toJson() const {
    return OrderedJson::object({
        {QStringLiteral("cefrBand"), cefrBand},
        {QStringLiteral("confidence"), confidence},
        {QStringLiteral("recordedAt"), recordedAt.toUtc().toIso8601()},
    });
}

QString LevelEstimate::toString() const {
    return u"LevelEstimate(cefrBand=" + cefrBand + u", confidence=" + confidence +
           u", recordedAt=" + recordedAt.toIso8601() + u')';
}

QString sessionGoalMetWireText(SessionGoalMet value) {
    switch (value) {
        case SessionGoalMet::Yes:
            return QStringLiteral("yes");
        case SessionGoalMet::Partial:
            return QStringLiteral("partial");
        case SessionGoalMet::No:
            return QStringLiteral("no");
    }
    return QStringLiteral("no");
}

// Needs the whole text to match after lower-casing: "YES" gives Yes, but "yes." or " yes" gives
// No, so an unclear verdict never counts as a goal met.
SessionGoalMet SessionOutcome::parseGoalMet(const std::optional<QString> &text) {
    if (!text) return SessionGoalMet::No;
    const QString lower = text->toLower();
    if (lower == u"yes") return SessionGoalMet::Yes;
    if (lower == u"partial") return SessionGoalMet::Partial;
    return SessionGoalMet::No;
}

// The goal is written as its wire text, so Partial goes out as "partial", which parseGoalMet reads
// back to the same value.
OrderedJson SessionOutcome::toMetadata() const {
    return OrderedJson::object({
        {QStringLiteral("goalMet"), sessionGoalMetWireText(goalMet)},
        {QStringLiteral("reason"), reason},
        {QStringLiteral("strengths"), jsonTextListOf(strengths)},
        {QStringLiteral("areasToImprove"), jsonTextListOf(areasToImprove)},
        {QStringLiteral("usedTargetWords"), jsonTextListOf(usedTargetWords)},
    });
}

// One filled part is enough. The goal verdict and totalXp are left out on purpose of the test: a
// recap with 50 XP but no tips, words, strengths, focus area or exchanges has no content. A focus
// area that is present but empty counts as absent.
bool SessionRecap::hasContent() const {
    return !tips.isEmpty() || !usedTargetWords.isEmpty() || !strengths.isEmpty() ||
           (topFocusArea && !topFocusArea->isEmpty()) || meaningfulExchanges >= 1;
}

OrderedJson Voice::toJson() const {
    return OrderedJson::object({
        {QStringLiteral("name"), name},
        {QStringLiteral("displayName"), displayName},
        {QStringLiteral("style"), style},
        {QStringLiteral("gender"), gender},
        {QStringLiteral("avatarAsset"), avatarAsset},
    });
}

QString Voice::toString() const {
    return RecordText(u"Voice")
        .field(u"name", name)
        .field(u"displayName", displayName)
        .field(u"style", style)
        .field(u"gender", gender)
        .field(u"avatarAsset", avatarAsset)
        .toString();
}

// Built on the first call and shared afterwards, so the returned reference stays valid until the
// program's static objects are destroyed. The name and displayName of a voice differ, as with
// "Puck" and "Max", so one cannot stand in for the other. A fifth voice also needs the array size
// changed in the header.
const std::array<Voice, 4> &tutorVoices() {
    static const std::array<Voice, 4> kVoices = {{
        {QStringLiteral("Zephyr"), QStringLiteral("Sarah"), QStringLiteral("Conversational"),
         QStringLiteral("Female"), QStringLiteral("res/avatars/female/4140047.png")},
        {QStringLiteral("Puck"), QStringLiteral("Max"), QStringLiteral("Conversational"),
         QStringLiteral("Male"), QStringLiteral("res/avatars/male/4202843.png")},
        {QStringLiteral("Charon"), QStringLiteral("James"), QStringLiteral("Conversational"),
         QStringLiteral("Male"), QStringLiteral("res/avatars/male/4140057.png")},
        {QStringLiteral("Kore"), QStringLiteral("Emma"), QStringLiteral("Conversational"),
         QStringLiteral("Female"), QStringLiteral("res/avatars/female/4140040.png")},
    }};
    return kVoices;
}

// Covers the same fields as the defaulted equality, so equal tips have equal hashes for the same
// seed. A hash must never use something that equality ignores, or equal values could be missed in
// a QHash or QSet.
size_t qHash(const TutorTip &value, size_t seed) noexcept {
    return qHashMulti(seed, static_cast<int>(value.category), value.originalSentence,
                      value.correctedSentence, value.explanation, value.recordedAt);
}

size_t qHash(const XpAward &value, size_t seed) noexcept {
    return qHashMulti(seed, value.amount, value.reason, value.timestamp);
}

// The two scores enter as separate values in a fixed order, rather than as a sum that would make
// 80/60 and 60/80 collide.
size_t qHash(const SpeechScore &value, size_t seed) noexcept {
    return qHashMulti(seed, value.pronunciationScore, value.fluencyScore, value.feedback,
                      value.timestamp);
}

size_t qHash(const Encouragement &value, size_t seed) noexcept {
    return qHashMulti(seed, value.text, value.timestamp);
}

size_t qHash(const Voice &value, size_t seed) noexcept {
    return qHashMulti(seed, value.name, value.displayName, value.style, value.gender,
                      value.avatarAsset);
}
