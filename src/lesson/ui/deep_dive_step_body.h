#pragma once

#include <QList>
#include <QWidget>
#include <functional>
#include <memory>

#include "lesson/deep_dive_cubit.h"

class DrillProgressBar;
class ITtsService;
class QAbstractButton;
class QLabel;
class QVBoxLayout;
class VamuButton;

// The deep-dive step of a lesson: a wait while the lesson's key expressions are prepared (with
// a skip from the second poll), then one card per expression: its sentence with the expression
// marked, the meaning question, the language note and the words to hear, and the moves of the
// card queue. `onContinue` leaves the step through its gate.
class DeepDiveStepBody final : public QWidget {
    Q_OBJECT
public:
    enum class Face { loading, empty, card };

    DeepDiveStepBody(std::unique_ptr<DeepDiveCubit> drill, ITtsService *tts, bool dark,
                     std::function<void()> onContinue, QWidget *parent = nullptr);
    ~DeepDiveStepBody() override;

    [[nodiscard]] DeepDiveCubit &drill() const { return *_drill; }
    [[nodiscard]] Face face() const { return _face; }
    [[nodiscard]] DrillProgressBar *progressBar() const { return _progress; }
    [[nodiscard]] VamuButton *skipButton() const { return _skip; }
    [[nodiscard]] VamuButton *emptyContinueButton() const { return _emptyContinue; }
    [[nodiscard]] QList<QAbstractButton *> optionTiles() const { return _options; }
    [[nodiscard]] QLabel *sentenceLabel() const { return _sentence; }
    [[nodiscard]] QLabel *translationLabel() const { return _translation; }
    [[nodiscard]] QWidget *languageNote() const { return _note; }
    [[nodiscard]] QList<QWidget *> wordChips() const { return _wordChips; }
    [[nodiscard]] VamuButton *practiceAgainButton() const { return _practiceAgain; }
    [[nodiscard]] VamuButton *saveButton() const { return _save; }
    [[nodiscard]] VamuButton *continueButton() const { return _continue; }

private:
    void render(const DeepDiveState &state);
    QWidget *makeLoading(const DeepDiveState &state);
    QWidget *makeEmpty();
    QWidget *makeCard(const DeepDiveState &state);

    std::unique_ptr<DeepDiveCubit> _drill;
    ITtsService *_tts;
    bool _dark;
    std::function<void()> _onContinue;
    Face _face = Face::loading;

    DrillProgressBar *_progress = nullptr;
    QVBoxLayout *_contentLayout = nullptr;
    QWidget *_content = nullptr;
    VamuButton *_skip = nullptr;
    VamuButton *_emptyContinue = nullptr;
    QList<QAbstractButton *> _options;
    QLabel *_sentence = nullptr;
    QLabel *_translation = nullptr;
    QWidget *_note = nullptr;
    QList<QWidget *> _wordChips;
    VamuButton *_practiceAgain = nullptr;
    VamuButton *_save = nullptr;
    VamuButton *_continue = nullptr;
};

// The sentence with its key expression marked in `highlight`, as rich text.
[[nodiscard]] QString highlightedPhraseHtml(const QString &sentence, const QString &phrase,
                                            const QColor &highlight);
