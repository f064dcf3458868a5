#pragma once

#include <QWidget>
#include <optional>

#include "account/ui/pressable_button.h"

class Tween;

// One CEFR level: narrow with its code, or, selected, twice as wide with the level's
// descriptor under the code.
class CefrPill final : public PressableButton {
    Q_OBJECT
public:
    CefrPill(QString code, bool selected, QWidget *parent = nullptr);
    void setSelected(bool selected);
    [[nodiscard]] const QString &code() const { return _code; }
    [[nodiscard]] QString descriptor() const;
    // Shows the texts in the interface language in force.
    void retranslate();
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString _code;
    Tween *_width;
};

// The six CEFR levels in a centred row; a tap reports the level.
class ProficiencyPicker final : public QWidget {
    Q_OBJECT
public:
    explicit ProficiencyPicker(std::optional<QString> selected, QWidget *parent = nullptr);
    void setSelected(const std::optional<QString> &selected);
    [[nodiscard]] QList<CefrPill *> pills() const { return _pills; }

Q_SIGNALS:
    void levelSelected(const QString &code);

private:
    QList<CefrPill *> _pills;
};
