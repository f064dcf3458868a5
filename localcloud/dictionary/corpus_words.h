#pragma once

#include <QList>
#include <QString>
#include <optional>

// The words and phrases the lesson corpus highlights, as dictionary entries: a learner who
// meets one in a lesson finds it in the dictionary. The first lesson to highlight a lemma
// gives its gloss, note and example.
struct CorpusWord {
    QString language;
    QString sourceLanguage;
    QString lemma;  // lower case
    QString translation;
    QString note;  // empty when the lesson explains nothing more
    QString cefrLevel;
    QString exampleSentence;
    QString exampleTranslation;
};

namespace CorpusWords {

// In corpus order.
[[nodiscard]] const QList<CorpusWord> &all();
// The word of the language whose lemma equals the given (lower-case) lemma.
[[nodiscard]] const CorpusWord *find(const QString &language, const QString &lemma);

// The first lesson sentence of the language that holds the (lower-case) word, and its
// translation: where a learner who taps any word of a lesson met it.
struct SentenceUse {
    QString sentence;
    QString translation;
};
[[nodiscard]] const SentenceUse *sentenceWith(const QString &language, const QString &word);

// The pronunciation of a text in IPA as espeak-ng gives it (run with an argument list, never
// through a shell), remembered per language and text; nothing when the program is missing or
// fails.
[[nodiscard]] std::optional<QString> ipaOf(const QString &language, const QString &text,
                                           const QString &program = QStringLiteral("espeak-ng"));

}  // namespace CorpusWords
