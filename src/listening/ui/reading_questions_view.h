#pragma once

#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

#include "domain/reading_session.h"
#include "ui/frame_button.h"

class QLabel;
class ReadingProgressLine;

// One option of a question: a round mark (a dot inside when chosen) and the text; the chosen
// row is violet with a thicker border and a heavier text.
class ReadingOptionRow final : public FrameButton {
    Q_OBJECT
public:
    ReadingOptionRow(const QString &text, bool dark, QWidget *parent = nullptr);
    void setChosen(bool chosen);
    [[nodiscard]] bool isChosen() const { return _chosen; }
    [[nodiscard]] QString text() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool _dark;
    bool _chosen = false;
    QWidget *_mark;
    QLabel *_label;
};

// The questions: the back arrow, the title and the answered count over a green progress bar,
// one card per question, and the submit button, enabled once every question has an answer.
class ReadingQuestionsView final : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> back;
        std::function<void(qint64 question, qint64 option)> select;
        std::function<void()> submit;
    };

    ReadingQuestionsView(const ReadingSession &session, const QList<std::optional<qint64>> &answers,
                         bool dark, Actions actions, QWidget *parent = nullptr);

    // Shows new answers in place: the marks, the count, the bar and the submit button.
    void setAnswers(const QList<std::optional<qint64>> &answers);

    [[nodiscard]] QString counterText() const;
    [[nodiscard]] ReadingProgressLine *progress() const { return _progress; }
    [[nodiscard]] FrameButton *backButton() const { return _back; }
    [[nodiscard]] FrameButton *submitButton() const { return _submit; }
    [[nodiscard]] const QList<QList<ReadingOptionRow *>> &optionRows() const { return _rows; }

private:
    qsizetype _questionCount = 0;
    QLabel *_counter = nullptr;
    ReadingProgressLine *_progress = nullptr;
    FrameButton *_back = nullptr;
    FrameButton *_submit = nullptr;
    QList<QList<ReadingOptionRow *>> _rows;
};
