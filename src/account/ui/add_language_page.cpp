/*
 * Shows the add-language flow as a stack of five step widgets, built once in the constructor.
 * Clicks and picks go to the AddLanguageCubit, and its state comes back through stateChanged into
 * render(), which fills the current step and brings it to the front. Theme and language changes
 * run render() again on the unchanged state. The first showEvent() opens the cubit, one turn of
 * the event loop later.
 */
#include "account/ui/add_language_page.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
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
#include "account/welcome_rules.h"
#include "core/slot_guard.h"
#include "frame/i18n/transloco.h"
#include "ui/glass_container.h"
#include "ui/style/theme.h"
#include "ui/style/tokens.h"
#include "ui/themed_label.h"
#include "ui/vamu_button.h"
#include "ui/vamu_orb.h"

using namespace Qt::StringLiterals;
namespace O = Tokens::Onboarding;

namespace {

// The closing stretch takes the spare height, so the pills stay at the top of a tall window. The
// result has no parent until it is added to the body stack.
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
    // The keys are kept as pointers, not copied, so they must outlive the card; string literals
    // do. The level only ends up in the object name, such as "coarseCard_A1"; the pick itself is
    // wired in buildCoarseStep().
    CoarseCard(const QString &level, const char *titleKey, const char *hintKey)
        : _titleKey(titleKey), _hintKey(hintKey) {
        setObjectName(u"coarseCard_"_s + level);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(76);
        connect(&Transloco::Notifier::instance(), &Transloco::Notifier::changed, this,
                [this] { retranslate(); });
        retranslate();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        const AppTheme &theme = Theme::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Pulled in by one pixel because the pen is centred on the outline and would otherwise be
        // cut at the widget's edge.
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        // Focus changes only the border, while hovering changes border and fill, so the two can be
        // told apart.
        p.setPen(QPen(hasFocus() || isHovered() ? theme.primary : theme.colors.glassHighlight,
                      Tokens::Glass::kBorderWidth));
        p.setBrush(isHovered() ? theme.colors.accentSoft : theme.colors.glassFill);
        p.drawRoundedRect(box, Tokens::Radius::kLarge, Tokens::Radius::kLarge);
        QFont titleFont = theme.font(TextRole::titleMedium);
        titleFont.setWeight(QFont::Bold);
        const QFont hintFont = theme.font(TextRole::bodySmall);
        const QFontMetricsF tm(titleFont);
        const QFontMetricsF hm(hintFont);
        // Centres title and hint as one block with 2 pixels between them. With a title 22 high and
        // a hint 16 high the block is 40; in the 76 pixel card the centre is 38, so the title
        // starts at 18 and the hint at 42.
        const qreal top = box.center().y() - (tm.height() + hm.height() + 2) / 2;
        const QRectF text = box.adjusted(20, 0, -20, 0);
        p.setFont(titleFont);
        p.setPen(theme.colors.textPrimary);
        p.drawText(QRectF(text.left(), top, text.width(), tm.height()),
                   Qt::AlignLeft | Qt::TextDontClip, _title);
        p.setFont(hintFont);
        p.setPen(theme.colors.textTertiary);
        // The hint is shortened to the card's width, whereas the title is drawn whole.
        p.drawText(QRectF(text.left(), top + tm.height() + 2, text.width(), hm.height()),
                   Qt::AlignLeft | Qt::TextDontClip,
                   hm.elidedText(_hint, Qt::ElideRight, text.width()));
    }

private:
    void retranslate() {
        _title = Transloco::tr(_titleKey);
        _hint = Transloco::tr(_hintKey);
        // paintEvent() draws _title, not the button's text; the text is still set so that the base
        // class has it too. The accessible name joins title and hint because the hint is otherwise
        // only painted.
        setText(_title);
        setAccessibleName(_title + u". "_s + _hint);
        update();
    }

    // Kept so that retranslate() can look the texts up again after a language change.
    const char *_titleKey;
    const char *_hintKey;
    QString _title;
    QString _hint;
};

}  // namespace

// The cubit is held by reference and must outlive the page. Widgets come first, connections next
// and render() last, because render() uses nearly every member pointer without a null check.
AddLanguagePage::AddLanguagePage(AddLanguageCubit &cubit, QString platformLocaleName,
                                 QWidget *parent)
    : QWidget(parent),
      _cubit(cubit),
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
    // The column has a stretch of 100 against 1 on both sides, so it takes nearly the whole width
    // until it reaches its maximum; beyond that the sides share the rest and keep it centred.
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
    auto *backChip = new VamuButton(QString(), VamuButton::Variant::Outlined);
    backChip->setIcon(Icon::arrowBack);
    backChip->setObjectName(u"backChip"_s);
    Transloco::bind(backChip, "text", u"add_language.back"_s);
    Transloco::bind(backChip, "accessibleName", u"add_language.back"_s);
    // The local variable is the button and _backChip is the row around it. render() hides the
    // button through this pointer and leaves the row visible.
    _backButton = backChip;
    backRow->addWidget(backChip);
    backRow->addStretch(1);
    // sizePolicy() returns a copy, so the changed policy has to be set back.
    QSizePolicy keep = _backButton->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    _backButton->setSizePolicy(keep);
    column->addWidget(_backChip);

    _header = new FlowHeader(O::kAddLanguageHeaderFade);
    column->addWidget(_header);
    auto *orb = new VamuOrb(O::kAddLanguageOrbSize);
    orb->setObjectName(u"vamu-orb"_s);
    column->addWidget(orb, 0, Qt::AlignHCenter);
    // Left empty here; renderChips() refills it on every render.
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
    auto *switchLink = AuthUi::link(QString());
    Transloco::bind(switchLink, "text", u"add_language.switch_to_it"_s);
    Transloco::bind(switchLink, "accessibleName", u"add_language.switch_to_it"_s);
    switchLink->setObjectName(u"switchToItLink"_s);
    bannerRow->addWidget(switchLink);
    // The look is passed as a function because themedCard() calls it again after a theme change;
    // colours captured once would go stale.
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
    // From here on the member means the whole card, so hiding the banner also removes its frame
    // and padding. The bare row made above lives inside it.
    _banner = bannerCard;
    _targetPills = new PillArrangement(PillArrangement::Mode::Wrap);
    // The banner sits above the pills and scrolls with them.
    _languageStep = pillPage(_targetPills, _banner);
    _body->addWidget(_languageStep);

    _coarseStep = buildCoarseStep();
    _body->addWidget(_coarseStep);

    // No level is preselected; render() sets the one in the flow when this step is shown.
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
    _build = new VamuButton(QString(), VamuButton::Variant::Outlined);
    _build->setObjectName(u"buildButton"_s);
    Transloco::bind(_build, "text", u"add_language.cta.build"_s);
    Transloco::bind(_build, "accessibleName", u"add_language.cta.build"_s);
    _build->setFullWidth(true);
    _build->setFixedHeight(Tokens::Account::kButtonHeight);
    // The button owns the effect. render() fetches it back and casts it to this type, so a change
    // of effect here has to be matched there.
    _build->setGraphicsEffect(new QGraphicsOpacityEffect(_build));
    motivationColumn->addWidget(_build);
    _status = new QLabel;
    _status->setObjectName(u"addLanguageStatus"_s);
    _status->setAlignment(Qt::AlignCenter);
    motivationColumn->addWidget(_status);
    motivationColumn->addStretch(1);
    _motivationStep = AuthUi::scrollable(motivationContent);
    _body->addWidget(_motivationStep);
    // The body gets the stretch, so the spare height goes to the step and not to the header or the
    // orb.
    column->addWidget(_body, 1);

    // The chip and Escape share back(), and the cubit decides what going back means in the current
    // step.
    AuthUi::onClick(_backButton, [this] { back(); });
    AuthUi::onEscape(this, [this] { back(); });
    AuthUi::onClick(switchLink, [this] { _cubit.switchInstead(); });
    // The click reaches the cubit even when the choice cannot be committed yet: render() shows
    // that state by opacity and does not disable the button.
    AuthUi::onClick(_build, [this] { _cubit.commit(); });
    // Qt does not support exceptions that leave a slot, so the cubit call runs inside guardSlot().
    connect(_nativePills, &PillArrangement::picked, this, [this](const WelcomeLanguage &language) {
        guardSlot(u"AddLanguagePage", [&] { _cubit.pickNative(language.code); });
    });
    connect(_targetPills, &PillArrangement::picked, this, [this](const WelcomeLanguage &language) {
        guardSlot(u"AddLanguagePage", [&] { _cubit.pickTarget(language.code); });
    });
    connect(_proficiency, &ProficiencyPicker::levelSelected, this, [this](const QString &code) {
        guardSlot(u"AddLanguagePage", [&] { _cubit.pickLevel(code); });
    });
    connect(_motivation, &MotivationPicker::changed, this,
            [this](const MotivationSelection &selection) {
                guardSlot(u"AddLanguagePage", [&] { _cubit.changeMotivation(selection); });
            });
    // render() sets plain strings and style sheets with fixed colours, which follow neither theme
    // nor language by themselves, so both signals repeat it. Texts attached with Transloco::bind
    // do not depend on this.
    connect(&Theme::instance(), &Theme::changed, this,
            [this] { guardSlot(u"AddLanguagePage", [&] { render(_cubit.state()); }); });
    connect(&Transloco::Notifier::instance(), &Transloco::Notifier::changed, this,
            [this] { guardSlot(u"AddLanguagePage", [&] { render(_cubit.state()); }); });
    // With the page as context object the connection ends when the page is destroyed, even if the
    // cubit lives on.
    connect(&_cubit, &AddLanguageCubit::stateChanged, this, [this](const AddLanguageState &state) {
        guardSlot(u"AddLanguagePage", [&] { render(state); });
    });
    // stateChanged reports only later changes, so the state at creation is drawn here.
    render(_cubit.state());
}

// Offers four described levels for a first language. A card sends its code through the same
// pickLevel() call as the detailed picker, so the cubit sees no difference between the two.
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
        auto *card = new CoarseCard(entry.level, entry.title, entry.hint);
        column->addWidget(card);
        // The level is captured by value because the table is a local that is gone by the time of
        // a click.
        AuthUi::onClick(card, [this, level = entry.level] { _cubit.pickLevel(level); });
    }
    column->addStretch(1);
    return AuthUi::scrollable(content);
}

// A widget can be shown many times, for example after being hidden; the flag lets only the first
// show open the cubit.
void AddLanguagePage::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (_openScheduled) return;
    // Set before the timer is started, so a second show before it fires schedules nothing. The
    // timer is tied to the page and does not fire once the page is gone.
    _openScheduled = true;
    // After the first frame, as the target step has been drawn once.
    QTimer::singleShot(0, this, [this] { guardSlot(u"AddLanguagePage", [&] { _cubit.open(); }); });
}

void AddLanguagePage::back() { _cubit.back(); }

// Rebuilds the chip row from nothing on every call, as the set of chips depends on how far the
// flow has come.
void AddLanguagePage::renderChips(const AddLanguageState &state) {
    const AddLanguageFlow &flow = state.flow;
    // takeAt() hands over the layout item but not the widget it wraps, so the two are deleted
    // separately. For a stretch widget() is null, and deleting null does nothing.
    while (QLayoutItem *item = _chips->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Equal stretches at both ends keep the chips centred, whether there are none or three.
    _chips->addStretch(1);
    // A language that the catalog does not find gets no chip.
    if (const auto native = LanguageCatalog::byCode(state.nativeLanguageCode)) {
        auto *chip =
            new OrbContextChip(Transloco::tr("add_language.orb.speaking"), native->nativeName);
        chip->setObjectName(u"speakingChip"_s);
        _chips->addWidget(chip);
    }
    if (const auto target = LanguageCatalog::byCode(flow.targetCode)) {
        auto *chip = new OrbContextChip(Transloco::tr("add_language.orb.learning"),
                                        target->nativeName, target->accentColor);
        chip->setObjectName(u"learningChip"_s);
        _chips->addWidget(chip);
    }
    // A first language picks its level by description on the coarse cards, and no chip with the
    // level code is shown for it.
    if (flow.cefrLevel && !flow.isFirstLanguage) {
        auto *chip = new OrbContextChip(Transloco::tr("add_language.orb.level"), *flow.cefrLevel);
        chip->setObjectName(u"levelChip"_s);
        _chips->addWidget(chip);
    }
    _chips->addStretch(1);
}

// Updates the back chip, the context chips and the current step only. The other steps keep their
// old contents until the flow enters them, so whatever a step shows has to be set in its own case.
void AddLanguagePage::render(const AddLanguageState &state) {
    const AddLanguageFlow &flow = state.flow;
    _backButton->setVisible(flow.showsBackChip());
    renderChips(state);
    const QSet<QString> active = state.activeCodes;
    switch (flow.step) {
        case AddLanguageStep::PickNative: {
            _header->setTexts(Transloco::tr("welcome.native_pick_title"),
                              Transloco::tr("welcome.native_pick_subtitle"));
            const QString detected = _detectedCode;
            const auto stateOf = [detected](const WelcomeLanguage &language) {
                return language.code == detected ? LanguagePillState::Suggested
                                                 : LanguagePillState::Idle;
            };
            // Filled once: the suggested pill depends on _detectedCode, which is fixed in the
            // constructor, so later renders have nothing to change here.
            if (_nativePills->pills().isEmpty())
                _nativePills->setLanguages(LanguageCatalog::interfaceLanguages(), stateOf);
            _body->setCurrentWidget(_nativeStep);
            break;
        }
        case AddLanguageStep::PickLanguage: {
            _header->setTexts(Transloco::tr("add_language.target.title"), std::nullopt);
            // Captures its own copy of the active codes, so the function does not depend on the
            // state object passed to this call.
            const auto stateOf = [active](const WelcomeLanguage &language) {
                return active.contains(language.code) ? LanguagePillState::Dimmed
                                                      : LanguagePillState::Idle;
            };
            const QString native = state.nativeLanguageCode;
            // The candidates depend on the native language, so the list is replaced only when that
            // changes or nothing is listed yet. If the native language is "de" on two renders, the
            // second merely refreshes the pill states; a change to "fr" then loads a new list.
            if (_nativeListFor != native || _targetPills->pills().isEmpty()) {
                _nativeListFor = native;
                _targetPills->setLanguages(LanguageCatalog::targetCandidates(native), stateOf);
            } else {
                _targetPills->refreshStates(stateOf);
            }
            if (flow.alreadyLearningCode) {
                const auto known = LanguageCatalog::byCode(flow.alreadyLearningCode);
                // A code missing from the catalog is shown in capitals, "xx" as "XX", so the
                // banner always has a name to put in.
                const QString name =
                    known ? known->nativeName : flow.alreadyLearningCode->toUpper();
                _bannerText->setText(
                    Transloco::tr("add_language.already_learning", {{u"language"_s, name}}));
            }
            // Without a code the old text stays in the label, but the card around it is hidden.
            _banner->setVisible(flow.alreadyLearningCode.has_value());
            _body->setCurrentWidget(_languageStep);
            break;
        }
        case AddLanguageStep::PickProficiency:
            // The first language gets the described cards and further ones the detailed picker.
            // Only the picker is given the level already chosen; the cards show no selection.
            if (flow.isFirstLanguage) {
                _header->setTexts(Transloco::tr("add_language.coarse.title"),
                                  Transloco::tr("add_language.coarse.subtitle"));
                _body->setCurrentWidget(_coarseStep);
            } else {
                _header->setTexts(Transloco::tr("add_language.proficiency.title"),
                                  Transloco::tr("add_language.proficiency.subtitle"));
                _proficiency->setSelected(flow.cefrLevel);
                _body->setCurrentWidget(_proficiencyStep);
            }
            break;
        case AddLanguageStep::PickMotivation: {
            _header->setTexts(Transloco::tr("add_language.motivation.title"),
                              Transloco::tr("add_language.motivation.subtitle"));
            _motivation->setSelection(flow.motivation, flow.shakeMotivation);
            const AppTheme &theme = Theme::current();
            _error->setText(flow.errorKey ? Transloco::tr(*flow.errorKey) : QString());
            _error->setVisible(flow.errorKey.has_value());
            _error->setStyleSheet(u"color: %1;"_s.arg(theme.error.name()));
            _build->setBusy(flow.committing);
            // The static cast relies on the constructor having installed exactly this effect on
            // the button.
            auto *opacity = static_cast<QGraphicsOpacityEffect *>(_build->graphicsEffect());
            // Full strength needs a committable motivation and no commit under way; otherwise the
            // button is dimmed.
            opacity->setOpacity(
                flow.motivation.isCommittable() && !flow.committing ? 1.0 : O::kIdleBuildOpacity);
            // Both conditions are needed: a status key left in the flow after the commit has ended
            // is not shown.
            const bool showStatus = flow.committing && flow.statusKey;
            _status->setText(showStatus ? Transloco::tr(*flow.statusKey) : QString());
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

#include "moc_add_language_page.cpp"
