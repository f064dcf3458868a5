#include <gtest/gtest.h>

#include <QRegularExpression>
#include <deque>

#include "domain/text/lesson_exit.h"
#include "domain/text/practice_tokenizer.h"
#include "domain/text/sentence_chunking.h"
#include "domain/text/support_handle.h"

using namespace Qt::StringLiterals;

void PrintTo(const PracticeToken &value, std::ostream *out) {
    *out << value.toString().toStdString();
}
void PrintTo(const ScrambledToken &value, std::ostream *out) {
    *out << value.toString().toStdString();
}
void PrintTo(const NavigationTarget &value, std::ostream *out) {
    *out << value.toString().toStdString();
}

namespace {

// Hands out a fixed sequence of draws, then zeros.
class ScriptedRandom final : public RandomSource {
public:
    explicit ScriptedRandom(std::deque<std::uint32_t> draws) : _draws(std::move(draws)) {}
    std::uint32_t nextInt(std::uint32_t bound) override {
        ++calls;
        if (_draws.empty()) return 0;
        const std::uint32_t draw = _draws.front();
        _draws.pop_front();
        return draw % bound;
    }
    double nextDouble() override { return 0.0; }
    int calls = 0;

private:
    std::deque<std::uint32_t> _draws;
};

QStringList words(const QList<ScrambledToken> &tokens) {
    QStringList out;
    for (const auto &token : tokens) out.append(token.word);
    return out;
}

}  // namespace

TEST(SentenceChunking, SplitIntoWords) {
    const struct {
        const char *name;
        QString sentence;
        QStringList words;
    } cases[] = {
        {"blanks around and repeated", u"  Ich   bin  hier "_s, {u"Ich"_s, u"bin"_s, u"hier"_s}},
        {"empty", u""_s, {}},
        {"only blanks", u"   "_s, {}},
        {"tab and line break", u"un\tdos\ntres"_s, {u"un"_s, u"dos"_s, u"tres"_s}},
        {"no-break space", u"très\u00A0bien"_s, {u"très"_s, u"bien"_s}},
        {"punctuation stays", u"Oui, merci !"_s, {u"Oui,"_s, u"merci"_s, u"!"_s}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(splitIntoWords(c.sentence), c.words);
    }
}

TEST(SentenceChunking, ChunksOnlyForLongSentences) {
    const QString ten = u"one two three four five six seven eight nine ten"_s;
    const QString eleven = ten + u" eleven"_s;
    const QStringList chunks = {u"one two three"_s, u"four five six seven"_s,
                                u"eight nine ten eleven"_s};
    EXPECT_FALSE(shouldUseChunks(ten, chunks));
    EXPECT_TRUE(shouldUseChunks(eleven, chunks));
    EXPECT_FALSE(shouldUseChunks(eleven, {}));
    EXPECT_EQ(resolveScrambleTokens(eleven, chunks), chunks);
    EXPECT_EQ(resolveScrambleTokens(ten, chunks), splitIntoWords(ten));
}

TEST(SentenceChunking, ScrambleTokens) {
    ScriptedRandom untouched({});
    EXPECT_EQ(scrambleTokens({u"hola"_s}, untouched), (QList<ScrambledToken>{{0, u"hola"_s}}));
    EXPECT_EQ(words(scrambleTokens({u"ok"_s, u"ok"_s, u"ok"_s}, untouched)),
              (QStringList{u"ok"_s, u"ok"_s, u"ok"_s}));
    EXPECT_TRUE(scrambleTokens({}, untouched).isEmpty());
    EXPECT_EQ(untouched.calls, 0);

    // Two tokens: a draw of 0 swaps them at once.
    ScriptedRandom swapAtOnce({0});
    EXPECT_EQ(scrambleTokens({u"a"_s, u"b"_s}, swapAtOnce),
              (QList<ScrambledToken>{{1, u"b"_s}, {0, u"a"_s}}));
    EXPECT_EQ(swapAtOnce.calls, 1);

    // A draw of 1 leaves two tokens in place: ten tries, then the unshuffled order.
    ScriptedRandom neverMoves(std::deque<std::uint32_t>(20, 1));
    EXPECT_EQ(scrambleTokens({u"a"_s, u"b"_s}, neverMoves),
              (QList<ScrambledToken>{{0, u"a"_s}, {1, u"b"_s}}));
    EXPECT_EQ(neverMoves.calls, 10);

    // Swapping the two copies of "la" changes nothing in the words, so it shuffles again.
    ScriptedRandom copiesSwapped({0, 1, 0, 0});
    const auto scrambled = scrambleTokens({u"la"_s, u"casa"_s, u"la"_s}, copiesSwapped);
    EXPECT_NE(words(scrambled), (QStringList{u"la"_s, u"casa"_s, u"la"_s}));
    EXPECT_EQ(copiesSwapped.calls, 4);

    SeededRandomSource seeded(7);
    const QStringList tokens = {u"Wir"_s, u"gehen"_s, u"heute"_s, u"ins"_s, u"Kino"_s};
    const auto result = scrambleTokens(tokens, seeded);
    QList<bool> seen(tokens.size(), false);
    for (const auto &token : result) {
        ASSERT_GE(token.originalIndex, 0);
        ASSERT_LT(token.originalIndex, tokens.size());
        EXPECT_FALSE(seen[token.originalIndex]);
        seen[token.originalIndex] = true;
        EXPECT_EQ(tokens[token.originalIndex], token.word);
    }
    EXPECT_NE(words(result), tokens);
}

TEST(PracticeTokenizer, Table) {
    const struct {
        const char *name;
        QString text;
        QList<PracticeToken> tokens;
    } cases[] = {
        {"trailing comma", u"Hola, Ana"_s, {{u"Hola,"_s, u"hola"_s, 0}, {u"Ana"_s, u"ana"_s, 1}}},
        {"a dash alone takes no index",
         u"Oui — merci"_s,
         {{u"Oui"_s, u"oui"_s, 0}, {u"—"_s, u""_s, std::nullopt}, {u"merci"_s, u"merci"_s, 1}}},
        {"capitals and accents",
         u"ÇA Über!"_s,
         {{u"ÇA"_s, u"ça"_s, 0}, {u"Über!"_s, u"über"_s, 1}}},
        {"numbers are kept",
         u"Es ist 10:30."_s,
         {{u"Es"_s, u"es"_s, 0}, {u"ist"_s, u"ist"_s, 1}, {u"10:30."_s, u"1030"_s, 2}}},
        {"other scripts",
         u"Привет, мир ?!"_s,
         {{u"Привет,"_s, u"привет"_s, 0}, {u"мир"_s, u"мир"_s, 1}, {u"?!"_s, u""_s, std::nullopt}}},
        {"letters outside the basic plane", u"𝐀b"_s, {{u"𝐀b"_s, u"𝐀b"_s, 0}}},
        {"empty", u""_s, {}},
        {"blank", u" \t "_s, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tokenizePractice(c.text), c.tokens);
    }
}

TEST(SupportHandle, FormAndStability) {
    // SHA-256("user-123") begins with the digits checked below.
    const QString handle = deriveSupportHandle(u"user-123"_s);
    static const QRegularExpression form(u"^VAMU-[0-9A-F]{4}-[0-9A-F]{4}$"_s);
    EXPECT_TRUE(form.match(handle).hasMatch()) << handle.toStdString();
    EXPECT_EQ(handle, deriveSupportHandle(u"user-123"_s));
    EXPECT_NE(handle, deriveSupportHandle(u"user-124"_s));
    // SHA-256 of the empty text starts with e3b0c442.
    EXPECT_EQ(deriveSupportHandle(u""_s), u"VAMU-E3B0-C442"_s);
}

TEST(LessonExit, Destinations) {
    const struct {
        const char *name;
        NavigationContext context;
        NavigationTarget target;
    } cases[] = {
        {"opened from the roadmap",
         {u"/conversation/abc"_s, {{u"roadmapId"_s, u"r1"_s}, {u"stepIndex"_s, u"3"_s}}, true},
         NavigationTarget::to(u"/roadmap"_s)},
        {"empty roadmapId with a screen behind",
         {u"/tutor"_s, {{u"roadmapId"_s, u""_s}}, true},
         NavigationTarget::back()},
        {"empty roadmapId and nothing behind",
         {u"/tutor"_s, {{u"roadmapId"_s, u""_s}}, false},
         NavigationTarget::to(u"/dashboard"_s)},
        {"no query, nothing behind",
         {u"/listening"_s, {}, false},
         NavigationTarget::to(u"/dashboard"_s)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(exitLessonToRoadmap(c.context), c.target);
    }
}
