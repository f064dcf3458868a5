#pragma once

#include <QPixmap>
#include <QWidget>

#include "dashboard/home_cubit.h"
#include "dashboard/ui/home_layout.h"
#include "ui/tween.h"

class StackView;

// The hero's picture of one language: the city covering the card, darkened towards the
// bottom, the flag and the language's name at the bottom and the greeting in handwriting at
// the top. A new language cross-fades in; the card paints both pictures itself, so nothing
// but this one view repaints while it fades.
class HeroPictureCard final : public QWidget {
    Q_OBJECT
public:
    explicit HeroPictureCard(QWidget *parent = nullptr);
    // Cross-fades to the language, or shows it at once (the first one, a new order).
    void showLanguage(const HeroLanguage &language, bool fade);
    [[nodiscard]] const HeroLanguage &language() const { return _language; }
    [[nodiscard]] bool isFading() const { return _fade.isRunning(); }
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    [[nodiscard]] QPixmap picture(const HeroLanguage &language) const;

    HeroLanguage _language;
    QPixmap _from;
    QPixmap _to;
    Tween _fade;
};

// The top of the landing page: title, subtitle, the start and sign-in actions and the
// reviews line; from 1024 px on, the rotating picture card beside them.
class HeroSection final : public ArrangedView {
    Q_OBJECT
public:
    explicit HeroSection(HomeCubit &cubit, QWidget *parent = nullptr);
    void render(const HomeState &state);
    [[nodiscard]] bool isWide() const { return _wide; }
    [[nodiscard]] static bool isWideAt(int width);
    [[nodiscard]] HeroPictureCard *picture() const { return _picture; }

protected:
    int arrange(int width, bool apply) const override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void setWide(bool wide) const;

    HomeCubit &_cubit;
    StackView *_text;
    HeroPictureCard *_picture;
    QList<QWidget *> _aligned;
    int _shownIndex = -1;
    mutable bool _wide = false;
};

// Three steps in a row with arrows between them from 600 px on, else in a column.
class StepsRow final : public ArrangedView {
    Q_OBJECT
public:
    explicit StepsRow(QWidget *parent = nullptr);
    [[nodiscard]] static bool isRowAt(int width);

protected:
    int arrange(int width, bool apply) const override;

private:
    QList<QWidget *> _steps;
    QList<QWidget *> _arrows;
};

// The sections below the hero, in the page's order.
namespace HomeSections {
[[nodiscard]] StackView *languages(HomeCubit &cubit);
[[nodiscard]] StackView *features();
[[nodiscard]] StackView *howItWorks();
[[nodiscard]] StackView *testimonials();
[[nodiscard]] StackView *callToAction(HomeCubit &cubit);
// Columns of the language grid, and of the features and testimonials grids.
[[nodiscard]] int languageColumns(int width);
[[nodiscard]] int featureColumns(int width);
}  // namespace HomeSections
