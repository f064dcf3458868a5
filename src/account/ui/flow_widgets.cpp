/*
 * Provides the visible parts of an onboarding step: a header that fades in with new text, a field
 * of language pills positioned by hand, and a gradient that blends between themes. The pill field
 * takes its geometry from one calculation, placementFor(), which serves both the height reported
 * to the parent layout and the real placing, so the two agree. Header and background each hold a
 * tween: the header copies its value into an opacity effect, the background reads it while
 * painting.
 */
#include "account/ui/flow_widgets.h"

#include <QGraphicsOpacityEffect>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QStyle>
#include <QVBoxLayout>

#include "account/ui/auth_widgets.h"
#include "account/welcome_rules.h"
#include "core/slot_guard.h"
#include "ui/gradient_background.h"
#include "ui/style/theme.h"
#include "ui/style/tokens.h"
#include "ui/themed_label.h"
#include "ui/tween.h"

using namespace Qt::StringLiterals;
namespace O = Tokens::Onboarding;

namespace {

// The blend from one theme's background to the other's.
constexpr std::chrono::milliseconds kBackgroundBlend{600};

}  // namespace

FlowHeader::FlowHeader(std::chrono::milliseconds fade, QWidget *parent)
    : QWidget(parent), _fade(fade) {
    setObjectName(u"flowHeader"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Tokens::Space::kS);
    _title = new ThemedLabel(QString(), TextRole::headlineMedium);
    _title->setObjectName(u"flowTitle"_s);
    _title->setWeight(800);
    _title->setWordWrap(true);
    _title->setAlignment(Qt::AlignCenter);
    column->addWidget(_title);
    _subtitle = new ThemedLabel(QString(), TextRole::bodyLarge);
    _subtitle->setObjectName(u"flowSubtitle"_s);
    _subtitle->setWordWrap(true);
    _subtitle->setAlignment(Qt::AlignCenter);
    _subtitle->setColorPicker([](const AppTheme &t) { return t.colors.textSecondary; });
    column->addWidget(_subtitle);
    _opacity = new QGraphicsOpacityEffect(this);
    _opacity->setOpacity(1);
    setGraphicsEffect(_opacity);
    // The callback reads _tween through this, so it must not run before the assignment is done.
    _tween = AuthUi::tween(this, 1, [this] { _opacity->setOpacity(_tween->value()); });
}

void FlowHeader::setTexts(const QString &title, const std::optional<QString> &subtitle) {
    // Unchanged texts return early, so a caller may pass the same texts again without restarting
    // the fade.
    if (title == _title->text() && subtitle == this->subtitle()) return;
    _title->setText(title);
    // Starting from the label's current font changes the slant alone and keeps size and weight.
    QFont italic = _subtitle->font();
    italic.setItalic(true);
    _subtitle->setFont(italic);
    _subtitle->setText(subtitle.value_or(QString()));
    _subtitle->setVisible(subtitle.has_value());
    // The jump makes each new text start from transparent, even while an earlier fade is still
    // running. Without it a finished header would animate from 1 to 1 and show no fade.
    _tween->jumpTo(0);
    _tween->animateTo(1, _fade);
}

QString FlowHeader::title() const { return _title->text(); }

std::optional<QString> FlowHeader::subtitle() const {
    // isHidden() tells whether the label itself was hidden, not whether it is on screen, so the
    // answer also holds before the page is shown. isVisible() would be false then.
    if (_subtitle->isHidden()) return std::nullopt;
    return _subtitle->text();
}

// ---------------------------------------------------------------------------------------------

PillArrangement::PillArrangement(Mode mode, QWidget *parent) : QWidget(parent), _mode(mode) {
    setObjectName(u"pillArrangement"_s);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void PillArrangement::setLanguages(const QList<WelcomeLanguage> &languages,
                                   const StateOf &stateOf) {
    // The old pills are deleted at once, so pointers obtained earlier from pill() or pills() end
    // here.
    qDeleteAll(_pills);
    _pills.clear();
    for (const WelcomeLanguage &language : languages) {
        auto *pill = new LanguagePill(language, stateOf(language), this);
        // The lambda keeps its own copy of the language, because the loop variable refers into the
        // caller's list.
        connect(pill, &QAbstractButton::clicked, this, [this, language] {
            guardSlot(u"PillArrangement", [&] { Q_EMIT picked(language); });
        });
        // A child created under a parent that is already visible stays hidden until it is shown.
        pill->show();
        _pills.append(pill);
    }
    // The parent layout has to ask for the height again, as the number of rows may have changed.
    // place() is called directly because no resize event follows when the size stays the same.
    updateGeometry();
    place();
}

void PillArrangement::refreshStates(const StateOf &stateOf) {
    for (LanguagePill *pill : _pills) {
        const LanguagePillState state = stateOf(pill->language());
        // Setting a state starts animations and a repaint, so pills that already have it are left
        // alone.
        if (state != pill->pillState()) pill->setPillState(state);
    }
}

// Returns the first pill with this code, or null when there is none.
LanguagePill *PillArrangement::pill(const QString &code) const {
    for (LanguagePill *pill : _pills)
        if (pill->language().code == code) return pill;
    return nullptr;
}

PillArrangement::Placement PillArrangement::placementFor(int width) const {
    if (_mode == Mode::Grid) {
        const WelcomeRules::PillGrid grid = WelcomeRules::pillGridFor(width);
        return {grid.columns, grid.spacing, grid.tileWidth(width), grid.tileHeight, 0};
    }
    const int spacing = Tokens::Space::kM;
    // The last pill in a row needs no gap after it, so one gap is added to the width before
    // dividing. Were a pill 100 wide and the gap 10, a width of 320 would give 330 / 110 = 3
    // columns. At least one column remains however narrow the widget is.
    const int columns = std::max(1, (width + spacing) / (O::kFlowPillWidth + spacing));
    // Centring counts the columns really filled: two pills in room for four are centred as a pair.
    // With several rows, a shorter last row starts at the same left edge as the others.
    const int used = std::min<int>(columns, std::max<qsizetype>(1, _pills.size()));
    const qreal left = (width - (used * O::kFlowPillWidth + (used - 1) * spacing)) / 2.0;
    return {columns, spacing, qreal(O::kFlowPillWidth), O::kFlowPillHeight, std::max(0.0, left)};
}

int PillArrangement::heightForWidth(int width) const {
    const Placement placement = placementFor(width);
    // Division rounded up: 7 pills in 3 columns give (7 + 2) / 3 = 3 rows. No pills give (0 + 2) /
    // 3 = 0 rows, and so a height of 0.
    const int rows = int((_pills.size() + placement.columns - 1) / placement.columns);
    return rows == 0 ? 0 : rows * placement.tileHeight + (rows - 1) * placement.spacing;
}

QSize PillArrangement::sizeHint() const {
    // Three fixed pills and the two gaps between them, which placementFor() turns back into
    // exactly three columns in Wrap mode.
    const int width = 3 * O::kFlowPillWidth + 2 * Tokens::Space::kM;
    return {width, heightForWidth(width)};
}

void PillArrangement::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    place();
}

void PillArrangement::place() {
    const Placement placement = placementFor(width());
    _columns = placement.columns;
    for (int i = 0; i < _pills.size(); ++i) {
        // Pills fill row by row: with 3 columns, index 4 lands in row 1, column 1.
        const int row = i / placement.columns;
        const int column = i % placement.columns;
        const qreal x = placement.left + column * (placement.tileWidth + placement.spacing);
        const int y = row * (placement.tileHeight + placement.spacing);
        const QRect box(qRound(x), y, qRound(placement.tileWidth), placement.tileHeight);
        // Right to left, the first language sits at the right edge.
        _pills[i]->setGeometry(QStyle::visualRect(layoutDirection(), rect(), box));
    }
}

void PillArrangement::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    // A change of direction brings no resize, so the mirrored positions are worked out here.
    if (event->type() == QEvent::LayoutDirectionChange) place();
}

// ---------------------------------------------------------------------------------------------

FlowBackground::FlowBackground(QWidget *parent)
    : QWidget(parent), _darkness(AuthUi::tween(this, Theme::isDark() ? 1 : 0)) {
    setObjectName(u"flowBackground"_s);
    // Qt no longer clears the area before painting, so paintEvent() must cover all of it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(&Theme::instance(), &Theme::changed, this, [this] {
        // The theme announces every frame of its own change; the blend starts once.
        const qreal wanted = Theme::isDark() ? 1 : 0;
        // The target is compared, not the value, which lies between 0 and 1 during the blend and
        // would differ on each frame.
        if (_darkness->target() != wanted) _darkness->animateTo(wanted, kBackgroundBlend);
        update();
    });
}

qreal FlowBackground::darkness() const { return _darkness->value(); }

void FlowBackground::paintEvent(QPaintEvent *event) {
    QPainter p(this);
    const QRect area = event->rect();
    // At rest one gradient is enough; both are drawn only while the blend runs.
    if (!_darkness->isRunning()) {
        paintGradient(p, Theme::colors().backgroundGradient, rect(), area);
        return;
    }
    // The light gradient goes down in full and the dark one over it. At a darkness of 0.25, opaque
    // colours mix to three quarters light and one quarter dark. Both get the whole rect() besides
    // the exposed area, so a partial repaint matches its surroundings.
    paintGradient(p, VamuColors::light().backgroundGradient, rect(), area);
    p.setOpacity(_darkness->value());
    paintGradient(p, VamuColors::dark().backgroundGradient, rect(), area);
}

#include "moc_flow_widgets.cpp"
