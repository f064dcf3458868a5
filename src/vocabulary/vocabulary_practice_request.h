#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

#include "domain/vocabulary_word.h"

// The pronunciation drill page is pushed over the vocabulary page and the dashboard with this as
// the navigation's extra value. An empty word list lets the drill pick from the review queues.
struct VocabularyPracticeRequest {
    QList<VocabularyWord> words;
    QString targetLanguage;
    QString nativeLanguage;
};

inline constexpr char16_t kVocabularyPracticePath[] = u"/vocabulary-practice";

Q_DECLARE_METATYPE(VocabularyPracticeRequest)
