/*
 * Shows a round help button while the profile reports a pending placement, and lets the user
 * change to another level from it. A click opens a dialog that offers the easier band, a sheet
 * with all the coarse bands, or carrying on as before. Both ways of picking a level end in
 * applyManualLevel(), which starts the change and waits for the placement cubit to report how it
 * went. Success leads to the roadmap, failure to a snack bar. Dialog answers arrive later through
 * callbacks, so these check that the widget that asked still exists.
 */
#include "account/ui/placement_lifesaver.h"

#include <QPainter>
#include <QVBoxLayout>
#include <memory>

#include "account/placement_level_cubit.h"
#include "account/placement_level_service.h"
#include "account/user_profile_cubit.h"
#include "core/slot_guard.h"
#include "frame/i18n/transloco.h"
#include "frame/router/app_router.h"
#include "ui/alert_dialog.h"
#include "ui/icons.h"
#include "ui/painting/box_shadow.h"
#include "ui/snack_bar.h"
#include "ui/style/app_fonts.h"
#include "ui/style/theme.h"
#include "ui/themed_label.h"
#include "ui/vamu_button.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int kButtonSize = 56;
constexpr int kIconSize = 28;
constexpr int kSheetWidth = 560;
const QColor kIndigo{0x4F, 0x46, 0xE5};
// The outline and label of an outlined button on the dark card.
const QColor kIndigoOnDark{0xA5, 0xB4, 0xFC};

// The code is what a pick hands to applyManualLevel(); the label and the hint are translation
// keys, not texts to show.
struct CoarseBand {
    const char *code;
    const char *label;
    const char *hint;
};
constexpr CoarseBand kCoarseBands[] = {
    {"A1", "add_language.coarse.beginner", "add_language.coarse.beginner_hint"},
    {"A2", "add_language.coarse.some_basics", "add_language.coarse.some_basics_hint"},
    {"B1", "add_language.coarse.conversational", "add_language.coarse.conversational_hint"},
    {"B2", "add_language.coarse.advanced", "add_language.coarse.advanced_hint"},
};

ThemedLabel *centred(const QString &text, TextRole role) {
    auto *label = new ThemedLabel(text, role);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// A band of the sheet: its label over its hint, outlined.
class BandButton final : public QAbstractButton {
public:
    // Shows the texts of the two keys, worded again on every language change.
    BandButton(const QString &labelKey, const QString &hintKey) {
        Transloco::bind(this, "text", labelKey);
        Transloco::bind(this, "accessibleName", labelKey);
        // The label can be bound to the button's text property, but the hint is a plain member, so
        // it is fetched and repainted by hand.
        const auto showHint = [this, hintKey] {
            _hint = Transloco::tr(hintKey);
            update();
        };
        showHint();
        // The slot holds its own copy of showHint, and with it the key, so it keeps working after
        // the constructor returns. It ends with the button, its context object.
        connect(&Transloco::Notifier::instance(), &Transloco::Notifier::changed, this,
                [showHint] { guardSlot(u"PlacementLifesaver", showHint); });
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(64);
    }
    // The sheet's width less the card's 24 px margins on both sides: 560 - 48 = 512.
    [[nodiscard]] QSize sizeHint() const override { return {kSheetWidth - 48, 64}; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppTheme &theme = Theme::current();
        painter.setPen(QPen(underMouse() ? kIndigo : theme.colors.borderStrong, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 16, 16);
        // Both texts share this rectangle, the label at its top and the hint at its bottom. At the
        // minimum height of 64 it is 44 px high.
        const QRectF inner = QRectF(rect()).adjusted(18, 10, -18, -10);
        painter.setPen(theme.colors.textPrimary);
        painter.setFont(AppFonts::font(AppFonts::kSans.toString(), 15, 700));
        painter.drawText(inner, Qt::AlignTop | Qt::AlignLeft, text());
        painter.setPen(theme.colors.textTertiary);
        painter.setFont(AppFonts::font(AppFonts::kSans.toString(), 13, 500));
        painter.drawText(inner, Qt::AlignBottom | Qt::AlignLeft, _hint);
    }

private:
    QString _hint;
};

}  // namespace

// --- PlacementLifesaver --------------------------------------------------------------------

PlacementLifesaver::PlacementLifesaver(UserProfileCubit &profile, PlacementLevelCubit &placement,
                                       AppRouter &router, QWidget *parent)
    : QAbstractButton(parent), _profile(profile), _placement(placement), _router(router) {
    setObjectName(u"placementLifesaver"_s);
    Transloco::bind(this, "toolTip", u"placement.lifesaver.tooltip"_s);
    Transloco::bind(this, "accessibleName", u"placement.lifesaver.tooltip"_s);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
    connect(this, &QAbstractButton::clicked, this,
            [this] { guardSlot(u"PlacementLifesaver", [this] { showDialog(); }); });
    connect(&profile, &UserProfileCubit::stateChanged, this, &PlacementLifesaver::follow);
    // The signal tells of later changes only, so the state the profile already has is applied
    // here.
    follow(profile.state());
}

// 56 + 16 = 72. The circle is painted at (8, 6), which leaves 8 px at the sides, 6 above and 10
// below, where the shadow falls 4 px lower.
QSize PlacementLifesaver::sizeHint() const { return {kButtonSize + 16, kButtonSize + 16}; }

void PlacementLifesaver::follow(const UserProfileState &state) {
    // Compares with the button's visibility within its parent. isVisible() would be false whenever
    // the window is hidden, even for a button that is due to appear with it.
    if (state.placementPending == isVisibleTo(parentWidget())) return;
    setVisible(state.placementPending);
}

void PlacementLifesaver::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(8, 6, kButtonSize, kButtonSize);
    BoxShadow::paint(painter, circle, kButtonSize / 2.0,
                     {ShadowToken{QColor(0, 0, 0, 50), {0, 4}, 12, 0}});
    painter.setPen(Qt::NoPen);
    painter.setBrush(underMouse() ? QColor(0xEE, 0xF2, 0xFF) : QColor(Qt::white));
    painter.drawEllipse(circle);
    // (56 - 28) / 2 = 14 px on each side centres the icon in the circle.
    const qreal inset = (kButtonSize - kIconSize) / 2.0;
    Icons::paint(painter, Icon::lifebuoy, circle.adjusted(inset, inset, -inset, -inset), kIndigo);
}

void PlacementLifesaver::showDialog() {
    // Worked out once on opening and captured by both callbacks, so the band named in the dialog
    // is the one applied, even if the profile changes meanwhile.
    const QString easier = PlacementLevelService::easierBand(_profile.state().cefrLevel);
    // Turns null if the button is destroyed before the answer arrives.
    QPointer<QWidget> self(this);
    PlacementLevelCubit *placement = &_placement;
    AppRouter *router = &_router;
    // A function instead of a finished value: each call takes the texts and the outline colour
    // from the language and theme then in force.
    const auto content = [easier] {
        AlertDialog::Content content;
        content.title = Transloco::tr("placement.lifesaver.title");
        content.body = Transloco::tr("placement.lifesaver.body");
        content.arrangement = AlertDialog::Arrangement::stacked;
        content.actions = {
            {Transloco::tr("placement.lifesaver.easier", {{u"band"_s, easier}}), u"easier"_s,
             VamuButton::Variant::Filled, kIndigo},
            {Transloco::tr("placement.lifesaver.choose"), u"choose"_s,
             VamuButton::Variant::Outlined, Theme::isDark() ? kIndigoOnDark : kIndigo},
            // Keeps going: an answer that applies nothing.
            {Transloco::tr("placement.lifesaver.keep_going"), u"keepGoing"_s,
             VamuButton::Variant::Text, std::nullopt},
        };
        return content;
    };
    // The compared names are those given to the actions above, so the two must change together. No
    // answer at all and "keepGoing" both end without a change.
    AlertDialog::show(this, content, [self, placement, router, easier](auto answer) {
        if (!answer || !self) return;
        if (*answer == u"easier") {
            applyManualLevel(self, *placement, *router, easier);
        } else if (*answer == u"choose") {
            chooseOwnLevel(self, *placement, *router);
        }
    });
}

void PlacementLifesaver::chooseOwnLevel(QWidget *context, PlacementLevelCubit &placement,
                                        AppRouter &router) {
    // The pick comes after this method may have returned. The guard turns null with the widget,
    // while the plain pointers refer to the cubit and the router, which must still exist then.
    QPointer<QWidget> guard(context);
    PlacementLevelCubit *service = &placement;
    AppRouter *target = &router;
    auto *card = new QWidget;
    card->setObjectName(u"bandSheet"_s);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(24, 28, 24, 28);
    column->setSpacing(12);
    ThemedLabel *title = centred(QString(), TextRole::titleLarge);
    Transloco::bind(title, "text", u"add_language.coarse.title"_s);
    column->addWidget(title);
    column->addSpacing(4);
    for (const CoarseBand &band : kCoarseBands) {
        auto *button =
            new BandButton(QString::fromLatin1(band.label), QString::fromLatin1(band.hint));
        const QString code = QString::fromLatin1(band.code);
        button->setObjectName(u"band"_s + code);
        // The parent is looked up on the click because the card has none yet while the buttons are
        // made. Finishing the sheet with the code passes the band to the callback below.
        QObject::connect(button, &QAbstractButton::clicked, button, [card, code] {
            if (auto *sheet = qobject_cast<AlertDialog *>(card->parentWidget()))
                sheet->finish(code);
        });
        column->addWidget(button);
    }
    AlertDialog::showSheet(context, card, kSheetWidth,
                           [guard, service, target](std::optional<QString> band) {
                               // No band means the sheet was closed without a pick; then, or once
                               // the widget is gone, nothing is applied.
                               if (band && guard) applyManualLevel(guard, *service, *target, *band);
                           });
}

void PlacementLifesaver::applyManualLevel(QWidget *context, PlacementLevelCubit &placement,
                                          AppRouter &router, QString band) {
    // The holder ignores a pick while another is applied, so that pick follows no outcome of
    // its own: the one apply navigates or shows its failure once.
    if (placement.state().phase == PlacementLevelState::Phase::applying) return;
    // The outcome is followed by the context that asked: once it is gone nothing is shown and
    // nothing navigates.
    AppRouter *target = &router;
    // The slot has to cut its own connection, but the handle exists only after connect() returns.
    // The shared holder is captured empty and filled by that assignment. With the context as
    // receiver, the connection also ends when that widget is destroyed.
    auto outcome = std::make_shared<QMetaObject::Connection>();
    *outcome =
        QObject::connect(&placement, &PlacementLevelCubit::stateChanged, context,
                         [context, target, outcome](const PlacementLevelState &state) {
                             guardSlot(u"PlacementLifesaver", [&] {
                                 using Phase = PlacementLevelState::Phase;
                                 // Neither phase is an outcome, so the connection stays and waits
                                 // for the next state.
                                 if (state.phase == Phase::applying || state.phase == Phase::idle)
                                     return;
                                 // Cut before acting, so that one request leads to one message or
                                 // one navigation and later changes of the cubit no longer reach
                                 // this slot.
                                 QObject::disconnect(*outcome);
                                 if (state.phase == Phase::failed)
                                     showGlassSnackBar(context, Icon::errorOutline,
                                                       Theme::current().error, state.failure);
                                 else
                                     target->go(locationOf(RoutePaths::kRoadmap));
                             });
                         });
    // Started after the connection is in place; an outcome reported during this very call would
    // otherwise be missed.
    placement.applyManualLevel(std::move(band));
}

#include "moc_placement_lifesaver.cpp"
