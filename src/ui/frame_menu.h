#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "ui/icons.h"

class QWidget;
class WindowOverlay;

// One entry of a frame popup menu.
struct FrameMenuEntry {
    enum class Kind { Item, Divider };
    Kind kind = Kind::Item;
    QString value;
    QString text;
    QString flagCode;          // a flag before the text when set
    std::optional<Icon> icon;  // else this icon
    bool bold = false;
    bool checked = false;  // a check mark at the end
    bool enabled = true;
    // The text again on every language change while the menu is open (it reads the table in
    // force); without it the text stays as given.
    std::function<QString()> wording;

    [[nodiscard]] static FrameMenuEntry divider() { return {.kind = Kind::Divider}; }
};

// Opens a popup menu whose edges are those of anchor (at least the menu's minimum width) and
// whose top is anchor's bottom. After it closes with a choice, and only while anchor is still
// there, calls onChosen with the entry's value; closing it without a choice does nothing.
WindowOverlay *showFrameMenu(QWidget *anchor, const QList<FrameMenuEntry> &entries,
                             std::function<void(const QString &value)> onChosen);
