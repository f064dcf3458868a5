#pragma once

#include <QPointer>
#include <QString>
#include <functional>

#include "app/ui/frame_services.h"
#include "ui/frame_button.h"

class FlagIcon;
class QLabel;
class ThemedLabel;
struct LanguageState;
struct LearningProgress;
struct UserProfileState;

// A rounded pill of the header (glass fill, thin outline).
[[nodiscard]] FrameButton::Look headerPillLook();

// Moon when the theme in force is dark, sun when light; a tap switches to the other one.
class HeaderThemeSwitcher final : public FrameButton {
    Q_OBJECT
public:
    explicit HeaderThemeSwitcher(ThemeCubit &theme, QWidget *parent = nullptr);

private:
    void render();

    ThemeCubit &_theme;
    FrameIcon *_icon;
};

// The interface language: a globe, the language's own name and a down arrow; a tap opens the
// twelve interface languages (the current one bold and checked).
class HeaderLanguagePill final : public FrameButton {
    Q_OBJECT
public:
    explicit HeaderLanguagePill(LanguageCubit &language, QWidget *parent = nullptr);
    [[nodiscard]] QString shownName() const;
    // The native name of the code's language, else the code in upper case.
    [[nodiscard]] static QString nameFor(const QString &languageCode);

private:
    void render(const LanguageState &state);
    void openMenu();

    LanguageCubit &_language;
    ThemedLabel *_name;
};

// The learner's total XP with the flag of the language being learned; follows every progress
// event of the learning-progress service.
class HeaderStreakPill final : public FrameButton {
    Q_OBJECT
public:
    HeaderStreakPill(ILearningProgressService &progress, UserProfileCubit &profile,
                     QWidget *parent = nullptr);
    [[nodiscard]] qint64 shownXp() const { return _xp; }
    [[nodiscard]] QString flagCode() const;

private:
    void showXp(qint64 xp);
    void renderFlag(const UserProfileState &state);

    qint64 _xp = 0;
    ThemedLabel *_number;
    QPointer<FlagIcon> _flag;
};

// An icon and a label; a tap goes to the route.
class HeaderIconLink final : public FrameButton {
    Q_OBJECT
public:
    HeaderIconLink(Icon icon, QString route, QColor iconColor, AppRouter &router,
                   QWidget *parent = nullptr);
    void setLabel(const QString &label);

private:
    ThemedLabel *_label;
};

// A section of the landing page in the wide header's navigation.
class HeaderNavButton final : public FrameButton {
    Q_OBJECT
public:
    HeaderNavButton(const QString &label, QString sectionId,
                    std::function<void(const QString &)> onNavigateToSection, AppRouter &router,
                    QWidget *parent = nullptr);
    [[nodiscard]] bool isActive() const { return _active; }
    void setLabel(const QString &label);
    // On "/home" without a query the "hero" section's button is the active one.
    [[nodiscard]] static bool isActiveAt(const QString &location, const QString &sectionId);
    // Scroll when the location starts with "/home" and a callback is given, else go to
    // "/home?section=" + the section.
    void navigate();

private:
    void render();

    QString _sectionId;
    std::function<void(const QString &)> _onNavigateToSection;
    AppRouter &_router;
    ThemedLabel *_label;
    bool _active = false;
};
