#pragma once

#include <QList>
#include <QWidget>
#include <functional>

#include "domain/reading_session.h"
#include "listening/reading_state.h"

class FrameButton;
class QLabel;

// The graded result: the score in its band's colour with the band's message, one card per
// question (the learner's wrong answer, the correct one and the explanation), and either the
// way out (70 or more) or "Try Again".
class ReadingFeedbackView final : public QWidget {
    Q_OBJECT
public:
    ReadingFeedbackView(const ReadingSession &session, const QList<ReadingQuestionAnswer> &answers,
                        qint64 scorePercent, bool dark, std::function<void()> onExit,
                        std::function<void()> onRetry, QWidget *parent = nullptr);

    [[nodiscard]] FrameButton *closeButton() const { return _close; }
    [[nodiscard]] FrameButton *actionButton() const { return _action; }
    [[nodiscard]] QString message() const;
    [[nodiscard]] QString scoreText() const;
    // The result cards in question order.
    [[nodiscard]] const QList<QWidget *> &resultCards() const { return _cards; }

private:
    QWidget *resultCard(const ReadingQuestion &question, const ReadingQuestionAnswer &answer,
                        qsizetype index, bool dark);

    FrameButton *_close = nullptr;
    FrameButton *_action = nullptr;
    QLabel *_message = nullptr;
    QLabel *_score = nullptr;
    QList<QWidget *> _cards;
};
