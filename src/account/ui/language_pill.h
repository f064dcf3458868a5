#pragma once

#include "account/language_catalog.h"
#include "account/ui/pressable_button.h"

class Tween;

enum class LanguagePillState { Idle, Suggested, Selected, Dimmed };

// A frosted card for one catalogue language: flag, native name, English name. Selected shows
// an accent ring and a check badge; a dimmed pill fades to a quarter and ignores the pointer.
class LanguagePill final : public PressableButton {
    Q_OBJECT
public:
    LanguagePill(WelcomeLanguage language, LanguagePillState state, QWidget *parent = nullptr);

    void setPillState(LanguagePillState state);
    [[nodiscard]] LanguagePillState pillState() const { return _state; }
    [[nodiscard]] const WelcomeLanguage &language() const { return _language; }
    [[nodiscard]] qreal pressScale() const;

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    WelcomeLanguage _language;
    LanguagePillState _state;
    Tween *_badge;
    Tween *_opacity;
};
