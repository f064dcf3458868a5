#pragma once

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "ui/vamu_button.h"

// A dialog over the window that holds its context: the window dimmed and a centred card
// (corner radius 24) with a title, a body and its actions, or a card of the caller's own. It
// answers once: the chosen action's value, or none when dismissed by a tap beside the card or
// by Escape. When its context goes it goes too, without answering.
class AlertDialog final : public QWidget {
    Q_OBJECT
public:
    struct Action {
        QString text;
        QString value;
        VamuButton::Variant variant = VamuButton::Variant::Text;
        // Over the content's accent.
        std::optional<QColor> accent;
    };
    enum class Arrangement {
        row,      // at the card's end, side by side
        stacked,  // one under the other, full width
    };
    struct Content {
        QString title;
        // Shown before the title, at its own size.
        std::optional<QString> titleEmoji;
        QString body;
        QList<Action> actions;
        Arrangement arrangement = Arrangement::row;
        std::optional<QColor> accent;
    };
    using Answer = std::function<void(std::optional<QString>)>;

    static AlertDialog *show(QWidget *context, const Content &content, Answer answer);
    // The same with texts worded again on every language change while it is open: the title,
    // the body and the actions' texts (matched by value) follow what wording answers then.
    static AlertDialog *show(QWidget *context, std::function<Content()> wording, Answer answer);
    // Shows card (at most width wide) as the dialog, with nothing painted behind it but the
    // dimmed window; the caller's card answers through finish().
    static AlertDialog *showCard(QWidget *context, QWidget *card, int width, Answer answer);
    // Shows card (at most width wide) as a sheet on the window's bottom edge, on a surface the
    // dialog paints; the card answers through finish().
    static AlertDialog *showSheet(QWidget *context, QWidget *card, int width, Answer answer);
    // The dialogs open on widget's window, oldest first.
    [[nodiscard]] static QList<AlertDialog *> openOn(const QWidget *widget);

    void finish(std::optional<QString> value);
    // False: a tap beside the card and Escape leave it open, so only its actions answer.
    void setDismissible(bool dismissible) { _dismissible = dismissible; }
    [[nodiscard]] QWidget *card() const { return _card; }
    // The button of the action with that value.
    [[nodiscard]] VamuButton *button(const QString &value) const;

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Placement { centred, sheet };
    AlertDialog(QWidget *context, bool paintsCard, int width, Answer answer,
                Placement placement = Placement::centred);
    void place();
    void open();

    bool _paintsCard;
    Placement _placement;
    int _width;
    Answer _answer;
    std::function<Content()> _wording;
    QWidget *_card = nullptr;
    bool _answered = false;
    bool _dismissible = true;
};
