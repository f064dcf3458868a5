#pragma once

#include <QWidget>
#include <functional>
#include <optional>

#include "account/language_catalog.h"
#include "account/ui/language_pill.h"

class QGraphicsOpacityEffect;
class ThemedLabel;
class Tween;

// The centred title and optional italic subtitle of an onboarding step; fades in anew when
// its text changes.
class FlowHeader final : public QWidget {
    Q_OBJECT
public:
    explicit FlowHeader(std::chrono::milliseconds fade, QWidget *parent = nullptr);
    void setTexts(const QString &title, const std::optional<QString> &subtitle);
    [[nodiscard]] QString title() const;
    [[nodiscard]] std::optional<QString> subtitle() const;

private:
    std::chrono::milliseconds _fade;
    ThemedLabel *_title;
    ThemedLabel *_subtitle;
    QGraphicsOpacityEffect *_opacity;
    Tween *_tween;
};

// Language pills laid out either as the welcome grid (columns from the width, tiles filling
// the row) or as the add-language arrangement (fixed tiles, wrapped and centred).
class PillArrangement final : public QWidget {
    Q_OBJECT
public:
    enum class Mode { Grid, Wrap };
    using StateOf = std::function<LanguagePillState(const WelcomeLanguage &)>;

    explicit PillArrangement(Mode mode, QWidget *parent = nullptr);
    void setLanguages(const QList<WelcomeLanguage> &languages, const StateOf &stateOf);
    // Updates the pills' states without making new ones.
    void refreshStates(const StateOf &stateOf);
    [[nodiscard]] LanguagePill *pill(const QString &code) const;
    [[nodiscard]] QList<LanguagePill *> pills() const { return _pills; }
    [[nodiscard]] int columns() const { return _columns; }

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;

Q_SIGNALS:
    void picked(const WelcomeLanguage &language);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Placement {
        int columns;
        int spacing;
        qreal tileWidth;
        int tileHeight;
        qreal left;
    };
    [[nodiscard]] Placement placementFor(int width) const;
    void place();

    Mode _mode;
    QList<LanguagePill *> _pills;
    int _columns = 0;
};

// The vertical background gradient of the onboarding flows, light or dark by the theme; a
// change of theme blends from one to the other over 600 ms.
class FlowBackground final : public QWidget {
    Q_OBJECT
public:
    explicit FlowBackground(QWidget *parent = nullptr);
    // How far the dark gradient covers the light one, 0 to 1.
    [[nodiscard]] qreal darkness() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Tween *_darkness;
};
