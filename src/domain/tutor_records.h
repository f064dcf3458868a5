#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

#include "core/date_time.h"
#include "core/ordered_json.h"

// The values a live tutor conversation produces. Time stamps the tutor writes as text are
// UTC cut to whole seconds with "Z" and are kept unchanged.

enum class TipCategory { Pronunciation, Grammar, Vocabulary, SentenceStructure };

[[nodiscard]] QString tipCategoryWireText(TipCategory category);
// Lower-cases the text; an absent or unknown text gives Grammar.
[[nodiscard]] TipCategory parseTipCategory(const std::optional<QString> &text);

struct TutorTip {
    TipCategory category = TipCategory::Grammar;
    QString originalSentence;
    QString correctedSentence;
    QString explanation;
    QString recordedAt;

    [[nodiscard]] OrderedJson toJson() const;
    [[nodiscard]] QString toString() const;
    bool operator==(const TutorTip &) const = default;
};

struct XpAward {
    qint64 amount = 0;
    QString reason;
    QString timestamp;

    [[nodiscard]] OrderedJson toJson() const;
    [[nodiscard]] QString toString() const;
    bool operator==(const XpAward &) const = default;
};

struct SpeechScore {
    qint64 pronunciationScore = 0;
    qint64 fluencyScore = 0;
    QString feedback;
    QString timestamp;

    [[nodiscard]] OrderedJson toJson() const;
    [[nodiscard]] QString toString() const;
    bool operator==(const SpeechScore &) const = default;
};

struct Encouragement {
    QString text;
    QString timestamp;

    [[nodiscard]] OrderedJson toJson() const;
    [[nodiscard]] QString toString() const;
    bool operator==(const Encouragement &) const = default;
};

// A CEFR band estimated in a placement conversation. Deliberately without value equality.
struct LevelEstimate {
    QString cefrBand;
    QString confidence;
    DateTime recordedAt;

    [[nodiscard]] bool isValid() const;
    // Throws FormatException on a missing key, a non-text value or an unparsable time.
    [[nodiscard]] static LevelEstimate fromJson(const QJsonObject &json);
    [[nodiscard]] OrderedJson toJson() const;
    [[nodiscard]] QString toString() const;
};

enum class SessionGoalMet { Yes, Partial, No };

[[nodiscard]] QString sessionGoalMetWireText(SessionGoalMet value);

// The tutor's verdict on the session goal. Deliberately without value equality.
struct SessionOutcome {
    SessionGoalMet goalMet = SessionGoalMet::No;
    QString reason;
    QStringList strengths;
    QStringList areasToImprove;
    QStringList usedTargetWords;

    // Lower-cases the text: "yes" and "partial" give their values, anything else No.
    [[nodiscard]] static SessionGoalMet parseGoalMet(const std::optional<QString> &text);
    [[nodiscard]] OrderedJson toMetadata() const;
};

// The summary shown after a session. Deliberately without value equality.
struct SessionRecap {
    SessionGoalMet goalMet = SessionGoalMet::No;
    QList<TutorTip> tips;
    QStringList usedTargetWords;
    QStringList strengths;
    std::optional<QString> topFocusArea;
    qint64 meaningfulExchanges = 0;
    qint64 totalXp = 0;

    [[nodiscard]] bool hasContent() const;
};

struct Voice {
    QString name;
    QString displayName;
    QString style;
    QString gender;
    QString avatarAsset;

    [[nodiscard]] OrderedJson toJson() const;
    [[nodiscard]] QString toString() const;
    bool operator==(const Voice &) const = default;
};

// The four voices the tutor offers, in order.
[[nodiscard]] const std::array<Voice, 4> &tutorVoices();

// The assessment of one spoken sentence; a score above 69 counts as passed.
struct SpeechAssessment {
    QString feedback;
    qint64 score = 0;
    qint64 fluencyScore = 0;
    QStringList suggestions;

    bool operator==(const SpeechAssessment &) const = default;
};

[[nodiscard]] size_t qHash(const TutorTip &value, size_t seed = 0) noexcept;
[[nodiscard]] size_t qHash(const XpAward &value, size_t seed = 0) noexcept;
[[nodiscard]] size_t qHash(const SpeechScore &value, size_t seed = 0) noexcept;
[[nodiscard]] size_t qHash(const Encouragement &value, size_t seed = 0) noexcept;
[[nodiscard]] size_t qHash(const Voice &value, size_t seed = 0) noexcept;
