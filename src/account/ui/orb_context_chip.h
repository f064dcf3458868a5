#pragma once

#include <QColor>
#include <QWidget>
#include <optional>

// The small frosted pill beside the orb: a dot (the accent colour unless given) and
// "label: value".
class OrbContextChip final : public QWidget {
    Q_OBJECT
public:
    OrbContextChip(QString label, QString value, std::optional<QColor> dotColor = std::nullopt,
                   QWidget *parent = nullptr);
    [[nodiscard]] QString text() const { return _label + u": " + _value; }
    [[nodiscard]] QColor dotColor() const;
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString _label;
    QString _value;
    std::optional<QColor> _dot;
};
