/*
 * Makes GoogleTest show strings and vocabulary values as text when an expectation fails; the
 * quotes make empty strings and outer spaces visible.
 */
#pragma once

#include <QString>
#include <ostream>

#include "domain/vocabulary_stats.h"
#include "domain/vocabulary_word.h"

inline void PrintTo(const QString &value, std::ostream *os) {
    *os << '"' << value.toStdString() << '"';
}

inline void PrintTo(const VocabularyWord &value, std::ostream *os) {
    *os << value.toString().toStdString();
}
inline void PrintTo(const VocabularyStats &value, std::ostream *os) {
    *os << value.toString().toStdString();
}
