#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "domain/reading_session.h"

// What the reading screens show of a session, as plain functions of their inputs.
namespace ReadingDisplay {

// What the ready view introduces the session with.
struct ReadyFacts {
    QString title;
    QString topic;
    std::optional<QString> level;
    qint64 minutes = 0;
    qint64 questionCount = 0;
    QStringList practiceTags;
    bool operator==(const ReadyFacts &) const = default;
};

// The ready view's facts; the fallbacks are the translated texts of the untitled session and
// of its missing topic.
[[nodiscard]] ReadyFacts readyFacts(const ReadingSession &session, const QString &fallbackTitle,
                                    const QString &fallbackTopic);
// The reading time in whole minutes, rounded up and not capped (unlike the countdown).
[[nodiscard]] qint64 readyMinutes(const ReadingSession &session);
// At most two pieces of the topic and the level, at most three in all.
[[nodiscard]] QStringList practiceTags(const QString &topic, const std::optional<QString> &level,
                                       const QString &fallbackTopic);

// "m:ss", the minutes not padded.
[[nodiscard]] QString formatTime(qint64 seconds);
// The countdown chip's colour: teal, or red once fewer than 30 seconds remain.
[[nodiscard]] QColor countdownColour(qint64 seconds);

enum class WidthClass { compact, medium, wide };
[[nodiscard]] WidthClass widthClassOf(int width);
// How wide the article and its header may be; none: as wide as the view.
[[nodiscard]] std::optional<int> articleMaxWidth(WidthClass widthClass);

// The article's paragraphs: blank lines part them, single line breaks join their lines. Never
// empty.
[[nodiscard]] QStringList paragraphs(const QString &content);

// The feedback's band of a score: its colour and the key of its message.
struct ScoreBand {
    QColor colour;
    const char *messageKey = "";
};
[[nodiscard]] ScoreBand scoreBand(qint64 scorePercent);
// Whether the feedback offers the way out rather than another try.
[[nodiscard]] bool passes(qint64 scorePercent);

[[nodiscard]] qsizetype answeredCount(const QList<std::optional<qint64>> &answers);
// What the feedback names for an option index: the option, or nothing where there is none.
[[nodiscard]] QString optionText(const ReadingQuestion &question, qint64 index);

}  // namespace ReadingDisplay
