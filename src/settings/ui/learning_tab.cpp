/*
 * Fills the learning tab with three cards: the active languages, the profile preferences and the
 * tutorial replay. The first two are permanent slots whose content is rebuilt whole whenever their
 * cubit reports a new state, while the replay card is built once. A choice goes out to a cubit,
 * the router or a callback in the services, and it shows here only when a new state comes back, so
 * the tab keeps no copy of the selection. The services are held by reference and must outlive the
 * tab.
 */
#include "settings/ui/learning_tab.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "account/user_profile_cubit.h"
#include "core/slot_guard.h"
#include "domain/language_constants.h"
#include "frame/i18n/transloco.h"
#include "frame/router/app_router.h"
#include "frame/state/active_languages_cubit.h"
#include "settings/settings_page_rules.h"
#include "settings/ui/settings_page_kit.h"
#include "ui/flag_icon.h"
#include "ui/snack_bar.h"
#include "ui/stylish_spinner.h"
#include "ui/wrap_layout.h"

using namespace Qt::StringLiterals;

namespace {

constexpr QStringView kLearningTabComponent = u"LearningTab";

// Replaces the widget held in slot's layout.
void replaceContentLearningTab(QWidget *slot, QWidget *content) {
    QLayout *layout = slot->layout();
    // Taking an item hands it to the caller, and a layout item doesn't own its widget, so the two
    // are disposed of separately.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *old = item->widget()) {
            // Deletion is deferred because a render can start inside the click of a button in the
            // old content, and deleting that button at once would destroy it while its signal is
            // still running. Hiding it first keeps it from showing beside the new content until
            // the event loop deletes it.
            old->hide();
            old->deleteLater();
        }
        delete item;
    }
    layout->addWidget(content);
}

QWidget *slotWidget() {
    auto *slot = new QWidget;
    auto *layout = new QVBoxLayout(slot);
    layout->setContentsMargins(0, 0, 0, 0);
    return slot;
}

// The focused control's name inside root, so a re-render can give the focus back.
QString focusedName(QWidget *root) {
    QWidget *focused = QApplication::focusWidget();
    // Gives an empty name when the focus is outside root, and also when the focused control has no
    // object name.
    return focused && root->isAncestorOf(focused) ? focused->objectName() : QString();
}

void restoreFocus(QWidget *root, const QString &name) {
    // A null name makes findChild match any widget, so without this return a render could pull the
    // focus in from elsewhere.
    if (name.isEmpty()) return;
    if (auto *again = root->findChild<QWidget *>(name)) again->setFocus(Qt::OtherFocusReason);
}

}  // namespace

// The compact choice is made once from the width passed in, so a later resize doesn't change the
// layout of an existing tab.
LearningTab::LearningTab(SettingsPageServices &services, int windowWidth, QWidget *parent)
    : QWidget(parent), _services(services), _compact(SettingsRules::isCompact(windowWidth)) {
    setObjectName(u"learningTab"_s);
    const SettingsPalette palette = SettingsPalette::of();
    QVBoxLayout *column = settingsScrollingColumn(this, _compact);
    const int padding = _compact ? 16 : 24;
    column->setSpacing(16);

    // The slot stays in its card for the life of the tab; renderLanguages() only swaps what is
    // inside it.
    _languages = slotWidget();
    column->addWidget(settingsCard(u"Learning languages"_s, std::nullopt, _languages, padding));
    _preferences = slotWidget();
    column->addWidget(settingsCard(Transloco::tr("settings.learning.card_title"), std::nullopt,
                                   _preferences, padding));

    auto *replay = new QWidget;
    auto *replayRow = new QHBoxLayout(replay);
    replayRow->setContentsMargins(0, 0, 0, 0);
    auto *texts = new QVBoxLayout;
    texts->addWidget(
        settingsText(Transloco::tr("settings.learning.replay_tutorials_label"), 15, 600));
    if (!_compact) {
        auto *subtitle = settingsText(Transloco::tr("settings.learning.replay_tutorials_subtitle"),
                                      13, 400, palette.textMuted());
        subtitle->setWordWrap(true);
        texts->addWidget(subtitle);
    }
    replayRow->addLayout(texts, 1);
    auto *button = new SettingsActionButton(Icon::replay, Transloco::tr("settings.learning.replay"),
                                            SettingsActionButton::Style::normal);
    button->setObjectName(u"replayTours"_s);
    connect(button, &QAbstractButton::clicked, this,
            [this] { guardSlot(kLearningTabComponent, [&] { replayTours(); }); });
    replayRow->addWidget(button);
    column->addWidget(settingsCard(Transloco::tr("settings.learning.tutorials_title"), std::nullopt,
                                   replay, padding));
    column->addStretch(1);

    connect(&_services.languages, &ActiveLanguagesCubit::stateChanged, this,
            [this](const ActiveLanguagesState &state) {
                guardSlot(kLearningTabComponent, [&] { renderLanguages(state); });
            });
    connect(&_services.profile, &UserProfileCubit::stateChanged, this,
            [this](const UserProfileState &state) {
                guardSlot(kLearningTabComponent, [&] { renderProfile(state); });
            });
    // Both slots are still empty here and the signals report only later changes, so the current
    // states are drawn by hand.
    renderLanguages(_services.languages.state());
    renderProfile(_services.profile.state());
}

// A missing or empty code reads as "not set". A known code gives the language's own name, and an
// unknown one is shown in capitals, so "xx" becomes "XX".
QString LearningTab::languageName(const std::optional<QString> &code) {
    if (!code || code->isEmpty()) return Transloco::tr("settings.learning.not_set");
    const std::optional<Language> language = LanguageConstants::getByCode(*code);
    return language ? language->nativeName : code->toUpper();
}

// Matching ignores case: "B1" is lowered to "b1" and looked up as
// proficiency_picker.levels.b1.title. A level outside the list has no such key to rely on, so it
// is shown in capitals instead.
QString LearningTab::proficiencyName(const std::optional<QString> &level) {
    if (!level || level->isEmpty()) return Transloco::tr("settings.learning.not_set");
    static const QStringList kLevels{u"a1"_s, u"a2"_s, u"b1"_s, u"b2"_s, u"c1"_s, u"c2"_s};
    const QString lower = level->toLower();
    if (kLevels.contains(lower))
        return Transloco::tr(u"proficiency_picker.levels." + lower + u".title");
    return level->toUpper();
}

void LearningTab::renderLanguages(const ActiveLanguagesState &state) {
    const QString focused = focusedName(_languages);
    const SettingsPalette palette = SettingsPalette::of();
    auto *panel = new QWidget;
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    // During the first load the card holds only a spinner, and the early return means no chip can
    // be clicked before the list is there.
    if (state.isInitialLoading) {
        auto *row = new QHBoxLayout;
        row->addWidget(new StylishSpinner(20));
        row->addStretch(1);
        auto *holder = new QWidget;
        holder->setFixedHeight(44);
        holder->setLayout(row);
        column->addWidget(holder);
        replaceContentLearningTab(_languages, panel);
        return;
    }
    // While a switch is running, each chip and the add button are disabled, so a second switch
    // can't be started from this card.
    const bool switching = state.switchStatus.phase == SwitchPhase::Switching;
    auto *chips = new QWidget;
    auto *wrap = new WrapLayout(chips, 10);
    for (const ActiveLanguage &language : state.languages) {
        const std::optional<Language> known = LanguageConstants::getByCode(language.code);
        // A known language with level "b1" reads like "Spanish · B1"; an unknown code "xx" reads
        // "XX · B1".
        const QString label =
            (known ? known->name : language.code.toUpper()) + u" · " + language.cefrLevel.toUpper();
        const bool current = state.currentCode == language.code;
        auto *chip =
            new SettingsActionButton(std::nullopt, label, SettingsActionButton::Style::normal);
        chip->setObjectName(u"languageChip_"_s + language.code);
        chip->setSelected(current);
        chip->setEnabled(!switching);
        // Only the language being switched to trades its flag for a spinner; the current chip
        // stays selected until the state names a new current code.
        const bool target = switching && state.switchStatus.targetCode == language.code;
        QWidget *lead = nullptr;
        if (target)
            lead = new StylishSpinner(16);
        else
            lead = new FlagIcon(FlagIcon::flagCodeFor(language.code), 20, 14, 3);
        // The flag or spinner is a plain child placed by hand, not part of a layout. It has to let
        // mouse events through, or clicks landing on it would not reach the chip, and the extra 24
        // pixels of minimum width make up for the space it takes.
        lead->setParent(chip);
        lead->setAttribute(Qt::WA_TransparentForMouseEvents);
        lead->move(10, 15);
        chip->setMinimumWidth(chip->sizeHint().width() + 24);
        // The current language's chip gets no click handler, so pressing it asks for nothing.
        if (!current) {
            // The code is copied because the loop's reference points into the state, which may
            // have been replaced by the time of the click.
            const QString code = language.code;
            connect(chip, &QAbstractButton::clicked, this, [this, code] {
                guardSlot(kLearningTabComponent, [&] {
                    // The callback is optional; without one the click does nothing. The selection
                    // isn't changed here but by the next state.
                    if (_services.askLanguageSwitch) _services.askLanguageSwitch(this, code);
                });
            });
        }
        wrap->addWidget(chip);
    }
    // Added after the loop, so it comes last and is still offered when the list of languages is
    // empty.
    auto *add =
        new SettingsActionButton(Icon::add, u"Add language"_s, SettingsActionButton::Style::normal);
    add->setObjectName(u"addLanguageChip"_s);
    add->setEnabled(!switching);
    connect(add, &QAbstractButton::clicked, this, [this] {
        guardSlot(kLearningTabComponent,
                  [&] { _services.router.go(locationOf(RoutePaths::kAddLanguage)); });
    });
    wrap->addWidget(add);
    column->addWidget(chips);
    auto *note =
        settingsText(u"Switch your active roadmap here, or add another language to learn."_s, 12,
                     400, palette.textMuted());
    note->setWordWrap(true);
    column->addWidget(note);
    replaceContentLearningTab(_languages, panel);
    restoreFocus(_languages, focused);
}

// Builds one labelled row around a value chip. A null edit makes the row read-only, and only then
// is the hint used. The description appears only in the wide layout, and the object name also
// serves as the stem for the hint label or lock icon.
QWidget *LearningTab::preferenceRow(const QString &name, const QString &label,
                                    const QString &description, const QString &value,
                                    const std::optional<QString> &flag, void (LearningTab::*edit)(),
                                    const QString &hint) {
    const SettingsPalette palette = SettingsPalette::of();
    auto *valueChip = new SettingsDropdown(value, flag.value_or(QString()));
    valueChip->setObjectName(name);
    // The name joins label and value, since the chip's own text is only the value and wouldn't say
    // which setting it belongs to.
    valueChip->setAccessibleName(label + u": " + value);
    if (edit) {
        connect(valueChip, &QAbstractButton::clicked, this,
                [this, edit] { guardSlot(kLearningTabComponent, [&] { (this->*edit)(); }); });
    } else {
        valueChip->setEnabled(false);
        valueChip->setFocusPolicy(Qt::NoFocus);
        valueChip->setToolTip(hint);
    }
    auto *row = new QWidget;
    auto *titleLabel = settingsText(label, 15, _compact ? 700 : 600);
    titleLabel->setWordWrap(true);
    if (_compact) {
        auto *column = new QVBoxLayout(row);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        column->addWidget(titleLabel);
        column->addWidget(valueChip);
        // The compact layout has no trailing icon, so the reason a row is locked is written out
        // below the chip.
        if (!edit && !hint.isEmpty()) {
            auto *hintLabel = settingsText(hint, 12, 400, palette.textMuted());
            hintLabel->setObjectName(name + u"Hint"_s);
            hintLabel->setWordWrap(true);
            column->addWidget(hintLabel);
        }
        return row;
    }
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    auto *texts = new QVBoxLayout;
    texts->addWidget(titleLabel);
    if (!description.isEmpty()) {
        auto *descriptionLabel = settingsText(description, 13, 400, palette.textMuted());
        descriptionLabel->setWordWrap(true);
        texts->addWidget(descriptionLabel);
    }
    line->addLayout(texts, 1);
    valueChip->setFixedWidth(220);
    line->addWidget(valueChip);
    // This label is added even when it stays empty. With its fixed 40 pixels and the chip's fixed
    // 220, the chips line up from row to row whether or not a row has an icon.
    auto *end = new QLabel;
    end->setFixedWidth(40);
    if (edit) {
        end->setPixmap(Icons::make(Icon::edit, palette.textSecondary(), 20).pixmap(20, 20));
        end->setAlignment(Qt::AlignCenter);
    } else if (!hint.isEmpty()) {
        end->setObjectName(name + u"Lock"_s);
        end->setPixmap(Icons::make(Icon::lock, palette.textMuted(), 20).pixmap(20, 20));
        end->setAlignment(Qt::AlignCenter);
        end->setToolTip(hint);
        end->setAccessibleName(hint);
    }
    line->addWidget(end);
    return row;
}

void LearningTab::renderProfile(const UserProfileState &state) {
    const QString focused = focusedName(_preferences);
    auto *rows = new QWidget;
    auto *column = new QVBoxLayout(rows);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(preferenceRow(u"nativeLanguage"_s, Transloco::tr("settings.native_language"),
                                    Transloco::tr("settings.general.language_you_speak"),
                                    languageName(state.nativeLanguageCode),
                                    state.nativeLanguageCode,
                                    &LearningTab::showNativeLanguagePicker, QString()));
    // Read-only: the target language is changed through the chips in the languages card, and the
    // hint points there.
    column->addWidget(preferenceRow(u"targetLanguage"_s, Transloco::tr("settings.target_language"),
                                    Transloco::tr("settings.general.language_you_learn"),
                                    languageName(state.targetLanguageCode),
                                    state.targetLanguageCode, nullptr,
                                    Transloco::tr("settings.learning.switch_languages_hint")));
    column->addWidget(preferenceRow(u"proficiencyLevel"_s,
                                    Transloco::tr("settings.learning.proficiency_level"), QString(),
                                    proficiencyName(state.cefrLevel), std::nullopt, nullptr,
                                    Transloco::tr("settings.learning.level_updates_hint")));
    // Only a missing goal falls back to the default; a stored 0 would be shown as 0. The goal
    // picker uses the same fallback, so its marked choice agrees with this row.
    const qint64 goal = state.dailyGoalMinutes.value_or(SettingsRules::kDefaultDailyGoal);
    column->addWidget(preferenceRow(
        u"dailyGoal"_s, Transloco::tr("settings.learning.daily_goal"), QString(),
        Transloco::tr("settings.learning.minutes_per_day", {{u"minutes"_s, QString::number(goal)}}),
        std::nullopt, &LearningTab::showDailyGoalPicker, QString()));
    replaceContentLearningTab(_preferences, rows);
    restoreFocus(_preferences, focused);
}

void LearningTab::showNativeLanguagePicker() {
    const UserProfileState &state = _services.profile.state();
    QList<SettingsChoice> choices;
    for (const Language &language : LanguageConstants::supportedLanguages()) {
        // Leaving out the target language keeps the user from picking the same language as both
        // native and target. With target "es", "es" is not offered; with no target set, the
        // comparison is false for each language and the full list appears.
        if (state.targetLanguageCode == language.code) continue;
        choices.append({language.code, language.nativeName, language.code,
                        state.nativeLanguageCode == language.code});
    }
    // The callback captures the cubit rather than the tab, so it doesn't depend on the tab still
    // existing when a choice is made.
    UserProfileCubit *profile = &_services.profile;
    openSettingsChoiceSheet(
        this, u"nativeLanguageSheet"_s, choices, [profile](const QString &code) {
            guardSlot(kLearningTabComponent, [&] { profile->setNativeLanguage(code); });
        });
}

void LearningTab::showDailyGoalPicker() {
    const qint64 goal =
        _services.profile.state().dailyGoalMinutes.value_or(SettingsRules::kDefaultDailyGoal);
    QList<SettingsChoice> choices;
    // Each choice carries its minutes as text, which the callback turns back into a number: 15
    // goes out as "15" and is stored as 15. If the current goal isn't among the choices, none is
    // marked.
    for (int minutes : SettingsRules::dailyGoalChoices())
        choices.append({QString::number(minutes),
                        Transloco::tr("settings.learning.minutes_per_day_long",
                                      {{u"minutes"_s, QString::number(minutes)}}),
                        QString(), minutes == goal});
    UserProfileCubit *profile = &_services.profile;
    openSettingsChoiceSheet(this, u"dailyGoalSheet"_s, choices, [profile](const QString &value) {
        guardSlot(kLearningTabComponent, [&] { profile->setDailyGoalMinutes(value.toLongLong()); });
    });
}

void LearningTab::replayTours() {
    // The callback is optional, and calling an empty std::function would throw.
    if (!_services.replayTours) return;
    // The completion may arrive after the tab is gone. The guarded pointer is then null and the
    // message is skipped, where a captured this would dangle.
    QPointer<LearningTab> self(this);
    _services.replayTours([self] {
        if (self)
            showGlassSnackBar(self, Icon::checkCircle, QColor::fromRgb(0xFF24B07E),
                              Transloco::tr("settings.learning.tutorials_reset"));
    });
}

#include "moc_learning_tab.cpp"
