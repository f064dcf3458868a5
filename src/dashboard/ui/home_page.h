#pragma once

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "ui/motion.h"
#include "ui/tween.h"

class HeroSection;
class HomeCubit;
class QScrollArea;
struct HomeState;

// The frame's views the landing page stands between: the top bar, which gets the page's scroll
// to a section for its navigation, and the footer.
struct HomeFrame {
    std::function<QWidget *(std::function<void(const QString &section)> scrollToSection)>
        makeHeader;
    std::function<QWidget *()> makeFooter;
};

// "/" and "/home" for visitors: one long page of the top bar, the hero, the languages, the
// features, how it works, the testimonials and the call to action, then the footer at the
// bottom of the window when the content is shorter. A section asked for on arrival is
// scrolled to once it is laid out.
class HomePage final : public QWidget {
    Q_OBJECT
public:
    HomePage(HomeCubit &cubit, HomeFrame frame, std::optional<QString> section,
             QWidget *parent = nullptr);

    // Starts an animated scroll to the named section ("hero", "languages", "features",
    // "how-it-works"); false when the name is unknown or the page cannot scroll there yet.
    bool scrollToSection(const QString &name);
    // A new section asked for: scrolls there unless it is the one asked for last.
    void setSection(std::optional<QString> section);

    [[nodiscard]] QScrollArea *scrollArea() const { return _scroll; }
    [[nodiscard]] QWidget *section(const QString &name) const;
    [[nodiscard]] HeroSection *hero() const { return _hero; }
    [[nodiscard]] int scrollAttempts() const { return _attempts; }
    [[nodiscard]] bool isScrolling() const { return _scrollTween.isRunning(); }

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // The sections between the top bar and the footer, in the interface language of the moment.
    void buildContent();
    void queueRouteSectionScroll();
    void scheduleSectionScroll(const QString &name, int attempt);
    void trySectionScroll();

    HomeCubit &_cubit;
    HomeFrame _frame;
    std::optional<QString> _section;
    std::optional<QString> _lastSection;
    QScrollArea *_scroll;
    HeroSection *_hero = nullptr;
    QHash<QString, QPointer<QWidget>> _sections;
    Motion::Timer _retry;
    QString _pendingName;
    int _pendingAttempt = 0;
    int _attempts = 0;
    Tween _scrollTween;
};
