/*
 * Builds a page with a bar on top and, below it, a centred area that holds one body at a time: a
 * spinner, an error text or the word panel. Each state of the cubit goes through render, which
 * picks the body; the panel sends searches and requests for more back to the cubit, whose next
 * state closes the circle. The panel is kept from one loaded state to the next and dropped on any
 * other. The ground behind is either one colour or a picture, and painting and the cards both take
 * that choice from plainColour.
 */
#include "vocabulary/ui/vocabulary_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/slot_guard.h"
#include "frame/i18n/transloco.h"
#include "frame/router/app_router.h"
#include "frame/router/routes.h"
#include "frame/ui/shell_frame.h"
#include "ui/icons.h"
#include "ui/image_cache.h"
#include "ui/progress_ring.h"
#include "ui/style/app_fonts.h"
#include "ui/style/theme.h"
#include "ui/style/tokens.h"
#include "ui/vamu_button.h"
#include "vocabulary/ui/frosted_card.h"
#include "vocabulary/ui/vocabulary_style.h"
#include "vocabulary/ui/vocabulary_widget.h"
#include "vocabulary/vocabulary_practice_request.h"
#include "vocabulary/word_list_cubit.h"

using namespace Qt::StringLiterals;
namespace S = VocabularyStyle;

namespace {

constexpr QStringView kVocabularyPageComponent = u"VocabularyPage";
constexpr int kAppBarHeight = 56;
constexpr int kNarrowContentLimit = 1280;
constexpr int kWideContentLimit = 1440;

QImage pageArtwork() { return cachedImage(u":/res/dashboard-bg.png"_s); }

}  // namespace

// The cubit, speech service and router are used but not owned, so they must outlive the page.
VocabularyPage::VocabularyPage(VocabularyPageServices services, QWidget *parent)
    : QWidget(parent), _services(std::move(services)) {
    setObjectName(u"vocabularyPage"_s);
    // The page paints all of itself (screen colour or picture), so nothing is filled under it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    _appBar = new QWidget;
    _appBar->setObjectName(u"vocabularyAppBar"_s);
    _appBar->setFixedHeight(kAppBarHeight);
    auto *bar = new QHBoxLayout(_appBar);
    bar->setContentsMargins(4, 0, 8, 0);
    bar->setSpacing(4);
    _back = new QToolButton;
    _back->setObjectName(u"vocabularyBack"_s);
    _back->setAccessibleName(Transloco::tr("common.back"));
    _back->setToolTip(Transloco::tr("common.back"));
    _back->setAutoRaise(true);
    _back->setIconSize(QSize(24, 24));
    _back->setFixedSize(44, 44);
    _back->setCursor(Qt::PointingHandCursor);
    connect(_back, &QToolButton::clicked, this,
            [this] { guardSlot(kVocabularyPageComponent, [this] { goBack(); }); });
    bar->addWidget(_back);
    _title = new QLabel(u"Vocabulary"_s);
    _title->setObjectName(u"vocabularyTitle"_s);
    _title->setFont(AppFonts::font(AppFonts::kSans.toString(), 20, 800));
    bar->addWidget(_title, 1);
    _practice = new VamuButton(u"Practice"_s, VamuButton::Variant::Text);
    _practice->setObjectName(u"practiceButton"_s);
    _practice->setAccent(S::kCyan);
    // Hidden until a loaded state arrives; render shows it, and a failure or a wait hides it
    // again.
    _practice->hide();
    connect(_practice, &QAbstractButton::clicked, this,
            [this] { guardSlot(kVocabularyPageComponent, [this] { startPractice(); }); });
    bar->addWidget(_practice);
    column->addWidget(_appBar);

    auto *centring = new QHBoxLayout;
    centring->setContentsMargins(kContentPadding, 0, kContentPadding, kContentPadding);
    _content = new QWidget;
    _content->setObjectName(u"vocabularyContent"_s);
    auto *contentColumn = new QVBoxLayout(_content);
    contentColumn->setContentsMargins(0, 0, 0, 0);
    // The content alone has a stretch factor, so it takes all the width up to its maximum, and
    // only then do the two sides share the rest. On a page 1600 wide the margins leave 1568; with
    // a limit of 1280, each side gets 144.
    centring->addStretch(0);
    centring->addWidget(_content, 1);
    centring->addStretch(0);
    column->addLayout(centring, 1);

    connect(&Theme::instance(), &Theme::changed, this,
            [this] { guardSlot(kVocabularyPageComponent, [this] { restyle(); }); });
    restyle();
    // Without a cubit the failure is final for this page: no state is connected, and startPractice
    // checks for the same null.
    if (!_services.cubit) {
        renderFailure(_services.failure);
        return;
    }
    connect(_services.cubit, &VocabularyCubit::stateChanged, this,
            [this](const VocabularyState &state) {
                guardSlot(kVocabularyPageComponent, [&] { render(state); });
            });
    // The signal tells only of later changes, so the present state is rendered once by hand.
    guardSlot(kVocabularyPageComponent, [this] { render(_services.cubit->state()); });
}

VocabularyPage::~VocabularyPage() = default;

void VocabularyPage::restyle() {
    const bool dark = Theme::isDark();
    // The icon is made in a fixed colour, so each change of theme needs a new one.
    _back->setIcon(Icons::make(Icon::arrowBack, S::strongText(dark), 24, layoutDirection()));
    QPalette palette = _title->palette();
    palette.setColor(QPalette::WindowText, S::strongText(dark));
    _title->setPalette(palette);
    nameGround();
    update();
}

// The picture needs the light theme, a page outside an active web frame and artwork that could be
// loaded. If the image is null, the page falls back to the plain page colour.
bool VocabularyPage::showsBackgroundImage() const {
    return !Theme::isDark() && !WebContentFrame::isActive(this) && !pageArtwork().isNull();
}

// No value means that the picture is painted. paintEvent and nameGround both ask here, so the
// cards compose themselves for the ground that is really behind them.
std::optional<QColor> VocabularyPage::plainColour() const {
    if (Theme::isDark()) return S::kDarkScreen;
    if (!showsBackgroundImage()) return Theme::current().pageBackground;
    return std::nullopt;
}

void VocabularyPage::nameGround() {
    // The cards below compose themselves over a plain page colour; over the picture they blend.
    setProperty(FrostedCard::kPlainGround, plainColour().value_or(QColor()));
}

void VocabularyPage::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    // The page is marked opaque, so both branches have to cover the whole of it, or old pixels
    // would remain.
    if (const std::optional<QColor> plain = plainColour()) {
        painter.fillRect(rect(), *plain);
        return;
    }
    const QColor base = Theme::current().pageBackground;
    // The picture scaled to cover the page, centred, over the page colour: made once per size
    // and copied on each paint, where scaling it again would cost more than the rest of the page.
    const qreal ratio = devicePixelRatioF();
    const QSize size = this->size();
    // Everything the finished picture depends on and that can change is in the key: size, pixel
    // ratio and base colour. Leaving one out would bring back a picture made for other conditions.
    const QString key = u"vocabularyBackdrop:%1x%2@%3/%4"_s.arg(size.width())
                            .arg(size.height())
                            .arg(ratio)
                            .arg(base.name(QColor::HexArgb));
    const QImage backdrop = cachedDerivedImage(key, [&] {
        // Made in device pixels: a page of 800 by 600 at a ratio of 1.5 gives 1200 by 900. Once
        // the ratio is set on the image, the drawing below works in page units.
        QImage image((QSizeF(size) * ratio).toSize(), QImage::Format_RGB32);
        image.setDevicePixelRatio(ratio);
        image.fill(base);
        const QImage artwork = pageArtwork();
        // Expanding covers the page and lets the excess hang over. Artwork of 1600 by 900 on a
        // page of 800 by 600 becomes about 1067 by 600 and starts at x = -133, so both sides lose
        // the same.
        const QSizeF scaled = QSizeF(artwork.size()).scaled(size, Qt::KeepAspectRatioByExpanding);
        const QRectF target((size.width() - scaled.width()) / 2,
                            (size.height() - scaled.height()) / 2, scaled.width(), scaled.height());
        QPainter composer(&image);
        composer.setRenderHint(QPainter::SmoothPixmapTransform);
        composer.drawImage(target, artwork);
        return image;
    });
    painter.drawImage(QPointF(0, 0), backdrop);
}

// Whether the web frame is active is asked again at each resize, since the width limit and the
// ground both depend on it. The constructor sets no limit; the resize Qt sends before the first
// show does.
void VocabularyPage::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    fitContent();
    nameGround();
}

void VocabularyPage::fitContent() {
    _content->setMaximumWidth(WebContentFrame::isActive(this) ? kWideContentLimit
                                                              : kNarrowContentLimit);
}

// Replaces the body and takes ownership of the new one through the layout. The old one is deleted
// later and not at once, because a state can arrive from a call the old panel itself made, such as
// a search. Callers that remove the panel clear `_panel` themselves.
void VocabularyPage::showBody(QWidget *body) {
    if (_body == body) return;
    if (_body) {
        _body->hide();
        _body->setParent(nullptr);
        _body->deleteLater();
    }
    _body = body;
    _content->layout()->addWidget(body);
    // Shown at the place the layout will give it, so that it lays itself out once.
    body->setGeometry(_content->contentsRect());
    body->show();
}

void VocabularyPage::renderFailure(const QString &text) {
    // Cleared because showBody is about to discard the panel; the next loaded state then builds a
    // new one and doesn't write to a deleted one.
    _panel = nullptr;
    auto *label = new QLabel(u"Error: "_s + text);
    label->setObjectName(u"vocabularyError"_s);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    // Keeps a message that contains markup from being rendered as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(AppFonts::font(AppFonts::kSans.toString(), 16, 600));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, S::strongText(Theme::isDark()));
    label->setPalette(palette);
    showBody(label);
    _practice->hide();
}

void VocabularyPage::render(const VocabularyState &state) {
    if (const auto *error = state.asError()) {
        renderFailure(error->message);
        return;
    }
    const auto *loaded = state.asLoaded();
    if (!loaded) {
        _practice->hide();
        // Asked before showBody takes the panel away, since afterwards the focus can no longer be
        // found inside it.
        const bool searching = _panel && _panel->isAncestorOf(focusWidget());
        _panel = nullptr;
        auto *spinner = new QWidget;
        spinner->setObjectName(searching ? u"vocabularySearching"_s : u"vocabularyLoading"_s);
        auto *centre = new QVBoxLayout(spinner);
        centre->addWidget(new ProgressRing({Tokens::Spinner::kPlainSize,
                                            Tokens::Spinner::kPlainStroke, S::kCyan}),
                          0, Qt::AlignCenter);
        showBody(spinner);
        // The keyboard waits on the page, not in a panel that went away.
        if (searching) setFocus(Qt::OtherFocusReason);
        return;
    }
    _practice->show();
    // With an empty list the button is visible but disabled, as there is nothing to practise.
    _practice->setEnabled(!loaded->words.isEmpty());
    if (_panel) {
        // Loaded again, for instance after more words came: the same panel takes the new list, so
        // what the learner has in it isn't rebuilt.
        _panel->setWords(loaded->words, loaded->hasMore);
        return;
    }
    VocabularyCubit *cubit = _services.cubit;
    VocabularyWidgetConfig config;
    config.languageCode = _services.targetLanguage;
    config.ttsMode = TtsMode::vocab;
    config.serverSearch = true;
    config.hasMore = loaded->hasMore;
    // A panel placed for the words a search found shows what was searched.
    config.searchText = cubit->searchQuery();
    // The callbacks hold the cubit and not the page, so the cubit must live as long as the panel
    // can call them.
    config.onSearchChanged = [cubit](const QString &query) { cubit->updateSearch(query); };
    config.onLoadMore = [cubit] { cubit->loadWords(); };
    // The keyboard waited on the page while the search ran: it goes back to the search.
    const bool searched = window()->focusWidget() == this;
    _panel = new VocabularyWidget(loaded->words, std::move(config), _services.tts);
    showBody(_panel);
    // Comes after showBody, when the panel is in the page and visible. If the learner moved the
    // focus elsewhere during the wait, it stays there.
    if (searched) _panel->focusSearch();
}

// Reads the state at the moment of the click and checks it again, whatever the button showed. The
// request carries the words loaded so far, not those still waiting behind load more.
void VocabularyPage::startPractice() {
    const auto *loaded = _services.cubit ? _services.cubit->state().asLoaded() : nullptr;
    if (!loaded || loaded->words.isEmpty()) return;
    const VocabularyPracticeRequest request{loaded->words, _services.targetLanguage,
                                            _services.nativeLanguage};
    _services.router.push(locationOf(kVocabularyPracticePath), QVariant::fromValue(request));
}

void VocabularyPage::goBack() {
    // With nothing to go back to, the dashboard takes the place of the previous page.
    if (_services.router.canPop())
        _services.router.pop();
    else
        _services.router.go(locationOf(RoutePaths::kDashboard));
}

#include "moc_vocabulary_page.cpp"
