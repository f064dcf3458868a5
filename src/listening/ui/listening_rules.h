#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

#include "domain/listening_session.h"
#include "domain/speaker.h"
#include "listening/session_rules.h"

// What the listening screens show, worked out from the state without widgets. Texts that the
// screens translate are answered as their translation keys.
namespace ListeningRules {

// The pass mark the feedback view judges a section by.
inline constexpr qint64 kPassPercent = SessionRules::kPassPercent;
// From this score a passed section counts as excellent.
inline constexpr qint64 kExcellentPercent = 80;
// Below this window width the page floats its bottom bar while a part waits to start.
inline constexpr int kBottomNavBelowWidth = 850;
// The ready view's layouts: narrow below this width, short below this height.
inline constexpr int kNarrowBelowWidth = 600;
inline constexpr int kShortBelowHeight = 760;
// The part indicator shows the level badge from this window width.
inline constexpr int kLevelBadgeFromWidth = 390;

// The loading card's text: a translation key, or the status as it was given.
struct LoadingCard {
    std::optional<QString> key;
    QString status;
    // "Back to roadmap" is offered while the content is being generated.
    bool offersBack = false;
    bool operator==(const LoadingCard &) const = default;
};
[[nodiscard]] LoadingCard loadingCard(const QString &status);

// The part indicator's level badge text: the key of a known level, else the level unchanged
// (empty: no badge).
[[nodiscard]] QString levelLabelKey(const QString &sectionLevel);
[[nodiscard]] bool isKnownLevel(const QString &sectionLevel);

// Whole minutes of all sections, rounded up; questions of all sections.
[[nodiscard]] qint64 totalMinutes(const ListeningSession &session);
[[nodiscard]] qint64 totalQuestions(const ListeningSession &session);

// The loudness at a played fraction, interpolated between the envelope's neighbouring values.
[[nodiscard]] double sampleEnvelope(const QList<double> &envelope, double progress);

// The halo's bars: the wave height h of bar k at the animation phase (0 to 1), and the bar's
// length factor at a level (0 to 1).
inline constexpr int kHaloBars = 56;
[[nodiscard]] double haloWave(int bar, double phase);
[[nodiscard]] double haloBarLength(double wave, double level);

// The score circle and the feedback view's action.
enum class ScoreBand { low, fair, high };
[[nodiscard]] ScoreBand scoreBand(qint64 scorePercent);
[[nodiscard]] QString scoreMessageKey(qint64 scorePercent);
[[nodiscard]] QString scoreDetailKey(qint64 scorePercent);
enum class FeedbackAction { tryAgain, finish, continueToPart };
[[nodiscard]] FeedbackAction feedbackAction(qint64 scorePercent, bool isLastSection);

// How one option of an answered question is drawn.
enum class OptionMark { neutral, correct, wrong };
[[nodiscard]] OptionMark optionMark(qint64 option, qint64 correctIndex,
                                    std::optional<qint64> selected);

// Whether every question has an answer ("OK" is enabled).
[[nodiscard]] bool allAnswered(const QList<std::optional<qint64>> &answers);

// One speaker turn of a transcript; no speaker for narration.
struct TranscriptSegment {
    std::optional<QString> speaker;
    QString text;
    bool operator==(const TranscriptSegment &) const = default;
};

// The transcript without markup tags, each line's blanks folded and trimmed.
[[nodiscard]] QString stripSsmlTags(const QString &transcript);
[[nodiscard]] QList<TranscriptSegment> parseSegments(const QString &transcript);
[[nodiscard]] QList<TranscriptSegment> parseLineSegments(const QString &line);
// A turn further on in a line must follow the end of a sentence...
[[nodiscard]] bool hasInlineSpeakerBoundary(QStringView line, qsizetype matchStart);
// ...and its name must look like a speaker.
[[nodiscard]] bool isLikelyInlineSpeaker(const QString &name);

// The gender of a speaker: from the section's speakers by exact name, else a guess from the
// name. Only "female" shows the female avatar.
[[nodiscard]] QString speakerGender(const std::optional<QList<Speaker>> &speakers,
                                    const QString &speaker);
[[nodiscard]] bool showsFemaleAvatar(const QString &gender);

}  // namespace ListeningRules
