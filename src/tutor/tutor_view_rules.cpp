/*
 * Maps the session state to what the screen shows, without keeping any state of its own. Texts
 * leave as translation keys with arguments, or as literals, and the status label and the banner
 * share reconnectText() so that both word a reconnect alike. Where several conditions hold at
 * once, the order of the checks decides.
 */
#include "tutor/tutor_view_rules.h"

using namespace Qt::StringLiterals;

namespace TutorViewRules {

namespace {

constexpr QStringView kAttemptPrefix = u"tutor.reconnectingAttempt|";
// The bottom margin, the talk button's tap area, the gap, the level meter, the gap and a
// margin above the status label's line.
constexpr double kBelowTranscript = 24 + 120 + 16 + 26 + 12 + 28;
constexpr double kStatusFontSize = 14;
constexpr double kLineHeight = 1.25;

}  // namespace

Text reconnectText(const std::optional<QString> &status) {
    if (!status || status->isEmpty()) return Text::ofKey(u"tutor.reconnecting"_s);
    // "tutor.reconnectingAttempt|2|5" splits into three parts and gives current = 2 and total = 5.
    // With any other number of parts the whole status is used as the key.
    if (status->startsWith(kAttemptPrefix)) {
        const QStringList parts = status->split(u'|');
        if (parts.size() == 3)
            return Text::ofKey(u"tutor.reconnectingAttempt"_s,
                               {{u"current"_s, parts.at(1)}, {u"total"_s, parts.at(2)}});
    }
    return Text::ofKey(*status);
}

StatusLabel statusLabel(const TutorState &state) {
    // A reconnect status outranks the connection state, so the label shows the warning even while
    // the state still says Connected.
    if (state.reconnectStatus) return {reconnectText(state.reconnectStatus), Tone::Warning};
    switch (state.connectionState) {
        case ConnectionState::Connected:
            if (state.isListening) return {Text::ofKey(u"tutor.listening"_s)};
            if (state.isSpeaking) return {Text::ofKey(u"tutor.speaking"_s)};
            if (state.isThinking) return {Text::ofKey(u"tutor.thinking"_s)};
            return {Text::ofKey(u"tutor.tapToSpeak"_s)};
        case ConnectionState::Connecting:
            return {Text::ofKey(u"tutor.connecting"_s)};
        case ConnectionState::Error:
            return {Text::ofKey(u"tutor.connectionError"_s), Tone::Error};
        case ConnectionState::Idle:
        case ConnectionState::Disconnected:
            break;
    }
    return {Text::ofKey(u"tutor.readyToStart"_s)};
}

Banner banner(const TutorState &state) {
    if (state.isQuotaExceeded) return {};
    if (state.connectionState == ConnectionState::Error)
        return {Banner::Kind::Failed, Text::ofKey(u"tutor.couldNotReachRetry"_s)};
    if (!state.reconnectStatus) return {};
    return {Banner::Kind::Reconnecting, reconnectText(state.reconnectStatus)};
}

Text voiceGender(const QString &gender) {
    const QString normalized = gender.trimmed().toLower();
    // " Male " becomes "tutor.voiceGender.male"; an unmatched gender is returned untouched, with
    // its original case and spacing.
    if (normalized == u"male" || normalized == u"female")
        return Text::ofKey(u"tutor.voiceGender."_s + normalized);
    return Text::ofLiteral(gender);
}

double transcriptBottomOffset(double bottomSafeInset, double textScale) {
    // The fixed part adds up to 226. With an inset of 34 and a text scale of 1 the result is 34 +
    // 226 + 17.5 = 277.5; a scale of 2 adds another 17.5, since only the label line grows.
    return bottomSafeInset + kBelowTranscript + kLineHeight * kStatusFontSize * textScale;
}

std::optional<QString> latestTutorLine(const QList<TranscriptMessage> &lines) {
    // Walks from the newest line backwards, so learner lines after the tutor's last words are
    // skipped.
    for (auto line = lines.crbegin(); line != lines.crend(); ++line)
        if (line->speaker == TranscriptMessage::kAi) return line->text;
    return std::nullopt;
}

TalkLook talkLook(const TutorState &state) {
    if (state.connectionState != ConnectionState::Connected) return TalkLook::Start;
    // Resume covers speaking and thinking as well as a quiet connection.
    return state.isListening ? TalkLook::Stop : TalkLook::Resume;
}

bool talkEnabled(const TutorState &state) {
    return state.connectionState != ConnectionState::Connecting && !state.isStopping;
}

bool voiceSelectorEnabled(const TutorState &state) {
    return state.connectionState != ConnectionState::Connected;
}

bool ripples(const TutorState &state) {
    return state.connectionState == ConnectionState::Connected &&
           (state.isListening || state.isSpeaking || state.isThinking);
}

bool hangsUp(const TutorState &state) {
    return state.connectionState == ConnectionState::Connected;
}

bool suggestionsVisible(const TutorState &state) {
    return state.isUserTurn && !state.suggestions.isEmpty();
}

}  // namespace TutorViewRules
