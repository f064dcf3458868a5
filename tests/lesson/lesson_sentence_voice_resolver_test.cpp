/*
 * Checks how the speakers of a scenario are given voices. The resolver is built from the whole
 * scenario, handing out voices in the order speakers first appear, and is then asked for the voice
 * of single sentences. Male speakers draw from one pool and other speakers from a second, while a
 * narrator has a fixed voice.
 */
#include "lesson/lesson_sentence_voice_resolver.h"

#include <gtest/gtest.h>

#include "domain/scenario.h"

using namespace Qt::StringLiterals;

namespace {

// Only the speaker and gender are set, as the expected voices depend on nothing else; line({}) is
// a sentence with no speaker.
Sentence line(std::optional<QString> speaker, std::optional<QString> gender = std::nullopt) {
    Sentence sentence;
    sentence.speaker = std::move(speaker);
    sentence.gender = std::move(gender);
    return sentence;
}

struct VoiceCase {
    const char *name;
    QList<Sentence> sentences;
    QList<QString> voices;  // of each sentence, in order
};

TEST(LessonSentenceVoiceResolverTest, SpeakersTakeTheirVoiceAtTheirFirstSentence) {
    // The narrator takes no place in a pool: after Ben has Puck, Carl still gets Charon, the next
    // male voice. The male pool holds four voices, so M5 is back at Puck; the other holds three,
    // so F4 is back at Kore. Sam stays with Kore when a later sentence calls him male, and that
    // sentence uses up no male voice, leaving Puck for Tom.
    const QList<VoiceCase> cases{
        {"no_speakers_speak_with_the_fallback", {line({}), line({})}, {u"Kore"_s, u"Kore"_s}},
        {"narrator_before_gender_and_case_ignored",
         {line(u"Ana"_s), line(u"Ben"_s, u"MALE"_s), line(u"NARRATOR"_s, u"male"_s),
          line(u"Carl"_s, u"male"_s)},
         {u"Kore"_s, u"Puck"_s, u"Leda"_s, u"Charon"_s}},
        {"pools_wrap_around",
         {line(u"M1"_s, u"male"_s), line(u"M2"_s, u"male"_s), line(u"M3"_s, u"male"_s),
          line(u"M4"_s, u"male"_s), line(u"M5"_s, u"male"_s), line(u"F1"_s), line(u"F2"_s),
          line(u"F3"_s), line(u"F4"_s)},
         {u"Puck"_s, u"Charon"_s, u"Fenrir"_s, u"Orus"_s, u"Puck"_s, u"Kore"_s, u"Zephyr"_s,
          u"Aoede"_s, u"Kore"_s}},
        {"the_first_sentence_of_a_speaker_decides",
         {line(u"Sam"_s), line(u"Sam"_s, u"male"_s), line(u"Tom"_s, u"male"_s)},
         {u"Kore"_s, u"Kore"_s, u"Puck"_s}},
        {"names_differing_in_case_are_two_speakers",
         {line(u"narrator"_s), line(u"Narrator"_s)},
         {u"Leda"_s, u"Leda"_s}},
        {"other_genders_are_the_other_pool",
         {line(u"A"_s, u"m"_s), line(u"B"_s, u"männlich"_s)},
         {u"Kore"_s, u"Zephyr"_s}},
    };
    for (const VoiceCase &c : cases) {
        SCOPED_TRACE(c.name);
        Scenario scenario;
        scenario.sentences = c.sentences;
        const auto resolver = LessonSentenceVoiceResolver::fromScenario(scenario);
        QList<QString> voices;
        // Voices are asked for only after all sentences were seen, so the answers come from the
        // finished assignment.
        for (const Sentence &sentence : c.sentences) voices.append(resolver.voiceFor(sentence));
        EXPECT_EQ(voices, c.voices);
    }
}

TEST(LessonSentenceVoiceResolverTest, ASpeakerFromElsewhereGetsTheFallback) {
    Scenario scenario;
    scenario.sentences = {line(u"Ana"_s)};
    // The fallback differs from the default Kore to tell the two apart: Zoe is unknown here and
    // gets Aoede despite being male, while Ana keeps the pool's first voice.
    const auto resolver = LessonSentenceVoiceResolver::fromScenario(scenario, u"Aoede"_s);
    EXPECT_EQ(resolver.voiceFor(line(u"Zoe"_s, u"male"_s)), u"Aoede"_s);
    EXPECT_EQ(resolver.voiceFor(line(u"Ana"_s)), u"Kore"_s);
}

}  // namespace
