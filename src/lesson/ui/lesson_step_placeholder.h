#pragma once

#include <QWidget>
#include <functional>

class VamuButton;

// The body of a step whose activity is not in the application yet: its emoji, name and
// subtitle, a short note, and Continue.
class LessonStepPlaceholder final : public QWidget {
    Q_OBJECT
public:
    LessonStepPlaceholder(const QString &emoji, const QString &title, const QString &subtitle,
                          bool dark, std::function<void()> onContinue, QWidget *parent = nullptr);
    [[nodiscard]] VamuButton *continueButton() const { return _continue; }
    [[nodiscard]] QString title() const { return _title; }

private:
    QString _title;
    VamuButton *_continue;
};
