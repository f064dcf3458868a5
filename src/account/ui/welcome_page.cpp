/*
 * Shows the whole welcome flow in one widget: a greeting, the choice of a native and then a target
 * language, and a waiting moment, told apart by state.moment. Clicks, Escape and the greeting
 * timer call the cubit, and each new state comes back through render(), which sets the header,
 * chips and body. Theme and language changes run render() again with the current state, so it must
 * be repeatable. Pills and chips are rebuilt only when their content changes, which keeps focus
 * and avoids needless fades.
 */
#include "account/ui/welcome_page.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "account/ui/auth_widgets.h"
#include "account/ui/flow_widgets.h"
#include "account/ui/orb_context_chip.h"
#include "account/welcome_rules.h"
#include "core/slot_guard.h"
#include "frame/i18n/transloco.h"
#include "frame/ui/navigation_host.h"
#include "ui/progress_ring.h"
#include "ui/style/theme.h"
#include "ui/style/tokens.h"
#include "ui/tween.h"
#include "ui/vamu_button.h"
#include "ui/vamu_orb.h"

using namespace Qt::StringLiterals;
namespace O = Tokens::Onboarding;

namespace {

// The cross-fade of the chip row when its set of chips changes.
constexpr std::chrono::milliseconds kChipsFade{300};

}  // namespace

// Builds the fixed frame once and leaves the changing content to render(). The detected locale
// code is worked out here and kept, and serves both the greeting and the suggested language.
WelcomePage::WelcomePage(WelcomeCubit &cubit, QString platformLocaleName, QWidget *parent)
    : QWidget(parent),
      _cubit(cubit),
      _detectedCode(WelcomeRules::detectedLocaleCode(platformLocaleName)) {
    setObjectName(u"welcomePage"_s);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *background = new FlowBackground;
    outer->addWidget(background);
    auto *page = new QHBoxLayout(background);
    page->setContentsMargins(Tokens::Space::kXl, Tokens::Space::kXl, Tokens::Space::kXl,
                             Tokens::Space::kXl);
    _column = new QWidget;
    // The column has 100 of 102 stretch parts, so it takes nearly the full width until its
    // maximum; beyond that the two sides share the rest equally and keep it centred.
    page->addStretch(1);
    page->addWidget(_column, 100);
    page->addStretch(1);
    auto *column = new QVBoxLayout(_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Tokens::Space::kL);

    _backRow = new QWidget;
    auto *backRow = new QHBoxLayout(_backRow);
    backRow->setContentsMargins(0, 0, 0, 0);
    auto *back = new VamuButton(Transloco::tr("common.back"), VamuButton::Variant::Text);
    back->setIcon(Icon::arrowBack);
    back->setObjectName(u"backButton"_s);
    back->setAccessibleName(back->text());
    _back = back;
    backRow->addWidget(back);
    backRow->addStretch(1);
    column->addWidget(_backRow);

    _header = new FlowHeader(O::kWelcomeHeaderFade);
    column->addWidget(_header);
    _orb = new VamuOrb(O::kWelcomeOrbSize);
    _orb->setObjectName(u"vamu-orb"_s);
    _orb->setProperty(NavigationHost::kSharedElement, u"vamu-orb"_s);
    column->addWidget(_orb, 0, Qt::AlignHCenter);
    _chipRow = new QWidget;
    _chipRow->setObjectName(u"welcomeChips"_s);
    _chips = new QHBoxLayout(_chipRow);
    _chips->setContentsMargins(0, 0, 0, 0);
    _chips->setSpacing(Tokens::Space::kS);
    _chipsOpacity = new QGraphicsOpacityEffect(_chipRow);
    _chipsOpacity->setOpacity(1);
    _chipsOpacity->setEnabled(false);
    _chipRow->setGraphicsEffect(_chipsOpacity);
    // The callback reads _chipsFade, which is set only when tween() returns, so it must not run
    // before that.
    _chipsFade = AuthUi::tween(_chipRow, 1, [this] {
        _chipsOpacity->setOpacity(_chipsFade->value());
        // Fully shown, the row draws without the effect's offscreen pass.
        _chipsOpacity->setEnabled(_chipsFade->value() < 1);
    });
    column->addWidget(_chipRow);

    _body = new QStackedWidget;
    _emptyPage = new QWidget;
    _body->addWidget(_emptyPage);
    _gridPage = new QWidget;
    auto *gridColumn = new QVBoxLayout(_gridPage);
    gridColumn->setContentsMargins(0, 0, 0, 0);
    _error = new QLabel;
    _error->setObjectName(u"welcomeError"_s);
    _error->setAlignment(Qt::AlignCenter);
    _error->setWordWrap(true);
    gridColumn->addWidget(_error);
    _grid = new PillArrangement(PillArrangement::Mode::Grid);
    auto *gridHolder = new QWidget;
    auto *holderLayout = new QVBoxLayout(gridHolder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    holderLayout->addWidget(_grid);
    holderLayout->addStretch(1);
    gridColumn->addWidget(AuthUi::scrollable(gridHolder), 1);
    _body->addWidget(_gridPage);
    _spinnerPage = new QWidget;
    auto *spinnerLayout = new QVBoxLayout(_spinnerPage);
    spinnerLayout->addWidget(
        new ProgressRing({Tokens::kSpinnerSize, Tokens::kSpinnerStroke, Tokens::kBrandIndigo}), 0,
        Qt::AlignHCenter | Qt::AlignTop);
    spinnerLayout->addStretch(1);
    _body->addWidget(_spinnerPage);
    column->addWidget(_body, 1);

    AuthUi::onClick(_back, [this] { _cubit.back(); });
    AuthUi::onEscape(this, [this] { _cubit.back(); });
    connect(_grid, &PillArrangement::picked, this, [this](const WelcomeLanguage &language) {
        guardSlot(u"WelcomePage", [&] { _cubit.pick(language.code); });
    });
    // The error colour is written into a style sheet as fixed text, so a theme change needs a new
    // render.
    connect(&Theme::instance(), &Theme::changed, this,
            [this] { guardSlot(u"WelcomePage", [&] { render(_cubit.state()); }); });
    connect(&Transloco::Notifier::instance(), &Transloco::Notifier::changed, this, [this] {
        guardSlot(u"WelcomePage", [&] {
            // The back button's text is set outside render(), so it is renewed by hand here.
            _back->setText(Transloco::tr("common.back"));
            _back->setAccessibleName(_back->text());
            render(_cubit.state());
        });
    });
    connect(&cubit, &WelcomeCubit::stateChanged, this, [this](const WelcomeState &state) {
        guardSlot(u"WelcomePage", [&] { render(state); });
    });

    _helloTimer.setSingleShot(true);
    connect(&_helloTimer, &Motion::Timer::timeout, this,
            [this] { guardSlot(u"WelcomePage", [&] { _cubit.greeted(); }); });
    // The timer runs only for a page built at the greeting; one built at a later moment never
    // calls greeted().
    if (cubit.state().moment == Moment::Hello) _helloTimer.start(O::kHelloMoment);
    render(cubit.state());
}

void WelcomePage::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // The holder sets the light theme on the first showing only.
    QTimer::singleShot(0, this, [this] {
        guardSlot(u"WelcomePage", [&] {
            _cubit.shown();
            takeFocusFromLeftStep();
        });
    });
}

// Enter on a pill moves the flow on to a new step whose pills are new widgets, while the
// pressed one goes with the step left behind: a keyboard learner carries on in this step's
// grid, on its chosen language if it has one. Focus anywhere else stays where it is.
void WelcomePage::takeFocusFromLeftStep() {
    if (!isVisible() || _body->currentWidget() != _gridPage) return;
    QWidget *focused = QApplication::focusWidget();
    // Focus is taken when nothing has it, or when a language pill outside this page has it.
    // Anything inside the page, or any other kind of widget outside it, keeps it.
    if (focused && (isAncestorOf(focused) || !qobject_cast<LanguagePill *>(focused))) return;
    LanguagePill *next = nullptr;
    for (LanguagePill *pill : _grid->pills())
        if (pill->pillState() == LanguagePillState::Selected) next = pill;
    // A suggested pill gets no preference: without a selected one, focus goes to the first in the
    // grid.
    if (!next && !_grid->pills().isEmpty()) next = _grid->pills().constFirst();
    if (next) next->setFocus(Qt::OtherFocusReason);
}

qreal WelcomePage::chipsOpacity() const { return _chipsFade->value(); }

void WelcomePage::renderChips(const WelcomeState &state) {
    const std::optional<WelcomeLanguage> native =
        state.moment != Moment::Hello ? LanguageCatalog::byCode(state.nativeCode) : std::nullopt;
    const std::optional<WelcomeLanguage> target = LanguageCatalog::byCode(state.targetCode);
    QStringList texts;
    if (native) texts << Transloco::tr("welcome.speaking_label") << native->nativeName;
    if (target) texts << Transloco::tr("welcome.learning_label") << target->nativeName;
    // The count matters on the first call: with no languages, texts and _chipTexts are both empty
    // and equal, yet the stretches still have to be added. After that the row holds at least those
    // two.
    if (texts == _chipTexts && _chips->count() > 0) return;
    const bool first = _chips->count() == 0;
    _chipTexts = texts;
    while (QLayoutItem *item = _chips->takeAt(0)) {
        // takeAt() hands the item over, so the widget and the item are both deleted here; a
        // stretch has no widget, and deleting null does nothing.
        delete item->widget();
        delete item;
    }
    _chips->addStretch(1);
    if (native) {
        auto *chip = new OrbContextChip(texts[0], native->nativeName);
        chip->setObjectName(u"speakingChip"_s);
        _chips->addWidget(chip);
    }
    if (target) {
        auto *chip =
            new OrbContextChip(texts[native ? 2 : 0], target->nativeName, target->accentColor);
        chip->setObjectName(u"learningChip"_s);
        _chips->addWidget(chip);
    }
    _chips->addStretch(1);
    if (first) return;
    // The old chips are gone already, so only the new row fades in; without the jump to 0, a row
    // at rest would already be at 1.
    _chipsFade->jumpTo(0);
    _chipsFade->animateTo(1, kChipsFade);
}

void WelcomePage::render(const WelcomeState &state) {
    const bool picking = state.moment == Moment::NativePick || state.moment == Moment::TargetPick;
    _column->setMaximumWidth(picking ? O::kWelcomePickWidth : O::kWelcomeNarrowWidth);
    _backRow->setVisible(true);
    _back->setVisible(state.canGoBack());
    _back->setEnabled(state.canGoBack());

    switch (state.moment) {
        case Moment::Hello:
            _header->setTexts(Transloco::tr("welcome.hello_title"),
                              WelcomeRules::helloGreeting(_detectedCode));
            break;
        case Moment::NativePick:
            _header->setTexts(Transloco::tr("welcome.native_pick_title"),
                              Transloco::tr("welcome.native_pick_subtitle"));
            break;
        case Moment::TargetPick:
            _header->setTexts(Transloco::tr("welcome.target_pick_title"), std::nullopt);
            break;
        case Moment::Handoff:
            _header->setTexts(Transloco::tr("welcome.handoff_title"), std::nullopt);
            break;
    }

    renderChips(state);

    switch (state.moment) {
        case Moment::Hello:
            _body->setCurrentWidget(_emptyPage);
            break;
        case Moment::Handoff:
            _body->setCurrentWidget(_spinnerPage);
            break;
        case Moment::NativePick:
        case Moment::TargetPick: {
            _body->setCurrentWidget(_gridPage);
            const bool nativePick = state.moment == Moment::NativePick;
            const QString nativeCode = state.nativeCode.value_or(QString());
            // The target list depends on the native language, so the key includes it: going back
            // and changing native from de to fr turns target:de into target:fr and rebuilds the
            // grid.
            const QString gridKey = nativePick ? u"native"_s : u"target:"_s + nativeCode;
            // Plain texts in the capture: optional texts there trip the optimiser's
            // uninitialised-use warning.
            const QString selected = nativePick ? QString() : state.targetCode.value_or(QString());
            // A native choice already in the state is not marked as selected; on that step only
            // the detected language stands out, and on the target step only the chosen one.
            const QString suggested = nativePick ? QString(_detectedCode) : QString();
            const auto stateOf = [selected, suggested](const WelcomeLanguage &language) {
                // Null stands for no choice; the check is needed because a null QString compares
                // equal to an empty one.
                if (!selected.isNull() && selected == language.code)
                    return LanguagePillState::Selected;
                if (!suggested.isNull() && suggested == language.code)
                    return LanguagePillState::Suggested;
                return LanguagePillState::Idle;
            };
            if (_gridKey != gridKey) {
                _gridKey = gridKey;
                _grid->setLanguages(nativePick ? LanguageCatalog::interfaceLanguages()
                                               : LanguageCatalog::targetCandidates(nativeCode),
                                    stateOf);
                // The rebuilt grid has new pills, so keyboard focus is offered to it; during
                // construction the page is not visible and this does nothing.
                takeFocusFromLeftStep();
            } else {
                _grid->refreshStates(stateOf);
            }
            // An error shows on the target step only; on the native step its text is set but
            // hidden.
            const bool showError = !nativePick && state.errorText.has_value();
            _error->setText(state.errorText.value_or(QString()));
            _error->setVisible(showError);
            _error->setStyleSheet(u"color: %1;"_s.arg(Theme::current().error.name()));
            break;
        }
    }
}

#include "moc_welcome_page.cpp"
