/*
 * Builds a popup menu out of FrameButton rows and shows it in an overlay anchored to a widget. A
 * click on a row stores its value in a small shared state and closes the overlay, and the closing
 * callback then reads that state and reports the choice. Each row with a wording function gets a
 * helper that renews its text on a language change. The callback and the row connections must be
 * in place before the overlay opens.
 */
#include "ui/frame_menu.h"

#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "core/diagnostics.h"
#include "core/slot_guard.h"
#include "ui/flag_icon.h"
#include "ui/frame_button.h"
#include "ui/glass_container.h"
#include "ui/style/frame_tokens.h"
#include "ui/style/theme.h"
#include "ui/style/tokens.h"
#include "ui/themed_label.h"
#include "ui/window_overlay.h"

namespace {

class MenuDivider final : public QWidget {
public:
    MenuDivider() {
        // The extra pixel is the line itself. With a kS of 8 the widget is 9 high and the line
        // lies at y = 4, with four pixels free above and below.
        setFixedHeight(Tokens::Space::kS + 1);
        connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.fillRect(QRect(Tokens::Space::kM, height() / 2, width() - 2 * Tokens::Space::kM, 1),
                         Theme::colors().borderSubtle);
    }
};

// Words an entry again on the toolkit's language event, which a language change sends through
// every window and so reaches a menu that is open at the time.
class EntryWording final : public QObject {
public:
    // The item is the parent, so this object is destroyed with it and needs no other owner. The
    // label is a child of the same item, which keeps both pointers usable for as long as events
    // arrive.
    EntryWording(FrameButton *item, ThemedLabel *label, std::function<QString()> wording)
        : QObject(item), _item(item), _label(label), _wording(std::move(wording)) {
        item->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::LanguageChange) {
            guardSlot(u"Frame", [this] {
                const QString text = _wording();
                _label->setText(text);
                // The button has no text of its own, since the words are in a child label. The
                // accessible name therefore has to be renewed along with the label.
                _item->setAccessibleName(text);
            });
        }
        // Returning false passes the event on, so the item still handles the language change
        // itself.
        return false;
    }

private:
    FrameButton *_item;
    ThemedLabel *_label;
    std::function<QString()> _wording;
};

// Makes the row for an entry of kind Item, in the order mark, label, check. A flag code wins over
// an icon when both are set. The label takes the stretch, which pushes the check mark to the far
// end. The wording function isn't called here, so the first text is entry.text.
FrameButton *menuItem(const FrameMenuEntry &entry) {
    auto *item = new FrameButton({.fill = hoverFill(),
                                  .radius = Tokens::Radius::kSmall,
                                  .padding = QMargins(Tokens::Space::kM, 0, Tokens::Space::kM, 0),
                                  .spacing = Tokens::Space::kM,
                                  .fadeWhenDisabled = !entry.checked});
    item->setObjectName(QStringLiteral("menuItem"));
    item->setProperty("menuValue", entry.value);
    item->setFixedHeight(FrameTokens::Menu::kItemHeight);
    if (!entry.flagCode.isEmpty()) {
        item->add(new FlagIcon(entry.flagCode, FrameTokens::Header::kFlagSize + 6,
                               FrameTokens::Header::kFlagSize, Tokens::Radius::kSmall / 2));
    } else if (entry.icon) {
        item->add(new FrameIcon(*entry.icon, FrameTokens::Header::kFlagSize,
                                [](const AppTheme &t) { return t.colors.accentText; }));
    }
    auto *label =
        new ThemedLabel(entry.text, entry.bold ? TextRole::titleSmall : TextRole::bodyMedium);
    label->setColorPicker([](const AppTheme &t) { return t.colors.textPrimary; });
    item->add(label, 1);
    if (entry.checked) {
        item->add(new FrameIcon(Icon::check, FrameTokens::Header::kFlagSize,
                                [](const AppTheme &t) { return t.colors.accentText; }));
    }
    item->setAccessibleName(entry.text);
    if (entry.wording) new EntryWording(item, label, entry.wording);
    item->setEnabled(entry.enabled);
    return item;
}

}  // namespace

WindowOverlay *showFrameMenu(QWidget *anchor, const QList<FrameMenuEntry> &entries,
                             std::function<void(const QString &value)> onChosen) {
    const AppTheme &theme = Theme::current();
    auto *list = new QWidget;
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    GlassLook look;
    look.padding = QMargins(Tokens::Space::kXs, Tokens::Space::kXs + 2, Tokens::Space::kXs,
                            Tokens::Space::kXs + 2);
    look.borderRadius = FrameTokens::Menu::kRadius;
    look.color = theme.colors.surface;
    look.borderColor = theme.colors.borderSubtle;
    look.boxShadow = theme.colors.shadowElevated;
    auto *panel = new GlassContainer(list, look);
    panel->setObjectName(QStringLiteral("frameMenu"));

    auto *overlay = new WindowOverlay(anchor, WindowOverlay::Placement::Anchored, panel);
    QWidget *window = anchor->window();
    // The overlay gets the anchor's box in the coordinates of its window. It is worked out once,
    // at opening, and anchor must not be null.
    overlay->setAnchor(QRect(anchor->mapTo(window, QPoint(0, 0)), anchor->size()));

    // The choice is carried out after the menu has closed.
    auto chosen = std::make_shared<std::optional<QString>>();
    // The anchor may be destroyed while the menu is open; the guarded pointer then turns null and
    // the choice is dropped.
    QPointer<QWidget> anchorAlive(anchor);
    overlay->setOnClosed([chosen, anchorAlive, onChosen = std::move(onChosen)] {
        if (*chosen && anchorAlive && onChosen) onChosen(**chosen);
    });
    for (const FrameMenuEntry &entry : entries) {
        if (entry.kind == FrameMenuEntry::Kind::Divider) {
            column->addWidget(new MenuDivider);
            continue;
        }
        FrameButton *item = menuItem(entry);
        QObject::connect(item, &QAbstractButton::clicked, overlay,
                         [overlay, chosen, value = entry.value] {
                             *chosen = value;
                             overlay->close();
                         });
        column->addWidget(item);
    }
    overlay->open();
    return overlay;
}
