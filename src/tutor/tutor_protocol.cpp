/*
 * Builds the outgoing frames as ordered JSON and serialises them to text, and cleans or screens
 * text that comes from the model. Both kinds of user turn share one builder, and the keep-alive
 * goes through the audio frame, so it has the same form as recorded sound. Nothing here keeps
 * state between calls.
 */
#include "tutor/tutor_protocol.h"

#include <QRegularExpression>

#include "core/ordered_json.h"

using namespace Qt::StringLiterals;

namespace TutorProtocol {
namespace {

// At 16,000 samples a second and two bytes a sample, 10 ms is 160 samples or 320 bytes.
constexpr qsizetype kKeepAliveBytes = 320;

// Wraps the parts as a single user turn and marks it complete, which tells the model to answer.
// The callers differ only in the parts: one empty text for the kick-start, none for the end of the
// learner's speech.
OrderedJson userTurn(OrderedJson::Array parts) {
    OrderedJson turn = OrderedJson::object({{u"role"_s, u"user"_s}});
    turn.insert(u"parts"_s, OrderedJson(std::move(parts)));
    OrderedJson content = OrderedJson::object({});
    content.insert(u"turns"_s, OrderedJson(OrderedJson::Array{std::move(turn)}));
    content.insert(u"turnComplete"_s, true);
    return OrderedJson::object({{u"clientContent"_s, std::move(content)}});
}

}  // namespace

QString setupFrame(const std::optional<QString> &resumptionHandle) {
    OrderedJson resumption = OrderedJson::object({});
    // Without a handle the resumption object stays empty but is still sent.
    if (resumptionHandle) resumption.insert(u"handle"_s, *resumptionHandle);
    return OrderedJson::object(
               {{u"setup"_s, OrderedJson::object({{u"sessionResumption"_s, resumption}})}})
        .toJsonString();
}

QString kickStartFrame() {
    return userTurn({OrderedJson::object({{u"text"_s, u""_s}})}).toJsonString();
}

QString audioInputFrame(const QByteArray &pcm16k) {
    // JSON text cannot carry raw bytes, hence base64. Its output is plain ASCII, so reading it as
    // Latin-1 loses nothing.
    const OrderedJson audio =
        OrderedJson::object({{u"mimeType"_s, kAudioInputMimeType.toString()},
                             {u"data"_s, QString::fromLatin1(pcm16k.toBase64())}});
    return OrderedJson::object({{u"realtimeInput"_s, OrderedJson::object({{u"audio"_s, audio}})}})
        .toJsonString();
}

QString keepAliveFrame() { return audioInputFrame(QByteArray(kKeepAliveBytes, '\0')); }

QString turnCompleteFrame() { return userTurn({}).toJsonString(); }

// Each item repeats the id and name of its call so that the answer can be matched to it. A failed
// call carries one fixed message, whatever the cause.
QString toolResponseFrame(const QList<FunctionResponse> &responses) {
    OrderedJson::Array items;
    for (const FunctionResponse &response : responses) {
        const OrderedJson payload =
            response.ok
                ? OrderedJson::object({{u"result"_s, u"ok"_s}})
                : OrderedJson::object({{u"status"_s, u"error"_s},
                                       {u"message"_s, u"Service temporarily unavailable"_s}});
        items.push_back(OrderedJson::object(
            {{u"id"_s, response.id}, {u"name"_s, response.name}, {u"response"_s, payload}}));
    }
    const OrderedJson body = OrderedJson::object({{u"functionResponses"_s, OrderedJson(items)}});
    return OrderedJson::object({{u"toolResponse"_s, body}}).toJsonString();
}

QString correctionNoticeFrame(bool correctionMode) {
    const QString text = u"Update correction mode: "_s + (correctionMode ? u"true"_s : u"false"_s);
    return OrderedJson::object({{u"turns"_s, OrderedJson::array({text})}}).toJsonString();
}

QString stripSsml(const QString &text) {
    static const QRegularExpression tag(u"<[^>]+>"_s);
    static const QRegularExpression space(u"\\s+"_s);
    QString cleaned = text;
    // Tags go first and leave no blank behind, so "a <b/> c" briefly holds two blanks that the
    // next step merges. Text that was separated by a tag alone is joined: "a<b/>c" becomes "ac".
    cleaned.remove(tag);
    cleaned.replace(space, u" "_s);
    return cleaned.trimmed();
}

bool looksLikeToolPayload(const QString &text) {
    if (text.isEmpty()) return false;
    static const QRegularExpression callId(
        u"\\b(SHA_[0-9a-fA-F]{8,}|tool_call_[A-Za-z0-9_-]+)\\b"_s);
    // A tool's name counts only when a colon, bracket or brace follows, and its case must match.
    static const QRegularExpression toolName(
        u"\\b(recordSpeechScore|recordFluencyAssessment|recordLanguageTip|recordSessionOutcome|"
        u"awardXp|showEncouragement|provideSuggestions)\\s*[:({]"_s);
    // A field needs a colon or equals sign and a value: "amount: 5" matches, "the amount is 5"
    // does not.
    static const QRegularExpression toolField(
        u"\\b(fluency[_ ]?score|pronunciation[_ ]?score|FluencyScore|PronunciationScore|"
        u"grammar(?:Accuracy)?[_ ]?Score|vocabulary[_ ]?Richness[_ ]?Score|goalMet|"
        u"areasToImprove|intensity|amount|reason)\\s*[:=]\\s*(\"?[a-zA-Z0-9_-]+\"?|\\d+)"_s,
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression jsonBlob(u"\\{\\s*\"[a-zA-Z_]+\"\\s*:"_s);
    for (const QRegularExpression *pattern : {&callId, &toolName, &toolField, &jsonBlob})
        if (pattern->match(text).hasMatch()) return true;
    return false;
}

}  // namespace TutorProtocol
