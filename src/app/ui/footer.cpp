/*
 * Builds the page's closing block as one content widget and throws it away for a new one when the
 * window crosses the column threshold. The constructor, and resizeEvent on such a crossing, call
 * rebuild, which makes the widgets, binds their words in _texts and places them. A language change
 * takes the shorter path: the bound texts are applied again to the widgets that exist. The height
 * comes from the content's own layout, asked at the capped width, so the page must ask by width
 * and not rely on one fixed height.
 */
#include "app/ui/footer.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "core/slot_guard.h"
#include "core/url_launcher.h"
#include "frame/i18n/transloco.h"
#include "ui/cached_picture.h"
#include "ui/frame_button.h"
#include "ui/rule_line.h"
#include "ui/style/app_fonts.h"
#include "ui/style/frame_tokens.h"
#include "ui/style/theme.h"
#include "ui/style/tokens.h"
#include "ui/themed_label.h"

using namespace Qt::StringLiterals;
namespace Foot = FrameTokens::Footer;

namespace {

// Compared with the width of the window, not of the footer. rebuild and resizeEvent must make the
// same comparison, or _sideBySide would never settle and the footer would rebuild at each resize.
constexpr int kColumnsFrom = 768;
// The cap of the content's width, and the width that sizeHint assumes while the footer is not on
// screen yet.
constexpr int kContentWidth = 1280;

// The social networks' marks, from the packaged brand icon font.
enum class Brand : char16_t {
    facebook = 0xf09a,
    twitter = 0xf099,
    instagram = 0xf16d,
    linkedin = 0xf0e1
};

class BrandMark final : public QWidget {
public:
    explicit BrandMark(Brand brand) : _brand(brand) {
        setFixedSize(Foot::kSocialIconSize, Foot::kSocialIconSize);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        // A glyph of a font of its own is shaped anew at every paint: each mark is drawn once.
        paintCachedPicture(*this, u"brand-mark:%1"_s.arg(static_cast<int>(_brand)),
                           [this](QPainter &painter) {
                               painter.setPen(Qt::NoPen);
                               painter.setBrush(Foot::kDivider);
                               painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
                               // The font is asked for by its family name, so it must be
                               // registered first; otherwise Qt would put another font in its
                               // place and the mark would be missing.
                               AppFonts::ensureRegistered();
                               QFont font(u"FontAwesome"_s);
                               font.setPixelSize(height() / 2);
                               painter.setFont(font);
                               // The circle was drawn without a pen, but drawText draws with the
                               // pen, so one has to be set again here.
                               painter.setPen(Foot::kText);
                               painter.drawText(rect(), Qt::AlignCenter,
                                                QString(QChar(static_cast<char16_t>(_brand))));
                           });
    }

private:
    Brand _brand;
};

// The picker ignores the theme it is given: the footer keeps its own colours in light and dark
// alike.
ThemedLabel *footerText(const QString &text, TextRole role, QColor color) {
    auto *label = new ThemedLabel(text, role);
    label->setColorPicker([color](const AppTheme &) { return color; });
    return label;
}

// A text of the footer in the table in force, now and after each change of language.
ThemedLabel *wordedText(const char *key, TextRole role, QColor color, Retexts &texts) {
    auto *label = footerText(QString(), role, color);
    texts.bind(label, [key](ThemedLabel *shown) { shown->setText(Transloco::tr(key)); });
    return label;
}

// A link opens its address in the system browser; without one it is plain text.
QWidget *footerLink(const char *labelKey, const QUrl &address, UrlLauncher &launcher,
                    Retexts &texts) {
    // An empty address ends here with muted words, so the caller gets a widget either way and need
    // not check its links.
    if (address.isEmpty()) return wordedText(labelKey, TextRole::bodyMedium, Foot::kMuted, texts);
    auto *link = new FrameButton({.radius = Tokens::Radius::kSmall / 2});
    link->setObjectName(u"footerLink"_s);
    link->setProperty("address", address);
    auto *text = footerText(QString(), TextRole::bodyMedium, Foot::kText);
    QFont font = text->font();
    font.setUnderline(true);
    text->setFont(font);
    link->add(text);
    link->addStretch();
    // The binding belongs to the button but writes to the label inside it, so the visible words
    // and the accessible name change together.
    texts.bind(link, [labelKey, text](FrameButton *button) {
        text->setText(Transloco::tr(labelKey));
        button->setAccessibleName(text->text());
    });
    link->setAccessibleDescription(address.toString());
    // The click handler keeps a plain pointer to the launcher and its own copy of the address. The
    // launcher must therefore outlive the link, while the caller's QUrl need not.
    UrlLauncher *open = &launcher;
    QObject::connect(link, &QAbstractButton::clicked, link, [open, address] {
        guardSlot(u"Footer", [&] { (void)open->openUrl(address); });
    });
    return link;
}

// The links arrive without a parent; adding them to the layout makes them children of the box,
// which then owns them.
QWidget *section(const char *headingKey, const QList<QWidget *> &links, Retexts &texts) {
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Tokens::Space::kS);
    column->addWidget(wordedText(headingKey, TextRole::titleMedium, Tokens::kWhite, texts));
    column->addSpacing(Tokens::Space::kXs);
    // The alignment keeps a link as wide as its words. Without it the button would fill the
    // column, and a click on the empty space beside the words would open the address.
    for (QWidget *link : links) column->addWidget(link, 0, Qt::AlignLeading);
    column->addStretch(1);
    return box;
}

}  // namespace

Footer::Footer(FrameServices services, QWidget *parent) : QWidget(parent), _services(services) {
    setObjectName(u"footer"_s);
    // The footer covers itself with one opaque colour: nothing behind it is painted.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Another language can wrap to another number of lines, so the layout above is told to ask for
    // the height again after the texts change.
    connect(&Transloco::Notifier::instance(), &Transloco::Notifier::changed, this, [this] {
        guardSlot(u"Footer", [this] {
            _texts.apply();
            updateGeometry();
        });
    });
    // At this point window() may still be the footer itself or a parent of another width, so this
    // first choice of arrangement is provisional; resizeEvent checks it again.
    rebuild();
}

QSize Footer::sizeHint() const {
    // Its height at the width it has: the content's layout keeps the height of one width, and
    // the page asks for this one.
    const int width = isVisible() && this->width() > 0 ? this->width() : kContentWidth;
    // The width answered stays at 1280 whatever the footer has; the height alone follows the real
    // width, or 1280 while the footer is hidden.
    return {kContentWidth, heightForWidth(width)};
}

int Footer::heightForWidth(int width) const {
    // There is no content before the first rebuild, yet setting the size policy in the constructor
    // can already lead to a question about size.
    if (!_content) return 0;
    const int inner = std::min(width, kContentWidth);
    return _content->layout()->heightForWidth(inner);
}

void Footer::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // Going from 1024 to 700 changes the answer from true to false and rebuilds; going from 800 to
    // 900 leaves it true and just moves the content.
    if (_sideBySide != (window()->width() >= kColumnsFrom)) rebuild();
    placeContent();
}

void Footer::placeContent() {
    if (!_content) return;
    // A footer 1600 wide gets content of 1280 starting at (1600 - 1280) / 2 = 160; one 900 wide
    // gets all 900 starting at 0.
    const int width = std::min(this->width(), kContentWidth);
    _content->setGeometry((this->width() - width) / 2, 0, width, height());
}

void Footer::rebuild() {
    guardSlot(u"Footer", [&] {
        _sideBySide = window()->width() >= kColumnsFrom;
        // Deleting the content takes all its children along. The old bindings must go too before
        // new ones are made, since they refer to labels that no longer exist.
        delete _content;
        _texts.clear();
        _content = new QWidget(this);
        _content->setObjectName(u"footerContent"_s);
        auto *column = new QVBoxLayout(_content);
        column->setContentsMargins(Tokens::Space::kXl, Foot::kVerticalPadding, Tokens::Space::kXl,
                                   Tokens::Space::kXl);
        column->setSpacing(Tokens::Space::kXl);

        // Brand, mission and the social marks (which lead nowhere).
        auto *brand = new QWidget;
        auto *brandColumn = new QVBoxLayout(brand);
        brandColumn->setContentsMargins(0, 0, 0, 0);
        brandColumn->setSpacing(Tokens::Space::kM);
        auto *brandRow = new QHBoxLayout;
        brandRow->setSpacing(Tokens::Space::kS);
        QWidget *logo = brandLogo(FrameTokens::Header::kLogoSize);
        brandRow->addWidget(logo);
        brandRow->addWidget(footerText(u"Vamu"_s, TextRole::headlineSmall, Tokens::kWhite));
        brandRow->addStretch(1);
        // brandRow has no widget of its own until now; adding it here makes the logo and the name
        // children of brand.
        brandColumn->addLayout(brandRow);
        auto *mission = wordedText("footer.mission", TextRole::bodyMedium, Foot::kMuted, _texts);
        mission->setWordWrap(true);
        brandColumn->addWidget(mission);
        auto *social = new QHBoxLayout;
        social->setSpacing(Tokens::Space::kS);
        for (Brand mark : {Brand::facebook, Brand::twitter, Brand::instagram, Brand::linkedin})
            social->addWidget(new BrandMark(mark));
        social->addStretch(1);
        brandColumn->addLayout(social);

        UrlLauncher &launcher = _services.urlLauncher;
        const FrameLinks &links = _services.links;
        // These three have no address, so footerLink makes plain muted words of them.
        QWidget *quick = section("footer.quick_links",
                                 {footerLink("footer.about_us", {}, launcher, _texts),
                                  footerLink("footer.how_it_works", {}, launcher, _texts),
                                  footerLink("footer.home", {}, launcher, _texts)},
                                 _texts);
        // The first two entries open the same support page. An address left empty in the links
        // turns its entry into plain words.
        QWidget *support =
            section("footer.support",
                    {footerLink("footer.help_center", links.supportPageUrl, launcher, _texts),
                     footerLink("footer.contact_us", links.supportPageUrl, launcher, _texts),
                     footerLink("footer.privacy_policy", links.privacyPageUrl, launcher, _texts),
                     footerLink("footer.terms_of_service", links.termsPageUrl, launcher, _texts)},
                    _texts);

        if (_sideBySide) {
            auto *row = new QHBoxLayout;
            row->setSpacing(Tokens::Space::kXxl);
            // The stretches 2, 1 and 1 give the brand about half of the row and the other two a
            // quarter each. Aligned to the top, the blocks keep their own heights and their
            // headings line up.
            row->addWidget(brand, 2, Qt::AlignTop);
            row->addWidget(quick, 1, Qt::AlignTop);
            row->addWidget(support, 1, Qt::AlignTop);
            column->addLayout(row);
        } else {
            column->addWidget(brand);
            column->addWidget(quick);
            column->addWidget(support);
        }
        QWidget *divider = makeRuleLine(Foot::kDivider);
        divider->setObjectName(u"footerDivider"_s);
        column->addWidget(divider);
        auto *rights = footerText(QString(), TextRole::bodySmall, Foot::kMuted);
        // The year is read whenever the binding runs, so a footer open over New Year shows the new
        // one after the next language change or rebuild.
        _texts.bind(rights, [](ThemedLabel *label) {
            label->setText(
                Transloco::tr("footer.rights_notice",
                              {{u"year"_s, QString::number(QDate::currentDate().year())}}) +
                u' ' + Transloco::tr("footer.all_rights_reserved"));
        });
        rights->setObjectName(u"footerRights"_s);
        rights->setAlignment(Qt::AlignCenter);
        rights->setWordWrap(true);
        column->addWidget(rights);
        placeContent();
        // A child added to a parent that is already visible stays hidden until it is shown, which
        // is the case when a resize causes the rebuild.
        _content->show();
        updateGeometry();
    });
}

void Footer::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    // WA_OpaquePaintEvent promises that every pixel gets painted, so the fill must cover the whole
    // rectangle, the side strips beside the content included.
    painter.fillRect(rect(), Foot::kBackground);
}

#include "moc_footer.cpp"
