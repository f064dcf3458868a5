#pragma once

#include <QAbstractButton>
#include <optional>

#include "ui/icons.h"

// The kit's button, painted from the theme: filled (the raised button), outlined, or text.
class VamuButton final : public QAbstractButton {
    Q_OBJECT
public:
    enum class Variant { Filled, Outlined, Text };

    VamuButton(const QString &text, Variant variant, QWidget *parent = nullptr);
    // A button named for tests and styles, with its icon and accent, as most screens make them.
    [[nodiscard]] static VamuButton *make(const QString &objectName, const QString &text,
                                          Variant variant, std::optional<Icon> icon,
                                          std::optional<QColor> accent);
    void setIcon(std::optional<Icon> icon);
    // Overrides the theme's accent (fill of Filled, outline and label of the others).
    void setAccent(std::optional<QColor> accent);
    void setFullWidth(bool fullWidth);
    // Shows a small spinner in place of the label.
    void setBusy(bool busy);
    [[nodiscard]] Variant variant() const { return _variant; }
    [[nodiscard]] bool isBusy() const { return _busy; }

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    [[nodiscard]] QFont labelFont() const;
    [[nodiscard]] QColor accent() const;

    Variant _variant;
    std::optional<Icon> _icon;
    std::optional<QColor> _accent;
    bool _hovered = false;
    bool _busy = false;
};
