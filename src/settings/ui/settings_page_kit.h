#pragma once

#include <QAbstractButton>
#include <QBrush>
#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "ui/alert_dialog.h"
#include "ui/icons.h"

class QHBoxLayout;
class QLabel;
class QScrollArea;
class QVBoxLayout;

// The named colours of the settings screen in its light and dark variant, and the accent
// gradient of selected tabs, rail entries and switches.
struct SettingsPalette {
    bool dark = false;

    // The variant of the theme in force.
    [[nodiscard]] static SettingsPalette of();

    [[nodiscard]] QColor cardBg() const;
    [[nodiscard]] QColor cardBorder() const;
    [[nodiscard]] QColor controlBg() const;
    [[nodiscard]] QColor controlBorder() const;
    [[nodiscard]] QColor hairline() const;
    [[nodiscard]] QColor railBg() const;
    [[nodiscard]] QColor dangerBg() const;
    [[nodiscard]] QColor dangerBorder() const;
    [[nodiscard]] QColor textMuted() const;
    [[nodiscard]] QColor textSecondary() const;
    [[nodiscard]] QColor trackOff() const;
    // The rose of destructive labels and the deletion's error text.
    [[nodiscard]] QColor dangerText() const;
    [[nodiscard]] QColor textPrimary() const;

    static constexpr QRgb kAccentStart = 0xFF15B3C3;
    static constexpr QRgb kAccentEnd = 0xFF6A5DE2;
    // Left to right across box.
    [[nodiscard]] static QLinearGradient accent(const QRectF &box);
};

// A frameless, see-through scroll area filling `host` (inside `outer`), around a column padded
// by `padding`; content goes into the returned column. `scrollOut` receives the scroll area.
QVBoxLayout *transparentScrollingColumn(QWidget *host, QMargins outer, QMargins padding,
                                        QScrollArea **scrollOut = nullptr);
// A tab's body: the scrolling column padded for the width class.
QVBoxLayout *settingsScrollingColumn(QWidget *tab, bool compact);

// A frosted card with a short accent bar, an optional icon and the title in capitals above
// its content.
QWidget *settingsCard(const QString &title, std::optional<Icon> icon, QWidget *content,
                      int padding);

// A label in the palette's colours (primary unless a colour is given).
QLabel *settingsText(const QString &text, int pixelSize, int weight = 400,
                     std::optional<QColor> color = std::nullopt);

// A pill switch with a knob, announced as a toggled button; a tap asks for the opposite value
// through clicked() and the holder's next state sets it.
class SettingsToggle final : public QAbstractButton {
    Q_OBJECT
public:
    explicit SettingsToggle(bool on, QWidget *parent = nullptr);
    [[nodiscard]] QSize sizeHint() const override { return {48, 28}; }

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A rounded button with an icon and a one-line label, in the control or the danger colours;
// selected draws it with the accent gradient (tabs and rail entries).
class SettingsActionButton final : public QAbstractButton {
    Q_OBJECT
public:
    enum class Style { normal, danger, tab };
    SettingsActionButton(std::optional<Icon> icon, const QString &label, Style style,
                         QWidget *parent = nullptr);
    void setSelected(bool selected);
    [[nodiscard]] bool isSelected() const { return _selected; }
    // Icon only; the label is still the accessible name.
    void setIconOnly(bool iconOnly);
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<Icon> _icon;
    Style _style;
    bool _selected = false;
    bool _iconOnly = false;
};

// A control-coloured box with a text and a down arrow; a dropdown's face, pressed to choose.
class SettingsDropdown final : public QAbstractButton {
    Q_OBJECT
public:
    explicit SettingsDropdown(const QString &text, QString flagCode = {},
                              QWidget *parent = nullptr);
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString _flagCode;
};

// One setting: title and subtitle with the control beside them, or below them and stretched
// when stacked; a hairline below unless it is the last row. A named row names its subtitle
// label name + "Subtitle".
QWidget *settingsRow(const QString &title, const QString &subtitle, QWidget *control, bool last,
                     bool stacked, const QString &name = {});

// A choice in a picker sheet.
struct SettingsChoice {
    QString value;
    QString label;
    // A language code whose flag leads the row; empty for none.
    QString flagCode;
    bool checked = false;
};

// A bottom sheet listing the choices; a tap on one answers its value and closes the sheet, a
// tap beside it or Escape closes it without an answer.
void openSettingsChoiceSheet(QWidget *context, const QString &objectName,
                             const QList<SettingsChoice> &choices,
                             std::function<void(const QString &)> onChoose);

// A dialog's actions on one row at its end: cancel, then the action.
QHBoxLayout *settingsDialogActions(QAbstractButton *cancel, QAbstractButton *action);

// Shows card framed as the screen's dialogs are over context's window, at most width wide;
// cancel ends it without an answer, and card's own controls answer through finish().
QPointer<AlertDialog> showSettingsDialog(QWidget *context, QWidget *card, int width,
                                         QAbstractButton *cancel, AlertDialog::Answer answer);
