/*
 * Builds the landing page's sections as widget trees, from small painted pieces (icon tiles,
 * stars, badges, pictures) up to cards, grids and whole bands. Texts are translated while a
 * section is being built, so a new language needs new sections, whereas the painted pieces read
 * the theme each time they paint. The hero follows HomeCubit: its state picks the picture, and the
 * hero tells the cubit when it is shown or hidden. Buttons hold the cubit by reference and call it
 * through guardSlot, so the cubit must outlive the widgets. HeroSection and StepsRow place their
 * children themselves, in arrange, which both measures and applies.
 */
#include "dashboard/ui/home_sections.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

#include "core/slot_guard.h"
#include "dashboard/ui/home_tokens.h"
#include "frame/i18n/transloco.h"
#include "ui/flag_icon.h"
#include "ui/frame_button.h"
#include "ui/icons.h"
#include "ui/image_cache.h"
#include "ui/style/app_fonts.h"
#include "ui/style/theme.h"
#include "ui/style/tokens.h"
#include "ui/themed_label.h"
#include "ui/vamu_button.h"

using namespace Qt::StringLiterals;
namespace H = HomeTokens;

namespace {

// The same component name the page itself hands to guardSlot.
constexpr QStringView kHomeSectionsComponent = u"HomePage";

// Makes a wrapping label that lets the mouse through, so a click on the words reaches the widget
// behind them. The label has no parent yet; the layout or view it is added to takes it.
ThemedLabel *text(const QString &value, TextRole role, Qt::Alignment alignment = Qt::AlignCenter) {
    auto *label = new ThemedLabel(value, role);
    label->setWordWrap(true);
    label->setAlignment(alignment);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// The colour is given as a picker that takes a theme and not as a fixed colour, so it is not tied
// to the theme in force when the label is made.
ThemedLabel *muted(const QString &value, TextRole role, Qt::Alignment alignment = Qt::AlignCenter) {
    ThemedLabel *label = text(value, role, alignment);
    label->setColorPicker([](const AppTheme &theme) { return theme.colors.textSecondary; });
    return label;
}

// A picture of the resources scaled to cover `size`, or a wash of the brand colours with the
// language's code when the picture is missing.
QImage coverImage(const QString &path, QSize size, const QString &fallbackText) {
    // The path and the pixel size both shape the result, so both are in the key: a 600x400 cover
    // and a 300x200 cover of one picture are separate entries.
    const QString key = u"home-cover|%1|%2x%3"_s.arg(path).arg(size.width()).arg(size.height());
    return cachedDerivedImage(key, [&] {
        QImage out(size, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&out);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QImage source = cachedImage(path);
        if (!source.isNull()) {
            // Expanding fills both sides and lets one overflow, and the offset then centres the
            // overflow. An 800x600 source for a 400x400 cover becomes 533x400 and is drawn at x =
            // (400 - 533) / 2 = -66, which cuts about the same from left and right.
            const QImage scaled =
                source.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
            painter.drawImage(
                QPoint((size.width() - scaled.width()) / 2, (size.height() - scaled.height()) / 2),
                scaled);
            return out;
        }
        QLinearGradient wash(0, 0, size.width(), size.height());
        wash.setColorAt(0, Tokens::kBrandIndigo);
        wash.setColorAt(1, Tokens::kViolet);
        painter.fillRect(out.rect(), wash);
        painter.setPen(withOpacity(Tokens::kWhite, 0.7));
        // The lettering grows with the picture: a cover 200 pixels high gets a size of 50.
        painter.setFont(AppFonts::font(AppFonts::kDisplay.toString(), size.height() / 4, 800));
        painter.drawText(out.rect(), Qt::AlignCenter, fallbackText.toUpper());
        return out;
    });
}

// Draws the flag in a box with rounded corners, or a grey box when its SVG cannot be loaded.
// setClipPath replaces the clip the caller has set, so the save and restore around it are needed:
// HeroPictureCard::picture goes on drawing inside its own rounded clip afterwards.
void drawFlag(QPainter &painter, const QString &languageCode, const QRectF &box) {
    QPainterPath clip;
    clip.addRoundedRect(box, 4, 4);
    painter.save();
    painter.setClipPath(clip);
    QSvgRenderer flag(FlagIcon::assetPathFor(languageCode));
    if (flag.isValid())
        flag.render(&painter, box);
    else
        painter.fillRect(box, Tokens::kPlaceholderGrey);
    painter.restore();
}

// An icon in a round tile of the theme's soft accent.
class HomeSectionsIconTile final : public QWidget {
public:
    // The tile has a fixed size and lets the mouse through. It repaints on a theme change because
    // its colours are looked up in paintEvent and not stored.
    explicit HomeSectionsIconTile(Icon icon) : _icon(icon) {
        setFixedSize(H::kIconTile, H::kIconTile);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppTheme &theme = Theme::current();
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme.colors.accentSoft);
        painter.drawEllipse(QRectF(rect()));
        // An inset of 14 on each side leaves the icon kIconTile - 28 across. The layout direction
        // goes along for icons that depend on it.
        Icons::paint(painter, _icon, QRectF(rect()).adjusted(14, 14, -14, -14),
                     theme.colors.accentText, layoutDirection());
    }

private:
    Icon _icon;
};

// Five stars.
class Stars final : public QWidget {
public:
    explicit Stars(int size = 18) : _size(size) {
        // Room for five stars and the four gaps of 2 between them: a size of 18 gives 5 * 18 + 8 =
        // 98 wide. The step of size + 2 in paintEvent must agree with this, as the fifth star then
        // starts at 80 and ends at 98.
        setFixedSize(size * 5 + 2 * 4, size);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        for (int i = 0; i < 5; ++i)
            Icons::paint(painter, Icon::star, QRectF(i * (_size + 2), 0, _size, _size), H::kStar);
    }

private:
    int _size;
};

// One line of text that ends in an ellipsis when it does not fit.
class ElidedText final : public QWidget {
public:
    // Expands sideways but keeps its height, so it takes the width its row has left over. The
    // whole text is kept and shortened only while painting.
    ElidedText(QString value, TextRole role) : _text(std::move(value)), _role(role) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
    }
    [[nodiscard]] QSize sizeHint() const override {
        // Measured with the font paintEvent will use, so that a text given its full hint is not
        // shortened.
        const QFont font = Theme::current().font(_role);
        return {AppFonts::fittingWidth(font, _text), QFontMetrics(font).height()};
    }
    // A minimum width of 0 lets a layout squeeze the widget below its text's width. Without it a
    // long name would push the card wider instead of ending in an ellipsis.
    [[nodiscard]] QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        const AppTheme &theme = Theme::current();
        painter.setFont(theme.font(_role));
        painter.setPen(theme.textColor(_role));
        // Shortened for the width of the moment, so the text grows back when the widget does.
        const QString shown = painter.fontMetrics().elidedText(_text, Qt::ElideRight, width());
        painter.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeading, shown);
    }

private:
    QString _text;
    TextRole _role;
};

// A small rounded pill with its label in its text colour on its fill colour.
class Badge final : public QWidget {
public:
    // The size is fixed once, here, from the label and the small label font, so the label has to
    // be set before sizeHint is called.
    Badge(QString label, QColor fill, QColor textColor)
        : _label(std::move(label)), _fill(std::move(fill)), _text(std::move(textColor)) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFixedSize(sizeHint());
    }
    [[nodiscard]] QSize sizeHint() const override {
        const QFontMetrics metrics(Theme::current().font(TextRole::labelSmall));
        // The horizontal padding is counted twice, once for each end of the label, and the
        // vertical padding likewise for top and bottom.
        return {metrics.horizontalAdvance(_label) + 2 * Tokens::Space::kM,
                metrics.height() + 2 * Tokens::Space::kXs};
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(_fill);
        // A radius of half the height turns both ends into half circles.
        painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        painter.setFont(Theme::current().font(TextRole::labelSmall));
        painter.setPen(_text);
        painter.drawText(rect(), Qt::AlignCenter, _label);
    }

private:
    QString _label;
    QColor _fill;
    QColor _text;
};

// The upper share of a language card: the city, its top corners rounded like the card's.
class CardPicture final : public QWidget {
public:
    CardPicture(QString image, QString code) : _image(std::move(image)), _code(std::move(code)) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        // Before the first layout there may be no area, and a cover of no size could not be
        // painted on.
        if (width() <= 0 || height() <= 0) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The card's button has a padding of 3 around its content, so an inner radius smaller by 3
        // keeps this curve concentric with the card's outer one.
        const qreal radius = Tokens::Radius::kLarge - 3;
        QPainterPath shape;
        // The shape reaches one radius below the widget, which puts its lower rounding out of view
        // and leaves the bottom corners square. With a radius of 13 and a height of 200 the shape
        // ends at 213, and its lower curves begin at 200.
        shape.addRoundedRect(QRectF(rect()).adjusted(0, 0, 0, radius), radius, radius);
        painter.setClipPath(shape);
        const qreal ratio = devicePixelRatioF();
        // Asks for the cover in device pixels, so it stays sharp on a dense screen: 300x200 at a
        // ratio of 2 is made as 600x400. Setting the ratio on it below brings it back to 300x200
        // when drawn. That changes this QImage alone, as it detaches from data it shares.
        QImage picture = coverImage(_image, size() * ratio, _code);
        picture.setDevicePixelRatio(ratio);
        painter.drawImage(QPoint(0, 0), picture);
    }

private:
    QString _image;
    QString _code;
};

// A round portrait, or the person's initial on the accent when the picture is missing.
class Portrait final : public QWidget {
public:
    // The name is kept only for the fallback, where its first character stands in for the picture.
    Portrait(QString image, QString name) : _image(std::move(image)), _name(std::move(name)) {
        setFixedSize(H::kPortrait, H::kPortrait);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath circle;
        circle.addEllipse(QRectF(rect()));
        painter.setClipPath(circle);
        const QImage source = cachedImage(_image);
        if (!source.isNull()) {
            // The source is stretched to the square tile without regard to its proportions, so
            // portraits need to be square to look right.
            painter.drawImage(QRectF(rect()), source);
            return;
        }
        painter.fillRect(rect(), Tokens::kBrandIndigo);
        painter.setPen(Tokens::kWhite);
        painter.setFont(Theme::current().font(TextRole::titleLarge));
        painter.drawText(rect(), Qt::AlignCenter, _name.left(1));
    }

private:
    QString _image;
    QString _name;
};

// Puts the views side by side, centred on one line. Adding them to the layout makes the holder
// their parent, so the caller hands over ownership.
QWidget *row(std::initializer_list<QWidget *> views, int spacing = Tokens::Space::kS) {
    auto *holder = new QWidget;
    auto *layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget *view : views) layout->addWidget(view, 0, Qt::AlignVCenter);
    return holder;
}

// The common frame of the page's sections: the same padding for each, and the content width unless
// a section passes its own.
StackView *band(int maxWidth = H::kContentWidth) {
    return new StackView(maxWidth, H::kBandPadding);
}

// Sets no width limit of its own, as the grid it stands in decides the width, and aligns its
// contents to the start instead of the centre.
StackView *card() {
    auto *view = new StackView(QWIDGETSIZE_MAX, H::kCardPadding);
    view->setBackground(StackView::Background::Card);
    view->setCentered(false);
    return view;
}

// Builds one button whose whole face opens the language: a picture above, and below it the flag
// with the name, the lesson count and the level badges. The labels and pictures inside are made
// deaf to the mouse so that the button alone handles hovering and clicks.
QWidget *languageCard(HomeCubit &cubit, const LanguageCardEntry &entry) {
    const HeroLanguage &language = entry.language;
    const QString name = Transloco::tr(HomeContent::languageNameKey(language));
    const QString lessons = Transloco::tr("home.lessons_count", {{"count", entry.lessons}});
    auto *button = new FrameButton(
        {.fill = [](const AppTheme &theme, bool) { return theme.colors.surface; },
         .border =
             [](const AppTheme &theme, bool hovered) {
                 // Only the border answers to hovering; the fill above ignores its second
                 // argument.
                 return hovered ? theme.colors.accentText : theme.colors.borderSubtle;
             },
         .radius = Tokens::Radius::kLarge,
         .padding = QMargins(3, 3, 3, 3),
         .spacing = 0});
    button->setObjectName(u"languageCard_"_s + language.code);
    // The visible texts are separate widgets inside the button, so the button itself is given the
    // name and lesson count for assistive tools.
    button->setAccessibleName(name + u", "_s + lessons);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Layout stretches are whole numbers, so the share is taken in tenths: 0.6 would give the
    // picture 6 and the details below 4. A share finer than a tenth is rounded.
    column->addWidget(new CardPicture(language.image, language.code),
                      qRound(H::kLanguagePictureShare * 10));
    auto *info = new QWidget;
    auto *lines = new QVBoxLayout(info);
    lines->setContentsMargins(Tokens::Space::kL, Tokens::Space::kM, Tokens::Space::kL,
                              Tokens::Space::kM);
    lines->setSpacing(Tokens::Space::kS);
    auto *flag = new FlagIcon(language.code, 28, 20, 4);
    flag->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *title = new QWidget;
    auto *titleRow = new QHBoxLayout(title);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(Tokens::Space::kS);
    titleRow->addWidget(flag);
    // The stretch of 1 gives the name all the width the flag leaves, which is the width it is
    // shortened to.
    titleRow->addWidget(new ElidedText(name, TextRole::titleMedium), 1);
    lines->addWidget(title);
    lines->addWidget(muted(lessons, TextRole::bodySmall, Qt::AlignLeading | Qt::AlignVCenter));
    auto *badges = new QWidget;
    auto *badgeRow = new QHBoxLayout(badges);
    badgeRow->setContentsMargins(0, 0, 0, 0);
    badgeRow->setSpacing(Tokens::Space::kS);
    badgeRow->addWidget(
        new Badge(Transloco::tr("home.beginner"), H::kBeginnerFill, H::kBeginnerText));
    badgeRow->addWidget(
        new Badge(Transloco::tr("home.advanced"), H::kAdvancedFill, H::kAdvancedText));
    // Takes up the rest of the row so that the badges stay together at its start.
    badgeRow->addStretch(1);
    lines->addWidget(badges);
    lines->addStretch(1);
    column->addWidget(info, qRound((1 - H::kLanguagePictureShare) * 10));
    button->add(content, 1, {});
    // Runs after the tree is complete, because findChildren sees just the widgets that exist now;
    // one added later would keep the mouse events to itself or need the attribute set by hand. The
    // search is recursive, so flags, labels and badges are reached too.
    for (QWidget *inner : content->findChildren<QWidget *>())
        inner->setAttribute(Qt::WA_TransparentForMouseEvents);

    // A copy for the click handler, which runs long after the entry this function was given by
    // reference may be gone. The cubit is captured by reference and has to outlive the button.
    const QString code = language.code;
    QObject::connect(button, &QAbstractButton::clicked, button, [&cubit, code] {
        guardSlot(kHomeSectionsComponent, [&] { (void)cubit.openLanguage(code); });
    });
    return button;
}

// Takes translation keys and not texts; they are looked up once, here. The tile, the title and the
// description are stacked from the start edge, as card turns centring off.
StackView *featureCard(Icon icon, const char *titleKey, const char *descriptionKey) {
    StackView *view = card();
    view->add(new HomeSectionsIconTile(icon), 0, StackView::Fill::Natural);
    view->add(text(Transloco::tr(titleKey), TextRole::titleMedium, Qt::AlignLeading),
              Tokens::Space::kL);
    view->add(muted(Transloco::tr(descriptionKey), TextRole::bodyMedium, Qt::AlignLeading),
              Tokens::Space::kS);
    return view;
}

// The same three parts as featureCard, but without a card behind them and with the texts centred,
// which is the default of text and muted. The view has no parent until StepsRow adopts it.
StackView *step(Icon icon, const char *titleKey, const char *descriptionKey) {
    auto *view = new StackView(QWIDGETSIZE_MAX, {});
    view->add(new HomeSectionsIconTile(icon), 0, StackView::Fill::Natural);
    view->add(text(Transloco::tr(titleKey), TextRole::titleMedium), Tokens::Space::kL);
    view->add(muted(Transloco::tr(descriptionKey), TextRole::bodyMedium), Tokens::Space::kS);
    return view;
}

// The number ties a testimonial's texts to its portrait: 2 reads the keys
// testimonials.testimonial2_name, _role and _quote and the picture testimonial_2.png. A new
// testimonial needs all four.
QWidget *testimonialCard(int number) {
    const QString prefix = u"testimonials.testimonial%1_"_s.arg(number);
    const QString name = Transloco::tr(prefix + u"name");
    StackView *view = card();
    view->setObjectName(u"testimonialCard"_s);
    auto *person = new QWidget;
    auto *personRow = new QHBoxLayout(person);
    personRow->setContentsMargins(0, 0, 0, 0);
    personRow->setSpacing(Tokens::Space::kM);
    personRow->addWidget(new Portrait(u":/res/images/testimonial_%1.png"_s.arg(number), name));
    auto *who = new QVBoxLayout;
    who->setSpacing(Tokens::Space::kXxs);
    who->addWidget(text(name, TextRole::titleSmall, Qt::AlignLeading | Qt::AlignVCenter));
    who->addWidget(muted(Transloco::tr(prefix + u"role"), TextRole::bodySmall,
                         Qt::AlignLeading | Qt::AlignVCenter));
    personRow->addLayout(who, 1);
    view->add(person);
    // The quotation marks are added here, so a translation that brought its own would show them
    // twice.
    ThemedLabel *quote = text(u"\u201C"_s + Transloco::tr(prefix + u"quote") + u"\u201D"_s,
                              TextRole::bodyLarge, Qt::AlignLeading);
    // Changes a copy of the label's font, so the family and size its role gave it are kept and
    // just the slant differs.
    QFont italic = quote->font();
    italic.setItalic(true);
    quote->setFont(italic);
    view->add(quote, Tokens::Space::kL);
    view->add(new Stars(16), Tokens::Space::kL, StackView::Fill::Natural);
    return view;
}

}  // namespace

// The fade starts at 1, which stands for finished, so nothing is blended until a turn. When a fade
// ends the old picture is dropped, which frees its pixels and lets paintEvent draw the new one
// alone.
HeroPictureCard::HeroPictureCard(QWidget *parent)
    : QWidget(parent), _fade(1, QEasingCurve::InOutQuad) {
    setObjectName(u"heroPicture"_s);
    setFixedSize(H::kPictureWidth, H::kPictureHeight);
    connect(&_fade, &Tween::valueChanged, this, qOverload<>(&QWidget::update));
    connect(&_fade, &Tween::finished, this, [this] { _from = QPixmap(); });
}

QSize HeroPictureCard::sizeHint() const { return {H::kPictureWidth, H::kPictureHeight}; }

// Renders the new picture and either swaps it in or starts a cross-fade from the one before.
void HeroPictureCard::showLanguage(const HeroLanguage &language, bool fade) {
    // State changes that leave the language alone end here and neither redraw the picture nor
    // restart a running fade. The check on _to lets the first call through even if the language
    // equals the default one.
    if (language == _language && !_to.isNull()) return;
    // With no earlier picture there is nothing to fade from, so the swap is immediate whatever the
    // caller asked for.
    const bool first = _to.isNull() || !fade;
    _language = language;
    const QString name = Transloco::tr(HomeContent::languageNameKey(language));
    setAccessibleName(name + u" \u2013 "_s + language.phrase);
    // Has to come before _to is replaced. If a fade is still running, the new one starts from that
    // fade's full target and not from the mixture on screen.
    _from = first ? QPixmap() : _to;
    _to = picture(language);
    if (first) {
        _fade.jumpTo(1);
    } else {
        // Goes back to 0 first, as the last fade left the value at 1 and there would be nothing
        // left to animate.
        _fade.jumpTo(0);
        _fade.animateTo(1, H::kCrossFade);
    }
    update();
}

// Paints the cover, shade, flag, name and phrase into a single pixmap, so a fade only has to blend
// two finished pictures instead of laying out text on every frame.
QPixmap HeroPictureCard::picture(const HeroLanguage &language) const {
    const qreal ratio = devicePixelRatioF();
    QPixmap out(size() * ratio);
    // Set before the painter is opened, so that everything below is measured in the widget's own
    // units while the pixmap holds device pixels.
    out.setDevicePixelRatio(ratio);
    // A new pixmap's contents are undefined, and the corners outside the rounded clip are not
    // painted later.
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(0, 0, width(), height());
    QPainterPath shape;
    shape.addRoundedRect(box, Tokens::Radius::kCard, Tokens::Radius::kCard);
    painter.setClipPath(shape);
    QImage cover = coverImage(language.image, size() * ratio, language.code);
    cover.setDevicePixelRatio(ratio);
    painter.drawImage(QPointF(0, 0), cover);
    // The shade begins 35% of the way down and is strongest at the bottom, behind the flag and
    // name: on a box 400 high it starts at 140.
    QLinearGradient shade(0, box.height() * 0.35, 0, box.height());
    shade.setColorAt(0, Qt::transparent);
    shade.setColorAt(1, H::kShadeBottom);
    painter.fillRect(box, shade);

    // The layout's direction mirrors the corners: the flag at the start, the greeting at the end.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int margin = Tokens::Space::kXl;
    // The flag is 40x30 and keeps the margin from the side and the bottom. In a box 360 wide with
    // a margin of 24 it starts at x = 24, or at 360 - 24 - 40 = 296 from right to left.
    const QRectF flag(rtl ? box.width() - margin - 40 : margin, box.height() - margin - 30, 40, 30);
    drawFlag(painter, language.code, flag);
    painter.setPen(Tokens::kWhite);
    painter.setFont(Theme::current().font(TextRole::headlineSmall));
    const QString name = Transloco::tr(HomeContent::languageNameKey(language));
    // The box is 42 high and starts 6 above the 30 high flag, so the name centres on the flag.
    // Both directions leave the same width: with the box and margin above, left to right spans 76
    // to 336 and right to left spans 24 to 284, each 260 wide and 12 clear of the flag.
    const QRectF nameBox = rtl ? QRectF(margin, flag.top() - 6, flag.left() - margin - 12, 42)
                               : QRectF(flag.right() + 12, flag.top() - 6,
                                        box.width() - flag.right() - 12 - margin, 42);
    painter.drawText(nameBox, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft), name);

    QFont script = AppFonts::font(u"Caveat"_s, 40, 400);
    painter.setFont(script);
    const QRectF phraseBox(margin, margin, box.width() - 2 * margin, 60);
    // A dark copy shifted by 1 and 2 serves as a shadow that keeps the phrase readable on bright
    // pictures. It is drawn first so that the white text covers it.
    painter.setPen(withOpacity(Tokens::kBlack, 0.35));
    painter.drawText(phraseBox.translated(1, 2),
                     Qt::AlignTop | (rtl ? Qt::AlignLeft : Qt::AlignRight), language.phrase);
    painter.setPen(Tokens::kWhite);
    painter.drawText(phraseBox, Qt::AlignTop | (rtl ? Qt::AlignLeft : Qt::AlignRight),
                     language.phrase);
    return out;
}

// During a fade the old picture is drawn at 1 - t and the new one over it at t: a quarter of the
// way through, that is 0.75 and 0.25. With no old picture the new one is opaque whatever the
// fade's value.
void HeroPictureCard::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const qreal t = _fade.value();
    if (!_from.isNull() && t < 1) {
        painter.setOpacity(1 - t);
        painter.drawPixmap(0, 0, _from);
    }
    painter.setOpacity(_from.isNull() ? 1 : t);
    painter.drawPixmap(0, 0, _to);
}

// Builds the text column and the picture in the narrow form, then takes the cubit's present state.
// Children are made once; arrange later only moves them and switches between the two forms.
HeroSection::HeroSection(HomeCubit &cubit, QWidget *parent) : ArrangedView(parent), _cubit(cubit) {
    setObjectName(u"heroSection"_s);
    _text = new StackView(H::kTextColumnWidth, {}, this);
    ThemedLabel *title = text(Transloco::tr("home.hero_title"), TextRole::displayMedium);
    title->setObjectName(u"heroTitle"_s);
    ThemedLabel *subtitle = muted(Transloco::tr("home.hero_subtitle"), TextRole::bodyLarge);
    auto *start = new VamuButton(Transloco::tr("home.start_free"), VamuButton::Variant::Filled);
    start->setObjectName(u"heroStart"_s);
    start->setIcon(Icon::arrowForward);
    connect(start, &QAbstractButton::clicked, this, [this] {
        guardSlot(kHomeSectionsComponent,
                  [this] { (void)_cubit.startWelcomeOnboarding(std::nullopt); });
    });
    auto *signIn = new VamuButton(Transloco::tr("auth.sign_in"), VamuButton::Variant::Text);
    signIn->setObjectName(u"heroSignIn"_s);
    connect(signIn, &QAbstractButton::clicked, this,
            [this] { guardSlot(kHomeSectionsComponent, [this] { _cubit.openSignIn(); }); });
    ThemedLabel *accountLabel =
        muted(Transloco::tr("auth.already_have_account").trimmed(), TextRole::bodyMedium);
    // The row gives the label its place beside the button, so it has to stay on one line; the same
    // goes for the reviews label.
    accountLabel->setWordWrap(false);
    QWidget *account = row({accountLabel, signIn}, Tokens::Space::kXs);
    const QString reviewsText =
        Transloco::tr("home.reviews", {{"rating", u"4.8"_s}, {"count", u"2.5k"_s}});
    ThemedLabel *reviewsLabel = muted(reviewsText, TextRole::bodyMedium);
    reviewsLabel->setWordWrap(false);
    QWidget *reviews = row({new Stars, reviewsLabel});
    reviews->setObjectName(u"heroReviews"_s);
    _text->add(title);
    _text->add(subtitle, Tokens::Space::kXl);
    _text->add(start, Tokens::Space::kXxl, StackView::Fill::Natural);
    _text->add(account, Tokens::Space::kL, StackView::Fill::Natural);
    _text->add(reviews, Tokens::Space::kL, StackView::Fill::Natural);
    // The two labels whose alignment setWide changes. It casts them to QLabel unchecked, so
    // nothing but labels may be added.
    _aligned = {title, subtitle};
    _picture = new HeroPictureCard(this);
    _picture->hide();
    // Brings _wide, the hidden picture and the alignments into agreement from the start, because
    // arrange calls setWide only when the form changes.
    setWide(false);
    connect(&cubit, &HomeCubit::stateChanged, this, &HeroSection::render);
    // stateChanged reports later changes alone, so the current state is rendered by hand once.
    render(cubit.state());
}

bool HeroSection::isWideAt(int width) { return width >= H::kHeroWideFrom; }

// A negative _shownIndex means nothing has been shown yet. The comparison has to precede the
// update of _shownIndex. A new language under the same index does not count as a turn and is
// therefore swapped in without a fade.
void HeroSection::render(const HomeState &state) {
    // A turn fades; the shuffle when the hero first shows replaces the picture at once.
    const bool turned = _shownIndex >= 0 && state.heroIndex != _shownIndex;
    _shownIndex = state.heroIndex;
    _picture->showLanguage(state.shownLanguage(), turned);
}

// Const because arrange is const and calls it. The wide form shows the picture and aligns the text
// to the start; the narrow form hides the picture and centres the text.
void HeroSection::setWide(bool wide) const {
    _wide = wide;
    _picture->setVisible(wide);
    _text->setCentered(!wide);
    for (QWidget *view : _aligned)
        static_cast<QLabel *>(view)->setAlignment(wide ? Qt::AlignLeading | Qt::AlignTop
                                                       : Qt::AlignHCenter | Qt::AlignTop);
}

// Returns the height needed at this width, and with apply also places the children. A call that
// only measures must not switch the form, so setWide depends on apply, while the sums use the form
// the width calls for and give the same height either way.
int HeroSection::arrange(int width, bool apply) const {
    const bool wide = isWideAt(width);
    if (apply && wide != _wide) setWide(wide);
    const QMargins pad = H::kBandPadding;
    // The space inside the side padding, capped at the content width so that a very wide window
    // does not spread the hero out.
    const int available = std::min(width - pad.left() - pad.right(), H::kContentWidth);
    if (!wide) {
        const int textWidth = std::min(available, H::kTextColumnWidth);
        const int textHeight = _text->heightForWidth(textWidth);
        if (apply)
            place(_text, QRect((width - textWidth) / 2, pad.top(), textWidth, textHeight), width);
        return pad.top() + textHeight + pad.bottom();
    }
    const int textWidth =
        std::min(available - H::kPictureWidth - H::kPictureGap, H::kTextColumnWidth);
    const int textHeight = _text->heightForWidth(textWidth);
    // The taller of the two sets the height and the other is centred on it: a text of 300 beside a
    // picture of 480 starts 90 below the padding.
    const int height = std::max(textHeight, H::kPictureHeight);
    if (apply) {
        // Centres text, gap and picture as one block. At a width of 1200, with a text of 500, a
        // gap of 60 and a picture of 360, the block is 920 wide and starts at 140; the picture
        // runs from 700 to 1060, leaving 140 on the right too.
        const int left = (width - textWidth - H::kPictureGap - H::kPictureWidth) / 2;
        place(_text, QRect(left, pad.top() + (height - textHeight) / 2, textWidth, textHeight),
              width);
        place(_picture,
              QRect(left + textWidth + H::kPictureGap, pad.top() + (height - H::kPictureHeight) / 2,
                    H::kPictureWidth, H::kPictureHeight),
              width);
    }
    return pad.top() + height + pad.bottom();
}

// Tells the cubit that the hero is on screen; hideEvent is its counterpart, so the two calls have
// to stay paired.
void HeroSection::showEvent(QShowEvent *event) {
    ArrangedView::showEvent(event);
    _cubit.heroShown();
}

void HeroSection::hideEvent(QHideEvent *event) {
    ArrangedView::hideEvent(event);
    _cubit.heroHidden();
}

// Creates the steps and the arrows between them as direct children, without a layout, since
// arrange sets their places.
StepsRow::StepsRow(QWidget *parent) : ArrangedView(parent) {
    struct Step {
        Icon icon;
        const char *title;
        const char *description;
    };
    const Step steps[] = {
        {Icon::flag, "home.how_step1_title", "home.how_step1_desc"},
        {Icon::lightbulb, "home.how_step2_title", "home.how_step2_desc"},
        {Icon::forum, "home.how_step3_title", "home.how_step3_desc"},
    };
    for (const Step &entry : steps) {
        StackView *view = step(entry.icon, entry.title, entry.description);
        view->setParent(this);
        _steps.append(view);
    }
    // One arrow fewer than there are steps. arrange reads _arrows by step index, so a fourth step
    // would need a third arrow here or the index would run past the end.
    for (int i = 0; i < 2; ++i) {
        auto *arrow = new FrameIcon(
            Icon::arrowForward, 28, [](const AppTheme &theme) { return theme.colors.textTertiary; },
            this);
        _arrows.append(arrow);
    }
}

bool StepsRow::isRowAt(int width) { return width >= H::kStepsRowFrom; }

// Stacks the steps below kStepsRowFrom and sets them side by side, with arrows between, from that
// width on. As in the hero, a call without apply only measures.
int StepsRow::arrange(int width, bool apply) const {
    const int gap = Tokens::Space::kXl;
    if (!isRowAt(width)) {
        int y = 0;
        for (qsizetype i = 0; i < _steps.size(); ++i) {
            // The gap goes before each step but the first, so the returned height has no spare
            // space at either end.
            if (i > 0) y += Tokens::Space::kXxl;
            const int h = heightOf(_steps.at(i), width);
            if (apply) place(_steps.at(i), QRect(0, y, width, h), width);
            y += h;
        }
        // Arrows point from one step to the next in a row and have no place in the stack.
        if (apply)
            for (QWidget *arrow : _arrows) arrow->hide();
        return y;
    }
    const int count = int(_steps.size());
    // Takes out an arrow with a gap on both sides for each space between steps and divides the
    // rest. A width of 1000 with arrows of 28 and gaps of 24 gives (1000 - 2 * 76) / 3 = 282. The
    // steps then start at 0, 358 and 716 and end at 998; the 2 left by the division stay at the
    // end.
    const int stepWidth = (width - (count - 1) * (H::kArrowWidth + 2 * gap)) / count;
    int height = 0;
    // All steps get the height of the tallest, measured at the width they will really have,
    // because their texts wrap.
    for (QWidget *view : _steps) height = std::max(height, heightOf(view, stepWidth));
    if (apply) {
        int x = 0;
        for (int i = 0; i < count; ++i) {
            place(_steps.at(i), QRect(x, 0, stepWidth, height), width);
            x += stepWidth + gap;
            if (i < count - 1) {
                QWidget *arrow = _arrows.at(i);
                // Needed after a narrower width has hidden the arrows.
                arrow->show();
                // Centred in its slot across, and on the icon tiles at the top of the steps in
                // height, not on the whole step: a tile of 56 and an arrow of 28 give y = 14.
                place(arrow,
                      QRect(x + (H::kArrowWidth - arrow->width()) / 2,
                            (H::kIconTile - arrow->height()) / 2, arrow->width(), arrow->height()),
                      width);
                x += H::kArrowWidth + gap;
            }
        }
    }
    return height;
}

// The limits are tested from the widest down and each belongs to the larger count: 900 gives 3
// columns and 899 gives 2.
int HomeSections::languageColumns(int width) {
    if (width >= 1200) return 4;
    if (width >= 900) return 3;
    if (width >= 600) return 2;
    return 1;
}

// Serves both the features and the testimonials. The six feature cards fill their rows evenly at
// 1, 2 or 3 columns.
int HomeSections::featureColumns(int width) {
    if (width >= 1100) return 3;
    if (width >= 700) return 2;
    return 1;
}

StackView *HomeSections::languages(HomeCubit &cubit) {
    StackView *view = band();
    view->setObjectName(u"languagesSection"_s);
    view->add(text(Transloco::tr("home.journey_title"), TextRole::headlineLarge));
    view->add(muted(Transloco::tr("home.journey_subtitle"), TextRole::bodyLarge),
              Tokens::Space::kM);
    // These cards get a set height, which the picture and the details then share by their
    // stretches; the other grids pass none.
    auto *grid = new CardGrid(languageColumns, H::kLanguageGap, H::kLanguageCardHeight);
    grid->setObjectName(u"languageGrid"_s);
    for (const LanguageCardEntry &entry : HomeContent::languageCards())
        grid->add(languageCard(cubit, entry));
    view->add(grid, Tokens::Space::kXxxl);
    return view;
}

// Each card names its title key and description key in full, so a new card needs both in the
// translations.
StackView *HomeSections::features() {
    StackView *view = band();
    view->setObjectName(u"featuresSection"_s);
    view->setBackground(StackView::Background::Tint);
    view->add(text(Transloco::tr("home.better_way_title"), TextRole::headlineLarge));
    auto *grid = new CardGrid(featureColumns, H::kFeatureGap);
    grid->setObjectName(u"featureGrid"_s);
    grid->add(featureCard(Icon::forum, "home.feature_conversations_title",
                          "home.feature_conversations_desc"));
    grid->add(
        featureCard(Icon::psychology, "home.feature_adaptive_title", "home.feature_adaptive_desc"));
    grid->add(featureCard(Icon::sportsEsports, "home.feature_gamelike_title",
                          "home.feature_gamelike_desc"));
    grid->add(featureCard(Icon::publicGlobe, "home.feature_cultural_title",
                          "home.feature_cultural_desc"));
    grid->add(
        featureCard(Icon::showChart, "home.feature_progress_title", "home.feature_progress_desc"));
    grid->add(
        featureCard(Icon::smartphone, "home.feature_anywhere_title", "home.feature_anywhere_desc"));
    view->add(grid, Tokens::Space::kXxxl);
    return view;
}

// Uses a width limit of its own. StepsRow chooses between row and stack by the width it is given
// inside this band, not by the window's.
StackView *HomeSections::howItWorks() {
    StackView *view = band(H::kHowItWorksWidth);
    view->setObjectName(u"howItWorksSection"_s);
    view->add(text(Transloco::tr("home.how_it_works_title"), TextRole::headlineLarge));
    auto *steps = new StepsRow;
    steps->setObjectName(u"howItWorksSteps"_s);
    view->add(steps, Tokens::Space::kXxxl);
    return view;
}

StackView *HomeSections::testimonials() {
    StackView *view = band();
    view->setObjectName(u"testimonialsSection"_s);
    view->setBackground(StackView::Background::Tint);
    view->add(text(Transloco::tr("testimonials.title"), TextRole::headlineLarge));
    auto *grid = new CardGrid(featureColumns, H::kFeatureGap);
    grid->setObjectName(u"testimonialGrid"_s);
    // The numbers are part of the translation keys and picture names, so they start at 1 and the
    // limit must match what exists there.
    for (int number = 1; number <= 3; ++number) grid->add(testimonialCard(number));
    view->add(grid, Tokens::Space::kXxxl);
    return view;
}

// Ends the page with the same action as the hero's start button: startWelcomeOnboarding without a
// language chosen.
StackView *HomeSections::callToAction(HomeCubit &cubit) {
    StackView *view = band();
    view->setObjectName(u"ctaSection"_s);
    view->setBackground(StackView::Background::Gradient);
    // Ignores the theme it is given, as the text stands on the gradient and stays white in light
    // and dark alike.
    const auto white = [](const AppTheme &) { return Tokens::kWhite; };
    ThemedLabel *title = text(Transloco::tr("cta.title"), TextRole::headlineLarge);
    title->setColorPicker(white);
    ThemedLabel *subtitle = text(Transloco::tr("cta.subtitle"), TextRole::bodyLarge);
    subtitle->setColorPicker([](const AppTheme &) { return withOpacity(Tokens::kWhite, 0.88); });
    auto *button = new VamuButton(Transloco::tr("cta.button"), VamuButton::Variant::Outlined);
    button->setObjectName(u"ctaButton"_s);
    button->setAccent(Tokens::kWhite);
    // The view is the connection's context, so the handler goes away with the section when the
    // page is rebuilt.
    QObject::connect(button, &QAbstractButton::clicked, view, [&cubit] {
        guardSlot(kHomeSectionsComponent,
                  [&] { (void)cubit.startWelcomeOnboarding(std::nullopt); });
    });
    view->add(title);
    view->add(subtitle, Tokens::Space::kM);
    view->add(button, Tokens::Space::kXxl, StackView::Fill::Natural);
    return view;
}

#include "moc_home_sections.cpp"
