/*
 * Pins down the text protocol of the tutor link through pure functions, with no connection
 * involved. Frames the client sends are compared character by character with the expected JSON.
 * Text coming from the model is checked in two ways: markup is stripped from it, and leaked tool
 * calls are told apart from ordinary speech.
 */
#include "tutor/tutor_protocol.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct FrameCase {
    const char *name;
    QString frame;
    QString expected;
};

}  // namespace

TEST(TutorProtocolTest, ClientFramesAreExactTexts) {
    // Encodes to AQL//g==, which has both slashes and padding, so an encoder using the URL
    // alphabet or dropping the padding would fail. The explicit length makes it exactly four
    // bytes.
    const QByteArray chunk("\x01\x02\xff\xfe", 4);
    // Key order counts as well: mimeType stands before data, whereas a QJsonObject would sort data
    // first.
    const FrameCase cases[] = {
        {"fresh setup", TutorProtocol::setupFrame(std::nullopt),
         uR"({"setup":{"sessionResumption":{}}})"_s},
        {"resuming setup", TutorProtocol::setupFrame(u"h+/="_s),
         uR"({"setup":{"sessionResumption":{"handle":"h+/="}}})"_s},
        {"kick-start", TutorProtocol::kickStartFrame(),
         uR"({"clientContent":{"turns":[{"role":"user","parts":[{"text":""}]}],"turnComplete":true}})"_s},
        {"audio input", TutorProtocol::audioInputFrame(chunk),
         uR"({"realtimeInput":{"audio":{"mimeType":"audio/pcm;rate=16000","data":"AQL//g=="}}})"_s},
        {"turn complete", TutorProtocol::turnCompleteFrame(),
         uR"({"clientContent":{"turns":[{"role":"user","parts":[]}],"turnComplete":true}})"_s},
        {"tool response",
         TutorProtocol::toolResponseFrame(
             {{u"c1"_s, u"awardXp"_s, true}, {u"c2"_s, u"recordLanguageTip"_s, false}}),
         uR"({"toolResponse":{"functionResponses":[)"
         uR"({"id":"c1","name":"awardXp","response":{"result":"ok"}},)"
         uR"({"id":"c2","name":"recordLanguageTip","response":{"status":"error",)"
         uR"("message":"Service temporarily unavailable"}}]}})"_s},
        {"correction notice", TutorProtocol::correctionNoticeFrame(false),
         uR"({"turns":["Update correction mode: false"]})"_s},
    };
    for (const FrameCase &item : cases) EXPECT_EQ(item.frame, item.expected) << item.name;

    const QString keepAlive = TutorProtocol::keepAliveFrame();
    // 320 zero bytes are 160 samples of 16 bits, or 10 ms of silence at 16 kHz.
    const QString silence = QString::fromLatin1(QByteArray(320, '\0').toBase64());
    EXPECT_EQ(keepAlive,
              uR"({"realtimeInput":{"audio":{"mimeType":"audio/pcm;rate=16000","data":")"_s +
                  silence + uR"("}}})"_s);
}

TEST(TutorProtocolTest, StripSsmlRemovesTagsAndFoldsWhiteSpace) {
    // Anything between angle brackets counts as a tag, even in plain prose: "a < b and c > d"
    // loses its middle and becomes "a d".
    const std::pair<QString, QString> cases[] = {
        {u"<speak>Hallo   <break time=\"1s\"/>  Welt</speak>"_s, u"Hallo Welt"_s},
        {u"  one\n\ttwo  "_s, u"one two"_s},
        {u"<p> </p>  "_s, u""_s},
        {u"a < b and c > d"_s, u"a d"_s},
    };
    for (const auto &[input, expected] : cases)
        EXPECT_EQ(TutorProtocol::stripSsml(input), expected) << input.toStdString();
}

TEST(TutorProtocolTest, ToolPayloadsAreRecognised) {
    // Near misses mark the limits: eight hex digits after SHA_ match but seven do not, awardXp
    // needs its bracket, and a JSON key needs its quotes.
    const std::pair<QString, bool> cases[] = {
        {u""_s, false},
        {u"Let's talk about the weather."_s, false},
        {u"id tool_call_ab-12 done"_s, true},
        {u"SHA_0123abcd"_s, true},
        {u"SHA_0123abc"_s, false},
        {u"awardXp(amount"_s, true},
        {u"awardXp is a word"_s, false},
        {u"AMOUNT: 20"_s, true},
        {u"Pronunciation_Score = 80"_s, true},
        {u"goalMet: \"yes\""_s, true},
        {u"the reason is simple"_s, false},
        {u"{ \"name\": 1}"_s, true},
        {u"{name: 1}"_s, false},
    };
    for (const auto &[text, payload] : cases)
        EXPECT_EQ(TutorProtocol::looksLikeToolPayload(text), payload) << text.toStdString();
}
