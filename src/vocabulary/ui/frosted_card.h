#pragma once

#include <QMargins>
#include <QWidget>

// A frosted card of the word list panel (the list pane and the cards of a word's details): a
// rounded translucent fill with its soft shadow and thin border, around one body.
// The card paints from one picture per size, theme and pixel ratio, kept for the process.
// A page whose background is one plain colour names it in kPlainGround (a QColor); a card
// below it with nothing painted in between is then composed over that colour once, and
// each paint copies its picture instead of blending a translucent one over the page.
class FrostedCard final : public QWidget {
    Q_OBJECT
public:
    static constexpr const char *kPlainGround = "vamuPlainGround";

    FrostedCard(QWidget *body, QMargins padding, bool dark, QWidget *parent = nullptr);

    [[nodiscard]] QWidget *body() const { return _body; }
    // The card's box inside the widget, which keeps room for the shadow around it.
    [[nodiscard]] QRectF cardRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *_body;
    bool _dark;
};
