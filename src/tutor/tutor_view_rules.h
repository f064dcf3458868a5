#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <utility>

#include "tutor/tutor_state.h"

// What the tutor screen shows, as pure functions of the holder's state: the screen translates
// the keys and paints the tones, nothing here knows a widget or a translation table.
namespace TutorViewRules {

// A text to show: a translation key with its named values, or (no key) a text as it stands.
struct Text {
    QString key;
    QList<std::pair<QString, QString>> args;
    QString literal;

    [[nodiscard]] static Text ofKey(QString key, QList<std::pair<QString, QString>> args = {}) {
        return {std::move(key), std::move(args), {}};
    }
    [[nodiscard]] static Text ofLiteral(QString text) { return {{}, {}, std::move(text)}; }
    bool operator==(const Text &) const = default;
};

enum class Tone { Muted, Warning, Error };

struct StatusLabel {
    Text text;
    Tone tone = Tone::Muted;
    bool operator==(const StatusLabel &) const = default;
};

// The engine's reconnect status as the learner reads it.
[[nodiscard]] Text reconnectText(const std::optional<QString> &status);
// The line under the talk button; the first rule that applies decides.
[[nodiscard]] StatusLabel statusLabel(const TutorState &state);

struct Banner {
    enum class Kind { Hidden, Failed, Reconnecting };
    Kind kind = Kind::Hidden;
    // The reconnect status while reconnecting; the retry text when failed.
    Text text;
    bool operator==(const Banner &) const = default;
};
// The strip below the top bar: connection trouble, unless the quota panel shows.
[[nodiscard]] Banner banner(const TutorState &state);

// "tutor.voiceGender.male" or ".female" for those genders in any case and spacing; any other
// gender shows as it stands.
[[nodiscard]] Text voiceGender(const QString &gender);

// Where the transcript card's bottom edge sits above the window's bottom: just above the talk
// button, the level meter and one line of the status label at the platform's text scale.
[[nodiscard]] double transcriptBottomOffset(double bottomSafeInset, double textScale);

// The tutor's latest words; none before the tutor has spoken.
[[nodiscard]] std::optional<QString> latestTutorLine(const QList<TranscriptMessage> &lines);

enum class TalkLook { Start, Stop, Resume };
[[nodiscard]] TalkLook talkLook(const TutorState &state);
[[nodiscard]] bool talkEnabled(const TutorState &state);
[[nodiscard]] bool voiceSelectorEnabled(const TutorState &state);
// The ripple behind the talk button: while connected and someone is listening, speaking or
// thinking.
[[nodiscard]] bool ripples(const TutorState &state);
// The left button hangs up while connected and closes the screen otherwise.
[[nodiscard]] bool hangsUp(const TutorState &state);
// The suggestion bubbles float while the learner has the turn and something to say.
[[nodiscard]] bool suggestionsVisible(const TutorState &state);

}  // namespace TutorViewRules
