/*
 * Builds the views shown in place of content while it loads, after an error or when a scenario is
 * missing. Each constructor fills a column of widgets on a plain body, and centre() puts that
 * body, wrapped in a frosted card for the error and loading views, in the middle of the view.
 * Actions passed in by the caller run through onTap() inside a slot guard. The error view's back
 * button goes another way: goBack() has backTarget() choose the destination, then calls the
 * matching navigation function if it was given.
 */
#include "ui/state_views.h"

#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

#include "core/slot_guard.h"
#include "ui/glass_container.h"
#include "ui/icon_badge.h"
#include "ui/progress_ring.h"
#include "ui/style/theme.h"
#include "ui/stylish_spinner.h"
#include "ui/themed_label.h"
#include "ui/vamu_button.h"

namespace {

const QString kDashboard = QStringLiteral("/dashboard");

// Puts content in the middle of the view, at most maxWidth wide.
void centre(QWidget *view, QWidget *content, int maxWidth) {
    auto *outer = new QVBoxLayout(view);
    outer->setContentsMargins(Tokens::Space::kXl, Tokens::Space::kXl, Tokens::Space::kXl,
                              Tokens::Space::kXl);
    content->setMaximumWidth(maxWidth);
    // The vertical Maximum policy keeps the content from growing past its size hint, so the
    // stretches above and below take the spare height and centre it.
    content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    // The content takes the width it may have (up to maxWidth); the sides share the rest.
    auto *middle = new QHBoxLayout;
    middle->addStretch(1);
    // In a row 1000 wide, content limited to 400 stops there and each side gets 300. In a row 306
    // wide the shares of 1, 100 and 1 leave the content about 300.
    middle->addWidget(content, 100);
    middle->addStretch(1);
    outer->addStretch(1);
    outer->addLayout(middle);
    outer->addStretch(1);
}

ThemedLabel *centredText(const QString &text, TextRole role) {
    auto *label = new ThemedLabel(text, role);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QVBoxLayout *cardColumn(QWidget *body) {
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Tokens::Space::kL);
    return column;
}

// A button tap runs the action; nothing it throws leaves the slot.
void onTap(QAbstractButton *button, std::function<void()> action) {
    // The button is the context, so the connection ends with it. An empty action is accepted and
    // the tap then does nothing; the scenario placeholder relies on this, as it passes its actions
    // on unchecked.
    QObject::connect(button, &QAbstractButton::clicked, button, [action = std::move(action)] {
        guardSlot(u"StateViews", [&] {
            if (action) action();
        });
    });
}

// Without a border colour of its own a card takes the theme's highlight. The colours are read when
// the look is built.
GlassContainer::Look cardLook(std::optional<QColor> border = std::nullopt) {
    GlassContainer::Look look;
    look.padding =
        QMargins(Tokens::Space::kXl, Tokens::Space::kXxl, Tokens::Space::kXl, Tokens::Space::kXl);
    look.borderRadius = Tokens::Radius::kCard;
    look.color = Theme::colors().glassFill;
    look.borderColor = border ? *border : Theme::colors().glassHighlight;
    look.blur = 12;
    return look;
}

}  // namespace

AppErrorView::AppErrorView(QString message, std::function<void()> onRetry, QString fallbackRoute,
                           QString backLabel, NavigationActions navigation, QWidget *parent)
    : QWidget(parent),
      _fallbackRoute(std::move(fallbackRoute)),
      _navigation(std::move(navigation)) {
    setObjectName(QStringLiteral("appErrorView"));
    auto *body = new QWidget;
    auto *column = cardColumn(body);
    column->addWidget(new IconBadge(Icon::errorOutline, Tokens::kDangerRed,
                                    withOpacity(Tokens::kDangerRed, 0.12), 56),
                      0, Qt::AlignHCenter);
    _message = centredText(message, TextRole::bodyLarge);
    column->addWidget(_message);
    // Without a retry action the button is not created and retryButton() answers null. The test
    // has to come before the action is moved into onTap().
    if (onRetry) {
        _retry = new VamuButton(QStringLiteral("Try Again"), VamuButton::Variant::Filled);
        _retry->setIcon(Icon::refresh);
        onTap(_retry, std::move(onRetry));
        column->addWidget(_retry, 0, Qt::AlignHCenter);
    }
    _back = new VamuButton(backLabel, VamuButton::Variant::Text);
    _back->setIcon(Icon::arrowBack);
    // Connected to goBack() rather than through onTap(), because the destination is worked out at
    // the click; goBack() brings its own slot guard.
    connect(_back, &QAbstractButton::clicked, this, &AppErrorView::goBack);
    column->addWidget(_back, 0, Qt::AlignHCenter);
    auto *card = new GlassContainer(body, cardLook(withOpacity(Tokens::kDangerRed, 0.25)));
    centre(this, card, Tokens::Width::kStateCard);
}

QString AppErrorView::message() const { return _message->text(); }

// Depends on its arguments alone, so the order of choice can be checked without a view. "/roadmap"
// with canPop true gives Go to "/roadmap"; an empty route gives Pop when canPop is true and Go to
// "/dashboard" when it is false.
AppErrorView::BackTarget AppErrorView::backTarget(const QString &fallbackRoute, bool canPop) {
    if (!fallbackRoute.isEmpty()) return {BackTarget::Kind::Go, fallbackRoute};
    if (canPop) return {BackTarget::Kind::Pop, QString()};
    return {BackTarget::Kind::Go, kDashboard};
}

void AppErrorView::goBack() {
    guardSlot(u"AppErrorView", [&] {
        // Asked at each click, since the history can change while the view is up. A missing canPop
        // counts as false, which leads to a route instead of a pop.
        const bool canPop = _navigation.canPop && _navigation.canPop();
        const BackTarget target = backTarget(_fallbackRoute, canPop);
        if (target.kind == BackTarget::Kind::Pop) {
            if (_navigation.pop) _navigation.pop();
        } else if (_navigation.go) {
            // Each navigation function may be empty; the click then has no effect instead of
            // throwing from an empty std::function.
            _navigation.go(target.location);
        }
    });
}

AppLoadingView::AppLoadingView(QString message, bool useStylishSpinner,
                               std::function<void()> onBack, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("appLoadingView"));
    auto *body = new QWidget;
    auto *column = cardColumn(body);
    if (useStylishSpinner) {
        column->addWidget(new StylishSpinner(Tokens::Spinner::kLoadingViewSize), 0,
                          Qt::AlignHCenter);
    } else {
        // The ring keeps the colour it is given here, since its look is fixed at construction.
        column->addWidget(
            new ProgressRing({Tokens::Spinner::kPlainSize, Tokens::Spinner::kPlainStroke,
                              Theme::current().primary}),
            0, Qt::AlignHCenter);
    }
    if (!message.isEmpty()) column->addWidget(centredText(message, TextRole::bodyLarge));
    // As with the retry button of the error view, _back stays null when there is no action, so
    // users of backButton() must allow for that.
    if (onBack) {
        _back = new VamuButton(QStringLiteral("Back to roadmap"), VamuButton::Variant::Text);
        _back->setIcon(Icon::arrowBack);
        onTap(_back, std::move(onBack));
        column->addWidget(_back, 0, Qt::AlignHCenter);
    }
    centre(this, new GlassContainer(body, cardLook()), Tokens::Width::kStateCard);
}

ScenarioErrorPlaceholder::ScenarioErrorPlaceholder(QString message, std::function<void()> onGoBack,
                                                   std::function<void()> onBrowseCatalog,
                                                   QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("scenarioErrorPlaceholder"));
    auto *body = new QWidget;
    auto *column = cardColumn(body);
    auto *image = new QLabel;
    const QPixmap picture(QStringLiteral(":/res/images/scenario_not_found.png"));
    if (!picture.isNull()) {
        // The height follows the width: a picture of 360 by 240 becomes 180 by 120.
        image->setPixmap(picture.scaledToWidth(180, Qt::SmoothTransformation));
        column->addWidget(image, 0, Qt::AlignHCenter);
    } else {
        // The label has not been added to a layout yet and has no parent, so nothing else would
        // delete it. The column then begins with the title.
        delete image;
    }
    column->addWidget(centredText(QStringLiteral("Scenario Not Found"), TextRole::headlineSmall));
    column->addWidget(centredText(message, TextRole::bodyLarge));
    column->addSpacing(Tokens::Space::kS);
    // Both buttons may fill their row up to the same limit, which keeps them equally wide whatever
    // their texts.
    auto wire = [](VamuButton *button, std::function<void()> action) {
        button->setFullWidth(true);
        button->setMaximumWidth(Tokens::Width::kPlaceholderButton);
        onTap(button, std::move(action));
    };
    _browse = new VamuButton(QStringLiteral("Browse Catalog"), VamuButton::Variant::Filled);
    wire(_browse, std::move(onBrowseCatalog));
    _goBack = new VamuButton(QStringLiteral("Go Back"), VamuButton::Variant::Outlined);
    wire(_goBack, std::move(onGoBack));
    // The order of this list is the order on screen. The stretches work as in centre(): a button
    // limited to 280 in a row 480 wide has 100 free on each side.
    for (VamuButton *button : {_browse, _goBack}) {
        auto *row = new QHBoxLayout;
        row->addStretch(1);
        row->addWidget(button, 100);
        row->addStretch(1);
        column->addLayout(row);
    }
    // The body is centred without a card around it, and may be 80 wider than the cards of the
    // other views.
    centre(this, body, Tokens::Width::kStateCard + 80);
}

#include "moc_state_views.cpp"
