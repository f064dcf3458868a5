#pragma once

#include <QList>
#include <QString>

// The built-in dictionary of localcloud: common words of Spanish, French and German with an
// English gloss, the facts the word views show, and one example.
struct CommonWord {
    QString language;
    QString lemma;
    QString translation;
    QString partOfSpeech;
    QString ipa;
    QString audioHint;
    QString cefrLevel;
    QString gender;   // empty when the word has none
    QString article;  // empty when the word has none
    QString plural;   // empty when the word has none
    QString exampleSentence;
    QString exampleTranslation;
};

namespace CommonWords {

[[nodiscard]] const QList<CommonWord> &all();
// The word of the language whose lemma equals the given (lower-case) lemma.
[[nodiscard]] const CommonWord *find(const QString &language, const QString &lemma);

}  // namespace CommonWords
