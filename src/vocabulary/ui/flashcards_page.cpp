/*
 * Shows the session's state as one body widget below an optional header, over an image that covers
 * the page. State changes go through render(), which builds the view for the state and hands it to
 * showBody() to replace the old one; a deck whose cards have not changed is kept instead. The deck
 * reports ratings and its end to the session through callbacks. The session's sessionFinished
 * signal then opens the dialog, whose answer leads to reload() or to the dashboard.
 */
#include "vocabulary/ui/flashcards_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "core/slot_guard.h"
#include "frame/i18n/transloco.h"
#include "frame/router/app_router.h"
#include "frame/ui/shell_frame.h"
#include "ui/alert_dialog.h"
#include "ui/glass_container.h"
#include "ui/icons.h"
#include "ui/snack_bar.h"
#include "ui/state_views.h"
#include "ui/style/app_fonts.h"
#include "ui/style/theme.h"
#include "ui/vamu_button.h"
#include "vocabulary/flashcard_session_cubit.h"
#include "vocabulary/ui/flashcard_style.h"
#include "vocabulary/ui/flashcards_widget.h"

using namespace Qt::StringLiterals;

namespace {

const QColor kSlate{0x64, 0x74, 0x8B};
const QColor kGrey{0x9C, 0xA3, 0xAF};
const QColor kPanel{0x1E, 0x29, 0x3B};
const QColor kPanelTitle{0xE2, 0xE8, 0xF0};
const QColor kAmber{0xF5, 0x9E, 0x0B};
const QColor kDanger{0xEF, 0x44, 0x44};
constexpr int kEmptyCardWidth = 420;
constexpr int kDialogWidth = 400;

// Centred.
QLabel *makeLabelFlashcardsPage(const QString &text, int pixelSize, int weight,
                                const QColor &colour) {
    QLabel *label = StudyStyle::label(text, pixelSize, weight, colour);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// The completion dialog's dark panel.
class DarkPanel final : public QWidget {
public:
    DarkPanel() { setObjectName(u"flashcardsCompletion"_s); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // The half-pixel inset keeps the one-pixel outline inside the widget: at a width of 400
        // the path runs from 0.5 to 399.5 and the pen covers 0 to 400.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 24, 24);
        painter.fillPath(shape, kPanel);
        painter.setPen(QPen(withOpacity(Tokens::kWhite, 0.1), 1));
        painter.drawPath(shape);
    }
};

// Places its one child centred, at most `max` large, filling what is smaller.
class CentredBox final : public QWidget {
public:
    // roomyWidth is the widest this box may be while the child still gets all of it; the limit in
    // max applies only above that.
    explicit CentredBox(QSize max, int roomyWidth) : _max(max), _roomyWidth(roomyWidth) {}
    void setChild(QWidget *child) {
        // The box becomes the child's parent and so its owner. Placing it at once matters when the
        // box already has its size, because no resize event would follow.
        _child = child;
        child->setParent(this);
        place();
    }

protected:
    void resizeEvent(QResizeEvent *) override { place(); }

private:
    void place() {
        if (!_child) return;
        // With the limits the page passes (600, and 1200 by 700), a box of 600 by 900 gives the
        // child everything. One of 1400 by 900 gives it 1200 by 700 at (100, 100), and one of 800
        // by 900 gives it 800 by 700 at (0, 100).
        if (width() <= _roomyWidth) {
            _child->setGeometry(rect());
            return;
        }
        const QSize size(std::min(width(), _max.width()), std::min(height(), _max.height()));
        _child->setGeometry((width() - size.width()) / 2, (height() - size.height()) / 2,
                            size.width(), size.height());
    }
    QSize _max;
    int _roomyWidth;
    // Becomes null when the child is destroyed, so a late resize finds nothing to place.
    QPointer<QWidget> _child;
};

}  // namespace

FlashcardsPage::FlashcardsPage(FlashcardsPageServices services, QWidget *parent)
    : QWidget(parent), _services(std::move(services)), _dark(Theme::isDark()) {
    setObjectName(u"flashcardsPage"_s);
    SnackBarHost::install(this);
    _background = QImage(_dark ? u":/res/dashboard-dark-bg.png"_s : u":/res/dashboard-bg.png"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The body lives in its own container so that showBody() can replace it without touching the
    // header, which followFrame() puts above it in the outer layout.
    _content = new QWidget;
    auto *content = new QVBoxLayout(_content);
    content->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_content, 1);

    FlashcardsCubit &session = _services.session;
    // Using the page as context ends the connection with the page, though the session belongs to
    // the route's scope.
    connect(&session, &FlashcardsCubit::stateChanged, this, [this](const FlashcardsState &state) {
        guardSlot(u"FlashcardsPage", [&] {
            render(state);
            // The message also floats, raw, for a moment.
            if (const FlashcardsState::Error *error = state.asError())
                showGlassSnackBar(this, Icon::errorOutline, kDanger, error->message);
        });
    });
    connect(&session, &FlashcardsCubit::sessionFinished, this,
            [this](qint64 xp) { guardSlot(u"FlashcardsPage", [&] { showCompletionDialog(xp); }); });
    connect(&Theme::instance(), &Theme::changed, this, [this] {
        guardSlot(u"FlashcardsPage", [this] {
            // The signal may come without a switch between dark and light, and rebuilding the
            // views would then be for nothing.
            if (_dark == Theme::isDark()) return;
            _dark = Theme::isDark();
            _background =
                QImage(_dark ? u":/res/dashboard-dark-bg.png"_s : u":/res/dashboard-bg.png"_s);
            // paintEvent() compares only sizes, so a new image as large as the old one would never
            // replace the cached copy unless it is dropped here.
            _scaledBackground = {};
            // The views take their colours when they are built. Forgetting the deck keeps render()
            // from reusing it for the same cards, so it is built again in the new colours.
            _deck = nullptr;
            showBody(nullptr);
            render(_services.session.state());
            update();
        });
    });
    // The route starts loading before it makes the page, so the first state may have been
    // announced before the connection above; it is drawn from the session directly.
    render(session.state());
}

// Asks for the languages at each call, so a profile changed since the page opened counts from the
// next round. With no languages callback the target is empty and the session is left as it is.
void FlashcardsPage::reload() {
    const FlashcardLanguages languages =
        _services.languages ? _services.languages() : FlashcardLanguages{};
    if (languages.target.isEmpty()) return;
    _services.session.loadFlashcards(languages.target, _services.cramMode, languages.native);
}

void FlashcardsPage::backToDashboard() { _services.router.go(locationOf(RoutePaths::kDashboard)); }

// Replaces the one body widget and takes ownership of the new one through the layout; null leaves
// the content area empty. Passing the present body again does nothing, which keeps it from being
// scheduled for deletion while still in use.
void FlashcardsPage::showBody(QWidget *body) {
    if (_body == body) return;
    if (_body) {
        _content->layout()->removeWidget(_body);
        _body->hide();
        // Deletion waits for the event loop because the call can come from a button inside the old
        // body, such as the error view's retry, whose click handler is still running. Hiding it
        // first keeps it from being seen until then.
        _body->deleteLater();
    }
    _body = body;
    if (body) {
        _content->layout()->addWidget(body);
        body->show();
    }
}

void FlashcardsPage::render(const FlashcardsState &state) {
    if (const FlashcardsState::Loaded *loaded = state.asLoaded()) {
        // A new state with the same cards is taken as news about cached speech only. Keeping the
        // deck preserves the learner's place and the side that is showing, which a new deck would
        // reset to the first question.
        if (_deck && _deck->flashcards() == loaded->flashcards) {
            _deck->setCachedWords(loaded->cachedWords);
            return;
        }
        FlashcardsCubit *session = &_services.session;
        FlashcardsWidget::Inputs inputs;
        inputs.flashcards = loaded->flashcards;
        // The callbacks hold the session, not the page; the session must outlive the deck.
        inputs.onRating = [session](const QString &cardId, int quality) {
            session->recordCardReview(cardId, quality);
        };
        inputs.onComplete = [session] { session->completeSession(); };
        // Read when the deck is built, so a round started by reload() speaks the language it was
        // loaded for as long as the profile has not changed in between.
        inputs.targetLanguage = _services.languages ? _services.languages().target : QString();
        inputs.ttsMode = TtsMode::vocab;
        inputs.cachedWords = loaded->cachedWords;
        auto *box = new CentredBox(kDeckMax, kRoomyWidth);
        box->setObjectName(u"flashcardsDeckBox"_s);
        _deck = new FlashcardsWidget(std::move(inputs), _services.tts);
        box->setChild(_deck);
        // The old box goes here together with the deck inside it; _deck already points to the new
        // one.
        showBody(box);
        // Lets the keyboard flip and rate without a click on the deck first.
        _deck->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The other views have no deck, and showBody() is about to delete the one there is. Clearing
    // the pointer also means that the next loaded state builds a fresh deck, even when another
    // round brings the same cards in the same order.
    _deck = nullptr;
    if (state.asError()) {
        // The view keeps its retry callback by itself, so the callback checks that the page is
        // still there.
        QPointer<FlashcardsPage> self(this);
        AppRouter *router = &_services.router;
        NavigationActions navigation{
            [router](const QString &path) { router->go(AppLocation::fromText(path)); },
            [router] { return router->canPop(); }, [router] { router->pop(); }};
        auto *view = new AppErrorView(
            Transloco::tr("flashcards.load_failed", {{u"message"_s, state.asError()->message}}),
            [self] {
                if (self) self->reload();
            },
            u"/dashboard"_s, u"Back to dashboard"_s, navigation);
        view->setObjectName(u"flashcardsError"_s);
        showBody(view);
        return;
    }
    if (std::holds_alternative<FlashcardsState::Loading>(state.value)) {
        auto *view = new AppLoadingView({}, false, {});
        view->setObjectName(u"flashcardsLoading"_s);
        showBody(view);
        return;
    }
    if (std::holds_alternative<FlashcardsState::Empty>(state.value)) {
        auto *inside = new QWidget;
        auto *column = new QVBoxLayout(inside);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);
        auto *icon = new QLabel;
        icon->setPixmap(Icons::make(Icon::style, kSlate, 64).pixmap(64, 64));
        column->addWidget(icon, 0, Qt::AlignHCenter);
        // The colour comes from _dark as it is now; the theme handler renders again after a
        // switch.
        auto *title = makeLabelFlashcardsPage(Transloco::tr("flashcards.empty_title"), 22, 800,
                                              StudyStyle::ink(_dark));
        title->setObjectName(u"flashcardsEmptyTitle"_s);
        column->addWidget(title);
        auto *subtitle =
            makeLabelFlashcardsPage(Transloco::tr("flashcards.empty_subtitle"), 15, 500, kGrey);
        column->addWidget(subtitle);
        column->addSpacing(8);
        auto *back =
            new VamuButton(Transloco::tr("summary.back_to_dashboard"), VamuButton::Variant::Filled);
        back->setObjectName(u"flashcardsEmptyBack"_s);
        QPointer<FlashcardsPage> self(this);
        connect(back, &QAbstractButton::clicked, this, [self] {
            guardSlot(u"FlashcardsPage", [&] {
                if (self) self->backToDashboard();
            });
        });
        column->addWidget(back, 0, Qt::AlignHCenter);
        GlassContainer *card =
            StudyStyle::frostedCard(inside, QMargins(32, 32, 32, 28), _dark, 0.7);
        card->setObjectName(u"flashcardsEmpty"_s);
        // The card is capped in width, and the stretches around it keep it in the middle of the
        // height.
        card->setMaximumWidth(kEmptyCardWidth);
        auto *view = new QWidget;
        auto *centre = new QVBoxLayout(view);
        centre->setContentsMargins(16, 16, 16, 16);
        centre->addStretch(1);
        centre->addWidget(card, 0, Qt::AlignHCenter);
        centre->addStretch(1);
        showBody(view);
        return;
    }
    // A state with no view of its own gets a blank widget, which also removes whatever was shown
    // before.
    showBody(new QWidget);
}

// Builds the panel by hand and leaves its display to AlertDialog. Both buttons end the dialog with
// a word, and the one callback turns that word into navigation or a new round, so the buttons
// themselves know nothing of the page.
void FlashcardsPage::showCompletionDialog(qint64 xp) {
    auto *panel = new DarkPanel;
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(14);
    auto *title =
        makeLabelFlashcardsPage(Transloco::tr("flashcards.session_complete"), 20, 800, kPanelTitle);
    // Replaces the centring that the label helper has just set.
    title->setAlignment(Qt::AlignLeft);
    title->setObjectName(u"flashcardsCompletionTitle"_s);
    column->addWidget(title);
    auto *body = makeLabelFlashcardsPage(Transloco::tr("flashcards.reviewed_all"), 15, 500, kGrey);
    body->setAlignment(Qt::AlignLeft);
    column->addWidget(body);
    auto *row = new QHBoxLayout;
    row->setSpacing(6);
    row->addStretch(1);
    auto *bolt = new QLabel;
    bolt->setPixmap(Icons::make(Icon::bolt, kAmber, 28).pixmap(28, 28));
    row->addWidget(bolt);
    // 15 points read "+15 XP"; wrapping is turned off below so that the number and its unit stay
    // on one line.
    auto *gained =
        makeLabelFlashcardsPage(u"+"_s + QString::number(xp) + u" XP"_s, 24, 800, kAmber);
    gained->setObjectName(u"flashcardsCompletionXp"_s);
    gained->setWordWrap(false);
    row->addWidget(gained);
    row->addStretch(1);
    column->addLayout(row);
    column->addSpacing(6);
    auto *actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addStretch(1);
    auto *finish = new VamuButton(Transloco::tr("practice.finish"), VamuButton::Variant::Text);
    finish->setObjectName(u"finishButton"_s);
    finish->setProperty("answer", u"finish"_s);
    finish->setAccent(kPanelTitle);
    auto *again =
        new VamuButton(Transloco::tr("flashcards.review_again"), VamuButton::Variant::Filled);
    again->setObjectName(u"reviewAgainButton"_s);
    again->setProperty("answer", u"again"_s);
    actions->addWidget(finish);
    actions->addWidget(again);
    column->addLayout(actions);

    QPointer<FlashcardsPage> self(this);
    AlertDialog *dialog =
        AlertDialog::showCard(this, panel, kDialogWidth, [self](std::optional<QString> answer) {
            // An end without an answer changes nothing, and the page may be gone by the time the
            // answer comes.
            if (!self || !answer) return;
            if (*answer == u"finish"_s) self->backToDashboard();
            if (*answer == u"again"_s) self->reload();
        });
    // The learner has to choose one of the two buttons, as a finished deck takes no more input.
    dialog->setDismissible(false);
    connect(finish, &QAbstractButton::clicked, dialog, [dialog] { dialog->finish(u"finish"_s); });
    connect(again, &QAbstractButton::clicked, dialog, [dialog] { dialog->finish(u"again"_s); });
    again->setFocus(Qt::OtherFocusReason);
    // A guarded pointer, so completionDialog() gives null once the dialog has been deleted.
    _dialog = dialog;
}

// Brings the header in line with where the page sits: one is wanted outside an active shell frame,
// if the frame supplied a builder. It compares that wish with what exists and returns when they
// agree, so it can run on every resize without making a second header.
void FlashcardsPage::followFrame() {
    const bool wantsHeader = !ShellFrame::isActive(this) && _services.makeHeader;
    if (wantsHeader == (_header != nullptr)) return;
    if (_header) {
        _header->hide();
        // The pointer is cleared at once although deletion is deferred; otherwise the next call
        // would take the dying header for a present one.
        _header->deleteLater();
        _header = nullptr;
        return;
    }
    QPointer<FlashcardsPage> self(this);
    _header = _services.makeHeader([self] {
        if (self) self->backToDashboard();
    });
    _header->setObjectName(u"flashcardsHeader"_s);
    // Index 0 puts the header above the content. The cast relies on the constructor having given
    // the page a QVBoxLayout.
    static_cast<QVBoxLayout *>(layout())->insertWidget(0, _header);
}

// Qt sends a resize before a widget is first shown, so the header is also decided in time for the
// first display.
void FlashcardsPage::resizeEvent(QResizeEvent *) { followFrame(); }

void FlashcardsPage::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    // An image that failed to load leaves a plain fill close to the theme's backdrop.
    if (_background.isNull()) {
        painter.fillRect(rect(), _dark ? QColor(0x0F, 0x17, 0x2A) : QColor(0xF8, 0xFA, 0xFF));
        return;
    }
    // Scales the image to cover the page and crops the overhang evenly. A 1600 by 800 image on a
    // page of 1000 by 1000 becomes 2000 by 1000 and is drawn from x = -500.
    const QSize cover = _background.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
    // Smooth scaling is costly, so the result is kept until the covering size changes.
    if (_scaledBackground.size() != cover)
        _scaledBackground =
            _background.scaled(size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    painter.drawImage(QPointF((width() - _scaledBackground.width()) / 2.0,
                              (height() - _scaledBackground.height()) / 2.0),
                      _scaledBackground);
}

#include "moc_flashcards_page.cpp"
