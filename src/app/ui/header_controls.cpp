/*
 * Makes the buttons of the header, each a FrameButton filled with icons and labels of its own.
 * They share a pattern: the constructor builds the parts, connects them to the state they show,
 * and then draws that state once, because signals tell of later changes only. Clicks go the other
 * way, to a cubit or the router, and the button changes its look when the answering signal
 * arrives. The labels of the section and icon links are set from outside through setLabel, while
 * the others word themselves.
 */
#include "app/ui/header_controls.h"

#include <QHBoxLayout>
#include <QPainter>

#include "account/user_profile_cubit.h"
#include "core/diagnostics.h"
#include "core/exceptions.h"
#include "core/slot_guard.h"
#include "domain/language_constants.h"
#include "frame/i18n/transloco.h"
#include "frame/router/app_router.h"
#include "frame/state/language_cubit.h"
#include "frame/state/theme_cubit.h"
#include "roadmap/learning/learning_progress_service.h"
#include "ui/flag_icon.h"
#include "ui/frame_button.h"
#include "ui/frame_menu.h"
#include "ui/style/frame_tokens.h"
#include "ui/style/theme.h"
#include "ui/style/tokens.h"
#include "ui/themed_label.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int kPillIcon = 18;

// A thin upright line between the parts of a pill.
class PillDivider final : public QWidget {
public:
    PillDivider() {
        setFixedSize(1, FrameTokens::Header::kPillHeight / 2);
        // The line lies on top of a button, so it lets the mouse through to the pill beneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.fillRect(rect(), Theme::colors().borderStrong);
    }
};

}  // namespace

// Answers a fresh look at each call, so a button may take parts of it or change them without
// touching the other pills.
FrameButton::Look headerPillLook() {
    return {.fill =
                [](const AppTheme &theme, bool hovered) {
                    return hovered ? theme.colors.accentSoft : theme.colors.glassFill;
                },
            .border = [](const AppTheme &theme, bool) { return theme.colors.borderSubtle; },
            .radius = Tokens::Radius::kPill,
            .padding = QMargins(Tokens::Space::kM, 0, Tokens::Space::kM, 0),
            .spacing = Tokens::Space::kS};
}

HeaderThemeSwitcher::HeaderThemeSwitcher(ThemeCubit &theme, QWidget *parent)
    : FrameButton(headerPillLook(), parent), _theme(theme) {
    setObjectName(u"headerThemeSwitcher"_s);
    // The same colours again, but without the padding and spacing of the pill look: this button is
    // a square as wide as it is high, and side padding would eat into the room for its icon.
    setLook({.fill = headerPillLook().fill,
             .border = headerPillLook().border,
             .radius = Tokens::Radius::kPill});
    setFixedSize(FrameTokens::Header::kPillHeight, FrameTokens::Header::kPillHeight);
    _icon = new FrameIcon(Icon::lightMode, kPillIcon,
                          [](const AppTheme &t) { return t.colors.accentText; });
    add(_icon, 0, Qt::AlignCenter);
    connect(&Theme::instance(), &Theme::changed, this, &HeaderThemeSwitcher::render);
    connect(&Transloco::Notifier::instance(), &Transloco::Notifier::changed, this,
            &HeaderThemeSwitcher::render);
    connect(this, &QAbstractButton::clicked, this, [this] {
        guardSlot(u"Header", [this] {
            // The choice starts from the theme on screen: while it is dark, the click asks for
            // Light, and otherwise for Dark. The icon is not touched here; render changes it when
            // Theme::changed arrives.
            _theme.setTheme(Theme::isDark() ? ThemeMode::Light : ThemeMode::Dark);
        });
    });
    render();
}

// The icon stands for the theme in force, not for the one a click would bring. The label is the
// same in both, and is set here because a language change runs this method too.
void HeaderThemeSwitcher::render() {
    const bool dark = Theme::isDark();
    _icon->setIcon(dark ? Icon::darkMode : Icon::lightMode);
    const QString label = Transloco::tr("header.theme_switch");
    setToolTip(label);
    setAccessibleName(label);
}

HeaderLanguagePill::HeaderLanguagePill(LanguageCubit &language, QWidget *parent)
    : FrameButton(headerPillLook(), parent), _language(language) {
    setObjectName(u"headerLanguagePill"_s);
    setFixedHeight(FrameTokens::Header::kPillHeight);
    add(new FrameIcon(Icon::language, kPillIcon,
                      [](const AppTheme &t) { return t.colors.textSecondary; }));
    _name = new ThemedLabel(QString(), TextRole::labelLarge);
    _name->setColorPicker([](const AppTheme &t) { return t.colors.textPrimary; });
    add(_name);
    add(new FrameIcon(Icon::expandMore, kPillIcon,
                      [](const AppTheme &t) { return t.colors.textTertiary; }));
    connect(&language, &LanguageCubit::stateChanged, this, &HeaderLanguagePill::render);
    // This signal brings no language state, so the current one is read from the cubit. It is
    // needed beside stateChanged because the accessible name contains a translated word.
    connect(&Transloco::Notifier::instance(), &Transloco::Notifier::changed, this,
            [this] { render(_language.state()); });
    connect(this, &QAbstractButton::clicked, this, &HeaderLanguagePill::openMenu);
    render(language.state());
}

// A code missing from the language table still gets a name: "xx" would be shown as "XX".
QString HeaderLanguagePill::nameFor(const QString &languageCode) {
    if (const auto language = LanguageConstants::getByCode(languageCode))
        return language->nativeName;
    return languageCode.toUpper();
}

QString HeaderLanguagePill::shownName() const { return _name->text(); }

// The pill shows the language by its own name, which does not depend on the interface language;
// the accessible name puts the translated heading before it.
void HeaderLanguagePill::render(const LanguageState &state) {
    _name->setText(nameFor(state.locale.languageCode));
    setAccessibleName(Transloco::tr("header.interface_language") + u": " + _name->text());
}

// The entries are made anew at each opening, so the bold, checked one is the language in force at
// that moment.
void HeaderLanguagePill::openMenu() {
    guardSlot(u"Header", [this] {
        const QString current = _language.state().locale.languageCode;
        QList<FrameMenuEntry> entries;
        for (const Language &language : LanguageConstants::supportedLanguages()) {
            const bool isCurrent = language.code == current;
            entries.append({.value = language.code,
                            .text = language.nativeName,
                            .flagCode = language.code,
                            .bold = isCurrent,
                            .checked = isCurrent});
        }
        // The menu's handler holds the cubit and not the pill, so a choice does not need the pill
        // to be still there. The pill learns of the new language through stateChanged.
        LanguageCubit *cubit = &_language;
        showFrameMenu(this, entries, [cubit](const QString &code) {
            guardSlot(u"Header", [cubit, code] { cubit->changeLanguage(code); });
        });
    });
}

HeaderStreakPill::HeaderStreakPill(ILearningProgressService &progress, UserProfileCubit &profile,
                                   QWidget *parent)
    : FrameButton(headerPillLook(), parent) {
    setObjectName(u"headerStreakPill"_s);
    // The pill only shows values: it has no click handler, so the hand cursor and the keyboard
    // focus of a button are taken away.
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::NoFocus);
    setFixedHeight(FrameTokens::Header::kPillHeight);
    row()->setContentsMargins(Tokens::Space::kXs + 2, 0, Tokens::Space::kM, 0);
    // A flag without a code holds the place in the row, because renderFlag swaps an existing flag
    // for the next one and must find one in the layout.
    _flag = new FlagIcon(QString(), FrameTokens::Header::kFlagSize + 4,
                         FrameTokens::Header::kFlagSize + 4, Tokens::Radius::kPill);
    add(_flag);
    add(new PillDivider);
    add(new FrameIcon(Icon::bolt, kPillIcon,
                      [](const AppTheme &) { return Tokens::kWarningAmber; }));
    _number = new ThemedLabel(u"0"_s, TextRole::labelLarge);
    _number->setColorPicker([](const AppTheme &t) { return t.colors.textPrimary; });
    add(_number);
    // Without any progress yet the pill shows 0. The value is read once here, and progressChanged
    // brings the later ones.
    const std::optional<LearningProgress> current = progress.currentProgress();
    showXp(current ? current->totalXp : 0);
    connect(&progress, &ILearningProgressService::progressChanged, this,
            [this](const LearningProgress &next) { showXp(next.totalXp); });
    connect(&profile, &UserProfileCubit::stateChanged, this, &HeaderStreakPill::renderFlag);
    renderFlag(profile.state());
}

QString HeaderStreakPill::flagCode() const { return _flag ? _flag->code() : QString(); }

// The visible number is grouped by the default locale, so 12500 reads 12,500 in American English,
// while the accessible name gets the bare digits.
void HeaderStreakPill::showXp(qint64 xp) {
    _xp = xp;
    _number->setText(QLocale().toString(xp));
    setAccessibleName(Transloco::tr("header.total_xp", {{u"xp"_s, QString::number(xp)}}));
}

// No target language counts as an empty code. The profile's state can change for other reasons, so
// an unchanged code leaves the flag in place.
void HeaderStreakPill::renderFlag(const UserProfileState &state) {
    const QString code = state.targetLanguageCode.value_or(QString());
    if (_flag && _flag->code() == code) return;
    auto *flag = new FlagIcon(code, FrameTokens::Header::kFlagSize + 4,
                              FrameTokens::Header::kFlagSize + 4, Tokens::Radius::kPill);
    // The new flag enters through the layout and not through add(), so it is told here to let the
    // mouse through to the pill.
    flag->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The layout hands back the old flag's item, which is ours to delete.
    delete row()->replaceWidget(_flag, flag);
    // replaceWidget takes the old flag out of the layout but leaves the widget alive as a child of
    // the pill, where it would still be drawn. It goes before _flag is set to the new one.
    delete _flag;
    _flag = flag;
}

HeaderIconLink::HeaderIconLink(Icon icon, QString route, QColor iconColor, AppRouter &router,
                               QWidget *parent)
    : FrameButton({.fill = hoverFill(),
                   .radius = Tokens::Radius::kMedium,
                   .padding = QMargins(Tokens::Space::kS, Tokens::Space::kXs, Tokens::Space::kS,
                                       Tokens::Space::kXs),
                   .spacing = Tokens::Space::kXs + 2},
                  parent) {
    setObjectName(u"headerIconLink"_s);
    // The colour is fixed when the link is made; the picker ignores the theme it is given.
    add(new FrameIcon(icon, kPillIcon, [iconColor](const AppTheme &) { return iconColor; }));
    _label = new ThemedLabel(QString(), TextRole::labelLarge);
    _label->setColorPicker([](const AppTheme &t) { return t.colors.textPrimary; });
    add(_label);
    AppRouter *to = &router;
    // The route is kept as text and turned into a location at the click. The router is held by a
    // plain pointer and must outlive the link.
    connect(this, &QAbstractButton::clicked, this, [to, route = std::move(route)] {
        guardSlot(u"Header", [to, &route] { to->go(AppLocation::fromText(route)); });
    });
}

HeaderNavButton::HeaderNavButton(const QString &label, QString sectionId,
                                 std::function<void(const QString &)> onNavigateToSection,
                                 AppRouter &router, QWidget *parent)
    : FrameButton({.radius = Tokens::Radius::kSmall,
                   .padding = QMargins(Tokens::Space::kM, Tokens::Space::kS, Tokens::Space::kM,
                                       Tokens::Space::kS)},
                  parent),
      _sectionId(std::move(sectionId)),
      _onNavigateToSection(std::move(onNavigateToSection)),
      _router(router) {
    setObjectName(u"headerNavButton"_s);
    _label = new ThemedLabel(label, TextRole::labelLarge);
    add(_label);
    setAccessibleName(label);
    // Both signals lead to render, since the label's look depends on the location as well as on
    // the mouse.
    connect(&router, &AppRouter::stackChanged, this, &HeaderNavButton::render);
    connect(this, &FrameButton::hoveredChanged, this, &HeaderNavButton::render);
    connect(this, &QAbstractButton::clicked, this,
            [this] { guardSlot(u"Header", [this] { navigate(); }); });
    render();
}

void HeaderIconLink::setLabel(const QString &label) {
    _label->setText(label);
    setAccessibleName(label);
}

// The words sit in a child label, so the button's accessible name has to be set along with them or
// it would keep the old language.
void HeaderNavButton::setLabel(const QString &label) {
    _label->setText(label);
    setAccessibleName(label);
}

// The whole location must be "/home", so the first section alone can be active, and it is no
// longer so once the location carries anything more, such as a section.
bool HeaderNavButton::isActiveAt(const QString &location, const QString &sectionId) {
    return location == u"/home" && sectionId == u"hero";
}

// On the home page the callback takes over and the location stays as it is. The test looks at the
// beginning of the location, so it also holds when a section follows. From another page, or
// without a callback, the button for "languages" goes to home with section set to languages.
void HeaderNavButton::navigate() {
    const QString location = AppLocation::text(_router.location());
    if (location.startsWith(u"/home") && _onNavigateToSection) {
        _onNavigateToSection(_sectionId);
        return;
    }
    _router.go(AppLocation::make({u"home"_s}, {{u"section"_s, _sectionId}}));
}

void HeaderNavButton::render() {
    _active = isActiveAt(AppLocation::text(_router.location()), _sectionId);
    const bool active = _active;
    _label->setWeight(active ? 800 : 600);
    // The active flag is copied as it is now, while the hover is asked for each time the picker
    // runs. The picker may hold this button because the label is its child and does not outlive
    // it.
    _label->setColorPicker([this, active](const AppTheme &t) {
        return active || isHovered() ? t.colors.accentText : t.colors.textSecondary;
    });
}

#include "moc_header_controls.cpp"
