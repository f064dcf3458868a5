/*
 * Shows the languages a visitor picked, with a short note and a button that leads on to sign-up.
 * The constructor does all the work: it looks up both codes in the language catalog, builds the
 * column on top of the animated background and connects the button to the router. The codes are
 * not kept, so a different choice needs a new page.
 */
#include "account/ui/guest_tutor_placeholder_page.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "account/language_catalog.h"
#include "account/ui/auth_widgets.h"
#include "account/ui/flow_widgets.h"
#include "account/ui/orb_context_chip.h"
#include "frame/i18n/transloco.h"
#include "frame/router/app_router.h"
#include "frame/ui/navigation_host.h"
#include "ui/style/tokens.h"
#include "ui/themed_label.h"
#include "ui/vamu_button.h"
#include "ui/vamu_orb.h"

using namespace Qt::StringLiterals;
namespace O = Tokens::Onboarding;

GuestTutorPlaceholderPage::GuestTutorPlaceholderPage(AppRouter &router, QString nativeCode,
                                                     QString targetCode, QWidget *parent)
    : QWidget(parent), _router(router) {
    setObjectName(u"guestTutorPlaceholderPage"_s);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *background = new FlowBackground;
    outer->addWidget(background);
    auto *column = new QVBoxLayout(background);
    column->setContentsMargins(Tokens::Space::kXl, Tokens::Space::kXl, Tokens::Space::kXl,
                               Tokens::Space::kXl);
    column->setSpacing(Tokens::Space::kL);
    // One part of stretch above and two below place the content higher than the middle: of 300
    // spare pixels, 100 go above and 200 below.
    column->addStretch(1);
    auto *orb = new VamuOrb(O::kWelcomeOrbSize);
    orb->setObjectName(u"vamu-orb"_s);
    orb->setProperty(NavigationHost::kSharedElement, u"vamu-orb"_s);
    column->addWidget(orb, 0, Qt::AlignHCenter);
    auto *chips = new QHBoxLayout;
    chips->addStretch(1);
    // A code the catalog does not know leaves its chip out. The stretches at both ends keep the
    // remaining chip centred, and with neither chip the row is simply empty.
    if (const auto native = LanguageCatalog::byCode(nativeCode))
        chips->addWidget(
            new OrbContextChip(Transloco::tr("welcome.speaking_label"), native->nativeName));
    if (const auto target = LanguageCatalog::byCode(targetCode))
        chips->addWidget(new OrbContextChip(Transloco::tr("welcome.learning_label"),
                                            target->nativeName, target->accentColor));
    chips->addStretch(1);
    column->addLayout(chips);
    auto *title = AuthUi::title(Transloco::tr("welcome.handoff_title"), Qt::AlignHCenter);
    column->addWidget(title);
    auto *note = new ThemedLabel(Transloco::tr("welcome.handoff_note"), TextRole::bodyLarge);
    note->setObjectName(u"placeholderNote"_s);
    note->setAlignment(Qt::AlignHCenter);
    note->setWordWrap(true);
    // A picker instead of a fixed colour lets the label take its colour from the theme it is
    // given.
    note->setColorPicker([](const AppTheme &t) { return t.colors.textSecondary; });
    column->addWidget(note);
    auto *pill = new VamuButton(Transloco::tr("common.continue"), VamuButton::Variant::Filled);
    pill->setObjectName(u"continueButton"_s);
    pill->setAccessibleName(pill->text());
    pill->setIcon(Icon::arrowForward);
    _continue = pill;
    column->addWidget(pill, 0, Qt::AlignHCenter);
    column->addStretch(2);
    AuthUi::onClick(pill, [this] { _router.go(SignupArgs{true}.toLocation()); });
    // Focus given to the page goes to the button, so the keyboard can continue without tabbing
    // first.
    setFocusProxy(pill);
}
