/*
 * Turns the state of two holders into widgets. Free functions build small parts such as labels,
 * cards and bars, and larger functions assemble them into whole sections. A section is not updated
 * in place: a change of state, language or theme builds a new one, and replaceContentAdminTab()
 * swaps it in, because texts and colours are fixed into the labels as they are made. Reloading
 * runs the other way: refresh() asks both holders to load, and their stateChanged signals lead
 * back to renderRequests() and renderCosts(). Both section widgets must exist before the first
 * render.
 */
#include "settings/ui/admin_tab.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "core/slot_guard.h"
#include "frame/i18n/transloco.h"
#include "settings/admin_presentation.h"
#include "ui/glass_container.h"
#include "ui/icons.h"
#include "ui/snack_bar.h"
#include "ui/style/theme.h"
#include "ui/stylish_spinner.h"
#include "ui/vamu_button.h"
#include "ui/wrap_layout.h"

using namespace Qt::StringLiterals;
namespace P = AdminPresentation;

namespace {

constexpr QStringView kAdminTabComponent = u"AdminTab";

namespace Palette {
// These accents are the same in the light and the dark theme; only textColor() and mutedColor()
// follow the theme.
const QColor kBlue(0x3B, 0x82, 0xF6);
const QColor kGreen(0x22, 0xC5, 0x5E);
const QColor kPurple(0x8B, 0x5C, 0xF6);
const QColor kAmber(0xF5, 0x9E, 0x0B);
const QColor kOrange(0xF9, 0x73, 0x16);
const QColor kGrey(0x9C, 0xA3, 0xAF);
const QColor kIndigo(0x63, 0x66, 0xF1);
const QColor kTeal(0x14, 0xB8, 0xA6);
const QColor kBlueGrey(0x60, 0x7D, 0x8B);
}  // namespace Palette

// Reads the theme at the moment of the call. A label keeps the colour it was made with, so a theme
// change needs a new render.
QColor textColor() { return Theme::isDark() ? QColor(Qt::white) : QColor(0x1E, 0x29, 0x3B); }
QColor mutedColor() {
    return Theme::isDark() ? QColor(255, 255, 255, 140) : QColor(0x64, 0x74, 0x8B);
}

// Writes a colour in the form a style sheet takes, with the alpha as a fraction: QColor(255, 255,
// 255, 140) gives an alpha of 140 / 255, about 0.55.
QString rgba(const QColor &color) {
    return u"rgba(%1,%2,%3,%4)"_s.arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alphaF());
}

// The default colour is worked out afresh for each call that leaves it out, so such a label gets
// the text colour of the theme in force when it is built.
QLabel *label(const QString &text, int pointSize = 10, bool bold = false,
              const QColor &color = textColor()) {
    auto *made = new QLabel(text);
    made->setStyleSheet(
        u"color: %1; font-size: %2pt; font-weight: %3; background: transparent;"_s.arg(rgba(color))
            .arg(pointSize)
            .arg(bold ? 600 : 400));
    made->setTextInteractionFlags(Qt::NoTextInteraction);
    return made;
}

// A label that cuts its text with an ellipsis at the width it gets.
class ElidedLabel final : public QLabel {
public:
    // The full text stays in _full, because the label's own text is overwritten with the cut
    // version. The tooltip and the accessible name carry the full text, so nothing is lost to the
    // reader when the label is narrow.
    explicit ElidedLabel(QString text) : _full(std::move(text)) {
        setMinimumWidth(40);
        // The Ignored policy keeps the text's own width out of the layout. Otherwise a long text
        // would claim its full width and never be cut, and each cut would change the width the
        // label asks for.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setToolTip(_full);
        setAccessibleName(_full);
    }

protected:
    void resizeEvent(QResizeEvent *event) override {
        QLabel::resizeEvent(event);
        // Cuts from _full and not from text(), so a label that grows wider again gets its missing
        // characters back.
        setText(fontMetrics().elidedText(_full, Qt::ElideRight, width()));
    }

private:
    QString _full;
};

QLabel *elided(const QString &text, int pointSize = 10, bool bold = false,
               const QColor &color = textColor()) {
    auto *made = new ElidedLabel(text);
    made->setStyleSheet(
        u"color: %1; font-size: %2pt; font-weight: %3; background: transparent;"_s.arg(rgba(color))
            .arg(pointSize)
            .arg(bold ? 600 : 400));
    // Puts the whole text in before the first resize, so the label has a text height to report to
    // the layout; resizeEvent() then cuts it to the real width.
    made->setText(text);
    return made;
}

QLabel *iconLabel(Icon icon, const QColor &color, int size = 18) {
    auto *made = new QLabel;
    made->setPixmap(Icons::make(icon, color, size).pixmap(size, size));
    made->setStyleSheet(u"background: transparent;"_s);
    return made;
}

// Takes over a filled layout: setLayout() makes the widgets in it children of the inner widget.
// The layout must therefore not belong to another widget already.
QWidget *card(QLayout *content) {
    auto *inner = new QWidget;
    inner->setLayout(content);
    GlassContainer::Look look;
    look.padding = QMargins(12, 12, 12, 12);
    return new GlassContainer(inner, look);
}

// Sets the widgets side by side without outer margins. The widget at stretchIndex takes the spare
// width; the default of -1 matches no index, so then none is favoured.
QWidget *row(std::initializer_list<QWidget *> widgets, int stretchIndex = -1) {
    auto *widget = new QWidget;
    auto *layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    int index = 0;
    // The index is compared before it is raised, so it counts from 0: row({name, value}, 0) gives
    // name a stretch of 1 and value a stretch of 0.
    for (QWidget *child : widgets) layout->addWidget(child, index++ == stretchIndex ? 1 : 0);
    return widget;
}

QWidget *column(std::initializer_list<QWidget *> widgets, int spacing = 2) {
    auto *widget = new QWidget;
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget *child : widgets) layout->addWidget(child);
    return widget;
}

QWidget *centredSpinner() {
    auto *spinner = new StylishSpinner;
    spinner->setObjectName(u"adminSpinner"_s);
    return row({spinner});
}

// A failure without a message still gives the translated sentence, with an empty text in the
// message's place.
QString errorText(const std::optional<QString> &message) {
    return Transloco::tr("settings.admin.error", {{u"message"_s, message.value_or(QString())}});
}

void replaceContentAdminTab(QWidget *section, QWidget *content) {
    // A widget holds one layout at a time, so the old one has to go before the new one is made
    // below. Deleting a layout leaves its widgets alive, which is why the loop handles them
    // separately. On the first render there is neither a layout nor a child, and both steps do
    // nothing.
    delete section->layout();
    // The old content may be inside the click that asked for this render: it leaves the page
    // now and goes once that click is over.
    for (QWidget *child : section->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        child->hide();
        // Taking the child out of the section keeps it out of the next findChildren() call here,
        // should another render come before the deferred deletion has run.
        child->setParent(nullptr);
        child->deleteLater();
    }
    auto *layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
}

// A missing platform is treated as an empty name and, like an unknown one, ends at the person
// icon. The comparison is case-sensitive, so the names must arrive in lower case.
Icon platformIcon(const std::optional<QString> &platform) {
    const QString name = platform.value_or(QString());
    if (name == u"ios" || name == u"android") return Icon::smartphone;
    if (name == u"web") return Icon::publicGlobe;
    if (name == u"desktop") return Icon::computer;
    return Icon::person;
}

// The kind from P::chipKind() picks colour and icon together, while the chip shows the status text
// itself. A kind that is neither granted nor closed gets the orange clock.
QWidget *statusChip(const QString &status) {
    const P::ChipKind kind = P::chipKind(status);
    const QColor color = kind == P::ChipKind::granted  ? Palette::kGreen
                         : kind == P::ChipKind::closed ? Palette::kGrey
                                                       : Palette::kOrange;
    const Icon icon = kind == P::ChipKind::granted  ? Icon::check
                      : kind == P::ChipKind::closed ? Icon::close
                                                    : Icon::schedule;
    auto *chip = new QFrame;
    chip->setObjectName(u"creditStatusChip"_s);
    QColor fill = color;
    fill.setAlphaF(0.12);
    QColor border = color;
    border.setAlphaF(0.4);
    // The rule names the chip by its object name because style sheets also reach child widgets.
    // QLabel is a QFrame too, so a plain QFrame rule would draw the border around the icon and the
    // text as well.
    chip->setStyleSheet(
        u"QFrame#creditStatusChip { background: %1; border: 1px solid %2;"
        u" border-radius: 10px; }"_s.arg(rgba(fill), rgba(border)));
    auto *layout = new QHBoxLayout(chip);
    layout->setContentsMargins(8, 2, 8, 2);
    layout->setSpacing(4);
    layout->addWidget(iconLabel(icon, color, 14));
    layout->addWidget(label(status, 8, true, color));
    return chip;
}

// Draws one amount as a part of the whole: name and amount on top, the bar below. The name is the
// part that gets cut when space is short, and the amount keeps its width.
QWidget *costBar(const QString &text, double amount, double whole, const QColor &color) {
    auto *bar = new QProgressBar;
    bar->setRange(0, 1000);
    // The bar counts in thousandths because it takes whole numbers only. A share of 0.25 sets 250,
    // and a share above 1 is held at 1000, since QProgressBar ignores values outside its range.
    bar->setValue(static_cast<int>(std::min(1.0, P::share(amount, whole)) * 1000));
    bar->setTextVisible(false);
    bar->setFixedHeight(8);
    bar->setStyleSheet(
        u"QProgressBar { background: rgba(148,163,184,0.3); border: none;"
        u" border-radius: 4px; } QProgressBar::chunk { background: %1;"
        u" border-radius: 4px; }"_s.arg(rgba(color)));
    QLabel *name = elided(text, 9);
    QLabel *value = label(P::barAmountText(amount, whole), 9, true);
    value->setObjectName(u"costBarAmount"_s);
    return column({row({name, value}, 0), bar}, 4);
}

// A key that is not listed still gets a bar, in blue-grey, so a new functionality shows up without
// a change here.
QColor functionalityColor(const QString &key) {
    if (key == u"scenario_generation") return Palette::kIndigo;
    if (key == u"tts") return Palette::kTeal;
    if (key == u"reading") return Palette::kGreen;
    if (key == u"listening") return Palette::kOrange;
    if (key == u"tutor") return Palette::kPurple;
    return Palette::kBlueGrey;
}

QWidget *title(const QString &text) { return label(text, 12, true); }

// The caller chooses the decimals: the cost totals are shown with 2, while the averages get 4 so
// that small amounts do not all read as zero.
QWidget *costCard(const QString &name, double amount, Icon icon, const QColor &color,
                  int decimals) {
    auto *layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(iconLabel(icon, color, 20));
    layout->addWidget(elided(name, 9, false, mutedColor()));
    QLabel *value = label(P::money(amount, decimals), 13, true);
    value->setObjectName(u"costCardAmount"_s);
    layout->addWidget(value);
    return card(layout);
}

QWidget *metricPill(const QString &name, const QString &value) {
    auto *pill = label(name + u": " + value, 9);
    pill->setObjectName(u"metricPill"_s);
    pill->setStyleSheet(pill->styleSheet() +
                        u"QLabel#metricPill { border: 1px solid rgba(148,163,184,0.5);"
                        u" border-radius: 10px; padding: 2px 8px; }"_s);
    return pill;
}

// Two lines of cut text, with an optional widget after them. The text takes the spare width, so
// the trailing widget keeps the size it asks for; without one the text column is returned as it
// is.
QWidget *compactRow(const QString &top, const QString &bottom, QWidget *trailing = nullptr) {
    auto *text = column({elided(top, 10, true), elided(bottom, 9, false, mutedColor())});
    if (!trailing) return text;
    return row({text, trailing}, 0);
}

QWidget *summarySection(const AdminCostOverview &overview) {
    // The day and the month are looked up separately, and either may be missing. The cards are
    // drawn all the same, from a default DailyBreakdown or a monthly cost of 0.0, so the row keeps
    // its four cards.
    const auto day = P::latestKey(overview.dailyBreakdown.keys());
    const auto month = P::latestKey(overview.monthlyBreakdown.keys());
    const DailyBreakdown latestDay = day ? overview.dailyBreakdown.value(*day) : DailyBreakdown{};
    const double monthCost = month ? overview.monthlyBreakdown.value(*month).totalCost : 0.0;
    auto *cards = new QWidget;
    auto *layout = new QHBoxLayout(cards);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // All four cards are added with a stretch of 1, so they share the spare width evenly.
    layout->addWidget(costCard(u"Daily Cost"_s, latestDay.cost, Icon::today, Palette::kBlue, 2), 1);
    layout->addWidget(costCard(u"Monthly Cost"_s, monthCost, Icon::event, Palette::kGreen, 2), 1);
    layout->addWidget(costCard(u"Avg Daily / User"_s, latestDay.avgCostPerUser, Icon::person,
                               Palette::kPurple, 4),
                      1);
    layout->addWidget(costCard(Transloco::tr("settings.admin.avg_per_function"),
                               overview.avgCostPerFunction, Icon::functions, Palette::kAmber, 4),
                      1);
    return column({title(Transloco::tr("settings.admin.total_overview")), cards}, 8);
}

// Shows one day from the general to the detailed: the totals as pills, a bar for each
// functionality, the top users, and then what single users did with each functionality.
QWidget *dailySection(const QString &key, const DailyBreakdown &day) {
    auto *layout = new QVBoxLayout;
    layout->setSpacing(8);
    layout->addWidget(title(u"Daily Usage - "_s + key));
    auto *pills = new QWidget;
    auto *wrap = new WrapLayout(pills, 8);
    wrap->addWidget(metricPill(u"Total"_s, P::money(day.cost, 2)));
    wrap->addWidget(metricPill(u"Users"_s, QString::number(day.userCount)));
    wrap->addWidget(metricPill(u"Requests"_s, QString::number(day.requests)));
    wrap->addWidget(metricPill(u"Avg / User"_s, P::money(day.avgCostPerUser, 3)));
    layout->addWidget(pills);
    layout->addWidget(label(u"Daily Cost Per Functionality"_s, 10, true));
    // Passing the map's full size as the limit keeps every functionality in the list, unlike
    // barSection(), which leaves the limit at its default.
    for (const auto &[name, cost] :
         P::largest(day.costByFunctionality, day.costByFunctionality.size())) {
        // Cost and request count come from two maps with the same keys. A functionality that has a
        // cost but no count is shown with 0 requests.
        const QString text =
            name + u" • " + QString::number(day.usageByFunctionality.value(name, 0)) + u" requests";
        // The bar is measured against this day's cost, not against the overall total, so a cost of
        // 2 on a day that cost 8 is a quarter.
        layout->addWidget(costBar(text, cost, day.cost, functionalityColor(name)));
    }
    layout->addWidget(label(u"Top Daily Usage Per User"_s, 10, true));
    // Takes the first entries in the order they arrive; nothing is sorted here. When there are
    // fewer than the limit, mid() returns those there are.
    for (const DailyUserUsage &user : day.topUsers.mid(0, P::kLargestShown)) {
        layout->addWidget(compactRow(user.label(),
                                     QString::number(user.requests) + u" requests • " +
                                         QString::number(user.tokens) + u" tokens",
                                     label(P::money(user.cost, 3), 10, true)));
    }
    if (!day.usageByUserFunctionality.isEmpty()) {
        layout->addWidget(label(u"Users Daily Usage Per Functionality"_s, 10, true));
        // QMap keys are ascending already.
        const QStringList users = day.usageByUserFunctionality.keys().mid(0, 8);
        // These are the first eight users by key, not the eight most expensive ones.
        for (const QString &user : users) {
            QStringList parts;
            const auto functionalities = day.usageByUserFunctionality.value(user);
            for (auto it = functionalities.begin(); it != functionalities.end(); ++it) {
                // Makes one piece for each functionality, for example "tts: 3 req / $0.012". The
                // pieces are joined with two spaces into the second line of the user's row.
                parts.append(it.key() + u": " + QString::number(it->requests) + u" req / $" +
                             QString::number(it->cost, 'f', 3));
            }
            layout->addWidget(compactRow(user, parts.join(u"  ")));
        }
    }
    return card(layout);
}

QWidget *monthlySection(const AdminCostOverview &overview) {
    auto *widget = column({title(Transloco::tr("settings.admin.monthly_performance"))}, 8);
    QStringList keys = overview.monthlyBreakdown.keys();
    // QMap hands its keys out in ascending order; this turns them round so that the greatest comes
    // first. The comparison is by text: "2024-11" comes before "2024-02" only because the month
    // has two digits.
    std::sort(keys.begin(), keys.end(), std::greater<>());
    for (const QString &key : keys) {
        const MonthlyBreakdown month = overview.monthlyBreakdown.value(key);
        const QString subtitle = Transloco::tr("settings.admin.active_users",
                                               {{u"count"_s, QString::number(month.userCount)}}) +
                                 u" • " + QString::number(month.requestCount) + u" requests";
        QWidget *right =
            column({label(P::money(month.totalCost, 2), 11, true),
                    label(Transloco::tr(
                              "settings.admin.avg_per_user_value",
                              {{u"value"_s, P::monthlyAverage(month.totalCost, month.userCount)}}),
                          8, false, mutedColor())});
        // The text column has the stretch, so the amounts stand at the trailing edge of each
        // month's card.
        auto *layout = new QHBoxLayout;
        layout->addWidget(compactRow(key, subtitle), 1);
        layout->addWidget(right);
        widget->layout()->addWidget(card(layout));
    }
    return widget;
}

// Serves both the features and the functions. The bars are measured against the whole that is
// passed in and not against the sum of the rows shown, so they need not add up to a full bar when
// the list is cut.
QWidget *barSection(const QString &heading, const QMap<QString, double> &costs, double whole) {
    auto *layout = new QVBoxLayout;
    layout->setSpacing(12);
    layout->addWidget(row({iconLabel(Icon::insertChart, Palette::kBlue), title(heading)}, 1));
    for (const auto &[name, cost] : P::largest(costs))
        layout->addWidget(costBar(name, cost, whole, Palette::kBlue));
    return card(layout);
}

// Each user gets a card with a name that may be cut and an amount that may not, in the order
// P::largest() returns them.
QWidget *topUsersSection(const AdminCostOverview &overview) {
    auto *widget = column({title(Transloco::tr("settings.admin.top_users"))}, 8);
    for (const auto &[user, cost] : P::largest(overview.costByUser)) {
        auto *layout = new QHBoxLayout;
        layout->addWidget(iconLabel(Icon::person, Palette::kBlue));
        layout->addWidget(elided(user, 10), 1);
        layout->addWidget(label(P::money(cost, 2), 10, true));
        widget->layout()->addWidget(card(layout));
    }
    return widget;
}

// Chooses what the cost section shows and always returns a widget, since replaceContentAdminTab()
// puts the result straight into a layout. The widgets copy the texts they need, so the state may
// change once this has returned.
QWidget *costBlock(const AdminCostState &state) {
    if (state.status == AdminCostStatus::loading) return centredSpinner();
    if (state.status == AdminCostStatus::failure) {
        QLabel *failed = label(errorText(state.errorMessage));
        failed->setObjectName(u"adminCostError"_s);
        failed->setWordWrap(true);
        failed->setAlignment(Qt::AlignCenter);
        return failed;
    }
    // Neither loading nor failed, but with no figures yet: an empty widget stands in.
    if (!state.overview) return new QWidget;
    const AdminCostOverview &overview = *state.overview;
    auto *block = new QWidget;
    auto *layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(24);
    layout->addWidget(summarySection(overview));
    // With no day in the breakdown this card is left out, while the summary above still shows its
    // cards with the default values.
    if (const auto day = P::latestKey(overview.dailyBreakdown.keys()))
        layout->addWidget(dailySection(*day, overview.dailyBreakdown.value(*day)));
    layout->addWidget(monthlySection(overview));
    layout->addWidget(barSection(Transloco::tr("settings.admin.cost_per_feature"),
                                 overview.costByFeature, overview.totalCost));
    layout->addWidget(barSection(Transloco::tr("settings.admin.cost_per_function"),
                                 overview.costByFunction, overview.totalCost));
    layout->addWidget(topUsersSection(overview));
    return block;
}

}  // namespace

// Builds the fixed frame (refresh button, scroll area, two empty sections with a divider), then
// connects the signals, then renders. The order matters because both render methods fill section
// widgets that must exist by then. The holders are kept as references and have to live as long as
// the tab uses them.
AdminTab::AdminTab(AdminCostCubit &costs, CreditRequestsCubit &requests, QWidget *parent)
    : QWidget(parent), _costs(costs), _requests(requests) {
    setObjectName(u"adminTab"_s);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *refreshButton = new VamuButton(QString(), VamuButton::Variant::Text);
    refreshButton->setObjectName(u"adminRefreshButton"_s);
    refreshButton->setIcon(Icon::refresh);
    // The button is made once and not rendered again, so its texts are bound to their translation
    // key instead of being set once.
    Transloco::bind(refreshButton, "accessibleName", u"settings.admin.refresh"_s);
    Transloco::bind(refreshButton, "text", u"settings.admin.refresh"_s);
    outer->addWidget(refreshButton, 0, Qt::AlignRight);
    _scroll = new QScrollArea;
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->setStyleSheet(u"QScrollArea { background: transparent; }"_s);
    _scroll->viewport()->setAutoFillBackground(false);
    // Wheel events over the page reach the scroll area's viewport and not this widget, so the tab
    // has to watch the viewport to see them.
    _scroll->viewport()->installEventFilter(this);
    outer->addWidget(_scroll, 1);
    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    auto *page = new QVBoxLayout(content);
    page->setContentsMargins(16, 0, 16, 16);
    _requestsSection = new QWidget;
    _requestsSection->setObjectName(u"creditRequestsSection"_s);
    page->addWidget(_requestsSection);
    page->addSpacing(24);
    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(u"color: rgba(148,163,184,0.4);"_s);
    page->addWidget(divider);
    page->addSpacing(16);
    _costSection = new QWidget;
    _costSection->setObjectName(u"adminCostSection"_s);
    page->addWidget(_costSection);
    // Takes up the height left over, so that short sections stay at the top of the page.
    page->addStretch(1);
    _scroll->setWidget(content);

    connect(refreshButton, &QAbstractButton::clicked, this,
            [this] { guardSlot(kAdminTabComponent, [&] { refresh(); }); });
    // Each holder redraws its own section only; a finished grant does not rebuild the cost
    // overview.
    connect(&_requests, &CreditRequestsCubit::stateChanged, this,
            [this](const CreditRequestsState &state) {
                guardSlot(kAdminTabComponent, [&] { renderRequests(state); });
            });
    connect(&_costs, &AdminCostCubit::stateChanged, this, [this](const AdminCostState &state) {
        guardSlot(kAdminTabComponent, [&] { renderCosts(state); });
    });
    connect(&_requests, &CreditRequestsCubit::grantAnnounced, this, [this](const QString &text) {
        guardSlot(kAdminTabComponent,
                  [&] { showGlassSnackBar(this, Icon::info, Palette::kBlue, text); });
    });
    // The translated texts are already inside the labels, so a new language means rendering both
    // sections again from the holders' current state. No data is loaded for this.
    connect(&Transloco::Notifier::instance(), &Transloco::Notifier::changed, this, [this] {
        guardSlot(kAdminTabComponent, [&] {
            renderRequests(_requests.state());
            renderCosts(_costs.state());
        });
    });
    // Colours are written into the style sheets and icon pixmaps as they are made, so a theme
    // change needs the same full render as a language change.
    connect(&Theme::instance(), &Theme::changed, this, [this] {
        guardSlot(kAdminTabComponent, [&] {
            renderRequests(_requests.state());
            renderCosts(_costs.state());
        });
    });
    // The signals report changes only. These two calls show the state the holders have already
    // reached when the tab is made.
    renderRequests(_requests.state());
    renderCosts(_costs.state());
}

// Only starts the two loads. The sections change when the holders emit stateChanged, not when this
// returns.
void AdminTab::refresh() {
    _costs.loadData();
    _requests.loadData();
}

bool AdminTab::eventFilter(QObject *watched, QEvent *event) {
    // Pulling the page down past its top asks for fresh figures, as the touch gesture does.
    if (watched == _scroll->viewport() && event->type() == QEvent::Wheel) {
        const auto *wheel = static_cast<QWheelEvent *>(event);
        // A positive vertical delta means scrolling up. The filter runs before the scroll area
        // handles the event, so the bar still has its old value: with the bar at 30, the turn that
        // brings it to 0 reloads nothing, and the next one upwards does.
        if (wheel->angleDelta().y() > 0 &&
            _scroll->verticalScrollBar()->value() == _scroll->verticalScrollBar()->minimum()) {
            guardSlot(kAdminTabComponent, [&] { refresh(); });
        }
    }
    // The base class returns false, so the wheel event goes on to the viewport and scrolling works
    // as usual.
    return QWidget::eventFilter(watched, event);
}

// Builds the whole section apart from the page and swaps it in at the end. The heading is there in
// each state; below it comes the spinner, the error, the note for an empty list or the tiles. A
// state that is none of these shows the heading alone.
void AdminTab::renderRequests(const CreditRequestsState &state) {
    auto *section = new QWidget;
    auto *layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto *header = new QHBoxLayout;
    header->addWidget(iconLabel(Icon::flag, Palette::kBlue));
    header->addWidget(title(Transloco::tr("settings.admin.credit_requests")), 1);
    // The number appears only after a successful load, so a 0 here means that there are no
    // requests and not that they are still on their way.
    if (state.status == CreditRequestsStatus::success) {
        QLabel *count = label(QString::number(state.requests.size()), 10, true);
        count->setObjectName(u"creditRequestsCount"_s);
        header->addWidget(count);
    }
    layout->addLayout(header);
    if (state.status == CreditRequestsStatus::loading) {
        layout->addWidget(centredSpinner());
    } else if (state.status == CreditRequestsStatus::failure) {
        QLabel *failed = label(errorText(state.errorMessage));
        failed->setObjectName(u"creditRequestsError"_s);
        failed->setWordWrap(true);
        layout->addWidget(failed);
    } else if (state.status == CreditRequestsStatus::success && state.requests.isEmpty()) {
        QLabel *empty =
            label(Transloco::tr("settings.admin.credit_requests_empty"), 10, false, Palette::kGrey);
        empty->setObjectName(u"creditRequestsEmpty"_s);
        layout->addWidget(empty);
    } else if (state.status == CreditRequestsStatus::success) {
        for (const CreditRequestSummary &request : state.requests) {
            auto *tile = new QVBoxLayout;
            auto *top = new QHBoxLayout;
            top->addWidget(iconLabel(platformIcon(request.platform), Palette::kBlue, 24));
            top->addWidget(column({elided(P::requestTitle(request), 10, true),
                                   elided(P::requestSubtitle(request), 9, false, mutedColor())}),
                           1);
            top->addWidget(statusChip(request.status));
            tile->addLayout(top);
            // Requests that cannot be granted keep their tile and status chip but get no row of
            // buttons.
            if (P::isGrantable(request)) {
                // Running grants are tracked by user and not by request, so while one runs, the
                // buttons on all tiles of that user are off.
                const bool running = state.granting.contains(request.userId);
                auto *buttons = new QHBoxLayout;
                buttons->addStretch(1);
                buttons->setSpacing(8);
                for (const int tier : P::kGrantTiers) {
                    auto *button = new VamuButton(
                        u"+€"_s + QString::number(tier),
                        tier == 5 ? VamuButton::Variant::Outlined : VamuButton::Variant::Filled);
                    button->setObjectName(u"grantButton%1"_s.arg(tier));
                    // The same amounts appear on tile after tile, so the request's title is added
                    // to tell the buttons apart for a screen reader.
                    button->setAccessibleName(u"+€"_s + QString::number(tier) + u' ' +
                                              P::requestTitle(request));
                    // A running grant keeps its buttons off, so a double click grants once.
                    button->setEnabled(!running);
                    // Amount and request are captured by value. The loop variable is a reference
                    // into the state's list, which may be replaced long before the click comes.
                    connect(button, &QAbstractButton::clicked, this, [this, tier, request] {
                        guardSlot(kAdminTabComponent, [&] { _requests.grant(tier, request); });
                    });
                    buttons->addWidget(button);
                }
                tile->addLayout(buttons);
            }
            QWidget *tileCard = card(tile);
            tileCard->setObjectName(u"creditRequestTile"_s);
            layout->addWidget(tileCard);
        }
    }
    // The swap comes last, so the old section stays in place until the new one is complete.
    replaceContentAdminTab(_requestsSection, section);
}

void AdminTab::renderCosts(const AdminCostState &state) {
    replaceContentAdminTab(_costSection, costBlock(state));
}

#include "moc_admin_tab.cpp"
