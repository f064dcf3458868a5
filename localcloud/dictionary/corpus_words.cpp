/*
 * Makes a dictionary out of the lessons and gets pronunciations from an external speech program.
 * Two indexes are built on first use from LessonCorpus::entries(): highlighted words with their
 * meaning and note, and every sentence word with the first sentence it occurs in. Both use
 * lower-case keys from keyOf(), and the lookups do not change case, so callers pass lower-case
 * words. ipaOf() uses neither index and keeps its own cache behind a mutex.
 */
#include "localcloud/dictionary/corpus_words.h"

#include <QHash>
#include <QMutex>
#include <QProcess>
#include <QRegularExpression>

#include "localcloud/corpus/lesson_corpus.h"
#include "localcloud/operations/speech_operations.h"

namespace CorpusWords {

namespace {

constexpr int kCorpusWordsProgramTimeoutMs = 10'000;

// The control character does not occur in normal text, so language and word cannot run together.
QString keyOf(const QString &language, const QString &lemma) { return language + u'\x1f' + lemma; }

struct Index {
    QList<CorpusWord> words;
    // Positions rather than pointers, because the list may move its items while it grows.
    QHash<QString, qsizetype> byKey;
};

const Index &index() {
    static const Index built = [] {
        Index index;
        for (const LessonCorpus::Entry &entry : LessonCorpus::entries()) {
            const Scenario &scenario = entry.scenario;
            for (const Sentence &sentence : scenario.sentences) {
                for (const HighlightedWord &highlighted : sentence.target.highlightedWords) {
                    const QString lemma = highlighted.word.trimmed().toLower();
                    const QString key = keyOf(scenario.targetLanguage, lemma);
                    // The first highlight of a word in lesson order wins.
                    if (lemma.isEmpty() || index.byKey.contains(key)) continue;
                    // The size before the append is the position the new word gets, so this line
                    // must come first.
                    index.byKey.insert(key, index.words.size());
                    index.words.append({scenario.targetLanguage, scenario.sourceLanguage, lemma,
                                        highlighted.translation,
                                        entry.notes.value(highlighted.word), scenario.cefrLevel,
                                        sentence.target.text, sentence.source.text});
                }
            }
        }
        return index;
    }();
    return built;
}

// Every word of every lesson sentence, by language and lower-case word: its first sentence.
const QHash<QString, SentenceUse> &sentenceIndex() {
    static const QHash<QString, SentenceUse> built = [] {
        // The word pattern the application taps words by.
        const QRegularExpression word(QStringLiteral("[\\p{L}\\p{M}][\\p{L}\\p{M}'\u2019-]*"),
                                      QRegularExpression::UseUnicodePropertiesOption);
        QHash<QString, SentenceUse> index;
        for (const LessonCorpus::Entry &entry : LessonCorpus::entries()) {
            for (const Sentence &sentence : entry.scenario.sentences) {
                QRegularExpressionMatchIterator it = word.globalMatch(sentence.target.text);
                while (it.hasNext()) {
                    const QString key =
                        keyOf(entry.scenario.targetLanguage, it.next().captured().toLower());
                    if (!index.contains(key))
                        index.insert(key, {sentence.target.text, sentence.source.text});
                }
            }
        }
        return index;
    }();
    return built;
}

}  // namespace

const SentenceUse *sentenceWith(const QString &language, const QString &word) {
    const auto found = sentenceIndex().constFind(keyOf(language, word));
    return found == sentenceIndex().cend() ? nullptr : &*found;
}

const QList<CorpusWord> &all() { return index().words; }

const CorpusWord *find(const QString &language, const QString &lemma) {
    const auto found = index().byKey.constFind(keyOf(language, lemma));
    return found == index().byKey.cend() ? nullptr : &index().words[*found];
}

// Blocks the caller while the program starts and runs, up to ten seconds for each. Failure or
// empty output gives nullopt, which is cached like a result, so the program is not run again for
// that text.
std::optional<QString> ipaOf(const QString &language, const QString &text, const QString &program) {
    static QMutex mutex;
    static QHash<QString, std::optional<QString>> known;
    const QString key = keyOf(language, text);
    {
        // The lock is released before the program runs, so a slow run does not hold up other
        // lookups. Two threads may then both compute the same text; the later insert replaces the
        // earlier.
        const QMutexLocker lock(&mutex);
        if (const auto found = known.constFind(key); found != known.cend()) return *found;
    }
    QProcess process;
    process.setProgram(program);
    // "--" ends the options, so the text can never be read as one.
    process.setArguments({QStringLiteral("-q"), QStringLiteral("--ipa"), QStringLiteral("-v"),
                          localcloud::SpeechLibrary::espeakLanguage(language), QStringLiteral("--"),
                          text});
    process.start(QIODevice::ReadOnly);
    std::optional<QString> ipa;
    if (process.waitForStarted(kCorpusWordsProgramTimeoutMs) &&
        process.waitForFinished(kCorpusWordsProgramTimeoutMs) &&
        process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0) {
        const QString output = QString::fromUtf8(process.readAllStandardOutput()).simplified();
        if (!output.isEmpty()) ipa = output;
    } else if (process.state() != QProcess::NotRunning) {
        process.kill();
        // Waits for the killed program to end before the QProcess is destroyed.
        process.waitForFinished(1000);
    }
    const QMutexLocker lock(&mutex);
    known.insert(key, ipa);
    return ipa;
}

}  // namespace CorpusWords
