#include "account/ui/add_language_page.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "account/language_catalog.h"
#include "account/ui/auth_widgets.h"
#include "account/ui/flow_widgets.h"
#include "account/ui/motivation_picker.h"
#include "account/ui/orb_context_chip.h"
#include "account/ui/pressable_button.h"
#include "account/ui/proficiency_picker.h"
#include "account/user_profile_cubit.h"
#include "account/welcome_rules.h"
#include "core/diagnostics.h"
#include "core/exceptions.h"
#include "frame/i18n/transloco.h"
#include "frame/router/app_router.h"
#include "frame/state/active_languages_cubit.h"
#include "roadmap/roadmap_cubit.h"
#include "ui/glass_container.h"
#include "ui/style/theme.h"
#include "ui/style/tokens.h"
#include "ui/themed_label.h"
#include "ui/vamu_button.h"
#include "ui/vamu_orb.h"

using namespace Qt::StringLiterals;
namespace O = Tokens::Onboarding;

namespace {

QWidget *pillPage(PillArrangement *pills, QWidget *above = nullptr) {
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Tokens::Space::kM);
    if (above) column->addWidget(above);
    column->addWidget(pills);
    column->addStretch(1);
    return AuthUi::scrollable(content);
}

// A frosted card with a title over a hint; a click picks its level.
class CoarseCard final : public PressableButton {
public:
    CoarseCard(const QString &level, const QString &title, const QString &hint)
        : _title(title), _hint(hint) {
        setObjectName(u"coarseCard_"_s + level);
        setText(title);
        setAccessibleName(title + u". "_s + hint);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(76);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        try {
            const AppTheme &theme = Theme::current();
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
            p.setPen(QPen(hasFocus() || isHovered() ? theme.primary : theme.colors.glassHighlight,
                          Tokens::Glass::kBorderWidth));
            p.setBrush(isHovered() ? theme.colors.accentSoft : theme.colors.glassFill);
            p.drawRoundedRect(box, Tokens::Radius::kLarge, Tokens::Radius::kLarge);
            QFont titleFont = theme.font(TextRole::titleMedium);
            titleFont.setWeight(QFont::Bold);
            const QFont hintFont = theme.font(TextRole::bodySmall);
            const QFontMetricsF tm(titleFont);
            const QFontMetricsF hm(hintFont);
            const qreal top = box.center().y() - (tm.height() + hm.height() + 2) / 2;
            const QRectF text = box.adjusted(20, 0, -20, 0);
            p.setFont(titleFont);
            p.setPen(theme.colors.textPrimary);
            p.drawText(QRectF(text.left(), top, text.width(), tm.height()), Qt::AlignLeft, _title);
            p.setFont(hintFont);
            p.setPen(theme.colors.textTertiary);
            p.drawText(QRectF(text.left(), top + tm.height() + 2, text.width(), hm.height()),
                       Qt::AlignLeft, hm.elidedText(_hint, Qt::ElideRight, text.width()));
        } catch (...) {
        }
    }

private:
    QString _title;
    QString _hint;
};

}  // namespace

AddLanguagePage::AddLanguagePage(UserProfileCubit &profile, ActiveLanguagesCubit &activeLanguages,
                                 RoadmapCubit &roadmap, AppRouter &router,
                                 QString platformLocaleName, QWidget *parent)
    : QWidget(parent),
      _profile(profile),
      _activeLanguages(activeLanguages),
      _roadmap(roadmap),
      _router(router),
      _detectedCode(WelcomeRules::detectedLocaleCode(platformLocaleName)) {
    setObjectName(u"addLanguagePage"_s);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *background = new FlowBackground;
    outer->addWidget(background);
    auto *page = new QHBoxLayout(background);
    page->setContentsMargins(Tokens::Space::kXl, Tokens::Space::kL, Tokens::Space::kXl,
                             Tokens::Space::kXl);
    auto *columnWidget = new QWidget;
    columnWidget->setMaximumWidth(O::kAddLanguageWidth);
    page->addStretch(1);
    page->addWidget(columnWidget, 100);
    page->addStretch(1);
    auto *column = new QVBoxLayout(columnWidget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Tokens::Space::kM);

    // The back chip keeps its row's height while hidden.
    _backChip = new QWidget;
    auto *backRow = new QHBoxLayout(_backChip);
    backRow->setContentsMargins(0, 0, 0, 0);
    auto *backChip =
        new VamuButton(Transloco::tr("add_language.back"), VamuButton::Variant::Outlined);
    backChip->setIcon(Icon::arrowBack);
    backChip->setObjectName(u"backChip"_s);
    backChip->setAccessibleName(backChip->text());
    _backButton = backChip;
    backRow->addWidget(backChip);
    backRow->addStretch(1);
    QSizePolicy keep = _backButton->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    _backButton->setSizePolicy(keep);
    column->addWidget(_backChip);

    _header = new FlowHeader(O::kAddLanguageHeaderFade);
    column->addWidget(_header);
    auto *orb = new VamuOrb(O::kAddLanguageOrbSize);
    orb->setObjectName(u"vamu-orb"_s);
    column->addWidget(orb, 0, Qt::AlignHCenter);
    _chips = new QHBoxLayout;
    _chips->setSpacing(Tokens::Space::kS);
    column->addLayout(_chips);

    _body = new QStackedWidget;
    _nativePills = new PillArrangement(PillArrangement::Mode::Wrap);
    _nativeStep = pillPage(_nativePills);
    _body->addWidget(_nativeStep);

    _banner = new QWidget;
    auto *bannerRow = new QHBoxLayout(_banner);
    bannerRow->setContentsMargins(0, 0, 0, 0);
    _bannerText = new QLabel;
    _bannerText->setObjectName(u"alreadyLearningText"_s);
    _bannerText->setWordWrap(true);
    bannerRow->addWidget(_bannerText, 1);
    auto *switchLink = AuthUi::link(Transloco::tr("add_language.switch_to_it"));
    switchLink->setObjectName(u"switchToItLink"_s);
    bannerRow->addWidget(switchLink);
    auto *bannerCard = AuthUi::themedCard(_banner, [] {
        GlassContainer::Look look;
        look.padding =
            QMargins(Tokens::Space::kL, Tokens::Space::kS, Tokens::Space::kS, Tokens::Space::kS);
        look.borderRadius = Tokens::Radius::kLarge;
        look.color = Theme::colors().glassFill;
        look.borderColor = Theme::colors().glassHighlight;
        return look;
    });
    bannerCard->setObjectName(u"alreadyLearningBanner"_s);
    _banner = bannerCard;
    _targetPills = new PillArrangement(PillArrangement::Mode::Wrap);
    _languageStep = pillPage(_targetPills, _banner);
    _body->addWidget(_languageStep);

    _coarseStep = buildCoarseStep();
    _body->addWidget(_coarseStep);

    _proficiency = new ProficiencyPicker(std::nullopt);
    _proficiencyStep = new QWidget;
    auto *proficiencyColumn = new QVBoxLayout(_proficiencyStep);
    proficiencyColumn->setContentsMargins(0, Tokens::Space::kL, 0, 0);
    proficiencyColumn->addWidget(_proficiency);
    proficiencyColumn->addStretch(1);
    _body->addWidget(_proficiencyStep);

    auto *motivationContent = new QWidget;
    auto *motivationColumn = new QVBoxLayout(motivationContent);
    motivationColumn->setContentsMargins(0, 0, 0, 0);
    motivationColumn->setSpacing(Tokens::Space::kM);
    _motivation = new MotivationPicker({}, false);
    motivationColumn->addWidget(_motivation);
    _error = new QLabel;
    _error->setObjectName(u"addLanguageError"_s);
    _error->setAlignment(Qt::AlignCenter);
    _error->setWordWrap(true);
    motivationColumn->addWidget(_error);
    _build = new VamuButton(Transloco::tr("add_language.cta.build"), VamuButton::Variant::Outlined);
    _build->setObjectName(u"buildButton"_s);
    _build->setAccessibleName(_build->text());
    _build->setFullWidth(true);
    _build->setFixedHeight(Tokens::Account::kButtonHeight);
    _build->setGraphicsEffect(new QGraphicsOpacityEffect(_build));
    motivationColumn->addWidget(_build);
    _status = new QLabel;
    _status->setObjectName(u"addLanguageStatus"_s);
    _status->setAlignment(Qt::AlignCenter);
    motivationColumn->addWidget(_status);
    motivationColumn->addStretch(1);
    _motivationStep = AuthUi::scrollable(motivationContent);
    _body->addWidget(_motivationStep);
    column->addWidget(_body, 1);

    AuthUi::onClick(_backButton, [this] { back(); });
    AuthUi::onEscape(this, [this] { back(); });
    AuthUi::onClick(switchLink, [this] { switchInstead(); });
    AuthUi::onClick(_build, [this] { commit(); });
    connect(_nativePills, &PillArrangement::picked, this,
            [this](const WelcomeLanguage &language) { pickNative(language); });
    connect(_targetPills, &PillArrangement::picked, this,
            [this](const WelcomeLanguage &language) { pickTarget(language); });
    connect(_proficiency, &ProficiencyPicker::levelSelected, this, [this](const QString &code) {
        _flow.pickedLevel(code);
        render();
    });
    connect(_motivation, &MotivationPicker::changed, this,
            [this](const MotivationSelection &selection) {
                _flow.motivationChanged(selection);
                render();
            });
    connect(&Theme::instance(), &Theme::changed, this, [this] {
        try {
            render();
        } catch (...) {
        }
    });
    connect(&_activeLanguages, &ActiveLanguagesCubit::stateChanged, this, [this] {
        try {
            render();
        } catch (...) {
        }
    });
    render();
}

QWidget *AddLanguagePage::buildCoarseStep() {
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Tokens::Space::kM);
    const struct {
        QString level;
        const char *title;
        const char *hint;
    } levels[] = {
        {u"A1"_s, "add_language.coarse.beginner", "add_language.coarse.beginner_hint"},
        {u"A2"_s, "add_language.coarse.some_basics", "add_language.coarse.some_basics_hint"},
        {u"B1"_s, "add_language.coarse.conversational", "add_language.coarse.conversational_hint"},
        {u"B2"_s, "add_language.coarse.advanced", "add_language.coarse.advanced_hint"},
    };
    for (const auto &entry : levels) {
        auto *card =
            new CoarseCard(entry.level, Transloco::tr(entry.title), Transloco::tr(entry.hint));
        column->addWidget(card);
        AuthUi::onClick(card, [this, level = entry.level] {
            _flow.pickedLevel(level);
            render();
        });
    }
    column->addStretch(1);
    return AuthUi::scrollable(content);
}

void AddLanguagePage::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (_openScheduled) return;
    _openScheduled = true;
    // After the first frame, as the target step has been drawn once.
    QTimer::singleShot(0, this, [this] {
        try {
            open();
        } catch (const std::exception &) {
            diag::print(u"AddLanguagePage",
                        u"Opening failed: "_s + describeException(std::current_exception()));
        }
    });
}

QSet<QString> AddLanguagePage::activeCodes() const {
    QSet<QString> codes;
    for (const ActiveLanguage &language : _activeLanguages.state().languages)
        codes.insert(language.code);
    return codes;
}

void AddLanguagePage::open() {
    if (_opened) return;
    // A profile still loading would read as empty and ask a returning learner for the native
    // language again: the opening waits for it.
    if (_profile.state().isLoading) {
        if (!_waitingForProfile) {
            _waitingForProfile = connect(&_profile, &UserProfileCubit::stateChanged, this, [this] {
                try {
                    open();
                } catch (...) {
                }
            });
        }
        return;
    }
    disconnect(_waitingForProfile);
    const UserProfileState &profile = _profile.state();
    AddLanguageFlow::Opening opening;
    opening.nativeLanguageCode = profile.nativeLanguageCode;
    opening.targetLanguageCode = profile.targetLanguageCode;
    if (profile.placementEstimate) opening.placementBand = profile.placementEstimate->cefrBand;
    // A list that is still loading counts as empty: a first language.
    if (!_activeLanguages.state().isInitialLoading) opening.activeCodes = activeCodes();
    _flow = AddLanguageFlow::opened(opening);
    _opened = true;
    render();
}

void AddLanguagePage::back() {
    const AddLanguageFlow::Back outcome = _flow.back();
    if (outcome == AddLanguageFlow::Back::Leave) {
        if (_router.canPop())
            _router.pop();
        else
            _router.go(locationOf(RoutePaths::kRoot));
        return;
    }
    if (outcome == AddLanguageFlow::Back::Moved) render();
}

QCoro::Task<> AddLanguagePage::pickNative(WelcomeLanguage language) {
    QPointer self(this);
    UserProfileCubit *profile = &_profile;
    const QString code = language.code;
    try {
        co_await profile->setNativeLanguage(code);
    } catch (...) {
        diag::print(u"AddLanguagePage", u"Could not store the native language: "_s +
                                            describeException(std::current_exception()));
    }
    if (!self) co_return;
    _flow.pickedNative();
    render();
}

void AddLanguagePage::pickTarget(const WelcomeLanguage &language) {
    _flow.pickedTarget(language.code, activeCodes());
    render();
}

QCoro::Task<> AddLanguagePage::switchInstead() {
    if (!_flow.alreadyLearningCode) co_return;
    QPointer self(this);
    ActiveLanguagesCubit *active = &_activeLanguages;
    const QString code = *_flow.alreadyLearningCode;
    co_await active->switchTo(code);
    if (!self) co_return;
    _router.go(locationOf(RoutePaths::kRoadmap));
}

QCoro::Task<> AddLanguagePage::commit() {
    if (_flow.committing) co_return;
    if (!_flow.motivation.isCommittable()) {
        _flow.shakeMotivation = true;
        render();
        co_return;
    }
    if (!_flow.targetCode || !_flow.cefrLevel) {
        _flow.errorKey = u"add_language.error.missing_fields"_s;
        render();
        co_return;
    }
    QPointer self(this);
    UserProfileCubit *profile = &_profile;
    RoadmapCubit *roadmap = &_roadmap;
    ActiveLanguagesCubit *active = &_activeLanguages;
    const QString target = *_flow.targetCode;
    const QString level = *_flow.cefrLevel;
    const bool firstLanguage = _flow.isFirstLanguage;
    const MotivationSelection motivation = _flow.motivation;
    _flow.committing = true;
    _flow.errorKey.reset();
    _flow.statusKey = u"add_language.status.saving"_s;
    render();
    try {
        co_await profile->setTargetLanguage(target);
        co_await profile->setCefrLevel(level);
        if (firstLanguage) co_await profile->markPlacementPending();
        co_await profile->setMotivation(motivation.code.value_or(QString()));
        if (motivation.code == u"work"_s)
            co_await profile->setProfession(motivation.profession.value_or(QString()).trimmed());
        co_await profile->markOnboardingCompleted();
        if (!self) co_return;
        _flow.statusKey = u"add_language.status.building"_s;
        render();
        roadmap->clearError();
        co_await roadmap->loadAndRefresh(level, target);
        if (!self) co_return;
        if (roadmap->state().error) {
            diag::print(u"AddLanguagePage", u"Roadmap failed: "_s + *roadmap->state().error);
            _flow.committing = false;
            _flow.statusKey.reset();
            _flow.errorKey = u"add_language.error.roadmap"_s;
            render();
            co_return;
        }
        _flow.statusKey = u"add_language.status.almost_ready"_s;
        render();
        co_await active->loadFromRoadmaps();
        if (!self) co_return;
        active->requestRestart(target);
    } catch (...) {
        diag::print(u"AddLanguagePage",
                    u"Commit failed: "_s + describeException(std::current_exception()));
        if (!self) co_return;
        _flow.committing = false;
        _flow.statusKey.reset();
        _flow.errorKey = u"add_language.error.generic"_s;
        render();
    }
}

void AddLanguagePage::renderChips() {
    while (QLayoutItem *item = _chips->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    _chips->addStretch(1);
    if (const auto native = LanguageCatalog::byCode(_profile.state().nativeLanguageCode)) {
        auto *chip =
            new OrbContextChip(Transloco::tr("add_language.orb.speaking"), native->nativeName);
        chip->setObjectName(u"speakingChip"_s);
        _chips->addWidget(chip);
    }
    if (const auto target = LanguageCatalog::byCode(_flow.targetCode)) {
        auto *chip = new OrbContextChip(Transloco::tr("add_language.orb.learning"),
                                        target->nativeName, target->accentColor);
        chip->setObjectName(u"learningChip"_s);
        _chips->addWidget(chip);
    }
    if (_flow.cefrLevel && !_flow.isFirstLanguage) {
        auto *chip = new OrbContextChip(Transloco::tr("add_language.orb.level"), *_flow.cefrLevel);
        chip->setObjectName(u"levelChip"_s);
        _chips->addWidget(chip);
    }
    _chips->addStretch(1);
}

void AddLanguagePage::render() {
    _backButton->setVisible(_flow.showsBackChip());
    renderChips();
    const QSet<QString> active = activeCodes();
    switch (_flow.step) {
        case AddLanguageStep::PickNative: {
            _header->setTexts(Transloco::tr("welcome.native_pick_title"),
                              Transloco::tr("welcome.native_pick_subtitle"));
            const QString detected = _detectedCode;
            const auto stateOf = [detected](const WelcomeLanguage &language) {
                return language.code == detected ? LanguagePillState::Suggested
                                                 : LanguagePillState::Idle;
            };
            if (_nativePills->pills().isEmpty())
                _nativePills->setLanguages(LanguageCatalog::interfaceLanguages(), stateOf);
            _body->setCurrentWidget(_nativeStep);
            break;
        }
        case AddLanguageStep::PickLanguage: {
            _header->setTexts(Transloco::tr("add_language.target.title"), std::nullopt);
            const auto stateOf = [active](const WelcomeLanguage &language) {
                return active.contains(language.code) ? LanguagePillState::Dimmed
                                                      : LanguagePillState::Idle;
            };
            const QString native = _profile.state().nativeLanguageCode;
            if (_nativeListFor != native || _targetPills->pills().isEmpty()) {
                _nativeListFor = native;
                _targetPills->setLanguages(LanguageCatalog::targetCandidates(native), stateOf);
            } else {
                _targetPills->refreshStates(stateOf);
            }
            if (_flow.alreadyLearningCode) {
                const auto known = LanguageCatalog::byCode(_flow.alreadyLearningCode);
                const QString name =
                    known ? known->nativeName : _flow.alreadyLearningCode->toUpper();
                _bannerText->setText(
                    Transloco::tr("add_language.already_learning", {{u"language"_s, name}}));
            }
            _banner->setVisible(_flow.alreadyLearningCode.has_value());
            _body->setCurrentWidget(_languageStep);
            break;
        }
        case AddLanguageStep::PickProficiency:
            if (_flow.isFirstLanguage) {
                _header->setTexts(Transloco::tr("add_language.coarse.title"),
                                  Transloco::tr("add_language.coarse.subtitle"));
                _body->setCurrentWidget(_coarseStep);
            } else {
                _header->setTexts(Transloco::tr("add_language.proficiency.title"),
                                  Transloco::tr("add_language.proficiency.subtitle"));
                _proficiency->setSelected(_flow.cefrLevel);
                _body->setCurrentWidget(_proficiencyStep);
            }
            break;
        case AddLanguageStep::PickMotivation: {
            _header->setTexts(Transloco::tr("add_language.motivation.title"),
                              Transloco::tr("add_language.motivation.subtitle"));
            _motivation->setSelection(_flow.motivation, _flow.shakeMotivation);
            const AppTheme &theme = Theme::current();
            _error->setText(_flow.errorKey ? Transloco::tr(*_flow.errorKey) : QString());
            _error->setVisible(_flow.errorKey.has_value());
            _error->setStyleSheet(u"color: %1;"_s.arg(theme.error.name()));
            _build->setBusy(_flow.committing);
            auto *opacity = static_cast<QGraphicsOpacityEffect *>(_build->graphicsEffect());
            opacity->setOpacity(
                _flow.motivation.isCommittable() && !_flow.committing ? 1.0 : O::kIdleBuildOpacity);
            const bool showStatus = _flow.committing && _flow.statusKey;
            _status->setText(showStatus ? Transloco::tr(*_flow.statusKey) : QString());
            _status->setVisible(showStatus);
            QFont italic = theme.font(TextRole::bodyMedium);
            italic.setItalic(true);
            _status->setFont(italic);
            _status->setStyleSheet(u"color: %1;"_s.arg(theme.colors.textSecondary.name()));
            _body->setCurrentWidget(_motivationStep);
            break;
        }
    }
}
