/*
 * Paints level pills whose width animates with selection, and lays six of them in a row. A click
 * travels one way: the pill's clicked signal becomes levelSelected with its code, and no pill
 * changes on its own. The selection comes back through ProficiencyPicker::setSelected(), which
 * passes each pill its new state, and that sets the checked flag and starts the width tween.
 */
#include "account/ui/proficiency_picker.h"

#include <QHBoxLayout>
#include <QPainter>

#include "account/ui/auth_widgets.h"
#include "core/slot_guard.h"
#include "frame/i18n/transloco.h"
#include "ui/style/theme.h"
#include "ui/style/tokens.h"
#include "ui/tween.h"

using namespace Qt::StringLiterals;
namespace O = Tokens::Onboarding;

// The tween starts at the width the pill already needs, so a new pill shows at its size without
// animating. Its callback reads _width, which is assigned only when tween() returns, so no frame
// may run before that.
CefrPill::CefrPill(QString code, bool selected, QWidget *parent)
    : PressableButton(parent),
      _code(std::move(code)),
      _width(AuthUi::tween(this, selected ? O::kCefrPillWideWidth : O::kCefrPillWidth,
                           [this] { setFixedWidth(qRound(_width->value())); })) {
    setObjectName(u"cefrPill_"_s + _code);
    setText(_code);
    setCheckable(true);
    setFixedHeight(O::kCefrPillHeight);
    setFixedWidth(selected ? O::kCefrPillWideWidth : O::kCefrPillWidth);
    connect(&Transloco::Notifier::instance(), &Transloco::Notifier::changed, this,
            &CefrPill::retranslate);
    retranslate();
    setSelected(selected);
}

void CefrPill::retranslate() {
    setAccessibleName(Transloco::tr("proficiency_picker.semantic_label",
                                    {{u"code"_s, _code}, {u"descriptor"_s, descriptor()}}));
    update();
}

QString CefrPill::descriptor() const {
    return Transloco::tr(u"proficiency_picker.levels."_s + _code.toLower() + u".descriptor"_s);
}

void CefrPill::setSelected(bool selected) {
    setChecked(selected);
    _width->animateTo(selected ? O::kCefrPillWideWidth : O::kCefrPillWidth, O::kCefrWidth);
    update();
}

QSize CefrPill::sizeHint() const { return {qRound(_width->value()), O::kCefrPillHeight}; }

void CefrPill::paintEvent(QPaintEvent *) {
    const AppTheme &theme = Theme::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A full press paints the pill at 98 percent, scaled about its centre; the layout size does
    // not change.
    const qreal scale = 1 - 0.02 * pressValue();
    const QRectF area = QRectF(rect()).adjusted(2, 2, -2, -2);
    p.translate(area.center());
    p.scale(scale, scale);
    p.translate(-area.center());
    const bool selected = isChecked();
    p.setPen(QPen(selected || hasFocus() ? theme.primary : theme.colors.glassHighlight,
                  selected ? 2 : Tokens::Glass::kBorderWidth));
    p.setBrush(selected ? theme.colors.accentSoft : theme.colors.glassFill);
    p.drawRoundedRect(area, Tokens::Radius::kButton, Tokens::Radius::kButton);
    QFont codeFont = theme.font(TextRole::titleMedium);
    codeFont.setWeight(QFont::Bold);
    p.setFont(codeFont);
    p.setPen(selected ? theme.colors.accentText : theme.colors.textPrimary);
    // The descriptor waits until the widening is nearly over. The area is 4 narrower than the
    // pill, so it appears once the pill is within 4 of its wide width; before that the code stays
    // alone in the middle.
    if (!selected || area.width() < O::kCefrPillWideWidth - 8) {
        p.drawText(area, Qt::AlignCenter, _code);
        return;
    }
    const QFontMetricsF codeMetrics(codeFont);
    const QFont small = theme.font(TextRole::labelSmall);
    const QFontMetricsF smallMetrics(small);
    // Centres the two lines as one block: with heights of 20 and 12, the top sits 16 above the
    // centre.
    const qreal top = area.center().y() - (codeMetrics.height() + smallMetrics.height()) / 2;
    p.drawText(QRectF(area.left(), top, area.width(), codeMetrics.height()), Qt::AlignCenter,
               _code);
    p.setFont(small);
    p.setPen(theme.colors.textSecondary);
    p.drawText(QRectF(area.left() + 6, top + codeMetrics.height(), area.width() - 12,
                      smallMetrics.height()),
               Qt::AlignCenter,
               smallMetrics.elidedText(descriptor(), Qt::ElideRight, area.width() - 12));
}

ProficiencyPicker::ProficiencyPicker(std::optional<QString> selected, QWidget *parent)
    : QWidget(parent) {
    setObjectName(u"proficiencyPicker"_s);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Tokens::Space::kS);
    row->addStretch(1);
    for (const QString &code : {u"A1"_s, u"A2"_s, u"B1"_s, u"B2"_s, u"C1"_s, u"C2"_s}) {
        // An empty optional equals no code, so without a selection all six pills start narrow.
        auto *pill = new CefrPill(code, selected == code);
        _pills.append(pill);
        row->addWidget(pill);
        connect(pill, &QAbstractButton::clicked, this, [this, code] {
            guardSlot(u"ProficiencyPicker", [&] { Q_EMIT levelSelected(code); });
        });
    }
    row->addStretch(1);
}

void ProficiencyPicker::setSelected(const std::optional<QString> &selected) {
    for (CefrPill *pill : _pills) pill->setSelected(selected == pill->code());
}

#include "moc_proficiency_picker.cpp"
