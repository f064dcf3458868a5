/*
 * Builds the practice content of one lesson: four games and a phrase drill. Each generator seeds
 * its own random source from the scenario id and its own name, then draws wrong options and orders
 * from it, so adding, dropping or moving a draw changes everything drawn after it. The scramble
 * works on whole sentences; the others start from distinctWords(), cut or sort that list, and take
 * wrong answers from the lesson's other words through distractors(). content() maps an exercise
 * name to its generator and returns the result as JSON.
 */
#include "localcloud/corpus/lesson_exercises.h"

#include <QSet>
#include <algorithm>
#include <cstdlib>

#include "core/random_source.h"
#include "domain/record_text.h"
#include "domain/text/sentence_chunking.h"

namespace LessonExercises {
namespace {

constexpr qsizetype kMaxMatchingPairs = 6;
constexpr qsizetype kMaxSwipeCards = 8;
constexpr qsizetype kMaxPhraseCards = 4;
// Both option counts include the right answer, so distractors() is asked for one fewer.
constexpr qsizetype kBlankOptions = 4;
constexpr qsizetype kMeaningOptions = 3;

// FNV-1a: a seed that is the same on every run and every machine (qHash is salted).
std::uint32_t stableSeed(const QString &scenarioId, QStringView salt) {
    std::uint32_t hash = 2166136261U;
    // The '#' keeps id and salt apart: "a" with "bc" and "ab" with "c" hash different bytes.
    for (const char byte : (scenarioId + u'#' + salt).toUtf8()) {
        // Where char is signed, a byte above 0x7F would sign-extend without the cast and flip the
        // upper bits, giving another seed than on other machines.
        hash ^= static_cast<std::uint8_t>(byte);
        // Unsigned overflow wraps modulo 2^32, which the hash relies on.
        hash *= 16777619U;
    }
    return hash;
}

// Fisher-Yates from the back: each position swaps with a random one at or before it. A list of n
// items uses n - 1 draws, and an empty or single-item list uses none.
template <typename T>
void shuffle(QList<T> &items, RandomSource &random) {
    for (qsizetype last = items.size() - 1; last > 0; --last)
        std::swap(items[last], items[random.nextInt(static_cast<std::uint32_t>(last + 1))]);
}

struct WordUse {
    // Points into the scenario the use was taken from, so a WordUse must not outlive that
    // scenario.
    const Sentence *sentence = nullptr;
    HighlightedWord word;
};

// Every highlighted word once (the first sentence that marks it), in lesson order.
QList<WordUse> distinctWords(const Scenario &scenario) {
    QList<WordUse> uses;
    QSet<QString> seen;
    for (const Sentence &sentence : scenario.sentences) {
        for (const HighlightedWord &word : sentence.target.highlightedWords) {
            // Words are compared in lower case, but the first use keeps its own spelling and
            // translation.
            if (seen.contains(word.word.toLower())) continue;
            seen.insert(word.word.toLower());
            uses.append({&sentence, word});
        }
    }
    return uses;
}

// Apostrophe and hyphen belong to the word, so "ami" does not stand alone in "l'ami".
bool isWordCharacter(QChar c) { return c.isLetterOrNumber() || c == u'\'' || c == u'-'; }

// Where the word stands alone in the text; texts without spaces (Japanese, Chinese) take the
// first occurrence.
qsizetype wordPosition(const QString &text, const QString &word) {
    const bool spaced = text.contains(u' ');
    // A hit inside a longer word is passed over and the search goes on one character later. For
    // "la" in "Hola, la casa" the hit at 2 follows an 'o' and is rejected; the one at 6 is
    // returned. The search is case-sensitive.
    for (qsizetype at = text.indexOf(word); at >= 0; at = text.indexOf(word, at + 1)) {
        if (!spaced) return at;
        const qsizetype end = at + word.size();
        const bool startsWord = at == 0 || !isWordCharacter(text[at - 1]);
        const bool endsWord = end == text.size() || !isWordCharacter(text[end]);
        if (startsWord && endsWord) return at;
    }
    return -1;
}

// Picks up to count texts other than the answer, deterministically, preferring texts of the
// answer's length in words so the right choice does not stand out by its shape.
QStringList distractors(const QStringList &pool, const QString &answer, qsizetype count,
                        RandomSource &random) {
    QStringList others;
    for (const QString &text : pool)
        if (text.compare(answer, Qt::CaseInsensitive) != 0 && !others.contains(text))
            others.append(text);
    // Shuffling before the stable sort decides which of several equally close texts come first;
    // otherwise lesson order would pick the same ones each time.
    shuffle(others, random);
    const qsizetype answerWords = splitIntoWords(answer).size();
    // Sorts by distance in word count: for a two-word answer, two-word texts (0) come before
    // one-word and three-word texts (1). A small pool gives fewer than count.
    std::stable_sort(others.begin(), others.end(), [&](const QString &a, const QString &b) {
        return std::abs(splitIntoWords(a).size() - answerWords) <
               std::abs(splitIntoWords(b).size() - answerWords);
    });
    return others.mid(0, count);
}

QStringList translationsOf(const QList<WordUse> &uses) {
    QStringList translations;
    for (const WordUse &use : uses) translations.append(use.word.translation);
    return translations;
}

QString explanationFor(const LessonCorpus::Entry &entry, const WordUse &use) {
    // Notes are looked up by the exact highlighted spelling; a missing and an empty note both lead
    // to the generic sentence.
    const QString note = entry.notes.value(use.word.word);
    if (!note.isEmpty()) return note;
    return u"In this conversation, \u201C" + use.word.word + u"\u201D means \u201C" +
           use.word.translation + u"\u201D.";
}

}  // namespace

SentenceScrambleExercises sentenceScramble(const Scenario &scenario) {
    SeededRandomSource random(stableSeed(scenario.id, u"sentenceScramble"));
    SentenceScrambleExercises result;
    for (const Sentence &sentence : scenario.sentences) {
        // Texts written without spaces (Japanese, Chinese) are ordered by their chunks.
        QStringList words = splitIntoWords(sentence.target.text);
        if (words.size() < 2) words = sentence.target.chunks;
        // A single piece has no order to find, so the sentence gives no exercise.
        if (words.size() < 2) continue;
        const QList<ScrambledToken> scrambled = scrambleTokens(words, random);
        SentenceScrambleExercise exercise;
        exercise.sentenceId = sentence.id;
        exercise.sourceText = sentence.source.text;
        // Sized up front because the loop fills it by original index, not from front to back.
        exercise.correctOrder.resize(words.size());
        for (qsizetype position = 0; position < scrambled.size(); ++position) {
            exercise.scrambledWords.append(scrambled[position].word);
            // correctOrder[i] tells where the i-th original word ended up. If A B C is scrambled
            // to C A B, the result is 1, 2, 0.
            exercise.correctOrder[scrambled[position].originalIndex] = position;
        }
        exercise.targetLanguage = scenario.targetLanguage;
        exercise.chunks = sentence.target.chunks;
        result.exercises.append(std::move(exercise));
    }
    return result;
}

FillInBlankExercises fillInBlank(const Scenario &scenario) {
    SeededRandomSource random(stableSeed(scenario.id, u"fillInBlank"));
    const QList<WordUse> uses = distinctWords(scenario);
    QStringList allWords;
    for (const WordUse &use : uses) allWords.append(use.word.word);

    FillInBlankExercises result;
    QSet<QString> usedSentences;
    for (const WordUse &use : uses) {
        // One exercise per sentence. The id is recorded only after an exercise is made, so when a
        // word fails, the sentence's next word still gets a try.
        if (usedSentences.contains(use.sentence->id)) continue;
        const QString &text = use.sentence->target.text;
        const qsizetype at = wordPosition(text, use.word.word);
        if (at < 0) continue;
        QStringList options = distractors(allWords, use.word.word, kBlankOptions - 1, random);
        // Without a wrong option there would be nothing to choose between.
        if (options.isEmpty()) continue;
        options.append(use.word.word);
        shuffle(options, random);

        FillInBlankExercise exercise;
        exercise.sentenceId = use.sentence->id;
        // The whole phrase becomes one blank: for "casa" at 3 in "Mi casa es", left(3) and mid(7)
        // give "Mi ___ es".
        exercise.sentenceWithBlank = text.left(at) + u"___" + text.mid(at + use.word.word.size());
        const QStringList words = splitIntoWords(exercise.sentenceWithBlank);
        // Counted in the words of the blanked text, so a phrase of several words takes one
        // position. contains() also matches a blank with punctuation attached.
        exercise.blankPosition =
            std::max<qsizetype>(0, std::find_if(words.cbegin(), words.cend(), [](const QString &w) {
                                       return w.contains(u"___");
                                   }) - words.cbegin());
        exercise.correctAnswer = use.word.word;
        exercise.options = options;
        exercise.targetLanguage = scenario.targetLanguage;
        result.exercises.append(std::move(exercise));
        usedSentences.insert(use.sentence->id);
    }
    return result;
}

MatchingPairsExercise matchingPairs(const Scenario &scenario) {
    SeededRandomSource random(stableSeed(scenario.id, u"matchingPairs"));
    QList<WordUse> uses = distinctWords(scenario);
    // One word per sentence first, so the pairs cover the whole conversation.
    std::stable_sort(uses.begin(), uses.end(), [&](const WordUse &a, const WordUse &b) {
        // The rank is the word's place among its own sentence's highlights. With a and b in the
        // first sentence and c in the second, the order becomes a, c, b, so the cut below drops
        // later highlights first.
        const auto rank = [&](const WordUse &use) {
            return use.sentence->target.highlightedWords.indexOf(use.word);
        };
        return rank(a) < rank(b);
    });
    uses = uses.mid(0, kMaxMatchingPairs);

    MatchingPairsExercise result;
    for (qsizetype i = 0; i < uses.size(); ++i) {
        // Ids are given before the columns are shuffled, so s1 still belongs to t1 wherever the
        // two land.
        const QString sourceId = u"s" + QString::number(i + 1);
        const QString targetId = u"t" + QString::number(i + 1);
        result.sourceWords.append({sourceId, uses[i].word.translation});
        result.targetWords.append({targetId, uses[i].word.word});
        result.correctPairs.append({sourceId, targetId});
    }
    shuffle(result.sourceWords, random);
    shuffle(result.targetWords, random);
    return result;
}

SwipeExercise swipe(const Scenario &scenario) {
    SeededRandomSource random(stableSeed(scenario.id, u"swipe"));
    const QList<WordUse> uses = distinctWords(scenario).mid(0, kMaxSwipeCards);
    // Taken from the full word list, so wrong meanings can also come from words beyond the card
    // limit.
    const QStringList translations = translationsOf(distinctWords(scenario));
    SwipeExercise result;
    for (qsizetype i = 0; i < uses.size(); ++i) {
        const bool offerRight = random.nextInt(2) == 0;
        // Drawn even when the right meaning will be shown, so the number of draws does not hang on
        // the coin toss. With no other translation in the lesson, the card falls back to the
        // correct one.
        const QStringList wrong = distractors(translations, uses[i].word.translation, 1, random);
        const bool isCorrect = offerRight || wrong.isEmpty();
        result.cards.append(SwipeCard{u"card-" + QString::number(i + 1), uses[i].word.word,
                                      isCorrect ? uses[i].word.translation : wrong.first(),
                                      isCorrect, scenario.sourceLanguage, scenario.targetLanguage});
    }
    return result;
}

OrderedJson phraseDrill(const LessonCorpus::Entry &entry) {
    const Scenario &scenario = entry.scenario;
    SeededRandomSource random(stableSeed(scenario.id, u"phraseDrill"));
    QList<WordUse> uses = distinctWords(scenario);
    // Phrases and explained words teach more than single words.
    std::stable_sort(uses.begin(), uses.end(), [&](const WordUse &a, const WordUse &b) {
        // Gives 3 for an explained phrase, 2 for an explained single word, 1 for a plain phrase
        // and 0 for the rest; ties stay in lesson order.
        const auto weight = [&](const WordUse &use) {
            return (entry.notes.contains(use.word.word) ? 2 : 0) +
                   (use.word.word.contains(u' ') ? 1 : 0);
        };
        return weight(a) > weight(b);
    });
    uses = uses.mid(0, kMaxPhraseCards);
    // The option pools are rebuilt from all words because uses has already been cut to the cards.
    const QStringList translations = translationsOf(distinctWords(scenario));
    QStringList allWords;
    for (const WordUse &use : distinctWords(scenario)) allWords.append(use.word.word);

    OrderedJson::Array cards;
    for (qsizetype i = 0; i < uses.size(); ++i) {
        const WordUse &use = uses[i];
        // distractors() leaves out the answer in any casing, so after the shuffle indexOf() finds
        // the one right option for correctIndex.
        QStringList options =
            distractors(translations, use.word.translation, kMeaningOptions - 1, random);
        options.append(use.word.translation);
        shuffle(options, random);
        QStringList clozeOptions = distractors(allWords, use.word.word, 2, random);
        clozeOptions.append(use.word.word);
        shuffle(clozeOptions, random);

        OrderedJson::Array breakdown;
        for (const QString &token : splitIntoWords(use.word.word))
            breakdown.push_back(OrderedJson::object({{QStringLiteral("token"), token}}));
        cards.push_back(OrderedJson::object({
            {QStringLiteral("id"), QString(u"phrase-" + QString::number(i + 1))},
            {QStringLiteral("sentenceId"), use.sentence->id},
            {QStringLiteral("sentenceTarget"), use.sentence->target.text},
            {QStringLiteral("sentenceSource"), use.sentence->source.text},
            {QStringLiteral("phrase"), use.word.word},
            {QStringLiteral("naturalMeaning"), use.word.translation},
            {QStringLiteral("explanation"), explanationFor(entry, use)},
            {QStringLiteral("wordBreakdown"), OrderedJson(std::move(breakdown))},
            {QStringLiteral("meaningChoice"),
             OrderedJson::object(
                 {{QStringLiteral("options"), jsonTextListOf(options)},
                  {QStringLiteral("correctIndex"),
                   static_cast<long long>(options.indexOf(use.word.translation))}})},
            {QStringLiteral("cloze"),
             OrderedJson::object({{QStringLiteral("options"), jsonTextListOf(clozeOptions)},
                                  {QStringLiteral("tokenToBlank"), use.word.word},
                                  {QStringLiteral("correctIndex"),
                                   static_cast<long long>(clozeOptions.indexOf(use.word.word))}})},
            {QStringLiteral("transfer"),
             OrderedJson::object(
                 {{QStringLiteral("prompt"), use.sentence->source.text},
                  {QStringLiteral("targetSentence"), use.sentence->target.text},
                  {QStringLiteral("tokens"),
                   jsonTextListOf(splitIntoWords(use.sentence->target.text))},
                  {QStringLiteral("distractors"),
                   jsonTextListOf(distractors(allWords, use.word.word, 2, random))}})},
        }));
    }
    return OrderedJson::object({{QStringLiteral("phrases"), OrderedJson(std::move(cards))}});
}

std::optional<OrderedJson> content(const LessonCorpus::Entry &entry, const QString &exerciseName) {
    // Tested by name first, since the drill has no case in the switch below.
    if (exerciseName == u"phraseDrill") return phraseDrill(entry);
    const auto type = exerciseTypeFromWireName(exerciseName);
    if (!type) return std::nullopt;
    switch (*type) {
        case ExerciseType::sentenceScramble:
            return sentenceScramble(entry.scenario).toJson();
        case ExerciseType::fillInBlank:
            return fillInBlank(entry.scenario).toJson();
        case ExerciseType::matchingPairs:
            return matchingPairs(entry.scenario).toJson();
        case ExerciseType::swipe:
            return swipe(entry.scenario).toJson();
    }
    return std::nullopt;
}

}  // namespace LessonExercises
