#pragma once

#include <QList>
#include <QMap>
#include <QWidget>
#include <functional>

#include "domain/scenario.h"
#include "domain/tutor_records.h"
#include "domain/vocabulary_word.h"
#include "lesson/lesson_summary_scores.h"

class SoundService;
class VamuButton;

// The lesson's last step: the pronunciation and fluency averages in their rings, the feedback
// of each sentence, the words met with a way to review them as flashcards, and the way back to
// the dashboard. It plays the success or the failure sound once, 300 ms after it appears.
class LessonSummaryComponent final : public QWidget {
    Q_OBJECT
public:
    struct Values {
        QList<Sentence> sentences;
        QMap<QString, SpeechAssessment> assessments;
        QList<VocabularyWord> vocabulary;
        bool operator==(const Values &) const = default;
    };

    LessonSummaryComponent(Values values, bool dark, SoundService &sounds,
                           std::function<void()> onBackToDashboard,
                           std::function<void()> onReviewWords, QWidget *parent = nullptr);

    // Shows these values; plays nothing.
    void setValues(Values values);
    [[nodiscard]] LessonSummaryScores scores() const { return _scores; }
    [[nodiscard]] VamuButton *backButton() const { return _back; }
    [[nodiscard]] VamuButton *reviewButton() const { return _review; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    void fitMargins();

    Values _values;
    bool _dark;
    std::function<void()> _onBack;
    std::function<void()> _onReview;
    LessonSummaryScores _scores;
    QWidget *_body = nullptr;
    QLayout *_bodyLayout = nullptr;
    VamuButton *_back = nullptr;
    VamuButton *_review = nullptr;
};
