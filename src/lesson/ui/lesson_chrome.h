#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "domain/lesson_step.h"
#include "ui/window_overlay.h"

class ElidedLabel;
class FrameButton;
class QLabel;
class QVBoxLayout;

// The lesson chrome: the header above every step, and the step navigators (the progress card
// with its menu sheet in narrow layouts, the steps sidebar in wide ones). None keeps state of
// its own: the lesson view hands each the current step and the completed steps of every state.

using LessonStepAction = std::function<void(LessonStep)>;

// A row: the round glass back button, "LESSON · EN → DE" over the lesson's name, and room on
// the right that balances the button.
class LessonHeaderBar final : public QWidget {
    Q_OBJECT
public:
    LessonHeaderBar(bool dark, std::function<void()> onBack, QWidget *parent = nullptr);
    void setLesson(const QString &name, const QString &sourceLanguage,
                   const QString &targetLanguage);
    [[nodiscard]] static QString labelText(const QString &sourceLanguage,
                                           const QString &targetLanguage);
    [[nodiscard]] FrameButton *backButton() const { return _back; }
    [[nodiscard]] QString label() const;
    [[nodiscard]] QString name() const;

private:
    FrameButton *_back;
    QLabel *_label;
    ElidedLabel *_name = nullptr;
    QVBoxLayout *_texts;
    bool _dark;
};

// The glass card of narrow layouts: the seven pips, "STEP n / 7", the step's name and subtitle,
// and the button that opens the lesson plan.
class LessonStepProgressCard final : public QWidget {
    Q_OBJECT
public:
    LessonStepProgressCard(bool dark, std::function<void()> onMenu, QWidget *parent = nullptr);
    void setSteps(LessonStep current, const QList<LessonStep> &completed);
    [[nodiscard]] FrameButton *menuButton() const { return _menu; }
    [[nodiscard]] QString counterText() const;
    [[nodiscard]] QString stepName() const;

private:
    bool _dark;
    QWidget *_pips;
    QLabel *_counter;
    QLabel *_name;
    QLabel *_subtitle;
    FrameButton *_menu;
};

// The progress card whose menu button opens the lesson plan as a bottom sheet.
class LessonNavigationBar final : public QWidget {
    Q_OBJECT
public:
    LessonNavigationBar(bool dark, LessonStepAction onChoose, LessonStepAction onLocked,
                        QWidget *parent = nullptr);
    void setSteps(LessonStep current, const QList<LessonStep> &completed);
    [[nodiscard]] LessonStepProgressCard *card() const { return _card; }
    // Opens the lesson plan with the steps of this moment.
    void showMenuSheet();
    // The open sheet, if any.
    [[nodiscard]] WindowOverlay *menuSheet() const { return _sheet; }

private:
    bool _dark;
    LessonStepAction _onChoose;
    LessonStepAction _onLocked;
    LessonStep _current = LessonStep::Reading;
    QList<LessonStep> _completed;
    LessonStepProgressCard *_card;
    QPointer<WindowOverlay> _sheet;
};

// The lesson plan: its title, how many steps are complete, the segmented progress and one row
// per step with its status and nominal XP. A tap on a row chooses its step (or, when locked,
// asks for the locked-step hint); the sheet's owner closes it.
class LessonMenuSheet final : public QWidget {
    Q_OBJECT
public:
    LessonMenuSheet(LessonStep current, const QList<LessonStep> &completed, bool dark,
                    std::function<void(LessonStep, bool locked)> onRow,
                    std::function<void()> onClose, QWidget *parent = nullptr);
    [[nodiscard]] FrameButton *row(LessonStep step) const;
    [[nodiscard]] FrameButton *closeButton() const { return _close; }

private:
    QList<FrameButton *> _rows;
    FrameButton *_close;
};

// The glass panel of wide layouts: "LESSON STEPS" and one row per step; it stays in place
// after a tap.
class LessonStepsSidebar final : public QWidget {
    Q_OBJECT
public:
    LessonStepsSidebar(bool dark, LessonStepAction onChoose, LessonStepAction onLocked,
                       QWidget *parent = nullptr);
    void setSteps(LessonStep current, const QList<LessonStep> &completed);
    [[nodiscard]] FrameButton *row(LessonStep step) const;

private:
    void rebuild();

    bool _dark;
    LessonStepAction _onChoose;
    LessonStepAction _onLocked;
    LessonStep _current = LessonStep::Reading;
    QList<LessonStep> _completed;
    bool _built = false;
    QVBoxLayout *_rowsLayout;
    QList<FrameButton *> _rows;
};
