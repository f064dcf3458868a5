#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "core/clock.h"
#include "domain/scenario.h"
#include "domain/tutor_records.h"
#include "domain/vocabulary_word.h"
#include "ui/icons.h"
#include "vocabulary/pronunciation_drill_state.h"

class AppRouter;
class QLabel;
class VamuButton;
class VocabularyPracticeSessionCubit;

// What the drill page shows, as plain values.
namespace DrillPageModel {

inline const QColor kGreen{0x10, 0xB9, 0x81};
inline const QColor kAmber{0xF5, 0x9E, 0x0B};
inline const QColor kCyan{0x06, 0xB6, 0xD4};

// A review-schedule pill under the word.
struct Pill {
    Icon icon;
    QString label;
    // Label, icon and a faint fill take it.
    std::optional<QColor> tone;
    // The icon alone takes it.
    std::optional<QColor> iconColour;
    bool operator==(const Pill &) const = default;
};

// Due without a next review, and when less than a whole day is left.
[[nodiscard]] bool isDueNow(const VocabularyWord &word, const DateTime &now);
// "Due now", "Due in 1d", "Due in 3d".
[[nodiscard]] QString dueLabel(const VocabularyWord &word, const DateTime &now);
[[nodiscard]] QList<Pill> pills(const VocabularyWord &word, const DateTime &now);
// "Practice 2/5".
[[nodiscard]] QString title(const VocabularyPracticeSessionState &state);
// The word's first complete example, else the word itself, for the speaking practice.
[[nodiscard]] Sentence practiceSentence(const VocabularyWord &word);
// "You practiced 1 word", "You practiced 3 words".
[[nodiscard]] QString practicedText(qsizetype results);
// Amber below 75, cyan to 89, green from 90.
[[nodiscard]] QColor averageColour(int averageScore);

// The message that stands in for the drill when there is nothing to drill or it failed.
struct Message {
    Icon icon;
    QString title;
    QString text;
    bool operator==(const Message &) const = default;
};
// None while the drill runs or sums up.
[[nodiscard]] std::optional<Message> message(const VocabularyPracticeSessionState &state);

}  // namespace DrillPageModel

// Makes the speaking practice of one drill word with a practice holder of its own, released
// with the view; the view calls onComplete once the learner has finished the word.
using MakeDrillPractice =
    std::function<QWidget *(const Sentence &sentence, const QString &targetLanguage,
                            std::function<void(std::optional<SpeechAssessment>)> onComplete)>;

struct VocabularyPracticePageServices {
    VocabularyPracticeSessionCubit &session;
    AppRouter &router;
    const Clock &clock;
    QString targetLanguage;
    MakeDrillPractice makePractice;
};

// The pronunciation drill, pushed over the page that opened it: for each word a header with
// its pronunciation, meaning and schedule over the speaking practice of its example; after the
// last word a summary with the average score and the words worth repeating; a message when
// there is nothing to drill or the start failed. Every exit pops it.
class VocabularyPracticePage final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeaderMaxWidth = 960;
    static constexpr int kSummaryMaxWidth = 440;
    static constexpr std::chrono::milliseconds kCrossFade{300};
    static constexpr std::chrono::milliseconds kEntrance{420};

    explicit VocabularyPracticePage(VocabularyPracticePageServices services,
                                    QWidget *parent = nullptr);

    [[nodiscard]] SessionStatus shownStatus() const { return _shownStatus; }
    [[nodiscard]] QWidget *body() const { return _body; }
    [[nodiscard]] QString titleText() const;
    [[nodiscard]] QWidget *practiceView() const { return _practice; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void render(const VocabularyPracticeSessionState &state);
    void showBody(QWidget *body);
    [[nodiscard]] QWidget *makeAppBar(const QString &title);
    [[nodiscard]] QWidget *makeActive(const VocabularyPracticeSessionState &state);
    [[nodiscard]] QWidget *makeHeader(const VocabularyWord &word);
    [[nodiscard]] QWidget *makeSummary(const VocabularyPracticeSessionState &state);
    [[nodiscard]] QWidget *makeMessage(const DrillPageModel::Message &message);
    void close();

    VocabularyPracticePageServices _services;
    bool _dark = false;
    QWidget *_body = nullptr;
    QLabel *_title = nullptr;
    QWidget *_practice = nullptr;
    SessionStatus _shownStatus = SessionStatus::loading;
    bool _shownAny = false;
    int _shownIndex = -1;
    QString _shownWordId;
};
