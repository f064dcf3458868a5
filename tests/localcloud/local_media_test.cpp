/*
 * Exercises the media side of the local cloud: signed audio links, speech made by an external
 * program, and the listening and reading content derived from an id. The first test follows a link
 * from signing through parsing to verification. The speech tests point two synthesizers at one
 * temporary folder to tell cached audio from new audio. The content test passes the cloud's JSON
 * through the client's own mappers, so a format that one side writes and the other can't read
 * fails here.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtEndian>

#include "core/json_read.h"
#include "data/listening/amplify_listening_repository.h"
#include "domain/reading_session.h"
#include "localcloud/media/media_signer.h"
#include "localcloud/media/speech_synthesizer.h"
#include "localcloud/operations/listening_operations.h"
#include "localcloud/operations/reading_operations.h"
#include "support/fixed_time.h"

namespace local_media_test {

using namespace Qt::StringLiterals;
using namespace localcloud;

namespace {

TEST(MediaSignerTest, OnlyTheSignedKeyBeforeItsExpiryPasses) {
    const MediaSigner signer("signing-secret");
    const QUrl url =
        signer.signedUrl(QUrl(u"http://127.0.0.1:4000/graphql"_s), u"listening/ls-1/0"_s, 1000);
    EXPECT_EQ(url.path(), u"/media"_s);
    const auto request = MediaSigner::parseQuery(url.query(QUrl::FullyEncoded));
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->key, u"listening/ls-1/0"_s);
    // The expiry is inclusive: a link signed until 1000 passes at 1000 and fails at 1001.
    EXPECT_TRUE(signer.verify(*request, 1000));
    EXPECT_FALSE(signer.verify(*request, 1001));
    auto changed = *request;
    changed.key = u"listening/ls-1/1"_s;
    // Checked at 10, well before either expiry, so only the signature can cause the refusal.
    EXPECT_FALSE(signer.verify(changed, 10));
    changed = *request;
    changed.expires = u"2000"_s;
    EXPECT_FALSE(signer.verify(changed, 10));
    changed = *request;
    changed.signature.chop(1);
    EXPECT_FALSE(signer.verify(changed, 10));
    EXPECT_FALSE(MediaSigner("other").verify(*request, 10));
    // A query without a signature isn't a request at all, so parsing yields nothing to verify.
    EXPECT_EQ(MediaSigner::parseQuery(u"key=a&expires=1"_s), std::nullopt);
}

// Reads the little-endian length that follows the four-byte "data" tag, or 0 if there is no tag.
// At least eight bytes must follow from the start of the tag.
quint32 dataSize(const QByteArray &wav) {
    const qsizetype at = wav.indexOf("data");
    return at < 0 ? 0 : qFromLittleEndian<quint32>(wav.constData() + at + 4);
}

TEST(SpeechSynthesizerTest, SpeaksEachSpeakerInItsOwnVoiceAndCaches) {
    QTemporaryDir cache;
    SpeechSynthesizer synthesizer(cache.path());
    const QString female = SpeechSynthesizer::variantFor(u"female"_s, 0);
    const QString male = SpeechSynthesizer::variantFor(u"male"_s, 0);
    EXPECT_NE(female, male);
    const auto dialogue =
        synthesizer.speak(u"es"_s, {{female, u"Hola."_s}, {male, u"Buenos días."_s}});
    ASSERT_TRUE(dialogue.has_value());
    EXPECT_TRUE(dialogue->startsWith("RIFF"));
    // The 8 is the tag plus its length field. With the tag at 36 in a file of 20044 bytes, the
    // length must be 20044 - 36 - 8 = 20000.
    EXPECT_EQ(dataSize(*dialogue),
              static_cast<quint32>(dialogue->size() - dialogue->indexOf("data") - 8));
    EXPECT_GT(dataSize(*dialogue), 10'000U);
    const auto asFemale = synthesizer.speak(u"es"_s, {{female, u"Hola."_s}});
    const auto asMale = synthesizer.speak(u"es"_s, {{male, u"Hola."_s}});
    ASSERT_TRUE(asFemale && asMale);
    EXPECT_NE(*asFemale, *asMale);
    // Served from the disk cache: a synthesizer without a working program still answers.
    SpeechSynthesizer withoutProgram(cache.path(), u"/nonexistent/espeak"_s);
    EXPECT_EQ(withoutProgram.speak(u"es"_s, {{female, u"Hola."_s}}), asFemale);
    EXPECT_EQ(withoutProgram.speak(u"es"_s, {{female, u"Adiós."_s}}), std::nullopt);
}

TEST(SpeechSynthesizerTest, TextIsNeverReadAsAnOption) {
    QTemporaryDir cache;
    SpeechSynthesizer synthesizer(cache.path());
    const QString planted = cache.path() + u"/planted.wav";
    // Passed as a bare argument, this text would tell espeak to write its audio to the planted
    // path.
    const auto spoken = synthesizer.speak(u"en"_s, {{u"m3"_s, u"-w " + planted}});
    ASSERT_TRUE(spoken.has_value());
    EXPECT_FALSE(QFile::exists(planted));
}

TEST(LocalContentTest, EveryLanguageGivesSessionsTheClientReads) {
    FixedClock clock(DateTime::utc(2024, 1, 1));
    // The ids mix hyphens, underscores and one with no language or level in it, since sessions
    // must come out of any of these shapes.
    for (const QString &id : {u"listening-es-a2-1"_s, u"listening_fr_b1_7"_s, u"de-c1-x"_s,
                              u"anything"_s, u"listening-es-a2-2"_s}) {
        SCOPED_TRACE(id.toStdString());
        const QJsonObject json = JsonRead::parseObject(LocalListening::sessionFor(id).toJsonText());
        const ListeningSession session =
            AmplifyListeningRepository::mapToListeningSession(json, clock);
        EXPECT_EQ(session.id, id);
        EXPECT_TRUE(AmplifyListeningRepository::isFullyReady(session));
        ASSERT_GE(session.sections.size(), 2);
        EXPECT_EQ(session.sections[1].audioKey, LocalListening::audioKey(id, 1));
        const auto spoken = LocalListening::sectionForAudioKey(*session.sections[1].audioKey);
        ASSERT_TRUE(spoken.has_value());
        EXPECT_EQ(spoken->language, session.targetLanguage);
        EXPECT_FALSE(session.sections[1].questions.isEmpty());
        // Two separate calls must agree: keys handed out earlier are resolved later by deriving
        // the session again from its id.
        EXPECT_EQ(LocalListening::sessionFor(id), LocalListening::sessionFor(id));

        QJsonObject reading = JsonRead::parseObject(LocalReading::sessionFor(id).toJsonText());
        // The questions arrive as JSON text inside the JSON, so they are expanded before the model
        // reads them.
        reading.insert(u"questions"_s,
                       JsonRead::parseValue(reading.value(u"questions").toString().toUtf8()));
        const ReadingSession article = ReadingSession::fromJson(reading);
        EXPECT_EQ(article.targetLanguage, session.targetLanguage);
        EXPECT_EQ(article.questions.size(), 3);
    }
    EXPECT_EQ(LocalListening::traitsOf(u"listening-es-a2-1"_s).level, u"A2"_s);
    EXPECT_EQ(LocalListening::traitsOf(u"anything"_s).language, u"en"_s);
    // Index 9 lies past the last section, and the next key has the wrong prefix; both resolve to
    // nothing.
    EXPECT_EQ(LocalListening::sectionForAudioKey(u"listening/x/9"_s), std::nullopt);
    EXPECT_EQ(LocalListening::sectionForAudioKey(u"other/x/0"_s), std::nullopt);
}

}  // namespace

}  // namespace local_media_test
