#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "localcloud/operations/session_content.h"

namespace localcloud::SessionScripts {

struct Turn {
    int speaker = 0;  // 0 is female, 1 male
    QString text;
};

struct ListeningPart {
    QString title;
    QList<Turn> turns;
    QList<SessionContent::Question> questions;
};

// A dialogue of two speakers in two or more parts, each with its questions.
struct ListeningScript {
    QString language;
    QString topic;
    QString title;
    QStringList speakers;
    QList<ListeningPart> sections;
};

// A short text of paragraphs separated by a blank line, with its questions.
struct ReadingArticle {
    QString language;
    QString topic;
    QString title;
    QString content;
    QList<SessionContent::Question> questions;
};

// The scripts and texts of the languages beyond Spanish, French, German and English: one of
// each for every other language the application teaches.
[[nodiscard]] const QList<ListeningScript> &worldListeningScripts();
[[nodiscard]] const QList<ReadingArticle> &worldReadingArticles();

}  // namespace localcloud::SessionScripts
