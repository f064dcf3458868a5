#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "listening/listening_state.h"
#include "listening/ui/listening_rules.h"

class DefineWordCubit;
class VamuButton;

// The result of one part: the score in its circle with a message, every question with its
// options marked right and wrong, one action (try again, the next part, or finish), and the
// part's transcript as speaker turns whose words open their definitions.
class ListeningFeedbackView final : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        // The close button.
        std::function<void()> close;
        std::function<void()> retrySection;
        std::function<void()> nextSection;
        // Finishing the session and leaving the page.
        std::function<void()> finish;
    };
    // Where the transcript's words are looked up.
    struct WordHelp {
        QString nativeLanguage;
        std::function<std::unique_ptr<DefineWordCubit>()> makeLookup;
    };
    ListeningFeedbackView(const ListeningFeedback &state, bool dark, Actions actions, WordHelp help,
                          QWidget *parent = nullptr);

    [[nodiscard]] VamuButton *actionButton() const { return _action; }
    [[nodiscard]] ListeningRules::FeedbackAction action() const { return _kind; }

private:
    QWidget *buildTranscript(const ListeningFeedback &state, bool dark, const WordHelp &help);

    VamuButton *_action = nullptr;
    ListeningRules::FeedbackAction _kind;
};
