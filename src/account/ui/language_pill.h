#pragma once

#include <QAbstractButton>

#include "account/language_catalog.h"

class Tween;

enum class LanguagePillState { Idle, Suggested, Selected, Dimmed };

// A frosted card for one catalogue language: flag, native name, English name. Selected shows
// an accent ring and a check badge; a dimmed pill fades to a quarter and ignores the pointer.
class LanguagePill final : public QAbstractButton {
    Q_OBJECT
public:
    LanguagePill(WelcomeLanguage language, LanguagePillState state, QWidget *parent = nullptr);

    void setPillState(LanguagePillState state);
    [[nodiscard]] LanguagePillState pillState() const { return _state; }
    [[nodiscard]] const WelcomeLanguage &language() const { return _language; }
    [[nodiscard]] bool isHovered() const { return _hovered; }
    [[nodiscard]] qreal pressScale() const;

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void nextCheckState() override {}

private:
    WelcomeLanguage _language;
    LanguagePillState _state;
    bool _hovered = false;
    Tween *_press;
    Tween *_badge;
    Tween *_opacity;
};
