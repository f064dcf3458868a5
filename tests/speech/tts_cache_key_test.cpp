/*
 * Pins down how text, language code, voice and mode become a cache key and a file stem. The key
 * reads code_voice_mode_hash, and the hash covers the normalised text joined to the other parts
 * with bars. Expected hashes are literals, so a change to the normalising, the joining or the
 * arithmetic fails here.
 */
#include "speech/tts_cache_key.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// A single unit hashes to its own code: "a" is 97, written 61, and "ab" would be 97 * 31 + 98 =
// 3105, written c21. Leading zeros are dropped, so a result can be shorter than sixteen digits, as
// in the surrogate row.
TEST(TtsCacheKeyTest, HashesTheSubjectAsA64BitPolynomial) {
    // Expected values computed independently (h = h * 31 + UTF-16 unit, wrapping, absolute).
    const struct {
        const char *why;
        QString subject;
        QString hex;
    } rows[] = {
        {"empty subject", u""_s, u"0"_s},
        {"one unit", u"a"_s, u"61"_s},
        {"positive result", u"hello|en|Kore|default"_s, u"22f6ea8b3c1c1345"_s},
        {"negative result written as its absolute value", u"guten morgen|de|Kore|default"_s,
         u"78bd5c33bea21d54"_s},
        {"surrogate pairs count as two units", u"ünïcödé 😀|fr|Puck|default"_s,
         u"ce8a213b84425cc"_s},
        {"long subject wraps", QString(40, u'x') + u"|en|Kore|default", u"45482c9763b38a73"_s},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(TtsCacheKey::hashHex(row.subject), row.hex);
    }
}

// Outer whitespace is dropped, inner runs count as one space and case is ignored; tabs, newlines
// and no-break spaces are whitespace too. The hash equals the one for "guten
// morgen|de|Kore|default" in the test above.
TEST(TtsCacheKeyTest, SpacingAndCaseOfTheTextShareOneKey) {
    const auto spaced =
        TtsCacheKey::make(u"Guten  Morgen "_s, u"de"_s, u"Kore"_s, TtsMode::defaultMode);
    const auto plain =
        TtsCacheKey::make(u"guten morgen"_s, u"de"_s, u"Kore"_s, TtsMode::defaultMode);
    EXPECT_EQ(spaced.value, plain.value);
    EXPECT_EQ(spaced.value, u"de_Kore_default_78bd5c33bea21d54"_s);
    EXPECT_EQ(
        TtsCacheKey::make(u"\u00a0guten\tmorgen\n"_s, u"de"_s, u"Kore"_s, TtsMode::defaultMode)
            .value,
        plain.value);
    // The mode is part of the hashed subject as well as of the readable prefix, so both differ
    // from the default mode's key.
    const auto vocab = TtsCacheKey::make(u"guten morgen"_s, u"de"_s, u"Kore"_s, TtsMode::vocab);
    EXPECT_EQ(vocab.value, u"de_Kore_vocab_62f4be080aa50a6a"_s);
    // An empty voice is the language's default.
    EXPECT_EQ(TtsCacheKey::make(u"guten morgen"_s, u"de"_s, QString(), TtsMode::defaultMode).value,
              plain.value);
}

// Only the part before a hyphen counts, in either case: "FR-ca" is treated as fr. An underscore
// does not split the code, so "it_IT" is not recognised as it and falls back to Kore, as an empty
// code does.
TEST(TtsCacheKeyTest, DefaultVoiceByLanguageCode) {
    const struct {
        QString code;
        QString voice;
    } rows[] = {
        {u"de"_s, u"Kore"_s},    {u"de-DE"_s, u"Kore"_s}, {u"EN-GB"_s, u"Kore"_s},
        {u"pt-BR"_s, u"Kore"_s}, {u"pt"_s, u"Kore"_s},    {u"it-IT"_s, u"Puck"_s},
        {u"IT"_s, u"Puck"_s},    {u"fr"_s, u"Puck"_s},    {u"FR-ca"_s, u"Puck"_s},
        {u"it_IT"_s, u"Kore"_s}, {u""_s, u"Kore"_s},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.code.toStdString());
        EXPECT_EQ(TtsCacheKey::defaultVoice(row.code), row.voice);
    }
}

TEST(TtsCacheKeyTest, FileStemsKeepOnlyPlainCharactersAndStayDistinct) {
    const QRegularExpression plain(u"^[A-Za-z0-9_-]+$"_s);
    const auto ordinary = TtsCacheKey::make(u"Hola"_s, u"es-ES"_s, u"Kore"_s, TtsMode::defaultMode);
    // A value made only of plain characters is used as the stem unchanged.
    EXPECT_EQ(ordinary.fileStem, ordinary.value);
    QStringList stems;
    // The first two codes differ only in their separators and the last differs from the first by
    // one letter, yet each needs its own stem. The others try a drive prefix, an embedded null and
    // a path in mid-code.
    for (const QString &code : {u"../../outside"_s, u"..\\..\\outside"_s, u"de/../../x"_s, u"C:"_s,
                                QString(u"de"_s + QChar(0) + u"x"), u"../../outsidf"_s}) {
        SCOPED_TRACE(code.toStdString());
        const auto key = TtsCacheKey::make(u"Hola"_s, code, u"../Kore"_s, TtsMode::defaultMode);
        EXPECT_TRUE(plain.match(key.fileStem).hasMatch()) << key.fileStem.toStdString();
        // The value keeps the code and voice exactly as given; only the stem is restricted.
        EXPECT_TRUE(key.value.startsWith(code + u"_../Kore_default_"));
        EXPECT_FALSE(stems.contains(key.fileStem));
        stems.append(key.fileStem);
    }
}

}  // namespace
