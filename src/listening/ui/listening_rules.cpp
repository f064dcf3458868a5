/*
 * Works out display values from session data, scores, status texts and transcripts; the results
 * depend on the arguments alone. The score functions share the two thresholds from the header, so
 * message, detail and action agree with each other. For a transcript, parseSegments() strips the
 * markup, splits the text into lines and hands each non-empty one to parseLineSegments(). That
 * method finds candidate speaker turns with one pattern and lets hasInlineSpeakerBoundary() and
 * isLikelyInlineSpeaker() reject the doubtful ones.
 */
#include "listening/ui/listening_rules.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <numbers>

using namespace Qt::StringLiterals;

namespace ListeningRules {

// Matches without regard to case or outer blanks but returns the status as given. " Loading... "
// gets the plain loading key; a status that fits no rule leaves the key empty, and the caller
// shows the text itself.
LoadingCard loadingCard(const QString &status) {
    const QString lower = status.toLower();
    const QString plain = lower.trimmed();
    // Offering "back" is decided apart from the key, so "Generating audio" has no key and still
    // offers it.
    LoadingCard card{
        .key = std::nullopt, .status = status, .offersBack = lower.contains(u"generating"_s)};
    if (plain.isEmpty() || plain == u"loading...")
        card.key = u"listening.loader.loading"_s;
    else if (plain.contains(u"loading session"))
        card.key = u"listening.loader.loading_session"_s;
    else if (plain.contains(u"preparing") && plain.contains(u"listening session"))
        card.key = u"listening.loader.preparing"_s;
    return card;
}

// Ignores case but does not trim: "Main" is known, " main" is not.
bool isKnownLevel(const QString &sectionLevel) {
    const QString lower = sectionLevel.toLower();
    return lower == u"intro" || lower == u"main" || lower == u"advanced";
}

QString levelLabelKey(const QString &sectionLevel) {
    if (!isKnownLevel(sectionLevel)) return sectionLevel;
    return u"listening.section_level."_s + sectionLevel.toLower();
}

qint64 totalMinutes(const ListeningSession &session) {
    qint64 seconds = 0;
    for (const ListeningSection &section : session.sections)
        seconds += section.estimatedDurationSeconds;
    // Adding 59 makes the integer division round up: 60 seconds give 1, 61 give 2 and 0 stays 0.
    // Rounding happens once on the sum, so two sections of 90 seconds make 3 minutes, not 4.
    return (seconds + 59) / 60;
}

qint64 totalQuestions(const ListeningSession &session) {
    qint64 questions = 0;
    for (const ListeningSection &section : session.sections) questions += section.questions.size();
    return questions;
}

// Spreads progress over the n - 1 gaps between values. For {0, 0.4, 0.8} at 0.75, p is 1.5,
// halfway between the second and third value, which gives 0.6. An empty envelope counts as
// silence.
double sampleEnvelope(const QList<double> &envelope, double progress) {
    const qsizetype n = envelope.size();
    if (n == 0) return 0;
    const double t = std::clamp(progress, 0.0, 1.0);
    const double p = t * static_cast<double>(n - 1);
    const auto i = static_cast<qsizetype>(std::floor(p));
    const double a = envelope.at(i);
    // At full progress i is the last index and has no right neighbour, so the value is used twice.
    const double b = i + 1 < n ? envelope.at(i + 1) : a;
    return a + (b - a) * (p - static_cast<double>(i));
}

// The phase enters the sines only in whole multiples of a full turn, so phase 1 equals phase 0 and
// the loop has no jump. The sum can range from -0.03 to 1.13, hence the clamp.
double haloWave(int bar, double phase) {
    const double f = 2 * std::numbers::pi * phase;
    const double k = bar;
    const double h = 0.55 + 0.28 * std::sin(0.55 * k + f) + 0.18 * std::sin(2 * f - 0.3 * k) +
                     0.12 * std::sin(0.9 * k + 3 * f);
    return std::clamp(h, 0.0, 1.0);
}

// At level 0 the length is 0.1 for every bar, so the halo keeps short stubs in silence. A full
// wave at level 1 gives 1.05 and is cut to 1.
double haloBarLength(double wave, double level) {
    return std::clamp(0.1 + 0.95 * wave * level, 0.06, 1.0);
}

// The higher threshold is tested first; in the other order no score could reach the high band.
ScoreBand scoreBand(qint64 scorePercent) {
    if (scorePercent >= kExcellentPercent) return ScoreBand::high;
    if (scorePercent >= kPassPercent) return ScoreBand::fair;
    return ScoreBand::low;
}

QString scoreMessageKey(qint64 scorePercent) {
    switch (scoreBand(scorePercent)) {
        case ScoreBand::high:
            return u"listening.excellent_job"_s;
        case ScoreBand::fair:
            return u"listening.good_work"_s;
        case ScoreBand::low:
            break;
    }
    return u"listening.keep_practicing"_s;
}

QString scoreDetailKey(qint64 scorePercent) {
    return scorePercent < kPassPercent ? u"listening.score_below_min"_s
                                       : u"listening.completed_section"_s;
}

// A failed score outweighs the position: failing the last section still asks for another try.
FeedbackAction feedbackAction(qint64 scorePercent, bool isLastSection) {
    if (scorePercent < kPassPercent) return FeedbackAction::tryAgain;
    return isLastSection ? FeedbackAction::finish : FeedbackAction::continueToPart;
}

// The correct option is marked whether or not it was chosen. With 2 correct and 0 selected, option
// 2 is correct, 0 is wrong and the others are neutral.
OptionMark optionMark(qint64 option, qint64 correctIndex, std::optional<qint64> selected) {
    if (option == correctIndex) return OptionMark::correct;
    if (selected && *selected == option) return OptionMark::wrong;
    return OptionMark::neutral;
}

// True for an empty list as well, and it knows nothing of the questions, so the caller must pass
// one entry for each.
bool allAnswered(const QList<std::optional<qint64>> &answers) {
    return std::all_of(answers.cbegin(), answers.cend(),
                       [](const std::optional<qint64> &answer) { return answer.has_value(); });
}

QString stripSsmlTags(const QString &transcript) {
    // A letter must follow "<" or "</", so "3 < 5" survives.
    static const QRegularExpression tag(u"<\\/?[a-zA-Z][^>]*>"_s);
    static const QRegularExpression blanks(u"[ \\t]+"_s);
    QString text = transcript;
    // Tags go before blanks are folded, because removing one can leave two blanks: "a <break/> b"
    // ends as "a b".
    text.remove(tag);
    QStringList lines = text.split(u'\n');
    for (QString &line : lines) line = line.replace(blanks, u" "_s).trimmed();
    return lines.join(u'\n');
}

// Blank lines yield nothing, and a speaker does not carry over: a following line without a name
// becomes narration.
QList<TranscriptSegment> parseSegments(const QString &transcript) {
    QList<TranscriptSegment> segments;
    if (transcript.isEmpty()) return segments;
    const QStringList lines = stripSsmlTags(transcript).split(u'\n');
    for (const QString &line : lines) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty()) segments.append(parseLineSegments(trimmed));
    }
    return segments;
}

namespace {

// A turn is a name of up to 41 characters, optionally in square brackets, then a colon and a
// blank. The blank keeps times such as 10:30 from matching.
const QRegularExpression &speakerTurnPattern() {
    static const QRegularExpression pattern(
        u"(^|\\s)\\[?([\\p{L}\\p{M}\\p{N}][\\p{L}\\p{M}\\p{N}\\s.'\u2019\u2019-]{0,40})\\]?\\s*:\\s+"_s,
        QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

}  // namespace

// Cuts a line at its speaker turns: "Anna: Ciao! Marco: Salve." gives Anna "Ciao!" and Marco
// "Salve."
QList<TranscriptSegment> parseLineSegments(const QString &line) {
    struct Turn {
        qsizetype start;
        qsizetype end;
        QString speaker;
    };
    QList<Turn> turns;
    for (const QRegularExpressionMatch &match : speakerTurnPattern().globalMatch(line)) {
        const qsizetype start = match.capturedStart(0);
        const QString name = match.captured(2);
        // A name at the very start is accepted as it stands; further on both checks must pass. A
        // rejected match stays part of the surrounding text.
        if (start == 0 || (hasInlineSpeakerBoundary(line, start) && isLikelyInlineSpeaker(name)))
            turns.append({start, match.capturedEnd(0), name.trimmed()});
    }
    if (turns.isEmpty()) return {{std::nullopt, line}};
    QList<TranscriptSegment> segments;
    // Text ahead of the first turn becomes narration without a speaker.
    const QString before = line.left(turns.first().start).trimmed();
    if (!before.isEmpty()) segments.append({std::nullopt, before});
    for (qsizetype i = 0; i < turns.size(); ++i) {
        // A turn's text runs to the start of the next accepted turn, or to the end of the line.
        const qsizetype end = i + 1 < turns.size() ? turns.at(i + 1).start : line.size();
        const QString text = line.mid(turns.at(i).end, end - turns.at(i).end).trimmed();
        if (!text.isEmpty()) segments.append({turns.at(i).speaker, text});
    }
    return segments;
}

bool hasInlineSpeakerBoundary(QStringView line, qsizetype matchStart) {
    if (matchStart <= 0 || matchStart > line.size()) return false;
    static constexpr QStringView kSentenceEnds = u".!?;\u2026";
    // The match begins at the blank before the name, so the character before it is the last one of
    // the preceding text.
    return kSentenceEnds.contains(line.at(matchStart - 1));
}

bool isLikelyInlineSpeaker(const QString &name) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) return false;
    if (trimmed.front() >= u'0' && trimmed.front() <= u'9') return true;
    static const QStringList kRoles = {u"speaker"_s, u"speaker 1"_s, u"speaker 2"_s, u"man"_s,
                                       u"woman"_s,   u"male"_s,      u"female"_s,    u"narrator"_s};
    if (kRoles.contains(trimmed.toLower())) return true;
    // Takes a full code point, as a letter may occupy two UTF-16 units. It passes if lowercasing
    // changes it, meaning it is a capital.
    const char32_t first = trimmed.toUcs4().front();
    const QString firstText = QString::fromUcs4(&first, 1);
    return firstText.toLower() != firstText;
}

QString speakerGender(const std::optional<QList<Speaker>> &speakers, const QString &speaker) {
    if (speakers) {
        for (const Speaker &known : *speakers)
            if (known.name == speaker) return known.gender;
    }
    const QString lower = speaker.toLower();
    static const QStringList kFemale = {u"maria"_s, u"sofia"_s, u"woman"_s, u"female"_s};
    static const QStringList kMale = {u"juan"_s, u"marco"_s, u"man"_s, u"male"_s};
    if (kFemale.contains(lower)) return u"female"_s;
    if (kMale.contains(lower)) return u"male"_s;
    // Unlisted names are decided by length, odd for male and even for female, so the same name
    // gets the same answer each time.
    return lower.size() % 2 == 1 ? u"male"_s : u"female"_s;
}

bool showsFemaleAvatar(const QString &gender) { return gender == u"female"; }

}  // namespace ListeningRules
