/*
 * Shows the motivations as cards, with a profession field that opens under "work". A click or an
 * edit only proposes a new selection through changed(); the stored one stays as it was until the
 * owner calls setSelection(). That call checks the pills, fills the field and starts the tweens:
 * one opens or closes the region through sizeRegion(), the other swings the card through
 * placeField(). An owner that does not answer changed() leaves the pills out of step with the
 * stored selection.
 */
#include "account/ui/motivation_picker.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

#include "account/ui/auth_widgets.h"
#include "core/slot_guard.h"
#include "frame/i18n/transloco.h"
#include "ui/glass_container.h"
#include "ui/style/theme.h"
#include "ui/style/tokens.h"
#include "ui/themed_label.h"
#include "ui/tween.h"

using namespace Qt::StringLiterals;
namespace O = Tokens::Onboarding;

namespace {

// Builds the translation key for one text of a motivation: code "work" and part "label" give
// "motivation_picker.work.label".
QString key(const QString &code, const char *part) {
    return u"motivation_picker."_s + code + u'.' + QLatin1StringView(part);
}

}  // namespace

MotivationPill::MotivationPill(QString code, Icon icon, bool hasBadge, QWidget *parent)
    : PressableButton(parent), _code(std::move(code)), _icon(icon), _hasBadge(hasBadge) {
    setObjectName(u"motivationPill_"_s + _code);
    // A checkable button flips its own check on a click. Clicking the chosen pill therefore
    // unchecks it for a moment, until the owner hands the selection back and setSelection() checks
    // it again.
    setCheckable(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(O::kMotivationPillHeight + (hasBadge ? 8 : 8));
    connect(&Transloco::Notifier::instance(), &Transloco::Notifier::changed, this,
            &MotivationPill::retranslate);
    retranslate();
}

// The label is stored as the button text and both texts go into the accessible name, so they are
// fetched again here. Painting looks the texts up itself and needs just the update().
void MotivationPill::retranslate() {
    setText(label());
    setAccessibleName(Transloco::tr("motivation_picker.semantic_label",
                                    {{u"label"_s, label()}, {u"sublabel"_s, sublabel()}}));
    update();
}

QString MotivationPill::label() const { return Transloco::tr(key(_code, "label")); }

QString MotivationPill::sublabel() const { return Transloco::tr(key(_code, "sublabel")); }

// setChecked() does not emit clicked(), so setting the pills from the owner's selection cannot
// loop back into pick().
void MotivationPill::setSelected(bool selected) {
    setChecked(selected);
    update();
}

QSize MotivationPill::sizeHint() const {
    return {O::kMotivationPillWidth, O::kMotivationPillHeight + 8};
}

void MotivationPill::paintEvent(QPaintEvent *) {
    const AppTheme &theme = Theme::current();
    const VamuColors &c = theme.colors;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The badge overlaps the card's top-right corner, so the card starts a little lower.
    const QRectF area = QRectF(rect()).adjusted(2, 10, -2, -2);
    // A full press (value 1) gives a scale of 0.98, so a card 200 wide shrinks to 196. Moving the
    // origin to the centre and back makes it shrink evenly from all sides.
    const qreal scale = 1 - 0.02 * pressValue();
    p.translate(area.center());
    p.scale(scale, scale);
    p.translate(-area.center());
    const bool selected = isChecked();
    // Keyboard focus borrows the accent colour but not the 2 px width, which keeps a focused card
    // distinct from a selected one.
    p.setPen(QPen(selected || hasFocus() ? theme.primary : c.glassHighlight,
                  selected ? 2 : Tokens::Glass::kBorderWidth));
    p.setBrush(selected ? c.accentSoft : c.glassFill);
    p.drawRoundedRect(area, Tokens::Radius::kLarge, Tokens::Radius::kLarge);
    const QRectF iconBox(area.left() + 14, area.center().y() - 13, 26, 26);
    Icons::paint(p, _icon, iconBox, selected ? theme.primary : c.textSecondary, layoutDirection());
    const qreal textLeft = iconBox.right() + 12;
    // The text ends 12 px before the card's right edge; longer texts are cut with an ellipsis to
    // this width.
    const qreal textWidth = area.right() - 12 - textLeft;
    QFont labelFont = theme.font(TextRole::titleSmall);
    labelFont.setWeight(QFont::Bold);
    const QFont subFont = theme.font(TextRole::bodySmall);
    const QFontMetricsF lm(labelFont);
    const QFontMetricsF sm(subFont);
    // Centres the two lines as one block. With line heights 20 and 16 and the centre at y 40, the
    // label starts at 22, the sublabel at 42, and the block ends at 58.
    const qreal top = area.center().y() - (lm.height() + sm.height()) / 2;
    p.setFont(labelFont);
    p.setPen(c.textPrimary);
    p.drawText(QRectF(textLeft, top, textWidth, lm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               lm.elidedText(label(), Qt::ElideRight, textWidth));
    p.setFont(subFont);
    p.setPen(c.textTertiary);
    p.drawText(QRectF(textLeft, top + lm.height(), textWidth, sm.height()),
               Qt::AlignLeft | Qt::AlignVCenter,
               sm.elidedText(sublabel(), Qt::ElideRight, textWidth));
    if (_hasBadge) {
        // Drops the press scaling, so the badge keeps its size and place while the card beneath it
        // shrinks.
        p.resetTransform();
        const QString badge = Transloco::tr("motivation_picker.work.badge");
        const QFont badgeFont = theme.font(TextRole::labelSmall);
        const QFontMetricsF bm(badgeFont);
        const qreal w = bm.horizontalAdvance(badge) + 16;
        // The 16 px added to the text width leave 8 on each side of the centred text. The badge
        // covers y 0 to 20 and the unpressed card starts at 10, so half of the badge stands above
        // the card.
        const QRectF pill(area.right() - w - 6, 0, w, 20);
        p.setPen(Qt::NoPen);
        p.setBrush(theme.primary);
        p.drawRoundedRect(pill, 10, 10);
        p.setFont(badgeFont);
        p.setPen(theme.onPrimary);
        p.drawText(pill, Qt::AlignCenter, badge);
    }
}

// ---------------------------------------------------------------------------------------------

qreal MotivationPicker::wave(qreal x) {
    // fmod keeps the sign of x, so a negative remainder is moved up one period: -0.5 becomes 1.5.
    qreal m = std::fmod(x, 2.0);
    if (m < 0) m += 2.0;
    // Rises from -1 to 1 over the first half of the period and falls back over the second: 0 gives
    // -1, 0.5 gives 0, 1 gives 1, 1.5 gives 0.
    return m < 1 ? 2 * m - 1 : 3 - 2 * m;
}

// Two full swings that die away as t runs from 0 to 1. In parts of the amplitude, t 0.25 gives
// 0.75, 0.5 gives -0.5, 0.75 gives 0.25 and 1 gives 0. The test for t <= 0 is needed because
// wave(0) is -1, which would hold the resting field a full amplitude to the left.
qreal MotivationPicker::shakeOffsetAt(qreal t) {
    if (t <= 0) return 0;
    return (1 - t) * O::kShakeAmplitude * wave(4 * t);
}

MotivationPicker::MotivationPicker(MotivationSelection selection, bool shake, QWidget *parent)
    : QWidget(parent), _selection(std::move(selection)), _shake(shake) {
    setObjectName(u"motivationPicker"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Tokens::Space::kM);
    auto *grid = new QGridLayout;
    grid->setSpacing(Tokens::Space::kS);
    const struct {
        QString code;
        Icon icon;
        bool badge;
    } options[] = {{u"travel"_s, Icon::flightTakeoff, false},
                   {u"work"_s, Icon::workOutline, true},
                   {u"family"_s, Icon::favoriteBorder, false},
                   {u"fun"_s, Icon::autoAwesome, false}};
    int index = 0;
    for (const auto &option : options) {
        auto *pill = new MotivationPill(option.code, option.icon, option.badge);
        _pills.append(pill);
        // Fills two columns row by row: index 3 lands in row 1, column 1.
        grid->addWidget(pill, index / 2, index % 2);
        ++index;
        // The code is captured by value, since the options array is gone once the constructor
        // returns.
        connect(pill, &QAbstractButton::clicked, this, [this, code = option.code] {
            guardSlot(u"MotivationPicker", [&] { pick(code); });
        });
    }
    column->addLayout(grid);

    auto *body = new QWidget;
    auto *fieldColumn = new QVBoxLayout(body);
    fieldColumn->setContentsMargins(0, 0, 0, 0);
    fieldColumn->setSpacing(Tokens::Space::kS);
    auto *callout = new QHBoxLayout;
    auto *sparkle = new QLabel;
    sparkle->setPixmap(Icons::make(Icon::autoAwesome, Theme::current().primary, 18).pixmap(18, 18));
    callout->addWidget(sparkle);
    auto *calloutText = new ThemedLabel(QString(), TextRole::titleSmall);
    Transloco::bind(calloutText, "text", u"motivation_picker.profession.callout"_s);
    calloutText->setWeight(700);
    callout->addWidget(calloutText, 1);
    fieldColumn->addLayout(callout);
    auto *hint = new ThemedLabel(QString(), TextRole::bodySmall);
    Transloco::bind(hint, "text", u"motivation_picker.profession.specificity_hint"_s);
    hint->setWordWrap(true);
    QFont italic = hint->font();
    italic.setItalic(true);
    hint->setFont(italic);
    hint->setColorPicker([](const AppTheme &t) { return t.colors.textSecondary; });
    fieldColumn->addWidget(hint);
    _profession = new QLineEdit;
    _profession->setObjectName(u"professionField"_s);
    Transloco::bind(_profession, "placeholderText", u"motivation_picker.profession.placeholder"_s);
    Transloco::bind(_profession, "accessibleName", u"motivation_picker.profession.callout"_s);
    _profession->setText(_selection.profession.value_or(QString()));
    _profession->setMinimumHeight(44);
    // The sheet holds the colours as text, so it is built again on every theme change. Its focus
    // rule thickens the border from 1 to 2 px in the accent colour.
    const auto restyleField = [this] {
        const AppTheme &theme = Theme::current();
        _profession->setFont(theme.font(TextRole::bodyLarge));
        _profession->setStyleSheet(
            u"QLineEdit { border: 1px solid %1; border-radius: 12px; padding: 0 12px; "
            u"background: %2; color: %3; } QLineEdit:focus { border: 2px solid %4; }"_s.arg(
                theme.colors.borderStrong.name(QColor::HexArgb),
                (theme.dark ? theme.colors.glassFillSubtle : Tokens::kWhite).name(QColor::HexArgb),
                theme.colors.textPrimary.name(QColor::HexArgb),
                theme.primary.name(QColor::HexArgb)));
    };
    restyleField();
    connect(&Theme::instance(), &Theme::changed, this, restyleField);
    fieldColumn->addWidget(_profession);
    // The look is passed as a function, so calling it again picks up the theme then in force.
    _field = AuthUi::themedCard(body, [] {
        GlassContainer::Look look;
        look.padding =
            QMargins(Tokens::Space::kL, Tokens::Space::kL, Tokens::Space::kL, Tokens::Space::kL);
        look.borderRadius = Tokens::Radius::kLarge;
        look.color = Theme::colors().glassFill;
        look.borderColor = Theme::colors().glassHighlight;
        return look;
    });
    _field->setObjectName(u"professionCard"_s);

    _fieldSlot = new QWidget;
    auto *slot = new QHBoxLayout(_fieldSlot);
    // Keeps a full amplitude free on both sides, the room the card swings in.
    slot->setContentsMargins(O::kShakeAmplitude, 0, O::kShakeAmplitude, 0);
    slot->addWidget(_field);
    column->addWidget(_fieldSlot);

    _shakeTween = AuthUi::tween(this, 0, [this] { placeField(); });
    // Starts fully open when "work" is already chosen, so a restored selection shows its field
    // without an opening animation.
    _region = AuthUi::tween(this, _selection.code == u"work"_s ? 1 : 0, [this] { sizeRegion(); });
    sizeRegion();
    // textEdited() fires for the user's edits but not for setText(), so the text written by
    // setSelection() is not reported back as a change.
    connect(_profession, &QLineEdit::textEdited, this, [this](const QString &text) {
        guardSlot(u"MotivationPicker",
                  [&] { Q_EMIT changed(_selection.copyWith({.profession = text})); });
    });
    connect(_profession, &QLineEdit::returnPressed, this, [this] { _profession->clearFocus(); });
    // Here this just checks the pills. The members already hold the same selection and shake flag,
    // so no transition is seen: nothing animates, the field does not take the focus, and an
    // initial shake of true does not swing it.
    setSelection(_selection, shake);
}

qreal MotivationPicker::shakeOffset() const {
    const qreal t = _shakeTween->value();
    return t >= 1 ? 0 : shakeOffsetAt(t);
}

// What one margin gains the other loses, so the card moves without changing its width. An offset
// of 3 gives the amplitude plus 3 on the left and minus 3 on the right.
void MotivationPicker::placeField() {
    const int dx = qRound(shakeOffset());
    _fieldSlot->layout()->setContentsMargins(O::kShakeAmplitude + dx, 0, O::kShakeAmplitude - dx,
                                             0);
}

int MotivationPicker::professionRegionHeight() const {
    // isHidden() looks at the slot's own flag, not at whether the window is on screen, so the
    // answer also holds before the picker is shown.
    return _fieldSlot->isHidden() ? 0 : _fieldSlot->maximumHeight();
}

void MotivationPicker::sizeRegion() {
    // The field keeps its natural layout; the region around it grows or shrinks and clips it.
    const qreal open = _region->value();
    // Asked of the layout, whose hint does not depend on the maximum height set on the slot below.
    // Half open with a natural height of 120 gives 60.
    const int natural = _fieldSlot->layout()->sizeHint().height();
    _fieldSlot->setMaximumHeight(qRound(open * natural));
    // At 0 the slot is hidden, not merely flat, which takes it out of the column's spacing and
    // keeps the field out of the Tab order.
    _fieldSlot->setVisible(open > 0);
}

void MotivationPicker::setSelection(const MotivationSelection &selection, bool shake) {
    // The old values are read before they are overwritten; the steps below act on the change
    // between old and new, not on the new value alone.
    const bool wasShaking = _shake;
    const bool wasWork = _selection.code == u"work"_s;
    _selection = selection;
    _shake = shake;
    for (MotivationPill *pill : _pills) pill->setSelected(selection.code == pill->code());
    const QString profession = selection.profession.value_or(QString());
    // setText() moves the cursor to the end. Without this test, an owner echoing each keystroke
    // would throw the cursor there while the user edits in the middle.
    if (_profession->text() != profession) _profession->setText(profession);
    const bool work = selection.code == u"work"_s;
    if (work != wasWork) _region->animateTo(work ? 1 : 0, O::kProfessionResize);
    if (work && !wasWork) {
        // Shown from the first frame of its growth, so that it can take the focus now.
        _fieldSlot->setVisible(true);
        _profession->setFocus();
    }
    // Acts on the step from false to true. While shake stays true, further calls do not swing the
    // field again; the owner has to pass false in between.
    if (shake && !wasShaking) {
        ++_shakes;
        // Back to the start first, so that a swing still under way or already finished runs again
        // in full.
        _shakeTween->jumpTo(0);
        _shakeTween->animateTo(1, O::kShake);
    }
}

// Choosing "work" changes just the code, so clicking it again keeps the profession already
// entered. The other choices build a fresh selection without a profession.
void MotivationPicker::pick(const QString &code) {
    if (code == u"work"_s)
        Q_EMIT changed(_selection.copyWith({.code = code}));
    else
        Q_EMIT changed(MotivationSelection{code, std::nullopt});
}

#include "moc_motivation_picker.cpp"
