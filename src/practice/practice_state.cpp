/*
 * Turns practice values into log-style text and phases into star counts. PracticeState::toString()
 * builds on the enum overloads and on optionalText(), which writes an unset value as null.
 */
#include "practice/practice_state.h"

#include <QStringList>
#include <type_traits>

using namespace Qt::StringLiterals;

// The enum value indexes the table, so names must stay in declaration order; a new enumerator
// without a name would read past the end. The two overloads below rely on the same rule.
QString toString(RecordingState value) {
    static const char *const names[] = {"idle", "recording", "processing"};
    return u"RecordingState."_s + QLatin1StringView(names[int(value)]);
}

QString toString(MasteryPhase value) {
    static const char *const names[] = {"imprint", "fade", "mastery"};
    return u"MasteryPhase."_s + QLatin1StringView(names[int(value)]);
}

QString toString(PracticeWordState value) {
    static const char *const names[] = {"initial", "spoken"};
    return u"PracticeWordState."_s + QLatin1StringView(names[int(value)]);
}

// Relies on the phases being numbered from 0: imprint gives 1, fade 2 and mastery 3, together the
// 6 of kMaxStars.
int starsOf(MasteryPhase phase) { return int(phase) + 1; }

namespace {

template <typename T>
QString optionalText(const std::optional<T> &value) {
    if (!value) return u"null"_s;
    if constexpr (std::is_same_v<T, QString>)
        return *value;
    else
        return QString::number(*value);
}

}  // namespace

QString PracticeState::toString() const {
    QStringList words;
    // QMap iterates by ascending key, so words come out in index order. The :: is needed because
    // the member toString() hides the free overloads.
    for (auto it = wordStates.begin(); it != wordStates.end(); ++it)
        words << QString::number(it.key()) + u": "_s + ::toString(it.value());
    const QString assessmentText =
        assessment ? u"SpeechAssessment(score: %1, fluencyScore: %2)"_s.arg(assessment->score)
                         .arg(assessment->fluencyScore)
                   : u"null"_s;
    return u"PracticeState(recordingState: "_s + ::toString(recordingState) + u", assessment: "_s +
           assessmentText + u", error: "_s + optionalText(error) + u", masteryPhase: "_s +
           ::toString(masteryPhase) + u", phaseStars: "_s + QString::number(phaseStars) +
           u", wordStates: {"_s + words.join(u", "_s) + u"}, isAiEvaluationEnabled: "_s +
           (isAiEvaluationEnabled ? u"true"_s : u"false"_s) + u", isLastAssessmentLocal: "_s +
           (isLastAssessmentLocal ? u"true"_s : u"false"_s) + u", isAwardingStars: "_s +
           (isAwardingStars ? u"true"_s : u"false"_s) + u", lastAwardedStarIndex: "_s +
           optionalText(lastAwardedStarIndex) + u", flyStarsCount: "_s +
           optionalText(flyStarsCount) + u", flyXpAmount: "_s + optionalText(flyXpAmount) + u')';
}
