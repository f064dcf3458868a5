/*
 * Checks how WordText splits a text into tappable words and into runs that mark highlighted
 * vocabulary. The helpers turn returned positions back into strings, so the case tables hold
 * readable text and a wrong offset shows up as a wrong string. Two tests walk such tables through
 * the helpers. The last one calls highlights() directly, because its subject is the positions
 * themselves.
 */
#include "vocabulary/word_text.h"

#include <gtest/gtest.h>

#include "support/vocabulary_printers.h"

using namespace Qt::StringLiterals;
using Kind = WordText::Run::Kind;

namespace {

QStringList wordsOf(const QString &text) {
    QStringList found;
    for (const WordText::Span &span : WordText::words(text))
        found.append(text.mid(span.start, span.length));
    return found;
}

HighlightedWord highlight(const QString &word) { return {word, u"gloss"_s, {}}; }

// The runs as "kind:text" for comparing.
QStringList runsOf(const QString &text, const QStringList &highlighted) {
    // The order of the input is kept, so the number in an "H" label is the position in the
    // caller's list: with {"art", "Start"}, a match of "Start" reads "H1:Start".
    QList<HighlightedWord> words;
    for (const QString &word : highlighted) words.append(highlight(word));
    QStringList out;
    for (const WordText::Run &run : WordText::runs(text, words)) {
        const QString part = text.mid(run.start, run.length);
        // Plain runs get a label too, so spaces and punctuation must also be accounted for: "no,
        // no" has to yield "_, " between its two highlights.
        switch (run.kind) {
            case Kind::plain:
                out.append(u"_"_s + part);
                break;
            case Kind::word:
                out.append(u"w:"_s + part);
                break;
            case Kind::highlighted:
                out.append(u"H%1:"_s.arg(run.highlight) + part);
                break;
        }
    }
    return out;
}

TEST(WordText, TappableWordsInEveryScript) {
    struct Case {
        const char *name;
        QString text;
        QStringList words;
    };
    const QList<Case> cases = {
        {"latin with punctuation", u"Hola, amigo!"_s, {u"Hola"_s, u"amigo"_s}},
        {"elision is one word", u"l'homme et l’eau"_s, {u"l'homme"_s, u"et"_s, u"l’eau"_s}},
        {"hyphens and inner apostrophes",
         u"well-known rock-'n'-roll"_s,
         {u"well-known"_s, u"rock-'n'-roll"_s}},
        {"a leading apostrophe is left out", u"'tis"_s, {u"tis"_s}},
        {"digits end a word and are none", u"abc123 42 -7"_s, {u"abc"_s}},
        {"cyrillic", u"Привет, как дела?"_s, {u"Привет"_s, u"как"_s, u"дела"_s}},
        {"arabic", u"مرحبا بك"_s, {u"مرحبا"_s, u"بك"_s}},
        {"cjk without spaces is one run", u"我喜欢咖啡。"_s, {u"我喜欢咖啡"_s}},
        {"combining accents stay in the word", u"cafe\u0301 noir"_s, {u"cafe\u0301"_s, u"noir"_s}},
        {"empty", QString(), {}},
        {"digits and punctuation only", u"12, 34!"_s, {}},
    };
    for (const Case &c : cases) {
        // EXPECT_EQ lets the loop go on after a mismatch, so the trace is what tells which row
        // failed.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(wordsOf(c.text), c.words);
    }
}

// In "Start the art class" the letters "art" also occur inside "Start". The longer word claims
// positions 0 to 5 first, which leaves only the free-standing "art" at 10 for the shorter one.
TEST(WordText, HighlightingTakesLongestWordsFirstWithoutOverlaps) {
    struct Case {
        const char *name;
        QString text;
        QStringList highlighted;
        QStringList runs;
    };
    const QList<Case> cases = {
        {"longer word claims its span",
         u"Start the art class"_s,
         {u"art"_s, u"Start"_s},
         {u"H1:Start"_s, u"_ "_s, u"w:the"_s, u"_ "_s, u"H0:art"_s, u"_ "_s, u"w:class"_s}},
        {"case-insensitive, text's own spelling kept",
         u"BUENOS días"_s,
         {u"buenos días"_s},
         {u"H0:BUENOS días"_s}},
        {"missing word highlights nothing",
         u"Hola amigo."_s,
         {u"adiós"_s},
         {u"w:Hola"_s, u"_ "_s, u"w:amigo"_s, u"_."_s}},
        {"every occurrence", u"no, no"_s, {u"no"_s}, {u"H0:no"_s, u"_, "_s, u"H0:no"_s}},
        {"overlapping equals keep the first", u"aaa"_s, {u"aa"_s}, {u"H0:aa"_s, u"w:a"_s}},
        {"cyrillic phrase", u"Как дела?"_s, {u"как дела"_s}, {u"H0:Как дела"_s, u"_?"_s}},
        {"arabic", u"شكرا جزيلا"_s, {u"جزيلا"_s}, {u"w:شكرا"_s, u"_ "_s, u"H0:جزيلا"_s}},
        {"cjk inside a run", u"我喜欢咖啡"_s, {u"咖啡"_s}, {u"w:我喜欢"_s, u"H0:咖啡"_s}},
        {"apostrophe word",
         u"C'est l'heure"_s,
         {u"l'heure"_s},
         {u"w:C'est"_s, u"_ "_s, u"H0:l'heure"_s}},
        {"empty text", QString(), {u"x"_s}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(runsOf(c.text, c.highlighted), c.runs);
    }
}

TEST(WordText, DottedCapitalKeepsTheTextsPositions) {
    // "İ" lower-cases to two characters; positions still point into the text as written.
    const QString text = u"İstanbul güzel"_s;
    const QList<WordText::Match> matches = WordText::highlights(text, {highlight(u"güzel"_s)});
    // Stops the test here when nothing was found, since matches[0] below must not be read from an
    // empty list.
    ASSERT_EQ(matches.size(), 1);
    // A Match holds an end position, not a length, hence the subtraction. "güzel" starts at 9 in
    // the text as written; an offset taken from the lower-cased copy would be 10 and cut out
    // "üzel".
    EXPECT_EQ(text.mid(matches[0].start, matches[0].end - matches[0].start), u"güzel"_s);
}

}  // namespace
