/*
 * Runs the local listening and reading operations through the app's own parsing and checks that
 * each supported language gets usable sessions. The two helpers turn a session id into a domain
 * object; the id is the only input that varies, so the tests choose language, level and state by
 * composing ids. The last test goes one step further and feeds the lines of a Chinese section to
 * the speech synthesizer.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/json_read.h"
#include "data/listening/amplify_listening_repository.h"
#include "domain/language_constants.h"
#include "domain/listening_constants.h"
#include "domain/reading_session.h"
#include "localcloud/media/speech_synthesizer.h"
#include "localcloud/operations/listening_operations.h"
#include "localcloud/operations/reading_operations.h"
#include "localcloud/operations/speech_operations.h"
#include "support/fixed_time.h"

namespace session_languages_test {

using namespace Qt::StringLiterals;
using namespace localcloud;

namespace {

ListeningSession listeningOf(const QString &id) {
    FixedClock clock(DateTime::utc(2024, 1, 1));
    return AmplifyListeningRepository::mapToListeningSession(
        JsonRead::parseObject(LocalListening::sessionFor(id).toJsonText()), clock);
}

ReadingSession readingOf(const QString &id) {
    QJsonObject json = JsonRead::parseObject(LocalReading::sessionFor(id).toJsonText());
    // The questions arrive as JSON text inside the session object, so they are parsed and put back
    // in place before fromJson reads the list.
    json.insert(u"questions"_s, JsonRead::parseValue(json.value(u"questions").toString().toUtf8()));
    return ReadingSession::fromJson(json);
}

TEST(SessionLanguagesTest, EverySupportedLanguageHasDialoguesAndTextsOfItsOwn) {
    for (const Language &language : LanguageConstants::supportedLanguages()) {
        for (const QString &level : {u"a1"_s, u"b2"_s, u"c1"_s}) {
            // For Spanish at B2 this makes listening-es-b2-7: the level is lower case in the id
            // and upper case in the session.
            const QString id = u"listening-"_s + language.code + u'-' + level + u"-7";
            SCOPED_TRACE(id.toStdString());
            const ListeningSession session = listeningOf(id);
            EXPECT_EQ(session.targetLanguage, language.code);
            EXPECT_EQ(session.cefrLevel, level.toUpper());
            EXPECT_TRUE(AmplifyListeningRepository::isFullyReady(session));
            ASSERT_GE(session.sections.size(), 2);
            for (const ListeningSection &section : session.sections) {
                ASSERT_TRUE(section.speakers.has_value());
                ASSERT_EQ(section.speakers->size(), 2);
                // Every line of the transcript names its speaker.
                for (const QString &line : section.transcript.split(u'\n'))
                    EXPECT_TRUE(line.startsWith(section.speakers->at(0).name + u": ") ||
                                line.startsWith(section.speakers->at(1).name + u": "))
                        << line.toStdString();
                EXPECT_FALSE(section.questions.isEmpty());
                for (const ListeningQuestion &question : section.questions)
                    EXPECT_LT(question.correctIndex, question.options.size());
                // The audio key must lead back to a section in the same language, or the text and
                // the voice would differ.
                const auto spoken = LocalListening::sectionForAudioKey(*section.audioKey);
                ASSERT_TRUE(spoken.has_value());
                EXPECT_EQ(spoken->language, language.code);
            }

            const ReadingSession text =
                readingOf(u"reading-"_s + language.code + u'-' + level + u"-7");
            EXPECT_EQ(text.targetLanguage, language.code);
            EXPECT_EQ(text.status, u"READY"_s);
            // A blank line separates paragraphs, so two parts mean at least one break.
            EXPECT_GE(text.content.split(u"\n\n"_s).size(), 2) << "paragraphs";
            EXPECT_EQ(text.questions.size(), 3);
            EXPECT_GE(text.estimatedDurationSeconds, 30);
            EXPECT_GT(text.wordCount, 0);
        }
    }
}

TEST(SessionLanguagesTest, AnIdPartMarksContentThatIsStillBeingMade) {
    const ListeningSession generating = listeningOf(u"listening-it-a1-generating-1"_s);
    EXPECT_TRUE(ListeningConstants::isGeneratingStatus(generating.status));
    EXPECT_FALSE(generating.isComplete);
    EXPECT_FALSE(AmplifyListeningRepository::isFullyReady(generating));
    for (const ListeningSection &section : generating.sections)
        EXPECT_EQ(section.audioKey, std::nullopt);

    // With pending, the session itself is READY while its last section lags, so readiness has to
    // be judged by the sections and not by the session status alone.
    const ListeningSession pending = listeningOf(u"listening-it-a1-pending-1"_s);
    EXPECT_EQ(pending.status, u"READY"_s);
    EXPECT_FALSE(AmplifyListeningRepository::isFullyReady(pending));
    EXPECT_EQ(pending.sections.first().status, u"ready"_s);
    EXPECT_EQ(pending.sections.last().status, u"generating"_s);
    EXPECT_EQ(pending.sections.last().audioKey, std::nullopt);

    // The two ids differ in the generating part alone, so that part is what changes the status.
    EXPECT_EQ(readingOf(u"reading-ja-b1-generating-2"_s).status, u"GENERATING"_s);
    EXPECT_EQ(readingOf(u"reading-ja-b1-2"_s).status, u"READY"_s);
}

TEST(SessionLanguagesTest, ChineseDialoguesAreSpoken) {
    // A fresh directory, so the audio has to be synthesized in this run rather than found from an
    // earlier one.
    QTemporaryDir cache;
    SpeechSynthesizer synthesizer(cache.path());
    // Section numbers start at 0, so this is the key of the first dialogue.
    const auto spoken =
        LocalListening::sectionForAudioKey(LocalListening::audioKey(u"listening-zh-a1-1"_s, 0));
    ASSERT_TRUE(spoken.has_value());
    QList<SpeechSynthesizer::Line> lines;
    for (const LocalListening::SpokenLine &line : spoken->lines)
        lines.append({SpeechSynthesizer::variantFor(line.gender, 0), line.text});
    const auto wav = synthesizer.speak(SpeechLibrary::espeakLanguage(spoken->language), lines);
    ASSERT_TRUE(wav.has_value());
    EXPECT_TRUE(wav->startsWith("RIFF"));
}

}  // namespace

}  // namespace session_languages_test
