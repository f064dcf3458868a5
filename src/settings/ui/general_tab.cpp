/*
 * Builds the settings page's profile, appearance, notifications, offline and account cards and
 * keeps them in step with the settings and theme cubits. The cards are made once, in the
 * constructor; from then on a click or slider move asks a cubit for a change, and the cubit's
 * stateChanged brings the new state back through render or renderTheme, which write it into the
 * widgets. The section builders must therefore run before the first render, which uses the widget
 * pointers they fill. Language, reminder time and account deletion go through a sheet or dialog
 * whose callback acts on the answer. After a deletion the router, not this tab, leads the user on,
 * because the tab may be gone by then.
 */
#include "settings/ui/general_tab.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QSlider>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>
#include <utility>

#include "core/slot_guard.h"
#include "domain/language_constants.h"
#include "domain/text/support_handle.h"
#include "frame/i18n/transloco.h"
#include "frame/router/app_router.h"
#include "frame/state/language_cubit.h"
#include "frame/state/theme_cubit.h"
#include "settings/settings_cubit.h"
#include "settings/settings_page_rules.h"
#include "settings/ui/settings_page_kit.h"
#include "ui/alert_dialog.h"
#include "ui/glass_container.h"
#include "ui/keyboard_access.h"
#include "ui/snack_bar.h"
#include "ui/style/theme.h"
#include "ui/vamu_button.h"

using namespace Qt::StringLiterals;

namespace {

constexpr QStringView kGeneralTabComponent = u"GeneralTab";
// The two bounds serve both as the slider's range and as the clamp in the slider's slot and in
// render; the three places must agree, or the slot would take a clamped value for a user's change.
constexpr int kMinFontSize = 14;
constexpr int kMaxFontSize = 32;
constexpr QRgb kConfirmRed = 0xFFD32F2F;
constexpr QRgb kCopiedGreen = 0xFF24B07E;

// The interface languages in the order offered, each by its own name.
struct InterfaceLanguage {
    const char16_t *code;
    const char16_t *name;
};
// The language sheet lists these entries in this order, and selectedLanguage and languageName
// search the same table, so an entry added here appears in all three. The strings must stay
// null-terminated, since their length is found by scanning for the end.
constexpr InterfaceLanguage kInterfaceLanguages[] = {
    {u"sq", u"Shqip"},    {u"ar", u"العربية"},   {u"zh", u"中文"},     {u"en", u"English"},
    {u"fr", u"Français"}, {u"de", u"Deutsch"},   {u"el", u"Ελληνικά"}, {u"it", u"Italiano"},
    {u"ja", u"日本語"},   {u"pt", u"Português"}, {u"ru", u"Русский"},  {u"es", u"Español"},
};

// The code selected for a stored value: one of the twelve, else English.
QString selectedLanguage(const QString &stored) {
    // The comparison is exact, so a code in the table has to be spelled the way normalize returns
    // it; otherwise a stored choice of that language would fall through to English.
    const QString code = LanguageConstants::normalize(stored);
    for (const InterfaceLanguage &language : kInterfaceLanguages)
        if (code == QStringView(language.code)) return code;
    // This code has to stay in the table: the dropdown looks its name up by it, and the sheet
    // marks the current choice by comparing with it.
    return u"en"_s;
}

QString languageName(const QString &code) {
    for (const InterfaceLanguage &language : kInterfaceLanguages)
        if (code == QStringView(language.code)) return QString::fromUtf16(language.name);
    // Not reached for codes that come from selectedLanguage, as those are in the table; another
    // code is shown as it is instead of as an empty label.
    return code;
}

// The avatar: a pale grey account circle (no picture is loaded from the network).
class Avatar final : public QWidget {
public:
    explicit Avatar(int diameter) { setFixedSize(diameter, diameter); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        Icons::paint(painter, Icon::accountCircle, QRectF(rect()), QColor::fromRgb(0xFFCBD5E1));
    }
};

// The box starts without a parent and takes over the given widgets as they are added, so the
// caller has to place the box in a layout or container that then owns the whole group.
QWidget *hbox(std::initializer_list<QWidget *> widgets, int spacing) {
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    for (QWidget *widget : widgets) row->addWidget(widget);
    return box;
}

// The router learns of the sign-out on its own: until it has sent the user to the sign-in
// page, the landing page would still be redirected to the dashboard.
void leaveForLandingOnceSignedOut(AppRouter &router) {
    // Being on the sign-in page is taken as the sign that the router has handled the sign-out.
    // Only the path part of the location is compared.
    const auto signedOut = [&router] {
        return AppLocation::path(router.location()) == RoutePaths::kLogin;
    };
    // The redirect may already have happened when the deletion reports its end. No further stack
    // change need follow then, so waiting for one could wait forever.
    if (signedOut()) {
        router.go(locationOf(RoutePaths::kRoot));
        return;
    }
    // The slot has to disconnect itself, but its connection handle exists only once connect has
    // returned. The shared pointer is captured empty and filled by the assignment, so the slot
    // finds the handle in it when it runs later.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(&router, &AppRouter::stackChanged, &router,
                                   [&router, signedOut, connection] {
                                       guardSlot(kGeneralTabComponent, [&] {
                                           // Stack changes that lead anywhere but the sign-in page
                                           // are let pass, and the connection stays in place for
                                           // the next one.
                                           if (!signedOut()) return;
                                           // Disconnecting comes before go, so that a stack change
                                           // caused by go itself does not enter this slot again.
                                           QObject::disconnect(*connection);
                                           router.go(locationOf(RoutePaths::kRoot));
                                       });
                                   });
}

}  // namespace

// Compact and wide are decided once from the width passed in; nothing here rearranges the cards
// later, so another layout needs a new tab. Wide affects only whether appearance and notifications
// share a row, while compact is handed to each section for its sizes and paddings.
GeneralTab::GeneralTab(SettingsPageServices &services, int windowWidth, QWidget *parent)
    : QWidget(parent), _services(services), _compact(SettingsRules::isCompact(windowWidth)) {
    setObjectName(u"generalTab"_s);
    const bool wide = SettingsRules::isWide(windowWidth);
    QVBoxLayout *column = settingsScrollingColumn(this, _compact);
    column->setSpacing(18);
    column->addWidget(profileCard(_compact));
    // Both sections are built before the layout is chosen, since the same two cards go either side
    // by side with equal stretch or one below the other.
    QWidget *appearance = appearanceSection(_compact);
    QWidget *notifications = notificationsSection(_compact);
    if (wide) {
        auto *pair = new QHBoxLayout;
        pair->setSpacing(18);
        pair->addWidget(appearance, 1);
        pair->addWidget(notifications, 1);
        column->addLayout(pair);
    } else {
        column->addWidget(appearance);
        column->addWidget(notifications);
    }
    column->addWidget(offlineSection(_compact));
    column->addWidget(accountSection(_compact));
    column->addStretch(1);

    // The tab is the context object of both connections, so they end with it and a cubit that
    // lives longer does not call into a destroyed tab.
    connect(&_services.settings, &SettingsCubit::stateChanged, this,
            [this](const SettingsState &state) {
                guardSlot(kGeneralTabComponent, [&] { render(state); });
            });
    connect(&_services.theme, &ThemeCubit::stateChanged, this, [this](const ThemeState &state) {
        guardSlot(kGeneralTabComponent, [&] { renderTheme(state); });
    });
    // Has to be set before the first render, which ends in onDeletionSettled. With the current
    // value stored, that render sees no change: a tab opened during a running deletion compares
    // true with true and stays silent until the deletion really ends.
    _wasDeleting = _services.settings.state().isDeletingAccount;
    // The signals report later changes only, so the current state of both cubits is rendered by
    // hand to fill the widgets that were built empty.
    render(_services.settings.state());
    renderTheme(_services.theme.state());
}

// Lays out the avatar beside two empty labels, which render fills with the name and e-mail
// address; the texts take the width that the avatar leaves.
QWidget *GeneralTab::profileCard(bool compact) {
    const SettingsPalette palette = SettingsPalette::of();
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    row->addWidget(new Avatar(compact ? 60 : 72));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    _name = settingsText(QString(), compact ? 20 : 24, 700);
    _name->setObjectName(u"profileName"_s);
    _email = settingsText(QString(), 14, 400, palette.textMuted());
    _email->setObjectName(u"profileEmail"_s);
    texts->addWidget(_name);
    texts->addWidget(_email);
    row->addLayout(texts, 1);
    GlassContainer::Look look;
    const int padding = compact ? 16 : 24;
    look.padding = QMargins(padding, padding, padding, padding);
    look.color = palette.cardBg();
    look.borderColor = palette.cardBorder();
    auto *card = new GlassContainer(box, look);
    card->setObjectName(u"profileCard"_s);
    return card;
}

QWidget *GeneralTab::appearanceSection(bool compact) {
    const SettingsPalette palette = SettingsPalette::of();
    auto *rows = new QWidget;
    auto *column = new QVBoxLayout(rows);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    _language = new SettingsDropdown(QString(), QString());
    _language->setObjectName(u"interfaceLanguage"_s);
    connect(_language, &QAbstractButton::clicked, this,
            [this] { guardSlot(kGeneralTabComponent, [&] { chooseLanguage(); }); });
    column->addWidget(settingsRow(Transloco::tr("settings.interface_language"),
                                  u"Language used across menus and buttons."_s, _language, false,
                                  compact));

    _light = new SettingsActionButton(Icon::lightMode, Transloco::tr("settings.theme_light"),
                                      SettingsActionButton::Style::tab);
    _light->setObjectName(u"themeLight"_s);
    _light->setIconOnly(true);
    _dark = new SettingsActionButton(Icon::darkMode, Transloco::tr("settings.theme_dark"),
                                     SettingsActionButton::Style::tab);
    _dark->setObjectName(u"themeDark"_s);
    _dark->setIconOnly(true);
    // Each button passes on which half was tapped, true for light; toggleTheme compares that with
    // the theme on show. The selected look is set by renderTheme from the theme state.
    connect(_light, &QAbstractButton::clicked, this,
            [this] { guardSlot(kGeneralTabComponent, [&] { toggleTheme(true); }); });
    connect(_dark, &QAbstractButton::clicked, this,
            [this] { guardSlot(kGeneralTabComponent, [&] { toggleTheme(false); }); });
    column->addWidget(settingsRow(Transloco::tr("settings.theme"),
                                  u"Switch between light and dark."_s, hbox({_light, _dark}, 6),
                                  false, false));

    _fontSize = new QSlider(Qt::Horizontal);
    _fontSize->setObjectName(u"readingTextSize"_s);
    _fontSize->setRange(kMinFontSize, kMaxFontSize);
    _fontSize->setSingleStep(1);
    _fontSize->setPageStep(2);
    _fontSize->setFocusPolicy(Qt::StrongFocus);
    _fontSize->setAccessibleName(Transloco::tr("settings.reading_text_size"));
    _fontSize->setProperty(KeyboardAccess::kFocusRing, true);
    _fontSizeText = settingsText(QString(), 13, 600, palette.textSecondary());
    _fontSizeText->setObjectName(u"readingTextSizeValue"_s);
    _fontSizeText->setMinimumWidth(40);
    auto *sizeControl =
        hbox({settingsText(u"A"_s, 12, 600, palette.textSecondary()), _fontSize, _fontSizeText}, 8);
    sizeControl->setFixedWidth(compact ? 180 : 232);
    connect(_fontSize, &QSlider::valueChanged, this, [this](int value) {
        guardSlot(kGeneralTabComponent, [&] {
            // Compares with the slider position that the stored size maps to, so that a value
            // which merely mirrors the state is not written back. A stored 17.6 maps to 18, and a
            // report of 18 returns here; moving to 19 is passed on and stored.
            if (value == qRound(std::clamp(_services.settings.state().readingFontSize,
                                           double(kMinFontSize), double(kMaxFontSize))))
                return;
            _services.settings.setReadingFontSize(value);
        });
    });
    column->addWidget(settingsRow(Transloco::tr("settings.reading_text_size"),
                                  u"Font size used in lessons and reading."_s, sizeControl, true,
                                  compact));
    return settingsCard(u"Appearance"_s, Icon::contrast, rows, compact ? 16 : 20);
}

QWidget *GeneralTab::notificationsSection(bool compact) {
    auto *rows = new QWidget;
    auto *column = new QVBoxLayout(rows);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _reminder = new SettingsDropdown(QString());
    _reminder->setObjectName(u"reminderTime"_s);
    connect(_reminder, &QAbstractButton::clicked, this,
            [this] { guardSlot(kGeneralTabComponent, [&] { pickReminderTime(); }); });
    column->addWidget(settingsRow(u"Daily practice reminder"_s,
                                  u"A nudge to keep your streak alive."_s, _reminder, false,
                                  false));

    SettingsCubit *settings = &_services.settings;
    // Makes one switch row and returns its toggle. The setter is moved into the click handler,
    // which keeps it for as long as the button lives. The name also yields the row's name, so
    // "pushToggle" gives "pushToggleRow".
    const auto add = [&](const QString &name, const QString &title, const QString &subtitle,
                         std::function<void(bool)> set, bool last) {
        auto *button = new SettingsToggle(false);
        button->setObjectName(name);
        button->setAccessibleName(title);
        // The toggle has already flipped itself; the holder is asked for what it now shows.
        connect(button, &QAbstractButton::clicked, this, [button, set = std::move(set)] {
            guardSlot(kGeneralTabComponent, [&] { set(button->isChecked()); });
        });
        column->addWidget(settingsRow(title, subtitle, button, last, false, name + u"Row"_s));
        return button;
    };
    _local = add(
        u"localReminderToggle"_s, u"On-device reminder"_s,
        u"Schedule a daily reminder on this device."_s,
        [settings](bool on) { settings->setLocalReminderEnabled(on); }, false);
    _push = add(
        u"pushToggle"_s, u"Push reminders"_s,
        u"Allow Vamu to send practice reminders on this device."_s,
        [settings](bool on) { settings->setPushNotificationsEnabled(on); }, false);
    _streak = add(
        u"streakAlertsToggle"_s, u"Streak alerts"_s, u"Warn me before my streak expires."_s,
        [settings](bool on) { settings->setStreakAlertsEnabled(on); }, false);
    _reviewDue = add(
        u"reviewDueToggle"_s, u"Review-due reminders"_s,
        u"Nudge me when saved words are ready to review."_s,
        [settings](bool on) { settings->setReviewDueAlertsEnabled(on); }, false);
    _emailReminders = add(
        u"emailRemindersToggle"_s, u"Email reminders"_s, u"Streak and review reminders by email."_s,
        [settings](bool on) { settings->setEmailRemindersEnabled(on); }, true);
    // The labels were made inside settingsRow, so they are fetched by name: the row name from add
    // followed by "Subtitle". Renaming a toggle above means changing these strings too; a failed
    // search gives null, which render checks for.
    _localSubtitle = rows->findChild<QLabel *>(u"localReminderToggleRowSubtitle"_s);
    _pushSubtitle = rows->findChild<QLabel *>(u"pushToggleRowSubtitle"_s);
    return settingsCard(u"Notifications"_s, Icon::notifications, rows, compact ? 16 : 20);
}

QWidget *GeneralTab::offlineSection(bool compact) {
    auto *manage = new SettingsActionButton(Icon::cloudDownload, u"Manage"_s,
                                            SettingsActionButton::Style::normal);
    manage->setObjectName(u"manageDownloads"_s);
    connect(manage, &QAbstractButton::clicked, this, [this] {
        guardSlot(kGeneralTabComponent, [&] {
            // The page is looked for at the moment of the click by climbing from this tab's
            // parent, so the tab needs no pointer to it. The first SettingsPage found opens its
            // panel and ends the search; with none above, the click does nothing.
            for (QWidget *up = parentWidget(); up; up = up->parentWidget())
                if (auto *page = qobject_cast<SettingsPage *>(up)) return page->openOfflinePanel();
        });
    });
    QWidget *row =
        settingsRow(u"Manage downloads"_s, u"Download lessons for offline use and free up space."_s,
                    manage, true, compact);
    return settingsCard(u"Offline content"_s, Icon::cloudDownload, row, compact ? 16 : 20);
}

QWidget *GeneralTab::accountSection(bool compact) {
    const SettingsPalette palette = SettingsPalette::of();
    auto *rows = new QWidget;
    auto *column = new QVBoxLayout(rows);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *chip = new QWidget;
    chip->setObjectName(u"supportHandleChip"_s);
    auto *chipRow = new QHBoxLayout(chip);
    chipRow->setContentsMargins(0, 0, 0, 0);
    chipRow->setSpacing(8);
    auto *badge = settingsText(u"#"_s, 14, 700, QColor::fromRgb(SettingsPalette::kAccentEnd));
    _handle = settingsText(QString(), 14, 700);
    _handle->setObjectName(u"supportHandle"_s);
    // Lets the user mark the handle with the mouse and copy it by hand, besides using the button.
    _handle->setTextInteractionFlags(Qt::TextSelectableByMouse);
    _copy = new SettingsActionButton(Icon::contentCopy, Transloco::tr("settings.copy"),
                                     SettingsActionButton::Style::normal);
    _copy->setObjectName(u"copySupportHandle"_s);
    chipRow->addWidget(badge);
    chipRow->addWidget(_handle, 1);
    chipRow->addWidget(_copy);
    // On compact windows the chip is left free to take the width its row gives it.
    if (!compact) chip->setFixedWidth(280);
    connect(_copy, &QAbstractButton::clicked, this,
            [this] { guardSlot(kGeneralTabComponent, [&] { copyHandle(); }); });
    _handleRow =
        settingsRow(Transloco::tr("settings.support_handle"),
                    u"Share this with support to identify your account."_s, chip, true, compact);
    column->addWidget(_handleRow);
    column->addSpacing(16);

    _signOut = new SettingsActionButton(Icon::logout, Transloco::tr("settings.sign_out"),
                                        SettingsActionButton::Style::normal);
    _signOut->setObjectName(u"signOutButton"_s);
    _delete =
        new SettingsActionButton(Icon::deleteIcon, Transloco::tr("settings.delete_account.button"),
                                 SettingsActionButton::Style::danger);
    _delete->setObjectName(u"deleteAccountButton"_s);
    connect(_signOut, &QAbstractButton::clicked, this,
            [this] { guardSlot(kGeneralTabComponent, [&] { _services.settings.signOut(); }); });
    connect(_delete, &QAbstractButton::clicked, this,
            [this] { guardSlot(kGeneralTabComponent, [&] { confirmAccountDeletion(); }); });
    auto *buttons = new QWidget;
    // The two layouts are different classes, and the conditional expression needs one common type,
    // hence the casts to their base. Passing the widget to the constructor already installs the
    // layout on it.
    QBoxLayout *buttonLayout = compact ? static_cast<QBoxLayout *>(new QVBoxLayout(buttons))
                                       : static_cast<QBoxLayout *>(new QHBoxLayout(buttons));
    buttonLayout->setContentsMargins(0, 0, 0, 0);
    buttonLayout->setSpacing(12);
    buttonLayout->addWidget(_signOut, 1);
    buttonLayout->addWidget(_delete, 1);
    column->addWidget(buttons);
    _deletionError = settingsText(QString(), 12, 400, palette.dangerText());
    _deletionError->setObjectName(u"accountDeletionError"_s);
    _deletionError->setWordWrap(true);
    column->addSpacing(12);
    // The label starts empty and takes its text and visibility from render, so it appears only
    // while the state carries a deletion error.
    column->addWidget(_deletionError);
    return settingsCard(Transloco::tr("settings.account"), Icon::shield, rows, compact ? 16 : 20);
}

// Writes the whole state into the widgets each time, whatever part of it changed. It may therefore
// run often and must not trigger the setters again, which is why the slider is updated quietly and
// the toggles listen to clicked.
void GeneralTab::render(const SettingsState &state) {
    _name->setText(state.userName.value_or(Transloco::tr("settings.account")));
    _email->setText(state.userEmail.value_or(QString()));
    _email->setVisible(state.userEmail.has_value());

    const QString language = selectedLanguage(state.uiLanguageCode);
    _language->setText(languageName(language));
    _language->setAccessibleName(Transloco::tr("settings.interface_language") + u": " +
                                 languageName(language));

    const int shownSize =
        qRound(std::clamp(state.readingFontSize, double(kMinFontSize), double(kMaxFontSize)));
    // While the user holds the handle, states arriving from the drag itself must not pull it away
    // from the pointer.
    if (!_fontSize->isSliderDown() && _fontSize->value() != shownSize) {
        // Without the blocker setValue would emit valueChanged and run the slot that stores sizes,
        // although this value came from the store.
        const QSignalBlocker quiet(_fontSize);
        _fontSize->setValue(shownSize);
    }
    // The label tells the stored size rounded but not clamped, so it follows the state even while
    // the slider is held.
    _fontSizeText->setText(QString::number(qRound(state.readingFontSize)) + u"px"_s);

    _reminder->setText(SettingsRules::reminderTimeText(state.reminderMinuteOfDay));
    _reminder->setAccessibleName(u"Daily practice reminder: "_s + _reminder->text());
    const QString denied = u"Permission is blocked in your system settings."_s;
    // The plain subtitles repeat the wording given in notificationsSection, because this replaces
    // the text on each render; a change of wording has to be made in both places.
    if (_localSubtitle)
        _localSubtitle->setText(state.notificationPermissionDenied
                                    ? denied
                                    : u"Schedule a daily reminder on this device."_s);
    if (_pushSubtitle)
        _pushSubtitle->setText(state.notificationPermissionDenied
                                   ? denied
                                   : u"Allow Vamu to send practice reminders on this device."_s);
    // setChecked emits toggled but not clicked, and the setters hang on clicked, so showing a
    // state does not send it back to the cubit. It also puts right a toggle that flipped on a
    // click when the next state says otherwise.
    _local->setChecked(state.localReminderEnabled);
    _push->setChecked(state.pushNotificationsEnabled);
    _streak->setChecked(state.streakAlertsEnabled);
    _reviewDue->setChecked(state.reviewDueAlertsEnabled);
    _emailReminders->setChecked(state.emailRemindersEnabled);

    // Without a user there is nothing to derive a handle from, so the whole row is hidden and the
    // label's text is left alone.
    _handleRow->setVisible(state.userId.has_value());
    if (state.userId) _handle->setText(deriveSupportHandle(*state.userId));
    // Both buttons are locked while a deletion runs, so neither a sign-out nor a second deletion
    // can be started from here in the meantime.
    _signOut->setEnabled(!state.isDeletingAccount);
    _delete->setEnabled(!state.isDeletingAccount);
    const QString deleteLabel =
        Transloco::tr(state.isDeletingAccount ? "settings.delete_account.deleting"
                                              : "settings.delete_account.button");
    _delete->setText(deleteLabel);
    _delete->setAccessibleName(deleteLabel);
    _deletionError->setText(state.accountDeletionError.value_or(QString()));
    _deletionError->setVisible(state.accountDeletionError.has_value());
    onDeletionSettled(state);
}

// A deletion that ended without success is told in a message bar too.
void GeneralTab::onDeletionSettled(const SettingsState &state) {
    // The old flag is read and replaced in one step on each render, before any return, so that one
    // deletion yields at most one message.
    const bool wasDeleting = std::exchange(_wasDeleting, state.isDeletingAccount);
    // Only the change from true to false with a user still present counts as a failure. True to
    // true is a deletion still running, false to false is an ordinary update, and a missing user
    // means the account is no longer signed in.
    if (!wasDeleting || state.isDeletingAccount || !state.userId) return;
    // The general text covers a failure that left no message in the state; the label under the
    // buttons stays hidden in that case.
    const QString text =
        state.accountDeletionError.value_or(Transloco::tr("settings.delete_account.error"));
    showGlassSnackBar(this, Icon::errorOutline, QColor::fromRgb(0xFFEF4444), text);
}

void GeneralTab::renderTheme(const ThemeState &state) {
    // The System mode is resolved to what the platform prefers at this moment, so one of the two
    // buttons is marked as selected in every mode.
    const bool dark = state.themeMode == ThemeMode::Dark ||
                      (state.themeMode == ThemeMode::System && Theme::systemPrefersDark());
    _light->setSelected(!dark);
    _dark->setSelected(dark);
}

void GeneralTab::chooseLanguage() {
    // Goes through the same fallback as render, so the sheet marks the language that the dropdown
    // shows, even when the stored code is not in the table.
    const QString current = selectedLanguage(_services.settings.state().uiLanguageCode);
    QList<SettingsChoice> choices;
    for (const InterfaceLanguage &language : kInterfaceLanguages) {
        const QString code = QString::fromUtf16(language.code);
        choices.append({code, QString::fromUtf16(language.name), QString(), code == current});
    }
    SettingsCubit *settings = &_services.settings;
    LanguageCubit *interfaceLanguage = &_services.language;
    // The callback holds the two cubits and not the tab, so it does not depend on the tab still
    // being there when a language is picked. Both are told: the settings cubit, whose state this
    // page renders, and the language cubit that switches the interface.
    openSettingsChoiceSheet(this, u"interfaceLanguageSheet"_s, choices,
                            [settings, interfaceLanguage](const QString &code) {
                                guardSlot(kGeneralTabComponent, [&] {
                                    settings->setUiLanguage(code);
                                    interfaceLanguage->changeLanguage(code);
                                });
                            });
}

void GeneralTab::toggleTheme(bool lightTapped) {
    const bool darkShown = _dark->isSelected();
    // Only a tap on the half not on show changes anything. Light tapped while dark shows is true
    // against true and goes on to Light; dark tapped while dark shows is false against true and
    // returns. In System mode a tap on the half already shown thus leaves System in place.
    if (lightTapped != darkShown) return;
    _services.theme.setTheme(darkShown ? ThemeMode::Light : ThemeMode::Dark);
}

void GeneralTab::copyHandle() {
    const std::optional<QString> userId = _services.settings.state().userId;
    if (!userId) return;
    // The handle is derived from the user id with the same function render uses, so the copied
    // text equals the one displayed.
    QGuiApplication::clipboard()->setText(deriveSupportHandle(*userId));
    _copy->setText(Transloco::tr("settings.copied"));
    _copy->setAccessibleName(_copy->text());
    QPalette palette = _copy->palette();
    palette.setColor(QPalette::ButtonText, QColor::fromRgb(kCopiedGreen));
    _copy->setPalette(palette);
    ++_copies;
    // With the tab as context the timer's callback is dropped if the tab is destroyed within the
    // 1.4 seconds, so it cannot touch a deleted button.
    QTimer::singleShot(1400, this, [this] {
        guardSlot(kGeneralTabComponent, [&] {
            _copy->setText(Transloco::tr("settings.copy"));
            _copy->setAccessibleName(_copy->text());
        });
    });
}

void GeneralTab::pickReminderTime() {
    // Minutes of a day run from 0 to 1439, which is 23:59. The clamp keeps QTime valid for any
    // stored number: 1170 gives 19 and 30, so 19:30, while 5000 becomes 1439.
    const int minute = std::clamp(_services.settings.state().reminderMinuteOfDay, 0, 1439);
    auto *card = new QWidget;
    card->setObjectName(u"reminderTimePicker"_s);
    auto *column = new QVBoxLayout(card);
    column->setSpacing(16);
    column->addWidget(settingsText(u"Daily practice reminder"_s, 18, 700));
    auto *time = new QTimeEdit(QTime(minute / 60, minute % 60));
    time->setObjectName(u"reminderTimeEdit"_s);
    time->setDisplayFormat(u"h:mm AP"_s);
    time->setAccessibleName(u"Reminder time"_s);
    column->addWidget(time);
    auto *cancel = new VamuButton(Transloco::tr("common.cancel"), VamuButton::Variant::Text);
    cancel->setObjectName(u"reminderTimeCancel"_s);
    auto *ok = new VamuButton(u"OK"_s, VamuButton::Variant::Filled);
    ok->setObjectName(u"reminderTimeOk"_s);
    column->addLayout(settingsDialogActions(cancel, ok));
    SettingsCubit *settings = &_services.settings;
    const QPointer<AlertDialog> dialog =
        showSettingsDialog(this, card, 340, cancel, [settings](std::optional<QString> value) {
            guardSlot(kGeneralTabComponent, [&] {
                if (!value) return;
                // The dialog hands its answer over as text, so the time travels as "HH:mm"
                // whatever the display format: 7:30 PM is passed as "19:30" and stored as 19 * 60
                // + 30 = 1170. This format and the one in the OK handler must stay the same.
                const QTime chosen = QTime::fromString(*value, u"HH:mm"_s);
                if (chosen.isValid())
                    settings->setReminderMinuteOfDay(chosen.hour() * 60 + chosen.minute());
            });
        });
    // Connected only after the dialog is shown, because the handler needs its pointer. The
    // QPointer turns null when the dialog is destroyed, which the check before finish relies on.
    connect(ok, &QAbstractButton::clicked, card, [dialog, time] {
        guardSlot(kGeneralTabComponent, [&] {
            if (dialog) dialog->finish(time->time().toString(u"HH:mm"_s));
        });
    });
    time->setFocus(Qt::OtherFocusReason);
}

void GeneralTab::confirmAccountDeletion() {
    const SettingsPalette palette = SettingsPalette::of();
    auto *card = new QWidget;
    card->setObjectName(u"deleteAccountDialog"_s);
    auto *column = new QVBoxLayout(card);
    column->setSpacing(0);
    auto *title = settingsText(Transloco::tr("settings.delete_account.title"), 20, 700);
    title->setWordWrap(true);
    column->addWidget(title);
    column->addSpacing(16);
    for (const char *key :
         {"settings.delete_account.body", "settings.delete_account.retention_note_free"}) {
        auto *text = settingsText(Transloco::tr(key), 14, 400, palette.textSecondary());
        text->setWordWrap(true);
        column->addWidget(text);
        column->addSpacing(16);
    }
    auto *prompt = settingsText(Transloco::tr("settings.delete_account.type_prompt"), 12, 500,
                                palette.textSecondary());
    prompt->setWordWrap(true);
    column->addWidget(prompt);
    column->addSpacing(8);
    // The word comes from the translations, so the text to be typed depends on the interface
    // language. The placeholder and the comparison use this one copy and cannot drift apart.
    const QString word = Transloco::tr("settings.delete_account.confirm_word");
    auto *field = new QLineEdit;
    field->setObjectName(u"deleteAccountField"_s);
    field->setPlaceholderText(word);
    field->setAccessibleName(prompt->text());
    column->addWidget(field);
    column->addSpacing(20);
    auto *cancel =
        new VamuButton(Transloco::tr("settings.delete_account.cancel"), VamuButton::Variant::Text);
    cancel->setObjectName(u"deleteAccountCancel"_s);
    auto *confirm = new VamuButton(Transloco::tr("settings.delete_account.confirm"),
                                   VamuButton::Variant::Filled);
    confirm->setObjectName(u"deleteAccountConfirm"_s);
    confirm->setAccent(QColor::fromRgb(kConfirmRed));
    // The field starts empty and textChanged fires only on an edit, so the button has to be
    // disabled by hand at first.
    confirm->setEnabled(false);
    column->addLayout(settingsDialogActions(cancel, confirm));
    // Checked again on each edit, so a word that matched and was then altered disables the button
    // once more.
    connect(field, &QLineEdit::textChanged, confirm, [confirm, word](const QString &typed) {
        guardSlot(kGeneralTabComponent,
                  [&] { confirm->setEnabled(SettingsRules::confirmationMatches(typed, word)); });
    });
    // The tab may be destroyed while the dialog is open. The callback therefore holds a QPointer,
    // which becomes null then, and reaches the services only after testing it.
    QPointer<GeneralTab> self(this);
    const QPointer<AlertDialog> dialog =
        showSettingsDialog(this, card, 440, cancel, [self](std::optional<QString> value) {
            guardSlot(kGeneralTabComponent, [&] {
                // A closed tab starts nothing.
                if (value != u"yes"_s || !self) return;
                // The signed-out redirect closes this page before the deletion ends, so the
                // router itself takes the deleted user on to the landing page.
                AppRouter *router = &self->_services.router;
                // Connected before deleteAccount is called, so that an end reported during the
                // call is not missed. The connection serves one report, failed or not; each
                // confirmed attempt makes its own, and they do not pile up over repeated tries.
                QObject::connect(
                    &self->_services.settings, &SettingsCubit::accountDeletionFinished, router,
                    [router](bool deleted) {
                        guardSlot(kGeneralTabComponent, [&] {
                            if (deleted) leaveForLandingOnceSignedOut(*router);
                        });
                    },
                    Qt::SingleShotConnection);
                self->_services.settings.deleteAccount();
            });
        });
    if (dialog) dialog->setDismissible(false);
    // Only the exact answer "yes" starts the deletion in the callback above; no answer or a
    // different one is ignored there.
    connect(confirm, &QAbstractButton::clicked, card, [dialog, confirm] {
        guardSlot(kGeneralTabComponent, [&] {
            if (dialog && confirm->isEnabled()) dialog->finish(u"yes"_s);
        });
    });
    // Enter in the field does the same as the button but arrives even while the button is
    // disabled, so the enabled test here is what keeps an unmatched word from confirming.
    connect(field, &QLineEdit::returnPressed, card, [dialog, confirm] {
        guardSlot(kGeneralTabComponent, [&] {
            if (dialog && confirm->isEnabled()) dialog->finish(u"yes"_s);
        });
    });
    field->setFocus(Qt::OtherFocusReason);
}

#include "moc_general_tab.cpp"
