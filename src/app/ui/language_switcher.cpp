/*
 * Draws the learning languages from the cubit's state and turns taps into requests. A new state
 * discards the single content widget and builds another one, as a pill or as a list, so no widget
 * has to be brought up to date piece by piece. A tap on a language changes nothing here: it opens
 * the confirmation sheet, the sheet calls the cubit, and the resulting state comes back through
 * render(). The entries for adding a language go to the router instead.
 */
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "app/ui/language_switching.h"
#include "core/slot_guard.h"
#include "frame/i18n/transloco.h"
#include "frame/router/app_router.h"
#include "frame/state/active_languages_cubit.h"
#include "ui/flag_icon.h"
#include "ui/frame_button.h"
#include "ui/frame_menu.h"
#include "ui/progress_ring.h"
#include "ui/style/frame_tokens.h"
#include "ui/style/theme.h"
#include "ui/style/tokens.h"
#include "ui/themed_label.h"
#include "ui/window_overlay.h"

using namespace Qt::StringLiterals;

namespace {

// Shared by the loading list, the pill and the tile being switched to, so that their rings look
// alike.
constexpr int kSmallRing = 16;
constexpr qreal kSmallRingStroke = 2;

ProgressRing *smallRing() {
    return new ProgressRing({kSmallRing, kSmallRingStroke, Theme::current().colors.accentText});
}

// An accent circle holding a plus sign.
class AddBadge final : public QWidget {
public:
    AddBadge() {
        setFixedSize(FrameTokens::SideMenu::kAddCircle, FrameTokens::SideMenu::kAddCircle);
        // QWidget::update is overloaded, and qOverload<>() picks the form without arguments. The
        // colours are read while painting, so a repaint is all a theme change needs.
        connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::current().primary);
        painter.drawEllipse(QRectF(rect()));
        // The plus is inset by 5 pixels on each side: a circle 30 pixels wide leaves 20 for the
        // icon.
        Icons::paint(painter, Icon::add, QRectF(rect()).adjusted(5, 5, -5, -5),
                     Theme::current().onPrimary);
    }
};

}  // namespace

// The cubit and the router are kept as references, so both must outlive this widget.
LanguageSwitcher::LanguageSwitcher(Variant variant, ActiveLanguagesCubit &activeLanguages,
                                   AppRouter &router, QWidget *parent)
    : QWidget(parent), _variant(variant), _activeLanguages(activeLanguages), _router(router) {
    setObjectName(variant == Variant::Pill ? u"languageSwitcherPill"_s : u"languageSwitcherList"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(&activeLanguages, &ActiveLanguagesCubit::stateChanged, this, &LanguageSwitcher::render);
    // The pill stays through a language change, with the menu it may have open, and only says
    // its texts again; the list is made anew.
    connect(&Transloco::Notifier::instance(), &Transloco::Notifier::changed, this, [this] {
        // wordPill() has no guard of its own and gets one here, while render() already brings its
        // own.
        if (_variant == Variant::Pill)
            guardSlot(u"LanguageSwitcher", [this] { wordPill(_activeLanguages.state()); });
        else
            render(_activeLanguages.state());
    });
    // The signal reports later changes only, so the state that already holds is drawn by hand.
    render(activeLanguages.state());
}

void LanguageSwitcher::render(const ActiveLanguagesState &state) {
    guardSlot(u"LanguageSwitcher", [&] {
        // Deleting the widget also takes it out of the layout. The pointer is cleared at once, so
        // that if building the new content fails early, the next render does not delete the same
        // widget twice.
        delete _content;
        _content = nullptr;
        if (_variant == Variant::Pill)
            renderPill(state);
        else
            renderList(state);
    });
}

void LanguageSwitcher::renderPill(const ActiveLanguagesState &state) {
    // Without a current language there is no flag or code to show, and a round button leading to
    // the add-language page takes the pill's place.
    const std::optional<ActiveLanguage> current = state.current();
    if (!current) {
        auto *add = new FrameButton({.fill = hoverFill(), .radius = Tokens::Radius::kPill});
        add->setObjectName(u"addLanguageButton"_s);
        add->setFixedSize(FrameTokens::Header::kIconButtonSize,
                          FrameTokens::Header::kIconButtonSize);
        add->add(new FrameIcon(Icon::addCircleOutline, 22,
                               [](const AppTheme &t) { return t.colors.accentText; }),
                 0, Qt::AlignCenter);
        connect(add, &QAbstractButton::clicked, this, [this] {
            guardSlot(u"LanguageSwitcher",
                      [this] { _router.go(locationOf(RoutePaths::kAddLanguage)); });
        });
        _content = add;
        layout()->addWidget(add);
        // Has to follow the assignment of _content, since wordPill() works on whatever button is
        // stored there.
        wordPill(state);
        return;
    }
    FrameButton::Look look = {
        .fill = [](const AppTheme &t,
                   bool hovered) { return hovered ? t.colors.accentSoft : t.colors.glassFill; },
        .border = [](const AppTheme &t, bool) { return t.colors.borderSubtle; },
        .radius = Tokens::Radius::kPill,
        .padding = QMargins(Tokens::Space::kXs + 2, 0, Tokens::Space::kS, 0),
        .spacing = Tokens::Space::kXs + 2};
    auto *pill = new FrameButton(look);
    pill->setObjectName(u"learningLanguagePill"_s);
    pill->setFixedHeight(FrameTokens::Header::kPillHeight);
    pill->add(new FlagIcon(current->code, FrameTokens::Header::kFlagSize + 4,
                           FrameTokens::Header::kFlagSize + 4, Tokens::Radius::kPill));
    auto *code = new ThemedLabel(current->code.toUpper(), TextRole::labelLarge);
    code->setColorPicker([](const AppTheme &t) { return t.colors.textPrimary; });
    pill->add(code);
    // A running switch puts a ring where the down arrow would be, and the same value later blocks
    // the click.
    const bool switching = state.switchStatus.phase == SwitchPhase::Switching;
    if (switching)
        pill->add(smallRing());
    else
        pill->add(new FrameIcon(Icon::expandMore, 18,
                                [](const AppTheme &t) { return t.colors.textTertiary; }));
    // While a switch runs the pill does not react (without looking disabled).
    pill->setProperty("switching", switching);
    connect(pill, &QAbstractButton::clicked, this, [this, pill] {
        // The value is read from the button that was clicked. A new state builds a new pill, so it
        // belongs to the state this pill was drawn from.
        if (pill->property("switching").toBool()) return;
        guardSlot(u"LanguageSwitcher", [this, pill] { openPillMenu(pill); });
    });
    _content = pill;
    layout()->addWidget(pill);
    wordPill(state);
}

void LanguageSwitcher::wordPill(const ActiveLanguagesState &state) {
    // Both forms of the pill are buttons, so one cast serves them. It gives null when there is no
    // content, for example after a failed build, and then there is nothing to word.
    auto *button = qobject_cast<QAbstractButton *>(_content);
    if (!button) return;
    if (const std::optional<ActiveLanguage> current = state.current()) {
        const QString name = LanguageSwitching::displayName(current->code);
        button->setToolTip(Transloco::tr("language_switch.pill_tooltip"));
        button->setAccessibleName(
            Transloco::tr("language_switch.pill_semantics", {{u"name"_s, name}}));
        return;
    }
    // Reached without a current language: the button is the plus, and one text serves as tooltip
    // and accessible name.
    const QString tip = Transloco::tr("language_switch.add_tooltip");
    button->setToolTip(tip);
    button->setAccessibleName(tip);
}

void LanguageSwitcher::openPillMenu(QWidget *pill) {
    const ActiveLanguagesState &state = _activeLanguages.state();
    QList<FrameMenuEntry> entries;
    for (const ActiveLanguage &language : state.languages) {
        // The current language is listed but disabled, so the menu shows where the learner stands
        // without offering a switch to the same language.
        const bool isCurrent = state.currentCode == language.code;
        entries.append({.value = language.code,
                        .text = LanguageSwitching::displayName(language.code),
                        .flagCode = language.code,
                        .bold = isCurrent,
                        .checked = isCurrent,
                        .enabled = !isCurrent});
    }
    entries.append(FrameMenuEntry::divider());
    // This value shares the callback's string with the language codes, so it must never equal one
    // of them. The wording function looks the text up again in the language in force when it is
    // called.
    entries.append({.value = kAddLanguageValue.toString(),
                    .text = Transloco::tr("language_switch.learn_new"),
                    .icon = Icon::add,
                    .wording = [] { return Transloco::tr("language_switch.learn_new"); }});
    // The menu's callback may run after this widget is gone. The guarded pointer is then null and
    // the choice is dropped.
    QPointer<LanguageSwitcher> self(this);
    showFrameMenu(pill, entries, [self](const QString &value) {
        if (!self) return;
        guardSlot(u"LanguageSwitcher", [&] {
            // Tested first, because any other value is taken for a language code and handed to the
            // sheet.
            if (value == kAddLanguageValue) {
                self->_router.go(locationOf(RoutePaths::kAddLanguage));
                return;
            }
            showLanguageSwitchSheet(self, value, self->_activeLanguages);
        });
    });
}

void LanguageSwitcher::renderList(const ActiveLanguagesState &state) {
    auto *list = new QWidget;
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Tokens::Space::kXs);
    // Stored before the early return below, so that the loading list is also found and deleted by
    // the next render.
    _content = list;
    layout()->addWidget(list);
    // Until the first load ends the list is only a ring, without a caption, tiles or the add
    // entry.
    if (state.isInitialLoading) {
        column->addWidget(smallRing(), 0, Qt::AlignLeading);
        return;
    }
    auto *caption =
        new ThemedLabel(Transloco::tr("language_switch.learning_language"), TextRole::labelMedium);
    caption->setObjectName(u"learningLanguageCaption"_s);
    // The spacing is changed on a copy of the font, which has to be set on the label again to take
    // effect.
    QFont captionFont = caption->font();
    captionFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    caption->setFont(captionFont);
    caption->setColorPicker([](const AppTheme &t) { return t.colors.textTertiary; });
    caption->setContentsMargins(Tokens::Space::kS, 0, 0, Tokens::Space::kXs);
    column->addWidget(caption);

    // One running switch locks the whole list. With "de" current, "es" idle and "fr" the target,
    // all three tiles are disabled: "de" keeps its check mark and full strength, "fr" shows the
    // ring, and "es" and "fr" are faded.
    const bool isSwitching = state.switchStatus.phase == SwitchPhase::Switching;
    for (const ActiveLanguage &language : state.languages) {
        const bool isCurrent = state.currentCode == language.code;
        // An absent target equals no code, so no tile gets the ring in that case.
        const bool isSwitchingTo = isSwitching && state.switchStatus.targetCode == language.code;
        const QString name = LanguageSwitching::displayName(language.code);
        auto *tile = new FrameButton({.fill =
                                          [isCurrent](const AppTheme &t, bool hovered) {
                                              return isCurrent || hovered ? t.colors.accentSoft
                                                                          : QColor(Qt::transparent);
                                          },
                                      .radius = Tokens::Radius::kMedium,
                                      .padding = QMargins(Tokens::Space::kS, Tokens::Space::kS,
                                                          Tokens::Space::kM, Tokens::Space::kS),
                                      .spacing = Tokens::Space::kM,
                                      .fadeWhenDisabled = !isCurrent});
        tile->setObjectName(u"languageTile"_s);
        tile->setProperty("languageCode", language.code);
        tile->add(new FlagIcon(language.code, FrameTokens::SideMenu::kFlagWidth,
                               FrameTokens::SideMenu::kFlagHeight, Tokens::Radius::kSmall / 2));
        auto *texts = new QWidget;
        auto *textColumn = new QVBoxLayout(texts);
        textColumn->setContentsMargins(0, 0, 0, 0);
        textColumn->setSpacing(0);
        auto *title = new ThemedLabel(name, isCurrent ? TextRole::titleSmall : TextRole::bodyLarge);
        title->setColorPicker([](const AppTheme &t) { return t.colors.textPrimary; });
        textColumn->addWidget(title);
        textColumn->addWidget(new ThemedLabel(
            Transloco::tr("language_switch.level", {{u"level"_s, language.cefrLevel.toUpper()}}),
            TextRole::bodySmall));
        tile->add(texts, 1);
        // The ring is tested before the check mark, so a tile that is both target and current
        // shows the ring.
        if (isSwitchingTo) {
            tile->add(smallRing());
        } else if (isCurrent) {
            tile->add(new FrameIcon(Icon::checkCircle, 20,
                                    [](const AppTheme &t) { return t.colors.accentText; }));
        }
        if (isCurrent) {
            tile->setAccessibleName(
                Transloco::tr("language_switch.current_semantics", {{u"name"_s, name}}));
            // Being checkable and checked lets assistive tools report this tile as the selected
            // one. It is disabled below, so a click cannot uncheck it.
            tile->setCheckable(true);
            tile->setChecked(true);
        } else {
            tile->setAccessibleName(
                Transloco::tr("language_switch.switch_semantics", {{u"name"_s, name}}));
        }
        tile->setEnabled(!isSwitching && !isCurrent);
        // The handler carries its own copy, because language refers into a state that may have
        // been replaced by the time of the tap.
        const QString code = language.code;
        connect(tile, &QAbstractButton::clicked, this, [this, code] {
            guardSlot(u"LanguageSwitcher", [this, code] { onLanguageTap(code); });
        });
        column->addWidget(tile);
    }

    auto *add = new FrameButton({.fill = hoverFill(),
                                 .radius = Tokens::Radius::kMedium,
                                 .padding = QMargins(Tokens::Space::kS + 2, Tokens::Space::kS,
                                                     Tokens::Space::kM, Tokens::Space::kS),
                                 .spacing = Tokens::Space::kM});
    add->setObjectName(u"addLanguageTile"_s);
    add->add(new AddBadge);
    auto *addTitle =
        new ThemedLabel(Transloco::tr("language_switch.learn_new"), TextRole::titleSmall);
    addTitle->setColorPicker([](const AppTheme &t) { return t.colors.accentText; });
    add->add(addTitle, 1);
    add->setAccessibleName(addTitle->text());
    // Adding a language waits for a running switch too.
    add->setEnabled(!isSwitching);
    connect(add, &QAbstractButton::clicked, this,
            [this] { guardSlot(u"LanguageSwitcher", [this] { onAddLanguageTap(); }); });
    column->addWidget(add);
}

void LanguageSwitcher::onLanguageTap(const QString &code) {
    // Compares with the state at the time of the tap, not the one the tile was built from.
    if (_activeLanguages.state().currentCode == code) return;
    QWidget *context = this;
    // Inside a menu this list is a poor context for the sheet: if it went away with the menu, the
    // sheet's guarded pointer would be null and a confirmed switch would be dropped. The widget
    // the menu was opened for is used instead, or the window if there is none, and it is fetched
    // before the menu closes.
    if (WindowOverlay *menu = WindowOverlay::containing(this)) {
        context = menu->context() ? menu->context() : window();
        menu->close();
    }
    showLanguageSwitchSheet(context, code, _activeLanguages);
}

void LanguageSwitcher::onAddLanguageTap() {
    // A list that sits in no overlay has nothing to close and goes straight to the route.
    if (WindowOverlay *menu = WindowOverlay::containing(this)) menu->close();
    _router.go(locationOf(RoutePaths::kAddLanguage));
}
