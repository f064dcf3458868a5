#pragma once

#include <QLabel>
#include <functional>
#include <optional>

#include "ui/label_picture.h"
#include "ui/style/app_theme.h"

// A label whose font and colour come from the text theme and follow theme changes. The colour
// is the role's own (strong or body) unless a token picker is given.
class ThemedLabel final : public QLabel {
    Q_OBJECT
public:
    using ColorPicker = std::function<QColor(const AppTheme &)>;

    explicit ThemedLabel(const QString &text, TextRole role = TextRole::bodyMedium,
                         QWidget *parent = nullptr);
    void setRole(TextRole role);
    void setColorPicker(ColorPicker picker);
    void setWeight(int weight);
    [[nodiscard]] TextRole role() const { return _role; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void restyle();

    TextRole _role;
    ColorPicker _color;
    std::optional<int> _weight;
    LabelPicture _picture;
};
