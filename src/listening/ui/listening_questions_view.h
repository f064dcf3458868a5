#pragma once

#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

#include "listening/listening_state.h"

class ListeningOptionRow;
class VamuButton;

// The part's multiple-choice questions after its audio: back and the part indicator, the
// title, one frosted card per question with its options, and "replay" beside "OK", which is
// enabled only when every question has an answer. A new choice updates the view in place, so
// the keyboard focus and the scroll position stay.
class ListeningQuestionsView final : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> back;
        std::function<void(qint64 question, qint64 option)> select;
        std::function<void()> replay;
        std::function<void()> submit;
    };
    ListeningQuestionsView(const ListeningQuestions &state, bool dark, Actions actions,
                           QWidget *parent = nullptr);

    // New answers of the same questions.
    void present(const QList<std::optional<qint64>> &answers);

    [[nodiscard]] ListeningOptionRow *option(qint64 question, qint64 option) const;
    [[nodiscard]] VamuButton *submitButton() const { return _submit; }
    [[nodiscard]] VamuButton *replayButton() const { return _replay; }

private:
    QList<std::optional<qint64>> _answers;
    QList<QList<ListeningOptionRow *>> _options;
    VamuButton *_replay = nullptr;
    VamuButton *_submit = nullptr;
};
