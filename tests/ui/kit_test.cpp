/*
 * Exercises the shared widgets one by one, without the application around them: cards, icons,
 * flags, error and loading views, messages, dialogs, animated views, the microphone meter and the
 * download button. Actions are passed in as lambdas that count or record calls, and the tests
 * click the real buttons and compare the record. Where time matters, a clock object made at the
 * start of the test is advanced by hand, so durations are checked exactly and without sleeping.
 * That clock has to exist before the widgets that run on it.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include "ui/alert_dialog.h"
#include "ui/download_button_widget.h"
#include "ui/flag_icon.h"
#include "ui/glass_container.h"
#include "ui/icons.h"
#include "ui/mic_level_meter.h"
#include "ui/snack_bar.h"
#include "ui/state_views.h"
#include "ui/stylish_spinner.h"
#include "ui/ui_test_support.h"
#include "ui/vamu_button.h"
#include "ui/vamu_orb.h"

using namespace Qt::StringLiterals;

namespace {

TEST(GlassContainer, DefaultsAreWhiteFillWhiteBorderSoftShadowAndNoBlur) {
    GlassContainer card;
    EXPECT_FALSE(card.blursBackdrop());
    EXPECT_EQ(card.resolvedFill(), QColor::fromRgbF(1, 1, 1, 0.40f));
    EXPECT_EQ(card.resolvedBorder(), QColor::fromRgbF(1, 1, 1, 0.55f));
    EXPECT_EQ(card.resolvedShadows(),
              (ShadowList{ShadowToken{QColor(0, 0, 0, 20), QPointF(0, 10), 20, 0}}));
    // An empty shadow list that is set differs from one left out: it means no shadow, while
    // leaving it out gives the default above.
    GlassContainer tinted(
        GlassLook{.color = QColor(Qt::red), .blur = 8, .boxShadow = ShadowList{}});
    EXPECT_TRUE(tinted.blursBackdrop());
    EXPECT_EQ(tinted.resolvedFill(), QColor(Qt::red));
    EXPECT_TRUE(tinted.resolvedShadows().isEmpty());
}

TEST(GlassContainer, FixedSizeIsTheCardPlusMarginAndShadowRoom) {
    GlassContainer card(GlassLook{
        .width = 200, .height = 80, .margin = QMargins(5, 5, 5, 5), .boxShadow = ShadowList{}});
    card.show();
    // 200 + 5 + 5 = 210 and 80 + 5 + 5 = 90; the empty shadow list adds no room. The card itself
    // starts at the margin, at (5, 5).
    EXPECT_EQ(card.size(), QSize(210, 90));
    EXPECT_EQ(card.cardRect(), QRectF(5, 5, 200, 80));
}

struct FlagCase {
    const char *code;
    const char *flag;
};

// Icons are drawn once and handed out again: each of colour, size, glyph and, for an arrow, the
// direction still gives its own picture, and the same request the same picture.
TEST(Icons, EachRequestGivesItsOwnPictureAndTheSameRequestTheSame) {
    const auto picture = [](Icon icon, const QColor &color, int size,
                            Qt::LayoutDirection direction = Qt::LeftToRight) {
        // Drawn at twice the pixel density and turned into a QImage, whose comparison goes by
        // content, so equal means the same pixels and not the same object.
        return Icons::make(icon, color, size, direction).pixmap(QSize(size, size), 2.0).toImage();
    };
    const QImage search = picture(Icon::search, Qt::red, 20);
    ASSERT_FALSE(search.isNull());
    EXPECT_EQ(picture(Icon::search, Qt::red, 20), search);
    EXPECT_NE(picture(Icon::search, Qt::blue, 20), search);
    // The same red at half opacity: alpha must count as part of the colour when pictures are kept.
    EXPECT_NE(picture(Icon::search, QColor(255, 0, 0, 128), 20), search);
    EXPECT_NE(picture(Icon::add, Qt::red, 20), search);
    EXPECT_NE(picture(Icon::search, Qt::red, 24).size(), search.size());
    const QImage back = picture(Icon::arrowBack, Qt::red, 24);
    EXPECT_NE(picture(Icon::arrowBack, Qt::red, 24, Qt::RightToLeft), back);
    EXPECT_EQ(picture(Icon::arrowBack, Qt::red, 24), back);
    // A glyph without a direction looks the same either way.
    EXPECT_EQ(picture(Icon::search, Qt::red, 20, Qt::RightToLeft), search);
}

TEST(FlagIcon, MapsLanguageCodesToFlags) {
    // Upper and lower case are treated alike ("EN", "El"), and an empty or unmapped code ("ko")
    // falls back to "gb". Several flags differ from their language code, such as "ja" to "jp".
    const FlagCase cases[] = {{"en", "gb"}, {"EN", "gb"}, {"de", "de"}, {"ja", "jp"},
                              {"zh", "cn"}, {"ar", "ps"}, {"sq", "al"}, {"El", "gr"},
                              {"ru", "ru"}, {"pt", "pt"}, {"", "gb"},   {"ko", "gb"}};
    for (const FlagCase &c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(FlagIcon::flagCodeFor(QString::fromLatin1(c.code)), QString::fromLatin1(c.flag));
    }
}

TEST(FlagIcon, CircleOnlyWhenTheRadiusExceedsHalfTheWidth) {
    // Half of 28 is 14: a radius of exactly 14 is not yet a circle, 15 is.
    EXPECT_FALSE(FlagIcon(u"de"_s, 28, 28, 14).isCircle());
    EXPECT_TRUE(FlagIcon(u"de"_s, 28, 28, 15).isCircle());
}

TEST(FlagIcon, EveryInterfaceLanguageHasItsPackagedFlag) {
    for (const char *code :
         {"en", "de", "es", "fr", "it", "ja", "zh", "pt", "ar", "sq", "ru", "el"}) {
        SCOPED_TRACE(code);
        EXPECT_TRUE(FlagIcon(QString::fromLatin1(code), 28, 20).hasImage());
    }
}

TEST(AppErrorView, RetryButtonOnlyWithAnActionAndItRuns) {
    int retries = 0;
    AppErrorView withRetry(u"Could not load."_s, [&] { ++retries; }, u"/roadmap"_s,
                           u"Back to roadmap"_s, {});
    ASSERT_NE(withRetry.retryButton(), nullptr);
    EXPECT_EQ(withRetry.retryButton()->text(), u"Try Again"_s);
    EXPECT_EQ(withRetry.message(), u"Could not load."_s);
    withRetry.show();
    QTest::mouseClick(withRetry.retryButton(), Qt::LeftButton);
    EXPECT_EQ(retries, 1);
    // An empty action leaves the retry button out altogether, so retryButton() may be null and
    // callers have to check it.
    AppErrorView without(u"Could not load."_s, {}, u"/roadmap"_s, u"Back"_s, {});
    EXPECT_EQ(without.retryButton(), nullptr);
    EXPECT_EQ(without.backButton()->text(), u"Back"_s);
}

// One row of the table below. An empty fallback stands for none given.
struct BackCase {
    const char *name;
    const char *fallback;
    bool canPop;
    const char *went;  // location gone to, or "pop"
};

TEST(AppErrorView, BackGoesToTheFallbackElsePopsElseTheDashboard) {
    const BackCase cases[] = {
        {"FallbackWins", "/roadmap", true, "/roadmap"},
        {"PopsWithoutFallback", "", true, "pop"},
        {"DashboardWhenNothingToPop", "", false, "/dashboard"},
    };
    for (const BackCase &c : cases) {
        SCOPED_TRACE(c.name);
        // New for each row. Comparing the whole list also proves that exactly one action ran.
        QStringList went;
        NavigationActions navigation{[&](const QString &location) { went << location; },
                                     [&] { return c.canPop; }, [&] { went << u"pop"_s; }};
        AppErrorView view(u"x"_s, {}, QString::fromLatin1(c.fallback), u"Back"_s, navigation);
        view.show();
        QTest::mouseClick(view.backButton(), Qt::LeftButton);
        EXPECT_EQ(went, QStringList{QString::fromLatin1(c.went)});
    }
}

TEST(AppLoadingView, BackButtonOnlyWithAnAction) {
    int backs = 0;
    AppLoadingView withBack(u"Loading"_s, true, [&] { ++backs; });
    ASSERT_NE(withBack.backButton(), nullptr);
    EXPECT_EQ(withBack.backButton()->text(), u"Back to roadmap"_s);
    withBack.show();
    QTest::mouseClick(withBack.backButton(), Qt::LeftButton);
    EXPECT_EQ(backs, 1);
    // Without an action there is no button, and backButton() is null.
    EXPECT_EQ(AppLoadingView(QString(), false, {}).backButton(), nullptr);
}

TEST(ScenarioErrorPlaceholder, ButtonsRunTheirActions) {
    QStringList taps;
    ScenarioErrorPlaceholder view(
        u"Gone."_s, [&] { taps << u"back"_s; }, [&] { taps << u"catalog"_s; });
    view.resize(600, 600);
    view.show();
    EXPECT_EQ(view.browseButton()->text(), u"Browse Catalog"_s);
    EXPECT_EQ(view.goBackButton()->text(), u"Go Back"_s);
    // The view is 600 wide, so this shows that the button does not stretch with it.
    EXPECT_LE(view.browseButton()->width(), 280);
    QTest::mouseClick(view.browseButton(), Qt::LeftButton);
    QTest::mouseClick(view.goBackButton(), Qt::LeftButton);
    // Browse was clicked first, so the order shows that each button runs its own action and not
    // the other's.
    EXPECT_EQ(taps, (QStringList{u"catalog"_s, u"back"_s}));
}

TEST(SnackBar, ShowsOnlyTheLatestMessageForTheStandardDuration) {
    HandClock clock;
    QWidget page;
    page.resize(800, 600);
    auto *inner = new QWidget(&page);
    SnackBarHost *host = SnackBarHost::install(&page);
    page.show();
    // Asked for from a child widget: the host is found by going up from it to the page.
    showGlassSnackBar(inner, Icon::info, Qt::blue, u"First"_s);
    showGlassSnackBar(inner, Icon::checkCircle, Qt::green, u"Second"_s);
    QCoreApplication::processEvents();
    EXPECT_EQ(host->currentText(), u"Second"_s);
    int visibleBars = 0;
    // Counted by visibility, since the bar of the first message may still be among the children
    // after it was replaced.
    for (QWidget *bar : page.findChildren<QWidget *>(u"glassSnackBar"_s))
        visibleBars += bar->isVisible() ? 1 : 0;
    EXPECT_EQ(visibleBars, 1);
    const QRect bar = host->currentBar()->geometry();
    // The bar sits in the lower half of the page, centred across it.
    EXPECT_GT(bar.top(), page.height() / 2);
    EXPECT_EQ(bar.center().x(), page.rect().center().x());

    // One millisecond short of the full time the message still stands; the next millisecond takes
    // it away.
    clock.advance(SnackBarHost::standardDuration().count() - 1);
    EXPECT_TRUE(host->isShowing());
    clock.advance(1);
    EXPECT_FALSE(host->isShowing());
}

// A message that announces a move to another page is shown by the window's host, above the
// page's own, and stays when the page goes.
TEST(SnackBar, TheWindowsHostOutlastsThePageThatShowedTheMessage) {
    QWidget window;
    window.resize(800, 600);
    SnackBarHost *outer = SnackBarHost::install(&window);
    auto *page = new QWidget(&window);
    SnackBarHost *own = SnackBarHost::install(page);
    auto *button = new QWidget(page);
    window.show();
    // of gives the nearest host above the widget, ofWindow the one on its window, even with
    // another host in between.
    EXPECT_EQ(SnackBarHost::of(button), own);
    EXPECT_EQ(SnackBarHost::ofWindow(button), outer);

    showWindowSnackBar(button, Icon::warning, Qt::darkYellow, u"Moved on"_s);
    // Takes the button with it, so nothing after this line may use either. The message lives on
    // because the outer host belongs to the window.
    delete page;
    QCoreApplication::processEvents();
    EXPECT_TRUE(outer->isShowing());
    EXPECT_EQ(outer->currentText(), u"Moved on"_s);
    EXPECT_TRUE(outer->currentBar()->isVisible());
}

// The toolkit's language event, as a language change sends it to every window.
void changeLanguage(QWidget &window) {
    QEvent languageChange(QEvent::LanguageChange);
    // sendEvent handles the event before it returns and does not take ownership, so the event can
    // live on the stack and the new texts can be read at once.
    QCoreApplication::sendEvent(&window, &languageChange);
}

// Messages and dialogs open during a language change word their texts again, on the page's
// host and on the window's; a fixed text stays as it was given.
TEST(ShortLivedViews, OpenMessagesAndDialogsAreWordedAgainOnALanguageChange) {
    QWidget window;
    window.resize(800, 600);
    SnackBarHost *outer = SnackBarHost::install(&window);
    auto *page = new QWidget(&window);
    SnackBarHost *own = SnackBarHost::install(page);
    window.show();
    // The wording functions below read this variable by reference, so they must not be called
    // after it is gone. Changing it alone rewords nothing; the event has to follow.
    QString language = u"en"_s;
    const auto worded = [&language](const QString &english, const QString &german) {
        // The two texts are copied because they are parameters of the outer lambda and end with
        // its call, while the returned function is called again later.
        return [&language, english, german] { return language == u"de" ? german : english; };
    };

    showGlassSnackBar(page, Icon::info, Qt::blue, worded(u"Saved"_s, u"Gespeichert"_s));
    showWindowSnackBar(page, Icon::warning, Qt::darkYellow, worded(u"Moved"_s, u"Verschoben"_s));
    AlertDialog *dialog = AlertDialog::show(
        page,
        [&language] {
            const bool german = language == u"de";
            AlertDialog::Content content;
            content.title = german ? u"Titel"_s : u"Title"_s;
            content.body = german ? u"Text"_s : u"Body"_s;
            // The second value is the action's id. It stays the same in both languages, so a
            // button can be found by it after its text has changed.
            content.actions = {{german ? u"Weiter"_s : u"Go on"_s, u"go"_s,
                                VamuButton::Variant::Filled, std::nullopt},
                               {german ? u"Abbrechen"_s : u"Cancel"_s, u"cancel"_s,
                                VamuButton::Variant::Text, std::nullopt}};
            return content;
        },
        {});
    // Becomes null if the dialog is deleted. The check after the language change uses it to show
    // that the open dialog is still there before its labels are read.
    const QPointer<AlertDialog> open = dialog;
    EXPECT_EQ(own->currentText(), u"Saved"_s);
    EXPECT_EQ(outer->currentText(), u"Moved"_s);

    language = u"de"_s;
    changeLanguage(window);
    EXPECT_EQ(own->currentText(), u"Gespeichert"_s);
    EXPECT_EQ(outer->currentText(), u"Verschoben"_s);
    ASSERT_TRUE(open);
    EXPECT_EQ(dialog->card()->findChild<QLabel *>(u"alertDialogTitle"_s)->text(), u"Titel"_s);
    EXPECT_EQ(dialog->card()->findChild<QLabel *>(u"alertDialogBody"_s)->text(), u"Text"_s);
    EXPECT_EQ(dialog->button(u"go"_s)->text(), u"Weiter"_s);
    EXPECT_EQ(dialog->button(u"cancel"_s)->text(), u"Abbrechen"_s);

    // Takes the place of the worded message on the page's host; the window's host still has its
    // own, which must turn back to English below.
    showGlassSnackBar(page, Icon::info, Qt::blue, u"Fixed"_s);
    language = u"en"_s;
    changeLanguage(window);
    EXPECT_EQ(own->currentText(), u"Fixed"_s) << "a fixed text is not worded";
    EXPECT_EQ(outer->currentText(), u"Moved"_s);
    EXPECT_EQ(dialog->button(u"go"_s)->text(), u"Go on"_s);
    // Closes the dialog without choosing an action.
    dialog->finish(std::nullopt);
}

TEST(SnackBar, NothingWithoutAHost) {
    QWidget page;
    showGlassSnackBar(&page, Icon::info, Qt::blue, u"Lost"_s);
    // With no host up to the top there is nowhere to show the message: it is dropped, and no bar
    // is created.
    EXPECT_EQ(SnackBarHost::of(&page), nullptr);
    EXPECT_TRUE(page.findChildren<QWidget *>(u"glassSnackBar"_s).isEmpty());
}

TEST(AnimatedViews, TimersRunOnlyWhileShownAndNotStill) {
    MovingClock clock;
    QWidget window;
    auto *spinner = new StylishSpinner(56, Qt::blue, Qt::magenta, &window);
    // Made still, so showing the window sets the spinner going but not the orb until
    // setStill(false).
    auto *orb = new VamuOrb(88, true, &window);
    EXPECT_FALSE(spinner->isAnimating());
    window.show();
    EXPECT_TRUE(spinner->isAnimating());
    EXPECT_FALSE(orb->isAnimating());
    orb->setStill(false);
    EXPECT_TRUE(orb->isAnimating());
    clock.advance(1200);
    EXPECT_GT(orb->breathScale(), 1.02);
    // A phase of 0.6 after 1200 ms fits one turn in 2000 ms.
    EXPECT_NEAR(spinner->phase(), 0.6, 1e-9);
    orb->setStill(true);
    // Becoming still holds the scale that was reached; it does not jump back to 1.
    const qreal frozen = orb->breathScale();
    clock.advance(500);
    EXPECT_EQ(orb->breathScale(), frozen);
    spinner->hide();
    EXPECT_FALSE(spinner->isAnimating());
    window.hide();
    EXPECT_FALSE(orb->isAnimating());
}

TEST(AnimatedViews, AViewOutOfSightRestsUntilItIsPaintedAgain) {
    MovingClock clock;
    QWidget window;
    window.resize(200, 200);
    auto *spinner = new StylishSpinner(56, Qt::blue, Qt::magenta, &window);
    spinner->move(10, 10);
    window.show();
    // Resting depends on painting, so the window must really be on screen before frames are
    // counted.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    clock.advance(16);
    ASSERT_TRUE(spinner->isAnimating());

    // Outside the window, which is 200 wide. The move itself does not stop the animation; the next
    // frame notices it, hence the advance that follows.
    spinner->move(300, 10);
    clock.advance(16);
    EXPECT_FALSE(spinner->isAnimating()) << "out of its window, the next frame stops the clock";
    spinner->move(10, 10);
    // Delivers the paint that wakes the spinner.
    QCoreApplication::processEvents();
    EXPECT_TRUE(spinner->isAnimating()) << "in sight again, painted, it moves again";

    auto *cover = new QWidget(&window);
    // The filled background makes the cover opaque. It is a younger sibling, so it lies above the
    // spinner and hides it whole.
    cover->setAutoFillBackground(true);
    cover->setGeometry(window.rect());
    cover->show();
    int frames = 0;
    // Being covered is noticed only after some frames, so they are counted. The limit of 60 ends
    // the loop if the spinner does not rest.
    while (spinner->isAnimating() && frames < 60) {
        clock.advance(16);
        ++frames;
    }
    EXPECT_FALSE(spinner->isAnimating()) << "covered whole, it rests";
    // At 16 ms a frame this allows 32 frames, or 512 ms.
    EXPECT_LE(frames * 16, 520);
    // Uncovering makes the window paint that area again, and that paint restarts the spinner.
    delete cover;
    QCoreApplication::processEvents();
    EXPECT_TRUE(spinner->isAnimating());
}

TEST(AnimatedViews, ReducedMotionKeepsThemStill) {
    // No MovingClock is made in this test, and the views stay still although they are shown. The
    // orb is created with false, so its own still setting is not what holds it.
    QWidget window;
    auto *spinner = new StylishSpinner(56, Qt::blue, Qt::magenta, &window);
    auto *orb = new VamuOrb(88, false, &window);
    window.show();
    EXPECT_FALSE(spinner->isAnimating());
    EXPECT_FALSE(orb->isAnimating());
    EXPECT_EQ(orb->breathScale(), 1.0);
}

TEST(MicLevelMeter, SmoothsUpFastAndDownSlowly) {
    qreal level = 0;
    level = MicLevelMeter::smooth(level, 0.1);
    // The three values fit a target of four times the input, held at 1, approached by 0.6 of the
    // way up and 0.2 of the way down: 0.6 × 0.4 = 0.24, then 0.24 + 0.6 × (1 − 0.24) = 0.696, then
    // 0.8 × 0.696 = 0.5568.
    EXPECT_NEAR(level, 0.24, 1e-9);
    level = MicLevelMeter::smooth(level, 0.3);
    EXPECT_NEAR(level, 0.696, 1e-9);
    level = MicLevelMeter::smooth(level, 0);
    EXPECT_NEAR(level, 0.5568, 1e-9);
}

TEST(MicLevelMeter, BarsRippleLowAtSilenceAndSpanHighAtFullLevel) {
    MicLevelMeter meter({7, Qt::white, 64, 26});
    // The width of one bar: seven bars with six gaps of 4 in 64, so 40 / 7, about 5.71. It is also
    // the least height of a bar, which leaves about 20.29 of the 26 to move in.
    const qreal b = (64 - 6 * 4) / 7.0;
    const qreal free = 26 - b;
    for (int i = 0; i < 7; ++i) {
        // Sampled at quarter turns, as the ripple depends on both the bar and the phase. Silent
        // bars stay within about 5.71 to 8.15, and full-level bars within about 13.83 to 26.
        for (qreal phase : {0.0, 0.25, 0.5, 0.75}) {
            const qreal silent = meter.barHeight(i, 0, phase);
            EXPECT_GE(silent, b);
            EXPECT_LE(silent, b + 0.12 * free + 1e-9);
            const qreal loud = meter.barHeight(i, 1, phase);
            EXPECT_GE(loud, b + 0.4 * free - 1e-9);
            EXPECT_LE(loud, 26.0);
        }
    }
    // A level that is not a number must not enter the smoothing, where it would spoil the values
    // that follow.
    meter.addLevel(std::nan(""));
    EXPECT_EQ(meter.level(), 0);
}

TEST(DownloadButtonWidget, PercentAndSpinByStatusAndProgress) {
    using S = OfflineDownloadStatus;
    EXPECT_EQ(DownloadButtonWidget::percentText(S::downloading, 0), QString());
    // Cut down, not rounded: 25.7 shows as 25. At progress 0 there is no text, and the button
    // spins instead.
    EXPECT_EQ(DownloadButtonWidget::percentText(S::downloading, 0.257), u"25%"_s);
    EXPECT_EQ(DownloadButtonWidget::percentText(S::downloading, 1.0), u"100%"_s);
    EXPECT_EQ(DownloadButtonWidget::percentText(S::downloaded, 0.5), QString());
    EXPECT_TRUE(DownloadButtonWidget::spins(S::downloading, 0));
    EXPECT_FALSE(DownloadButtonWidget::spins(S::downloading, 0.257));
    EXPECT_FALSE(DownloadButtonWidget::spins(S::failed, 0));
}

TEST(DownloadButtonWidget, SpinsOnlyWhileDownloadingWithoutProgressAndReportsTaps) {
    MovingClock clock;
    DownloadButtonWidget button(OfflineDownloadStatus::downloading, 0);
    QSignalSpy taps(&button, &QAbstractButton::clicked);
    button.show();
    EXPECT_TRUE(button.isSpinning());
    button.setState(OfflineDownloadStatus::downloading, 0.4);
    EXPECT_FALSE(button.isSpinning());
    // Progress back at 0 counts as unknown again, so the spinning returns.
    button.setState(OfflineDownloadStatus::downloading, 0);
    EXPECT_TRUE(button.isSpinning());
    button.hide();
    EXPECT_FALSE(button.isSpinning());
    button.show();
    button.setState(OfflineDownloadStatus::downloaded, 1);
    EXPECT_FALSE(button.isSpinning());
    // A finished download still reports the tap; what to do with it is left to the receiver of
    // clicked.
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(taps.count(), 1);
}

}  // namespace
