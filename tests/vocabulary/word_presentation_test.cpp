/*
 * Pins down the display rules for a vocabulary word: pronunciation, level, part of speech, grammar
 * rows, notes, examples and the list filter. Each test feeds literal input to a free function and
 * compares the whole result, mostly by looping over a table of cases with a trace that names the
 * failing row. Rules that translate run under a fixture that installs the English table and
 * removes it afterwards; the others need no table. Several cases exist to fix the order of steps
 * inside a rule, such as whether blanks go before or after slashes.
 */
#include "vocabulary/word_presentation.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>

#include "frame/i18n/app_localizations.h"
#include "frame/i18n/transloco.h"

namespace word_presentation_test {

using namespace Qt::StringLiterals;
using namespace WordPresentation;

namespace {

// Malformed text, or text whose root is not an object, gives an empty object here, so a typo in a
// literal shows up as a wrong result and not as a parse error.
QJsonObject json(const char *text) { return QJsonDocument::fromJson(text).object(); }

// The English table for the rules that translate.
class EnglishTexts : public ::testing::Test {
protected:
    // The table is set as the current one for all of Transloco, so TearDown has to clear it or the
    // next test would start with English texts.
    void SetUp() override { Transloco::setCurrent(AppLocalizations::forLocale(QLocale(u"en"_s))); }
    void TearDown() override { Transloco::setCurrent(nullptr); }
};

TEST(WordPresentation, FormatsThePronunciationBetweenOneSlashEach) {
    // Slashes at the ends go first, then blanks, then one slash is put on each side. "/ a b /"
    // becomes " a b ", then "a b", then "/a b/". In " /x/ " the outer blanks shield the slashes,
    // so they survive and the result is "//x//".
    const struct {
        QString ipa;
        QString shown;
    } cases[] = {
        {u"həʊm"_s, u"/həʊm/"_s}, {u"/həʊm/"_s, u"/həʊm/"_s}, {u"//x//"_s, u"/x/"_s},
        {u" /x/ "_s, u"//x//"_s}, {QString(), u"//"_s},       {u"/ a b /"_s, u"/a b/"_s},
        {u"a/b"_s, u"/a/b/"_s},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.ipa.toStdString());
        EXPECT_EQ(formatIpa(row.ipa), row.shown);
    }
}

TEST(WordPresentation, ShowsTheTrimmedLevelOrA2) {
    // A missing level and a blank one share the fallback. A real level is only trimmed: "b1" is
    // not raised to "B1".
    EXPECT_EQ(shownLevel(std::nullopt), u"A2"_s);
    EXPECT_EQ(shownLevel(u"   "_s), u"A2"_s);
    EXPECT_EQ(shownLevel(u" b1 "_s), u"b1"_s);
    EXPECT_EQ(shownLevel(u"C1"_s), u"C1"_s);
}

TEST(WordPresentation, PicksTheCategoryByTheLowerCasedUntrimmedPartOfSpeech) {
    // Case is folded but blanks count, so " Noun " misses although the abbreviation and the
    // localized name both accept it. A phrase shares the interjection category, and an empty text
    // is treated like a missing one.
    const struct {
        std::optional<QString> partOfSpeech;
        PosCategory category;
    } cases[] = {
        {u"verb"_s, PosCategory::verb},
        {u"Noun"_s, PosCategory::noun},
        {u" Noun "_s, PosCategory::other},  // not trimmed
        {u"PRONOUN"_s, PosCategory::pronoun},
        {u"adjective"_s, PosCategory::adjective},
        {u"adverb"_s, PosCategory::adverb},
        {u"preposition"_s, PosCategory::preposition},
        {u"article"_s, PosCategory::article},
        {u"conjunction"_s, PosCategory::conjunction},
        {u"interjection"_s, PosCategory::interjection},
        {u"phrase"_s, PosCategory::interjection},
        {u"determiner"_s, PosCategory::other},
        {QString(), PosCategory::other},
        {std::nullopt, PosCategory::other},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.partOfSpeech.value_or(u"(none)"_s).toStdString());
        EXPECT_EQ(categoryFor(row.partOfSpeech), row.category);
    }
}

TEST_F(EnglishTexts, AbbreviatesKnownPartsOfSpeechAndCutsTheOthers) {
    // The lookup trims and ignores case, but the fallback works on the text as given: upper-cased
    // and cut to eight characters. "determiner" gives "DETERMIN", and " det" keeps its leading
    // blank.
    const struct {
        QString partOfSpeech;
        QString chip;
    } cases[] = {
        {u" Noun "_s, Transloco::tr("vocabulary.pos_short.noun")},
        {u"VERB"_s, Transloco::tr("vocabulary.pos_short.verb")},
        {u"phrase"_s, Transloco::tr("vocabulary.pos_short.phrase")},
        {u"interjection"_s, Transloco::tr("vocabulary.pos_short.interjection")},
        {u"article"_s, u"ARTICLE"_s},  // no short key: the text itself
        {u"determiner"_s, u"DETERMIN"_s},
        {u" det"_s, u" DET"_s},
        {QString(), QString()},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.partOfSpeech.toStdString());
        EXPECT_EQ(partOfSpeechAbbreviation(row.partOfSpeech), row.chip);
    }
    // A missing key comes back as itself, which would let the rows above pass without any table.
    // This line proves that the English one was really loaded.
    EXPECT_NE(Transloco::tr("vocabulary.pos_short.noun"), u"vocabulary.pos_short.noun"_s);
}

TEST_F(EnglishTexts, NamesThePartOfSpeechInTheInterfaceLanguageOrAsTheWordHoldsIt) {
    EXPECT_EQ(localizedPartOfSpeech(u" Verb "_s), Transloco::tr("vocabulary.pos.verb"));
    // An unknown part of speech is returned untouched, blanks included; trimming serves the lookup
    // only.
    EXPECT_EQ(localizedPartOfSpeech(u" Particle "_s), u" Particle "_s);
    Transloco::setCurrent(nullptr);  // no table: every key comes back as itself
    // The key coming back unchanged counts as no translation, so the word's own text is shown and
    // never the raw key.
    EXPECT_EQ(localizedPartOfSpeech(u"Verb"_s), u"Verb"_s);
}

TEST_F(EnglishTexts, BuildsTheGrammarRowsInTheCardsOrder) {
    // Labels are the upper-cased translations. Building them from the same keys keeps the
    // expectations independent of the English wording; it also means the cases must be filled
    // inside the test, after SetUp.
    const auto label = [](const char *key) { return Transloco::tr(key).toUpper(); };
    // Row order is the card's and not that of the map. An article appears only in parentheses
    // behind a gender, so alone it gives no row. A list in compoundParts is joined with " + " and
    // beats compound; when compoundParts is no list, compound is used instead. Null entries are
    // dropped.
    const struct {
        const char *why;
        std::optional<QJsonObject> grammar;
        QList<GrammarRow> rows;
    } cases[] = {
        {"no map", std::nullopt, {}},
        {"a noun with every row it can have",
         json(R"({"superlative":"x","plural":"Häuser","article":"das","gender":"n",
                  "genitive":"des Hauses","compoundParts":["Haus","Tür"],"compound":"ignored"})"),
         {{label("vocabulary.grammar.gender"), u"n (das)"_s},
          {label("vocabulary.grammar.plural"), u"Häuser"_s},
          {label("vocabulary.grammar.genitive"), u"des Hauses"_s},
          {label("vocabulary.grammar.compound"), u"Haus + Tür"_s},
          {label("vocabulary.grammar.superlative"), u"x"_s}}},
        {"an article without a gender, null entries and a compound that is no list",
         json(R"({"article":"die","plural":null,"compoundParts":"Haus","compound":"Haustür"})"),
         {{label("vocabulary.grammar.compound"), u"Haustür"_s}}},
        {"a verb and an adjective",
         json(R"({"conjugation":{"past_tense":"went","infinitive":"go"},
                  "comparative":"better","superlative":"best"})"),
         {{label("vocabulary.grammar.conjugation"), u"past: went, inf: go"_s},
          {label("vocabulary.grammar.comparative"), u"better"_s},
          {label("vocabulary.grammar.superlative"), u"best"_s}}},
        {"a conjugation with nothing to say gives no row, numbers show whole",
         json(R"({"conjugation":{},"plural":2})"),
         {{label("vocabulary.grammar.plural"), u"2"_s}}},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(grammarRows(row.grammar), row.rows);
    }
}

TEST(WordPresentation, WritesAConjugationAsOneLine) {
    // Known forms come in a fixed order: past, pp, 3rd, inf, then class or type without a label.
    // Both key spellings are read, with pastTense winning over past_tense and class over type.
    // Without a known key the entries are listed as "key: value", leaving out empty and null ones.
    // Numbers and lists give an empty line.
    const struct {
        const char *json;
        QString line;
    } cases[] = {
        {R"({"c":"ich gehe, du gehst"})", u"ich gehe, du gehst"_s},  // text: unchanged
        {R"({"c":{"past_tense":"went","infinitive":"go"}})", u"past: went, inf: go"_s},
        {R"({"c":{"pastTense":"ging","past_tense":"x","pastParticiple":"gegangen",
                  "present_third_person":"geht","infinitive":"gehen","type":"strong"}})",
         u"past: ging, pp: gegangen, 3rd: geht, inf: gehen, strong"_s},
        {R"({"c":{"class":"irregular","type":"x"}})", u"irregular"_s},
        {R"({"c":{"foo":"bar","baz":""}})", u"foo: bar"_s},
        {R"({"c":{"baz":"","n":null}})", QString()},
        {R"({"c":{}})", QString()},
        {R"({"c":3})", QString()},
        {R"({"c":["a"]})", QString()},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.json);
        // The "c" wrapper is there because the helper parses objects only, while a conjugation may
        // also be a bare text, number or list.
        EXPECT_EQ(formatConjugation(json(row.json).value(u"c")), row.line);
    }
}

TEST(WordPresentation, NotesShowOnlyWhenTheyAreText) {
    EXPECT_EQ(grammarNotes(json(R"({"notes":"irregular plural"})")), u"irregular plural"_s);
    // A map is not turned into text; the notes count as absent, just as with no grammar at all.
    EXPECT_EQ(grammarNotes(json(R"({"notes":{"a":1}})")), std::nullopt);
    EXPECT_EQ(grammarNotes(std::nullopt), std::nullopt);
}

TEST(WordPresentation, PicksTheGrammarIconByTheDisplayedLabel) {
    // Matching is on the visible English label, ignoring case, and not on the translation key. A
    // label in another language, such as "GENUS", therefore gets the general icon, and so does the
    // genitive row.
    const struct {
        QString label;
        GrammarIcon icon;
    } cases[] = {
        {u"GENDER"_s, GrammarIcon::gender},
        {u"Plural"_s, GrammarIcon::plural},
        {u"SUPERLATIVE"_s, GrammarIcon::superlative},
        {u"COMPARATIVE"_s, GrammarIcon::comparative},
        {u"CONJUGATION"_s, GrammarIcon::conjugation},
        {u"COMPOUND"_s, GrammarIcon::compound},
        {u"GENUS"_s, GrammarIcon::other},
        {u"GENITIVE"_s, GrammarIcon::other},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.label.toStdString());
        EXPECT_EQ(grammarIconFor(row.label), row.icon);
    }
}

TEST(WordPresentation, SplitsAnExampleIntoSentenceAndTranslation) {
    // Only the first two parts around "|" are used, each trimmed, and a third is dropped. Without
    // a bar the translation is absent; with a bar and nothing behind it, it is present but empty.
    const struct {
        QString example;
        Example split;
    } cases[] = {
        {u"Ich gehe. | I go. | extra"_s, {u"Ich gehe."_s, u"I go."_s}},
        {u"Hallo"_s, {u"Hallo"_s, std::nullopt}},
        {u" Hallo | "_s, {u"Hallo"_s, QString()}},
        {u"|only translation"_s, {QString(), u"only translation"_s}},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.example.toStdString());
        EXPECT_EQ(splitExample(row.example), row.split);
    }
}

TEST(WordPresentation, FiltersByWordOrTranslationIgnoringCaseButNotBlanks) {
    const QList<VocabularyWord> words{
        {.id = u"1"_s, .word = u"Hand"_s, .translation = u"hand"_s},
        {.id = u"2"_s, .word = u"Schatten"_s, .translation = u"shade"_s},
        {.id = u"3"_s, .word = u"Baum"_s, .translation = u"tree"_s},
        {.id = u"4"_s, .word = u"zu Hause"_s, .translation = u"home"_s}};
    // Reduces the result to ids in the order returned, so the checks below also cover that
    // filtering keeps the list's order.
    const auto ids = [](const QList<VocabularyWord> &kept) {
        QStringList found;
        for (const VocabularyWord &word : kept) found.append(word.id);
        return found;
    };
    // "HA" is found in "Hand", "Schatten" and "Hause". Word 1 matches in both its text and its
    // translation, yet is listed once.
    EXPECT_EQ(ids(filterWords(words, u"HA"_s)), (QStringList{u"1"_s, u"2"_s, u"4"_s}));
    // The query is not trimmed: the leading blank must match too, which only "zu Hause" satisfies.
    EXPECT_EQ(ids(filterWords(words, u" ha"_s)), QStringList{u"4"_s});
    EXPECT_EQ(ids(filterWords(words, QString())), (QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s}));
    EXPECT_TRUE(filterWords(words, u"xyz"_s).isEmpty());
}

}  // namespace

}  // namespace word_presentation_test
