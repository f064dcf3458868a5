#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// The frames the tutor engine sends to the live speech model, as compact JSON text with
// their members in the model's order, and the clean-up of what the model says.
namespace TutorProtocol {

inline constexpr QStringView kLivePath =
    u"/ws/google.ai.generativelanguage.v1alpha.GenerativeService.BidiGenerateContentConstrained";
inline constexpr QStringView kAudioInputMimeType = u"audio/pcm;rate=16000";

// One answered tool call of a tool response.
struct FunctionResponse {
    QString id;
    QString name;
    bool ok = true;
};

// {"setup":{"sessionResumption":{}}}, or with {"handle":H} when a handle is held.
[[nodiscard]] QString setupFrame(const std::optional<QString> &resumptionHandle);
// One user turn of one empty text part: asks the model for its greeting.
[[nodiscard]] QString kickStartFrame();
[[nodiscard]] QString audioInputFrame(const QByteArray &pcm16k);
// 10 ms of silence.
[[nodiscard]] QString keepAliveFrame();
// One user turn without parts: the learner has finished speaking.
[[nodiscard]] QString turnCompleteFrame();
[[nodiscard]] QString toolResponseFrame(const QList<FunctionResponse> &responses);
[[nodiscard]] QString correctionNoticeFrame(bool correctionMode);

// Markup tags removed, runs of white space made one blank, both ends trimmed.
[[nodiscard]] QString stripSsml(const QString &text);
// Whether a transcript piece is a tool call or its arguments read aloud.
[[nodiscard]] bool looksLikeToolPayload(const QString &text);

}  // namespace TutorProtocol
