// Renders every view of the shared visual kit offscreen, in the light and dark themes at 800 and
// 1400 pixels wide (and once right to left), into PNG files: kit_gallery DIR.
#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>

#include "frame/i18n/app_localizations.h"
#include "frame/i18n/transloco.h"
#include "ui/dashed_container.h"
#include "ui/download_button_widget.h"
#include "ui/flag_icon.h"
#include "ui/glass_container.h"
#include "ui/mic_level_meter.h"
#include "ui/motion.h"
#include "ui/progress_ring.h"
#include "ui/screenshot.h"
#include "ui/snack_bar.h"
#include "ui/state_views.h"
#include "ui/style/app_fonts.h"
#include "ui/style/theme.h"
#include "ui/stylish_spinner.h"
#include "ui/themed_label.h"
#include "ui/top_fade_artwork_background.h"
#include "ui/vamu_button.h"
#include "ui/vamu_orb.h"

using namespace Qt::StringLiterals;

namespace {

// Both flags() and translations() walk this list, so a code added here appears in each of them.
const QStringList kLanguages = {u"en"_s, u"de"_s, u"es"_s, u"fr"_s, u"it"_s, u"ja"_s,
                                u"zh"_s, u"pt"_s, u"ar"_s, u"sq"_s, u"ru"_s, u"el"_s};

// Adding the items to the layout makes them children of the box, so callers hand over fresh
// widgets and do not delete them. The stretch at the end gathers them at the leading side, which
// is the right one in a right-to-left layout.
QWidget *row(std::initializer_list<QWidget *> items, int spacing = Tokens::Space::kL) {
    auto *box = new QWidget;
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget *item : items) layout->addWidget(item, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    return box;
}

// One titled card of the gallery.
QWidget *section(const QString &title, QWidget *content) {
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Tokens::Space::kM);
    column->addWidget(new ThemedLabel(title, TextRole::titleMedium));
    column->addWidget(content);
    // The colours are read from the theme at the moment the card is built, so renderAll() has to
    // choose light or dark before it creates a page.
    GlassContainer::Look look;
    look.padding = QMargins(20, 18, 20, 20);
    look.color = Theme::colors().glassFill;
    look.borderColor = Theme::colors().glassHighlight;
    look.blur = 14;
    look.boxShadow = Theme::colors().shadowCard;
    return new GlassContainer(body, look);
}

QWidget *textStyles() {
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    const std::pair<TextRole, const char *> roles[] = {
        {TextRole::displaySmall, "Display small"}, {TextRole::headlineMedium, "Headline medium"},
        {TextRole::titleLarge, "Title large"},     {TextRole::titleMedium, "Title medium"},
        {TextRole::bodyLarge, "Body large"},       {TextRole::bodyMedium, "Body medium"},
        {TextRole::labelLarge, "Label large"},     {TextRole::labelSmall, "Label small"},
    };
    for (const auto &[role, name] : roles)
        column->addWidget(new ThemedLabel(QString::fromLatin1(name), role));
    return box;
}

QWidget *flags() {
    auto *box = new QWidget;
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(Tokens::Space::kM);
    grid->setVerticalSpacing(Tokens::Space::kS);
    int column = 0;
    // One column per language: the flag as a rectangle, then as a square whose corner radius of 15
    // exceeds half its side of 28 and so asks for a circle, then the code.
    for (const QString &code : kLanguages) {
        grid->addWidget(new FlagIcon(code, 40, 28, 6), 0, column, Qt::AlignCenter);
        grid->addWidget(new FlagIcon(code, 28, 28, 15), 1, column, Qt::AlignCenter);
        auto *label = new ThemedLabel(code.toUpper(), TextRole::labelSmall);
        label->setAlignment(Qt::AlignCenter);
        grid->addWidget(label, 2, column, Qt::AlignCenter);
        ++column;
    }
    // "ko" is not in kLanguages. It takes the column after the last language and leaves the middle
    // row empty.
    grid->addWidget(new FlagIcon(u"ko"_s, 40, 28, 6), 0, column, Qt::AlignCenter);
    grid->addWidget(new ThemedLabel(u"KO→GB"_s, TextRole::labelSmall), 2, column, Qt::AlignCenter);
    return box;
}

QWidget *motion() {
    // The first meter draws in white, so it sits on a pill with a fixed dark colour that keeps it
    // visible in the light theme too.
    auto *darkPill = new GlassContainer(GlassLook{.padding = QMargins(14, 10, 14, 10),
                                                  .borderRadius = Tokens::Radius::kPill,
                                                  .color = QColor(0x1B, 0x22, 0x38),
                                                  .boxShadow = ShadowList{}});
    auto *tutorMeter = new MicLevelMeter({7, Tokens::kWhite, 64, 26});
    // Hands the meter fixed levels, so it has readings to show without any microphone.
    for (double level : {0.1, 0.12, 0.15}) tutorMeter->addLevel(level);
    darkPill->setChild(tutorMeter);
    auto *checkMeter = new MicLevelMeter({9, Theme::current().primary, 150, 44});
    for (double level : {0.05, 0.08}) checkMeter->addLevel(level);
    return row({new VamuOrb(96), new VamuOrb(88, true), new StylishSpinner(64),
                new StylishSpinner(56),
                new ProgressRing({Tokens::Spinner::kPlainSize, Tokens::Spinner::kPlainStroke,
                                  Theme::current().primary}),
                darkPill, checkMeter});
}

QWidget *downloads() {
    using S = OfflineDownloadStatus;
    // The downloading state appears twice, once without a progress value and once with 0.257, to
    // show both forms.
    return row(
        {new DownloadButtonWidget(S::notDownloaded), new DownloadButtonWidget(S::downloading),
         new DownloadButtonWidget(S::downloading, 0.257), new DownloadButtonWidget(S::downloaded),
         new DownloadButtonWidget(S::outdated), new DownloadButtonWidget(S::failed)});
}

QWidget *buttons() {
    auto *filled = new VamuButton(u"Try Again"_s, VamuButton::Variant::Filled);
    filled->setIcon(Icon::refresh);
    auto *outlined = new VamuButton(u"Go Back"_s, VamuButton::Variant::Outlined);
    auto *text = new VamuButton(u"Back to dashboard"_s, VamuButton::Variant::Text);
    text->setIcon(Icon::arrowBack);
    auto *busy = new VamuButton(u"Create Account"_s, VamuButton::Variant::Filled);
    busy->setBusy(true);
    busy->setMinimumWidth(160);
    return row({filled, outlined, text, busy}, Tokens::Space::kS);
}

QWidget *glass() {
    // Only the padding is named, so the remaining fields keep the defaults of GlassLook, and those
    // are what this sample shows.
    auto *plain = new GlassContainer(new ThemedLabel(u"Default glass"_s, TextRole::bodyMedium),
                                     GlassLook{.padding = QMargins(16, 14, 16, 14)});
    auto *pill = new GlassContainer(new ThemedLabel(u"Pill with gradient"_s, TextRole::labelLarge),
                                    GlassLook{.padding = QMargins(18, 10, 18, 10),
                                              .borderRadius = Tokens::Radius::kPill,
                                              .gradient = Theme::colors().backgroundGradientWarm,
                                              .boxShadow = Theme::colors().shadowSoft});
    auto *dashed = new DashedContainer(new ThemedLabel(u"Dashed frame"_s, TextRole::bodyMedium),
                                       Theme::colors().accentText);
    return row({plain, pill, dashed});
}

QWidget *translations() {
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    for (const QString &code : kLanguages) {
        const auto table = AppLocalizations::forLocale(QLocale(code));
        // Shows one plain text and one with a placeholder, filled with the code in capitals. If
        // there is no table for the language, the row falls back to the bare code instead of
        // failing.
        const QString text = table ? table->translate("welcome.native_pick_title") + u"  ·  "_s +
                                         table->translate("add_language.already_learning",
                                                          {{"language", code.toUpper()}}) +
                                         u" 🎉"_s
                                   : code;
        auto *line = new ThemedLabel(text, TextRole::bodyMedium);
        column->addWidget(row({new FlagIcon(code, 24, 18, 4), line}, Tokens::Space::kS));
    }
    return box;
}

// Builds the whole gallery for one width. The page has no parent, so whoever calls this has to
// delete it, and its children go with it.
QWidget *galleryPage(int width) {
    auto *page = new TopFadeArtworkBackground(u":/res/roadmap_bg_landscape.png"_s,
                                              Theme::colors().backgroundGradient);
    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(32, 32, 32, 96);
    grid->setSpacing(Tokens::Space::kXl);
    const bool wide = width >= Tokens::Breakpoint::kHeaderNavigation;
    const int columns = wide ? 2 : 1;
    QList<QWidget *> cards = {
        section(u"Glass, pill and dashed frame"_s, glass()),
        section(u"Text theme"_s, textStyles()),
        section(u"Orb, spinners and microphone meters"_s, motion()),
        section(u"Download button"_s, downloads()),
        section(u"Buttons"_s, buttons()),
        section(u"Flags"_s, flags()),
        section(u"Translations, emoji and scripts"_s, translations()),
    };
    int at = 0;
    for (QWidget *card : cards) {
        grid->addWidget(card, at / columns, at % columns);
        ++at;
    }
    // Rounds up to the first row without a card: 7 cards in 2 columns give (7 + 1) / 2 = 4, since
    // row 3 holds a single card. In one column the result is 7.
    const int stateRow = (at + columns - 1) / columns;
    auto *states = new QWidget;
    // The two layout classes are siblings, so the conditional needs both sides cast to their
    // common base.
    auto *statesLayout = wide ? static_cast<QBoxLayout *>(new QHBoxLayout(states))
                              : static_cast<QBoxLayout *>(new QVBoxLayout(states));
    statesLayout->setContentsMargins(0, 0, 0, 0);
    statesLayout->addWidget(
        new AppErrorView(u"We couldn't load your roadmap. Check your connection and try again."_s,
                         [] {}, u"/dashboard"_s, u"Back to dashboard"_s, {}));
    // The callbacks in these views are empty; they are here to be looked at, not pressed.
    statesLayout->addWidget(new AppLoadingView(u"Preparing your lesson…"_s, true, [] {}));
    statesLayout->addWidget(new ScenarioErrorPlaceholder(
        u"This lesson is no longer available."_s, [] {}, [] {}));
    // Spans all the columns, so the state views get the full width below the cards.
    grid->addWidget(states, stateRow, 0, 1, columns);
    // renderAll() later shows a snack bar on this page, so its host is set up along with the page.
    SnackBarHost::install(page);
    return page;
}

bool renderAll(const QDir &out) {
    bool ok = true;
    for (bool dark : {false, true}) {
        // Must come before galleryPage(), which copies theme colours into its widgets as it builds
        // them.
        Theme::instance().setDark(dark);
        for (int width : {800, 1400}) {
            auto *page = galleryPage(width);
            const QString name =
                QStringLiteral("kit_%1_%2.png").arg(dark ? u"dark"_s : u"light"_s).arg(width);
            // This picture is thrown away. The call is made for its effect on the page, which has
            // to be laid out before the snack bar is shown and before page->height() is read for
            // the final size.
            const QImage laidOut = Screenshot::render(page, QSize(width, 0));
            Q_UNUSED(laidOut);
            showGlassSnackBar(page, Icon::checkCircle, Tokens::kSuccessGreen,
                              u"Current + next lesson saved offline."_s);
            // Saving comes first in the condition, so one failed file does not keep the remaining
            // pages from being rendered.
            ok = Screenshot::save(page, QSize(width, page->height()), out.filePath(name)) && ok;
            std::printf("%s\n", qPrintable(out.filePath(name)));
            delete page;
        }
    }
    // The direction is set before the page is built and put back once it is saved. The loop above
    // ended with the dark theme, which is still active here and matches the file name.
    QApplication::setLayoutDirection(Qt::RightToLeft);
    auto *page = galleryPage(1400);
    ok = Screenshot::save(page, QSize(1400, 0), out.filePath(u"kit_dark_1400_rtl.png"_s)) && ok;
    delete page;
    QApplication::setLayoutDirection(Qt::LeftToRight);
    return ok;
}

}  // namespace

int main(int argc, char **argv) {
    // The count is checked before QApplication can take out its own options, so adding -platform
    // here is refused as wrong usage. The platform can be chosen through the QT_QPA_PLATFORM
    // environment variable instead.
    if (argc != 2) {
        std::fprintf(stderr, "usage: kit_gallery OUTPUT_DIR\n");
        return 2;
    }
    QApplication app(argc, argv);
    // Set before any page exists, so every animated view is built and captured under the reduced
    // setting.
    Motion::setReduced(true);
    // Fonts are registered after the application object exists and before the first label is laid
    // out, because text sizes depend on them.
    AppFonts::ensureRegistered();
    std::printf("fonts: %s\n", qPrintable(AppFonts::registeredFamilies().join(u", "_s)));
    const QDir out(QString::fromLocal8Bit(argv[1]));
    return renderAll(out) ? 0 : 1;
}
