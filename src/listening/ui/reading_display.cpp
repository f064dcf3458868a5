/*
 * Turns a reading session into the values its views show: title, topic, tags and minutes for the
 * ready view, plus clock text, colours, column widths, paragraphs and score messages. The
 * functions keep no state between calls beyond compiled patterns, so they can be called in any
 * order. readyFacts draws on readyMinutes and practiceTags; the others stand alone.
 */
#include "listening/ui/reading_display.h"

#include <QRegularExpression>
#include <cmath>

#include "listening/session_rules.h"
#include "listening/ui/reading_style.h"

using namespace Qt::StringLiterals;
namespace RS = ReadingStyle;

namespace ReadingDisplay {

namespace {

constexpr qint64 kSecondsPerMinute = 60;
constexpr qint64 kWordsPerMinute = 200;
constexpr qsizetype kTopicTags = 2;
constexpr qsizetype kMaxTags = 3;
constexpr qsizetype kShortestTag = 3;

}  // namespace

ReadyFacts readyFacts(const ReadingSession &session, const QString &fallbackTitle,
                      const QString &fallbackTopic) {
    ReadyFacts facts;
    facts.title = session.title.trimmed();
    if (facts.title.isEmpty()) facts.title = fallbackTitle;
    facts.topic = session.topic.trimmed();
    if (facts.topic.isEmpty()) facts.topic = fallbackTopic;
    const QString level = session.cefrLevel.trimmed().toUpper();
    if (!level.isEmpty()) facts.level = level;
    facts.minutes = readyMinutes(session);
    facts.questionCount = session.questions.size();
    facts.practiceTags = practiceTags(facts.topic, facts.level, fallbackTopic);
    return facts;
}

// A positive estimate wins over the word count. Both round up: 61 seconds give 2 minutes, and 450
// words at 200 a minute give 3. With neither, the result is 0.
qint64 readyMinutes(const ReadingSession &session) {
    if (session.estimatedDurationSeconds > 0)
        return static_cast<qint64>(std::ceil(static_cast<double>(session.estimatedDurationSeconds) /
                                             static_cast<double>(kSecondsPerMinute)));
    return static_cast<qint64>(
        std::ceil(static_cast<double>(session.wordCount) / static_cast<double>(kWordsPerMinute)));
}

QStringList practiceTags(const QString &topic, const std::optional<QString> &level,
                         const QString &fallbackTopic) {
    static const QRegularExpression separator(uR"(\s*(?:,|;|/|\||\band\b|\be\b)\s*)"_s);
    QStringList tags;
    const QString trimmed = topic.trimmed();
    if (!trimmed.isEmpty() && trimmed != fallbackTopic) {
        for (const QString &piece : trimmed.split(separator)) {
            const QString tag = piece.trimmed();
            // Short pieces do not use up a place: "AI, Art, Music, Travel" gives Art and Music,
            // and the level follows if there is one.
            if (tag.size() < kShortestTag) continue;
            tags.append(tag);
            if (tags.size() == kTopicTags) break;
        }
    }
    if (level) tags.append(*level);
    return tags.mid(0, kMaxTags);
}

// Minutes are not split into hours: 65 gives 1:05 and 3725 gives 62:05.
QString formatTime(qint64 seconds) {
    const qint64 minutes = seconds / kSecondsPerMinute;
    const qint64 within = ((seconds % kSecondsPerMinute) + kSecondsPerMinute) % kSecondsPerMinute;
    return QString::number(minutes) + u':' + u"%1"_s.arg(within, 2, 10, QChar(u'0'));
}

QColor countdownColour(qint64 seconds) {
    return seconds < RS::kRunningOutBelow ? RS::kRunningOut : RS::kTeal;
}

// A width equal to a limit belongs to the larger class.
WidthClass widthClassOf(int width) {
    if (width < RS::kMediumFrom) return WidthClass::compact;
    if (width < RS::kWideFrom) return WidthClass::medium;
    return WidthClass::wide;
}

// No value means the article has no width limit.
std::optional<int> articleMaxWidth(WidthClass widthClass) {
    switch (widthClass) {
        case WidthClass::compact:
            return std::nullopt;
        case WidthClass::medium:
            return RS::kMediumMaxWidth;
        case WidthClass::wide:
            return RS::kWideMaxWidth;
    }
    return std::nullopt;
}

QStringList paragraphs(const QString &content) {
    static const QRegularExpression carriageReturn(u"\r\n?"_s);
    static const QRegularExpression blankLines(uR"(\n\s*\n)"_s);
    static const QRegularExpression lineBreak(uR"(\s*\n\s*)"_s);
    QString text = content.trimmed();
    // Comes before the splits, whose patterns look only for line feeds.
    text.replace(carriageReturn, u"\n"_s);
    QStringList result;
    // Blank lines must split the text before single breaks become spaces, or the paragraph borders
    // would be lost: A, break, B, blank line, C gives "A B" and "C".
    for (QString piece : text.split(blankLines)) {
        piece.replace(lineBreak, u" "_s);
        piece = piece.trimmed();
        if (!piece.isEmpty()) result.append(piece);
    }
    // Empty content still yields one empty paragraph, so callers can rely on a first element.
    if (result.isEmpty()) result.append(QString());
    return result;
}

// Tested from the top with inclusive limits: 80 is green, 79 orange, 59 red.
ScoreBand scoreBand(qint64 scorePercent) {
    if (scorePercent >= 80) return {RS::kGreen, "reading.excellent_job"};
    if (scorePercent >= 60) return {RS::kOrange, "reading.good_work"};
    return {RS::kRed, "reading.keep_practicing"};
}

// The pass mark is a separate constant, so moving the colour bands does not change who passes.
bool passes(qint64 scorePercent) { return scorePercent >= SessionRules::kPassPercent; }

// Tests for presence, not value, so an answer of 0 counts.
qsizetype answeredCount(const QList<std::optional<qint64>> &answers) {
    return std::count_if(answers.cbegin(), answers.cend(),
                         [](const std::optional<qint64> &answer) { return answer.has_value(); });
}

// An index outside the options gives an empty string, not a failed access.
QString optionText(const ReadingQuestion &question, qint64 index) {
    if (index < 0 || index >= question.options.size()) return {};
    return question.options.at(index);
}

}  // namespace ReadingDisplay
