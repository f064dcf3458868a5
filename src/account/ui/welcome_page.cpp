#include "account/ui/welcome_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "account/guest_session_service.h"
#include "account/ui/auth_widgets.h"
#include "account/ui/flow_widgets.h"
#include "account/ui/orb_context_chip.h"
#include "account/user_profile_cubit.h"
#include "account/welcome_rules.h"
#include "core/diagnostics.h"
#include "core/exceptions.h"
#include "domain/language_constants.h"
#include "frame/i18n/transloco.h"
#include "frame/state/language_cubit.h"
#include "frame/state/theme_cubit.h"
#include "ui/progress_ring.h"
#include "ui/style/theme.h"
#include "ui/style/tokens.h"
#include "ui/vamu_button.h"
#include "ui/vamu_orb.h"

using namespace Qt::StringLiterals;
namespace O = Tokens::Onboarding;

namespace {

void logDeveloper(const QString &line) {
    VAMU_DEBUG(line);
    Q_UNUSED(line);
}

}  // namespace

WelcomePage::WelcomePage(Services services, std::optional<QString> target,
                         std::optional<QString> native, QString platformLocaleName,
                         OnComplete onComplete, OnNativePicked onNativePicked, QWidget *parent)
    : QWidget(parent),
      _services(services),
      _detectedCode(WelcomeRules::detectedLocaleCode(platformLocaleName)),
      _onComplete(std::move(onComplete)),
      _onNativePicked(std::move(onNativePicked)) {
    setObjectName(u"welcomePage"_s);
    if (target && !target->isEmpty()) {
        const QString normalised = LanguageConstants::normalize(*target);
        if (LanguageCatalog::byCode(normalised)) _targetCode = normalised;
    }
    const std::optional<WelcomeLanguage> picked = LanguageCatalog::byCode(native);
    if (picked && picked->isInterfaceLanguage) {
        _nativeCode = picked->code;
        if (_targetCode == _nativeCode) _targetCode.reset();
        _moment = Moment::TargetPick;
    }

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *background = new FlowBackground;
    outer->addWidget(background);
    auto *page = new QHBoxLayout(background);
    page->setContentsMargins(Tokens::Space::kXl, Tokens::Space::kXl, Tokens::Space::kXl,
                             Tokens::Space::kXl);
    _column = new QWidget;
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
    column->addWidget(_orb, 0, Qt::AlignHCenter);
    _chips = new QHBoxLayout;
    _chips->setSpacing(Tokens::Space::kS);
    column->addLayout(_chips);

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

    AuthUi::onClick(_back, [this] { goBack(); });
    AuthUi::onEscape(this, [this] { goBack(); });
    connect(_grid, &PillArrangement::picked, this, [this](const WelcomeLanguage &language) {
        if (_moment == Moment::NativePick)
            pickNative(language);
        else if (_moment == Moment::TargetPick)
            pickTarget(language);
    });
    connect(&Theme::instance(), &Theme::changed, this, [this] {
        try {
            render();
        } catch (...) {
        }
    });
    connect(&Transloco::Notifier::instance(), &Transloco::Notifier::changed, this, [this] {
        try {
            _back->setText(Transloco::tr("common.back"));
            _back->setAccessibleName(_back->text());
            render();
        } catch (...) {
        }
    });

    _helloTimer.setSingleShot(true);
    connect(&_helloTimer, &Motion::Timer::timeout, this, [this] {
        try {
            _moment = Moment::NativePick;
            render();
        } catch (...) {
        }
    });
    if (_moment == Moment::Hello) _helloTimer.start(O::kHelloMoment);
    render();
}

void WelcomePage::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (_themeSet) return;
    _themeSet = true;
    QPointer self(this);
    QTimer::singleShot(0, this, [this] {
        if (!_services.theme) return;
        try {
            _services.theme->setTheme(ThemeMode::Light);
        } catch (...) {
        }
    });
}

bool WelcomePage::canGoBack() const { return _moment == Moment::TargetPick && !_handingOff; }

void WelcomePage::goBack() {
    if (!canGoBack()) return;
    _targetCode.reset();
    _errorText.reset();
    _moment = Moment::NativePick;
    render();
}

void WelcomePage::render() {
    const bool picking = _moment == Moment::NativePick || _moment == Moment::TargetPick;
    _column->setMaximumWidth(picking ? O::kWelcomePickWidth : O::kWelcomeNarrowWidth);
    _backRow->setVisible(true);
    _back->setVisible(canGoBack());
    _back->setEnabled(canGoBack());

    switch (_moment) {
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

    while (QLayoutItem *item = _chips->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    _chips->addStretch(1);
    const std::optional<WelcomeLanguage> native = LanguageCatalog::byCode(_nativeCode);
    const std::optional<WelcomeLanguage> target = LanguageCatalog::byCode(_targetCode);
    if (native && _moment != Moment::Hello) {
        auto *chip =
            new OrbContextChip(Transloco::tr("welcome.speaking_label"), native->nativeName);
        chip->setObjectName(u"speakingChip"_s);
        _chips->addWidget(chip);
    }
    if (target) {
        auto *chip = new OrbContextChip(Transloco::tr("welcome.learning_label"), target->nativeName,
                                        target->accentColor);
        chip->setObjectName(u"learningChip"_s);
        _chips->addWidget(chip);
    }
    _chips->addStretch(1);

    switch (_moment) {
        case Moment::Hello:
            _body->setCurrentWidget(_emptyPage);
            break;
        case Moment::Handoff:
            _body->setCurrentWidget(_spinnerPage);
            break;
        case Moment::NativePick:
        case Moment::TargetPick: {
            _body->setCurrentWidget(_gridPage);
            const bool nativePick = _moment == Moment::NativePick;
            const QString nativeCode = _nativeCode.value_or(QString());
            const QString gridKey = nativePick ? u"native"_s : u"target:"_s + nativeCode;
            // Plain texts in the capture: optional texts there trip the optimiser's
            // uninitialised-use warning.
            const QString selected = nativePick ? QString() : _targetCode.value_or(QString());
            const QString suggested = nativePick ? QString(_detectedCode) : QString();
            const auto stateOf = [selected, suggested](const WelcomeLanguage &language) {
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
            } else {
                _grid->refreshStates(stateOf);
            }
            const bool showError = !nativePick && _errorText.has_value();
            _error->setText(_errorText.value_or(QString()));
            _error->setVisible(showError);
            _error->setStyleSheet(u"color: %1;"_s.arg(Theme::current().error.name()));
            break;
        }
    }
}

QCoro::Task<> WelcomePage::pickNative(WelcomeLanguage language) {
    if (_handingOff) co_return;
    QPointer self(this);
    _nativeCode = language.code;
    if (_targetCode == language.code) _targetCode.reset();
    render();
    if (_onNativePicked) {
        // The location now holds the pick and this page gives way to one at the target step;
        // the new interface language may then rebuild that page from its location.
        LanguageCubit *interfaceLanguage = _services.language;
        const QString code = language.code;
        _onNativePicked(code, _targetCode);
        co_await changeInterfaceLanguage(interfaceLanguage, code, std::nullopt);
        co_return;
    }
    co_await changeInterfaceLanguage(_services.language, language.code, std::nullopt);
    if (!self) co_return;
    _moment = Moment::TargetPick;
    render();
}

QCoro::Task<> WelcomePage::changeInterfaceLanguage(LanguageCubit *language, QString nativeCode,
                                                   std::optional<QString> targetCode) {
    std::optional<Language> supported = LanguageConstants::getByCode(nativeCode);
    if (!supported && targetCode) supported = LanguageConstants::getByCode(*targetCode);
    if (!supported || !language) co_return;
    const QString code = supported->code;
    try {
        co_await language->changeLanguage(code);
    } catch (...) {
        logDeveloper(u"[WelcomePage] set interface language failed: "_s +
                     describeException(std::current_exception()));
    }
}

QCoro::Task<> WelcomePage::pickTarget(WelcomeLanguage language) {
    if (_handingOff) co_return;
    QPointer self(this);
    _handingOff = true;
    _targetCode = language.code;
    _moment = Moment::Handoff;
    _errorText.reset();
    render();
    if (!_nativeCode || !_targetCode) {
        failHandoff(u"welcome.error_pick_both"_s);
        co_return;
    }
    const QString nativeCode = *_nativeCode;
    const QString targetCode = *_targetCode;
    co_await changeInterfaceLanguage(_services.language, nativeCode, targetCode);
    if (!self) co_return;

    IGuestSessionService *guests = _services.guestSessions;
    if (!guests) {
        failHandoff(u"welcome.error_service_unavailable"_s);
        co_return;
    }
    std::optional<GuestSession> session;
    try {
        session = co_await guests->getCurrentSession();
        if (!session) session = co_await guests->startSession();
    } catch (...) {
        logDeveloper(u"[WelcomePage] startGuestSession threw: "_s +
                     describeException(std::current_exception()));
        session.reset();
    }
    if (!self) co_return;
    if (!session) {
        failHandoff(u"welcome.error_guest_session"_s);
        co_return;
    }

    UserProfileCubit *profile = _services.profile;
    if (profile) {
        try {
            co_await profile->setNativeLanguage(nativeCode);
            co_await profile->setTargetLanguage(targetCode);
            co_await profile->persistWelcomeSelection(nativeCode, targetCode);
        } catch (...) {
            logDeveloper(u"[WelcomePage] local profile seed threw: "_s +
                         describeException(std::current_exception()));
        }
    }
    if (!self) co_return;
    if (_onComplete) _onComplete(nativeCode, targetCode);
}

void WelcomePage::failHandoff(const QString &key) {
    logDeveloper(u"[WelcomePage] Handoff failed: "_s + key);
    _handingOff = false;
    _moment = Moment::TargetPick;
    _errorText = Transloco::tr(key);
    render();
}
