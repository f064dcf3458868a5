/*
 * Builds the dashboard page and keeps it current: a scrolling set of hand-painted cards laid out
 * for a mobile, tablet or desktop width. The first show, and later each change of width class,
 * runs rebuild, which creates the cards, connects their clicks to the cubit and stores closures in
 * _updaters that write a state into the widgets. Each new state then goes through render, which
 * runs those closures and brings the dialogs in line. The larger looks are painted from cached
 * images whose keys must name whatever the look depends on. Updaters and coach boxes hold plain
 * widget pointers, so they live only as long as the content they were built with.
 */
#include "dashboard/ui/dashboard_page.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStaticText>
#include <QStyle>
#include <QTextLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "core/slot_guard.h"
#include "dashboard/ui/dashboard_pictures.h"
#include "domain/language_constants.h"
#include "frame/coach/coach_marks.h"
#include "frame/i18n/transloco.h"
#include "frame/router/routes.h"
#include "ui/alert_dialog.h"
#include "ui/flag_icon.h"
#include "ui/icons.h"
#include "ui/image_cache.h"
#include "ui/painting/bands.h"
#include "ui/painting/box_shadow.h"
#include "ui/style/theme.h"
#include "ui/stylish_spinner.h"
#include "ui/thin_scroll_bar.h"
#include "ui/vamu_button.h"
#include "ui/wrapped_label.h"

using namespace Qt::StringLiterals;

namespace {

constexpr QStringView kDashboardPageComponent = u"DashboardPage";

// Both colours are worked out from the theme on each call. Code that asks while painting therefore
// follows a theme change with its next paint, whereas a colour copied into a palette stays what it
// was at that moment.
QColor textColor() { return Theme::isDark() ? QColor(Qt::white) : QColor(0x0F172A); }
QColor mutedColor() { return Theme::isDark() ? QColor(255, 255, 255, 170) : QColor(0x64748B); }

// Paints a rounded box (fill and hairline edge) from a picture made once per size and look for
// the process: rasterising the antialiased curves of large translucent boxes cost more than
// everything else on the page, on each paint of each card.
void paintRoundedFace(QWidget &widget, QPainter &painter, const QRectF &box, qreal radius,
                      const QColor &fill, const QColor &edge) {
    // The pixel ratio sizes the image and is part of the key, so a window moved to a screen with
    // another scale gets its own sharp picture. A box of 200 by 100 at ratio 2 is rasterised at
    // 400 by 200 and still drawn over 200 by 100 logical units.
    const qreal ratio = widget.devicePixelRatioF();
    // The position is left out on purpose: the face is painted around the origin and moved into
    // place by drawImage, so equal boxes share one picture. A new parameter that changes the look
    // has to join this key, or a picture made for another value is shown.
    const QString key = u"dashboardFace:%1x%2/%3/%4/%5/%6"_s.arg(box.width())
                            .arg(box.height())
                            .arg(radius)
                            .arg(fill.name(QColor::HexArgb), edge.name(QColor::HexArgb))
                            .arg(ratio);
    const QImage face = cachedDerivedImage(key, [&] {
        const QRectF local(QPointF(0, 0), box.size());
        QImage image((local.size() * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        QPainter facePainter(&image);
        facePainter.setRenderHint(QPainter::Antialiasing);
        // A fully transparent edge means no pen at all, so such a box is filled without a
        // hairline.
        facePainter.setPen(edge.alpha() > 0 ? QPen(edge, 1) : QPen(Qt::NoPen));
        facePainter.setBrush(fill);
        // A pen of width 1 is centred on its path. The inset of half a unit keeps the whole stroke
        // inside the image; without it the outer half would be cut off along all four sides.
        facePainter.drawRoundedRect(local.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
        return image;
    });
    painter.drawImage(box.topLeft(), face);
}

// Draws a small look (antialiased circles and rounded squares, icon glyphs, emoji, captions)
// from a picture made once per key, size and pixel ratio for the process: rasterising them
// again on every paint of every card was most of what painting the page cost. The key names
// everything else the look depends on; the widget's font is the one the look is drawn in.
void paintKept(const QWidget &widget, QPainter &painter, const QRectF &box, const QString &key,
               const std::function<void(QPainter &, const QRectF &)> &draw) {
    const qreal ratio = widget.devicePixelRatioF();
    const QString full = u"dashboardLook:%1/%2x%3/%4/%5"_s.arg(key)
                             .arg(box.width())
                             .arg(box.height())
                             .arg(ratio)
                             .arg(widget.font().key());
    // The drawing function runs only when no picture is kept under the full key, so it must not
    // change state or count on being called for each paint.
    const QImage look = cachedDerivedImage(full, [&] {
        QImage image((box.size() * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        QPainter lookPainter(&image);
        lookPainter.setRenderHint(QPainter::Antialiasing);
        // A painter on an image does not take over the widget's font as a painter on the widget
        // does, so it is set by hand. This is also why the font is part of the key.
        lookPainter.setFont(widget.font());
        // The look is drawn from the origin, whatever the place of `box` in the widget. Functions
        // that use the widget's own width() or rect() instead of the box they are given, such as
        // paintLevels and paintRing, fit only because their callers pass the widget's whole
        // rectangle.
        draw(lookPainter, QRectF(QPointF(0, 0), box.size()));
        return image;
    });
    painter.drawImage(box.topLeft(), look);
}

// A streak of one day in the singular, every other count in the plural.
QString streakDaysKey(qint64 days) {
    return days == 1 ? Transloco::key("dashboard.welcome_card.streak_day")
                     : Transloco::key("dashboard.welcome_card.streak_days");
}
// Only the key is chosen here; the caller hands the number over as `days` when it translates. Zero
// takes the plural form, as in streakDaysKey.
QString bestStreakKey(qint64 days) {
    return days == 1 ? Transloco::key("dashboard.welcome_card.best_streak_day")
                     : Transloco::key("dashboard.welcome_card.best_streak");
}

// The alpha is part of the name, so two tints that differ only in opacity get different cache
// keys.
QString colorKey(const QColor &color) { return color.name(QColor::HexArgb); }

// A card's face, made once and kept by its caller: the inside is painted clipped to the
// outline, then the outline is drawn in the border colour.
QImage outlinedFace(QSizeF size, qreal ratio, const QPainterPath &outline, const QColor &border,
                    const std::function<void(QPainter &, const QRectF &)> &inside) {
    QImage image((size * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter face(&image);
    face.setRenderHint(QPainter::Antialiasing);
    face.setClipPath(outline);
    // The inside receives the outline's bounding rectangle, which starts half a unit from the
    // image's corner for a rounded card. It may paint over the whole of it, as the clip removes
    // what lies beyond the curves.
    inside(face, outline.boundingRect());
    // The clip has to go before the border is drawn: the pen straddles the outline, and a clip
    // along that same line would cut away its outer half.
    face.setClipping(false);
    face.setPen(QPen(border, 1));
    face.setBrush(Qt::NoBrush);
    face.drawPath(outline);
    return image;
}

// A picture card's face: the rounded box with the inside and the border of outlinedFace.
QImage roundedFace(QSizeF size, qreal ratio, const QColor &border,
                   const std::function<void(QPainter &, const QRectF &)> &inside) {
    QPainterPath outline;
    // The radius of 24 matches the one DashboardCard uses for its plain face, so cards with and
    // without a picture have the same corners. TutorCard's inner hairline is worked out from it
    // too.
    outline.addRoundedRect(QRectF(QPointF(0, 0), size).adjusted(0.5, 0.5, -0.5, -0.5), 24, 24);
    return outlinedFace(size, ratio, outline, border, inside);
}

// A frosted card; pressable ones take the keyboard's focus and answer Enter and Space.
class DashboardCard final : public QAbstractButton {
public:
    DashboardCard(const QString &name, bool pressable, QColor tint = {})
        : _tint(tint), _pressable(pressable) {
        // The object name doubles as the accessible name until a builder replaces it with
        // translated text, as it does for the next-step, roadmap and learning option cards. Tests
        // of identity should use the object name, which stays the same in each language.
        setObjectName(name);
        setAccessibleName(name);
        setFocusPolicy(pressable ? Qt::StrongFocus : Qt::NoFocus);
        setCursor(pressable ? Qt::PointingHandCursor : Qt::ArrowCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(18, 16, 18, 16);
        layout->setSpacing(6);
    }
    // The cast needs no check because the constructor installs a QVBoxLayout and nothing in the
    // class replaces it. Giving the card another kind of layout would make this cast invalid.
    QVBoxLayout *column() const { return static_cast<QVBoxLayout *>(layout()); }
    [[nodiscard]] bool pressable() const { return _pressable; }
    // A background picture, covering and slightly transparent under a diagonal glass wash;
    // one that cannot be read leaves the tint alone.
    void setPicture(const QString &path) {
        _picture = DashboardPictures::firstReadable({path});
        setProperty("picture", _picture);
        update();
    }
    QSize sizeHint() const override { return layout()->sizeHint(); }
    QSize minimumSizeHint() const override { return layout()->minimumSize(); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        const bool dark = Theme::isDark();
        QColor fill = dark ? QColor(30, 41, 59, 200) : QColor(255, 255, 255, 215);
        // Only the tint's colour counts: its own alpha is overwritten with 200 in the dark theme
        // and 230 in the light one, so the page's backdrop shows through a tinted card too. An
        // invalid colour, the default, selects the neutral glass fill.
        if (_tint.isValid()) {
            fill = _tint;
            fill.setAlpha(dark ? 200 : 230);
        }
        if (!_picture.isEmpty()) {
            paintPictureFace(painter, fill);
            return;
        }
        paintRoundedFace(*this, painter, QRectF(rect()), 24, fill,
                         dark ? QColor(255, 255, 255, 40) : QColor(15, 23, 42, 25));
    }
    void mousePressEvent(QMouseEvent *event) override {
        // A card that is not pressable keeps the press from the button's own handler, so it does
        // not go down and a release over it does not emit clicked.
        if (_pressable) QAbstractButton::mousePressEvent(event);
    }
    void keyPressEvent(QKeyEvent *event) override {
        if (_pressable) QAbstractButton::keyPressEvent(event);
    }

private:
    // The tint, the picture, the wash and a shade at the foot for the white title, made once
    // per size and look for the process.
    void paintPictureFace(QPainter &painter, const QColor &fill) {
        const bool dark = Theme::isDark();
        const qreal ratio = devicePixelRatioF();
        const QSizeF size = QSizeF(this->size());
        // The theme is named beside the fill because the border, the wash and the shade depend on
        // it as well. The picture's path is included so that the learning options, which share a
        // size, do not share a face.
        const QString key = u"dashboardPictureFace:%1/%2x%3/%4/%5/%6"_s.arg(_picture)
                                .arg(size.width())
                                .arg(size.height())
                                .arg(fill.name(QColor::HexArgb))
                                .arg(dark)
                                .arg(ratio);
        const QColor border(255, 255, 255, dark ? 50 : 90);
        const QImage face = cachedDerivedImage(key, [&] {
            return roundedFace(size, ratio, border, [&](QPainter &face, const QRectF &box) {
                face.fillRect(box, fill);
                // The picture is drawn at nine tenths, so a little of the tint colours it. The
                // opacity returns to 1 before the wash and the shade, which would otherwise be
                // weakened by the same factor.
                face.setOpacity(0.9);
                face.drawImage(QPointF(0, 0),
                               DashboardPictures::cover({_picture}, size, ratio).image);
                face.setOpacity(1);
                QLinearGradient wash(box.topLeft(), box.bottomRight());
                wash.setColorAt(0, QColor(255, 255, 255, dark ? 46 : 72));
                wash.setColorAt(0.5, QColor(255, 255, 255, dark ? 8 : 16));
                wash.setColorAt(1, QColor(255, 255, 255, 0));
                face.fillRect(box, wash);
                // The shade begins at two fifths of the height and reaches full strength at the
                // foot. On a card 200 high it starts at 80, has half its alpha at 140 and all of
                // it at 200; above 80 the gradient's first, transparent colour carries on.
                QLinearGradient shade(QPointF(0, size.height() * 0.4), QPointF(0, size.height()));
                shade.setColorAt(0, QColor(15, 23, 42, 0));
                shade.setColorAt(1, QColor(15, 23, 42, dark ? 120 : 90));
                face.fillRect(box, shade);
            });
        });
        painter.drawImage(QPointF(0, 0), face);
    }

    QColor _tint;
    bool _pressable;
    QString _picture;
};

// The tutor's entry: a dark glass surface over its backdrop, the mascot standing at its
// leading foot and rising above its top edge, and the texts and the start button beside the
// mascot. The card keeps the mascot's rise as room above the surface, so the mascot covers
// no other card.
class TutorCard final : public QWidget {
public:
    explicit TutorCard(bool mobile) : _mobile(mobile) {
        setObjectName(u"aiTutorCard"_s);
        setAccessibleName(objectName());
        // Surface and rise add up to exactly the mascot's side: 100 + 48 = 148 on the narrow
        // layout and 160 + 70 = 230 on the wide ones. The card is therefore as tall as the
        // picture, and changing one of the two figures moves the other parts along.
        setFixedHeight(surfaceHeight() + rise());
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        _row = new QHBoxLayout(this);
        // The top margin contains the rise, so the texts and the button are laid out within the
        // surface and not in the empty strip above it: 48 + 12 = 60 on the narrow card, 70 + 12 =
        // 82 on the wide one.
        _row->setContentsMargins(mobile ? 150 : 250, rise() + 12, 18, 12);
        _row->setSpacing(12);
        _mascot = DashboardPictures::firstReadable(DashboardPictures::tutorMascots());
        setProperty("mascot", _mascot);
        setProperty("picture", DashboardPictures::firstReadable(
                                   {DashboardPictures::path(u"ai_tutor_bg.svg")}));
    }
    [[nodiscard]] QHBoxLayout *row() const { return _row; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        const qreal ratio = devicePixelRatioF();
        const QSizeF surface(width(), surfaceHeight());
        const bool light = !Theme::isDark();
        const QString key = u"dashboardTutorSurface:%1x%2/%3/%4"_s.arg(surface.width())
                                .arg(surface.height())
                                .arg(light)
                                .arg(ratio);
        const QImage face =
            cachedDerivedImage(key, [&] { return surfaceFace(surface, ratio, light); });
        // The surface is moved down by the rise, which leaves the strip above it unpainted for the
        // page to show through. The mascot is drawn afterwards, so its upper part stands over that
        // strip and its lower part over the surface.
        painter.drawImage(QPointF(0, rise()), face);
        // Without a readable mascot the card is just its surface; its height and the room at the
        // leading side stay the same, so the layout does not depend on whether the picture loads.
        if (_mascot.isEmpty()) return;
        const qreal side = mascotSize();
        const QImage mascot = DashboardPictures::cover({_mascot}, QSizeF(side, side), ratio).image;
        // The mascot stands 16 from the leading side with its feet on the card's bottom edge. In a
        // right-to-left layout the rectangle is mirrored: in a card 600 wide, a mascot of 230
        // moves from x = 16 to x = 600 - 16 - 230 = 354.
        const QRect place =
            QStyle::visualRect(layoutDirection(), rect(),
                               QRect(16, height() - mascotSize(), mascotSize(), mascotSize()));
        painter.drawImage(place.topLeft(), mascot);
    }

private:
    [[nodiscard]] int surfaceHeight() const { return _mobile ? 100 : 160; }
    [[nodiscard]] int mascotSize() const { return _mobile ? 148 : 230; }
    [[nodiscard]] int rise() const { return mascotSize() - surfaceHeight(); }

    // Navy glass: the backdrop covering a diagonal navy gradient, a wash and a sheen, the inner
    // hairline and the outer border.
    static QImage surfaceFace(QSizeF size, qreal ratio, bool light) {
        // The function is static and works from its parameters alone, which are the same values
        // the caller puts into the cache key. Reading a member or the theme in here would make the
        // picture depend on something the key does not name.
        return roundedFace(
            size, ratio, QColor(255, 255, 255, 70), [&](QPainter &face, const QRectF &box) {
                QLinearGradient navy(box.topLeft(), box.bottomRight());
                navy.setColorAt(0, QColor(0x0F172A));
                navy.setColorAt(1, QColor(0x1E1B4B));
                face.fillRect(box, navy);
                face.drawImage(QPointF(0, 0),
                               DashboardPictures::cover(
                                   {DashboardPictures::path(u"ai_tutor_bg.svg")}, size, ratio)
                                   .image);
                QLinearGradient wash(box.topLeft(), box.bottomRight());
                wash.setColorAt(0, QColor(255, 255, 255, light ? 40 : 26));
                wash.setColorAt(0.6, QColor(255, 255, 255, 0));
                face.fillRect(box, wash);
                // The gradient's end lies as far to the right as the box is high, so the band runs
                // at 45 degrees whatever the card's width. Only the part between 0.35 and 0.65 is
                // visible; beyond both ends the transparent colours carry on, which leaves the
                // rest of a wide card without sheen.
                QLinearGradient sheen(box.topLeft(),
                                      QPointF(box.left() + box.height(), box.bottom()));
                sheen.setSpread(QGradient::PadSpread);
                sheen.setColorAt(0.35, QColor(255, 255, 255, 0));
                sheen.setColorAt(0.5, QColor(255, 255, 255, 18));
                sheen.setColorAt(0.65, QColor(255, 255, 255, 0));
                face.fillRect(box, sheen);
                face.setBrush(Qt::NoBrush);
                face.setPen(QPen(QColor(255, 255, 255, 28), 1));
                // The radius shrinks with the inset, 24 - 1.5 = 22.5, so the inner hairline runs
                // parallel to the outer border around the corners.
                face.drawRoundedRect(box.adjusted(1.5, 1.5, -1.5, -1.5), 22.5, 22.5);
            });
    }

    bool _mobile;
    QHBoxLayout *_row;
    QString _mascot;
};

// How one line of a LinesLabel looks.
struct LineLook {
    // The delta is added to the label's own point size, so one set of looks works for labels of
    // different sizes. The muted flag counts only while the label has no ink of its own, since an
    // ink replaces both theme colours.
    int pointDelta = 0;
    bool bold = false;
    bool muted = false;
};

// A few lines of text, each kept on its own line and cut with an ellipsis, with an optional
// sign at the leading side: an icon of the icon font or an emoji on a square tinted with its
// accent. Its size follows from its fonts alone, so layouts never measure its text: wrapped
// labels were measured again for every width a layout tried, and that was most of the time
// the page took to open. The text stays the lines joined by new lines, for screen readers.
class LinesLabel final : public QLabel {
public:
    static constexpr int kSign = 36;
    static constexpr int kSignGap = 12;
    // Below this content width the sign shrinks from 36 to 28 and its gap from 12 to 8. The text
    // then starts after 36 instead of 48 units and gains 12. The size hints go on reserving the
    // full 48.
    static constexpr int kNarrow = 170;

    // At least one look is required, as lookOf and fontOf fall back to the last one. Unless the
    // label wraps, there should be one look for each line: text lines beyond the looks are neither
    // measured nor drawn.
    LinesLabel(const QString &name, QList<LineLook> looks) : _looks(std::move(looks)) {
        setObjectName(name);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    // The two kinds of sign exclude each other: each setter clears the other's field, so the last
    // call decides. The geometry is announced as changed because a sign adds 48 to the width hint
    // and raises the content to at least 36 high.
    void setSign(Icon icon, QColor accent) {
        _icon = icon;
        _emoji.clear();
        _accent = accent;
        updateGeometry();
        update();
    }
    void setEmojiSign(const QString &emoji, QColor accent) {
        _icon.reset();
        _emoji = emoji;
        _accent = accent;
        updateGeometry();
        update();
    }
    // Draws every line in this colour instead of the theme's (white on a coloured card).
    void setInk(std::optional<QColor> ink) {
        // The early return spares a repaint when the same ink is set again. Passing no ink hands
        // the label back to the theme's text and muted colours.
        if (ink == _ink) return;
        _ink = ink;
        update();
    }
    // One paragraph broken into at most this many lines, the last cut with an ellipsis; the
    // label keeps the room of all of them. Bottom-aligned ones keep their last line at the foot.
    void setWrapped(int maxLines, bool bottom = false) {
        // Wrapping changes how both the width and the height are worked out, so everything
        // measured so far is dropped. The value 0, the default, stands for the other mode, in
        // which each line of the text stays a line of its own.
        _wrap = maxLines;
        _bottom = bottom;
        _height = _width = -1;
        _shown.clear();
        updateGeometry();
    }
    // A faint rounded tile behind the text.
    void setTiled(bool tiled) {
        _tiled = tiled;
        const int inset = tiled ? 12 : 0;
        // The padding is set as the label's contents margins, so the size hints and contentsRect
        // take it into account on their own, while the tile itself is painted over the full
        // rectangle.
        setContentsMargins(inset, tiled ? 10 : 0, inset, tiled ? 10 : 0);
    }
    QSize sizeHint() const override {
        const QMargins m = contentsMargins();
        return {signWidth() + textWidth() + m.left() + m.right(),
                contentHeight() + m.top() + m.bottom()};
    }
    // The text adds nothing to the minimum width, so a layout may squeeze the label down to its
    // sign and the lines are cut with an ellipsis. The height is the same as in sizeHint, since
    // squeezing never adds lines.
    QSize minimumSizeHint() const override {
        const QMargins m = contentsMargins();
        return {signWidth() + m.left() + m.right(), contentHeight() + m.top() + m.bottom()};
    }

protected:
    void changeEvent(QEvent *event) override {
        // The caches are emptied before the base class sees the event, so whatever it asks for in
        // response is measured with the new font. Setting a font after setWrapped or setSign is
        // therefore fine: the next size hint or paint works the figures out again.
        if (event->type() == QEvent::FontChange) {
            _height = _width = -1;
            _shown.clear();
            _fonts.clear();
            _lineHeights.clear();
        }
        QLabel::changeEvent(event);
    }
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (_tiled) {
            const bool dark = Theme::isDark();
            paintRoundedFace(*this, painter, QRectF(rect()), 18,
                             dark ? QColor(255, 255, 255, 14) : QColor(255, 255, 255, 150),
                             dark ? QColor(255, 255, 255, 30) : QColor(15, 23, 42, 18));
        }
        const QRect area = contentsRect();
        int textLeft = area.left();
        if (hasSign()) {
            // A narrow tile keeps more of its text beside a smaller sign.
            const int side = area.width() < kNarrow ? kSign - 8 : kSign;
            // The sign is centred on the content's height and then mirrored within the whole
            // widget for right-to-left layouts. The text is mirrored in the same way further down,
            // so the two keep their distance in both directions.
            const QRect sign(area.left(), area.top() + (area.height() - side) / 2, side, side);
            const QRect shown = QStyle::visualRect(layoutDirection(), rect(), sign);
            // An icon is keyed by its number and an emoji by its text, each with the accent. The
            // side needs no mention here although it can be 28 or 36, because paintKept adds the
            // size of the box to the key.
            const QString key =
                u"sign:%1/%2/%3"_s
                    .arg(_icon ? QString::number(int(*_icon)) : _emoji, colorKey(_accent))
                    .arg(int(layoutDirection()));
            paintKept(*this, painter, QRectF(shown), key,
                      [this, side](QPainter &look, const QRectF &box) {
                          QColor tint = _accent;
                          tint.setAlpha(41);
                          look.setPen(Qt::NoPen);
                          look.setBrush(tint);
                          look.drawRoundedRect(box, 10, 10);
                          if (_icon) {
                              const qreal inset = side * 0.22;
                              Icons::paint(look, *_icon, box.adjusted(inset, inset, -inset, -inset),
                                           _accent);
                              return;
                          }
                          QFont emoji = look.font();
                          emoji.setPixelSize(side / 2);
                          look.setFont(emoji);
                          look.setPen(_accent);
                          look.drawText(box, Qt::AlignCenter, _emoji);
                      });
            // The next free position is 36 + 12 = 48 past the leading edge with a full sign and 28
            // + 8 = 36 with the small one.
            textLeft += side + (side < kSign ? kSignGap - 4 : kSignGap);
        }
        // QRect::right() is the last column inside the rectangle, hence the 1. Content that starts
        // at 0 and is 200 wide has its right at 199, so beside a full sign the text gets 199 + 1 -
        // 48 = 152. A label narrower than its sign gets 0, not a negative room.
        const int room = std::max(0, area.right() + 1 - textLeft);
        const QList<QStaticText> &shown = laidOut(room);
        int y = area.top() + (area.height() - contentHeight()) / 2;
        if (_wrap > 0) {
            // Each line is counted with a gap after it, which is one gap too many. The
            // bottom-aligned case gives it back: two lines of 20 use 2 * 22 = 44, and the text
            // starts 44 - 2 = 42 above the foot, exactly two lines and one gap.
            const int used = static_cast<int>(shown.size()) * (lineHeight(0) + kLineGap);
            y = _bottom ? area.bottom() + 1 - used + kLineGap : area.top();
        }
        for (int i = 0; i < shown.size(); ++i) {
            const int height = lineHeight(i);
            const int advance = static_cast<int>(std::ceil(shown.at(i).size().width()));
            // Each line gets a rectangle as wide as its own text before it is mirrored, so in a
            // right-to-left layout the lines end together at the right edge. Rounding the width up
            // keeps the mirrored start from cutting into the last glyph.
            const QRect line = QStyle::visualRect(
                layoutDirection(), rect(), QRect(textLeft, y, std::min(advance, room), height));
            // This has to be the font laidOut prepared the line with; a different one would make
            // QStaticText lay the text out again during the paint.
            painter.setFont(fontOf(i));
            painter.setPen(_ink ? *_ink : (lookOf(i).muted ? mutedColor() : textColor()));
            painter.drawStaticText(line.left(), y + (height - shown.at(i).size().height()) / 2,
                                   shown.at(i));
            y += height + kLineGap;
        }
    }

private:
    static constexpr int kLineGap = 2;

    [[nodiscard]] bool hasSign() const { return _icon || !_emoji.isEmpty(); }
    [[nodiscard]] int signWidth() const { return hasSign() ? kSign + kSignGap : 0; }
    // Clamping to the last look lets a wrapped paragraph, which has a single look, ask for its
    // second or third line by index.
    [[nodiscard]] const LineLook &lookOf(int line) const {
        return _looks.at(std::min<qsizetype>(line, _looks.size() - 1));
    }
    // Each look's font and line height, made once per font of the label: building fonts and
    // their metrics on every paint was a good part of the page's paint.
    [[nodiscard]] const QFont &fontOf(int line) const {
        // All looks are turned into fonts at once, together with their line heights, so the two
        // lists have the same length and index. An empty list means that nothing was built yet or
        // that the label's font has changed.
        if (_fonts.isEmpty()) {
            for (const LineLook &look : _looks) {
                QFont f = font();
                // The delta works on the label's point size but never takes it below 6: a base of
                // 9 with -2 gives 7, and a base of 7 with -2 gives 6.
                if (look.pointDelta != 0)
                    f.setPointSize(std::max(6, f.pointSize() + look.pointDelta));
                f.setBold(look.bold);
                _fonts.append(f);
                _lineHeights.append(QFontMetrics(f).height());
            }
        }
        return _fonts.at(std::min<qsizetype>(line, _fonts.size() - 1));
    }
    // fontOf is called for what it does and not for its result: it is the place where the line
    // heights are filled, and they are empty until then and after a font change.
    [[nodiscard]] int lineHeight(int line) const {
        (void)fontOf(line);
        return _lineHeights.at(std::min<qsizetype>(line, _lineHeights.size() - 1));
    }
    // The widest line's width, each line measured once per text.
    [[nodiscard]] int textWidth() const {
        // Nothing here is told when the text is set, so a change is noticed by comparing with the
        // text last measured. The laid-out lines are dropped at the same time, which is why
        // laidOut must call this method before it looks at its own cache.
        if (_widthOf != text() || _width < 0) {
            _widthOf = text();
            _width = 0;
            _advances.clear();
            _shown.clear();
            if (_wrap > 0) {
                // A wrapped label is not measured at all: it asks for 24 average characters and
                // leaves the real width to the layout. The list of line widths stays empty in this
                // mode, as layOutParagraph does not use it.
                _width = fontMetrics().averageCharWidth() * 24;
                return _width;
            }
            const QStringList lines = _widthOf.split(u'\n');
            // The loop stops at whichever ends first, the looks or the lines, and laidOut draws
            // just the lines measured here. A text with fewer lines than looks leaves the
            // remaining ones blank.
            for (int i = 0; i < _looks.size() && i < lines.size(); ++i) {
                _advances.append(QFontMetrics(fontOf(i)).horizontalAdvance(lines.at(i)));
                _width = std::max(_width, _advances.last());
            }
            _shown.clear();
        }
        return _width;
    }
    // The lines as drawn in this room, cut where they do not fit; laid out once for each
    // text and room, as the page paints its cards more than once while it opens.
    const QList<QStaticText> &laidOut(int room) const {
        (void)textWidth();
        // The kept lines fit one room only, so a new width lays them out again, while repeated
        // paints at the same width return at once.
        if (!_shown.isEmpty() && room == _shownRoom) return _shown;
        _shownRoom = room;
        _shown.clear();
        if (_wrap > 0) {
            layOutParagraph(room);
            return _shown;
        }
        const QStringList lines = _widthOf.split(u'\n');
        for (int i = 0; i < _advances.size(); ++i) {
            const QFont font = fontOf(i);
            // The width measured earlier decides whether the line needs cutting, so the costlier
            // elision runs just for lines wider than the room.
            const QString fitted = _advances.at(i) <= room ? lines.at(i)
                                                           : QFontMetrics(font).elidedText(
                                                                 lines.at(i), Qt::ElideRight, room);
            QStaticText line(fitted);
            // The format is fixed because the default guesses. Text that comes from data, such as
            // a user's name in the greeting, could otherwise be read as markup when it contains a
            // tag.
            line.setTextFormat(Qt::PlainText);
            line.setPerformanceHint(QStaticText::AggressiveCaching);
            // Laying the text out here, with the font it will be painted in, takes that work out
            // of the drawing call.
            line.prepare(QTransform(), font);
            _shown.append(line);
        }
        return _shown;
    }
    void layOutParagraph(int room) const {
        const QFont font = fontOf(0);
        QTextLayout layout(_widthOf, font);
        QTextOption option;
        // Lines break between words where possible, but a word wider than the room is broken
        // inside, so no line runs past the label's edge.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        QStringList pieces;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(room);
            // The last permitted line takes all the text that is left and cuts it to the room.
            // With two lines allowed, the first is a normal break and the second holds the rest;
            // if that rest fits, elidedText returns it unchanged and no ellipsis appears. With one
            // line allowed this happens on the first pass.
            if (pieces.size() == _wrap - 1) {
                pieces.append(QFontMetrics(font).elidedText(
                    _widthOf.mid(line.textStart()).simplified(), Qt::ElideRight, room));
                break;
            }
            pieces.append(_widthOf.mid(line.textStart(), line.textLength()).trimmed());
        }
        layout.endLayout();
        for (const QString &piece : pieces) {
            QStaticText line(piece);
            line.setTextFormat(Qt::PlainText);
            line.prepare(QTransform(), font);
            _shown.append(line);
        }
    }
    [[nodiscard]] int contentHeight() const {
        if (_height < 0 && _wrap > 0) {
            _height = _wrap * lineHeight(0) + (_wrap - 1) * kLineGap;
        } else if (_height < 0) {
            int total = 0;
            // Every look counts, whether or not the text has a line for it, so the height stays
            // put while the text changes. Three looks with heights 15, 20 and 15 give 50, and the
            // two gaps of 2 make it 54.
            for (int i = 0; i < _looks.size(); ++i) total += lineHeight(i);
            total += kLineGap * std::max<int>(0, static_cast<int>(_looks.size()) - 1);
            _height = std::max(total, hasSign() ? kSign : 0);
        }
        // The sign is compared once more because it can be set after the height was kept, and
        // setSign does not reset that cache.
        return std::max(_height, hasSign() ? kSign : 0);
    }

    QList<LineLook> _looks;
    std::optional<Icon> _icon;
    QString _emoji;
    QColor _accent;
    std::optional<QColor> _ink;
    bool _tiled = false;
    // The fields marked mutable are caches that const methods fill, as Qt asks for size hints
    // through const calls. A value of -1 means not measured yet; the height, the width and the
    // laid-out lines have to be reset together whenever the font or the wrapping changes.
    mutable int _height = -1;
    mutable QString _widthOf;
    mutable int _width = -1;
    mutable QList<int> _advances;
    mutable QList<QStaticText> _shown;
    mutable int _shownRoom = -1;
    mutable QList<QFont> _fonts;
    mutable QList<int> _lineHeights;
    int _wrap = 0;
    bool _bottom = false;
};

// An icon on a rounded square: the learning options' icon boxes and the roadmap card's tile.
class DashboardPageIconTile final : public QWidget {
public:
    DashboardPageIconTile(Icon icon, QColor fill, QColor glyph, int size)
        : _icon(icon), _fill(fill), _glyph(glyph) {
        setFixedSize(size, size);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        // Just the icon and the two colours are named, as the rest of the look follows from the
        // size, which paintKept adds.
        const QString key =
            u"tile:%1/%2/%3"_s.arg(int(_icon)).arg(colorKey(_fill), colorKey(_glyph));
        paintKept(*this, painter, QRectF(rect()), key, [this](QPainter &look, const QRectF &box) {
            look.setPen(Qt::NoPen);
            look.setBrush(_fill);
            // Corner and inset grow with the tile, so one class serves all its sizes. A tile of 40
            // gets corners of 11.2 and an inset of 8.8, which leaves 22.4 for the glyph.
            look.drawRoundedRect(box, box.width() * 0.28, box.width() * 0.28);
            const qreal inset = box.width() * 0.22;
            Icons::paint(look, _icon, box.adjusted(inset, inset, -inset, -inset), _glyph);
        });
    }

private:
    Icon _icon;
    QColor _fill;
    QColor _glyph;
};

// The five path levels left to right: reached ones filled with their colour and a check mark,
// later ones an empty muted ring; the connector after a passed level takes its colour.
class LevelStepper final : public QWidget {
public:
    static constexpr int kNode = 24;

    LevelStepper() {
        setObjectName(u"levelStepper"_s);
        // The height follows the drawing below: the nodes take 4 to 28, the captions start 6 lower
        // at 34 and are as high as the font, and 4 remain underneath. That adds up to 38 plus the
        // font's height.
        setFixedHeight(kNode + 8 + fontMetrics().height() + 6);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    void set(int levelIndex) {
        // The level starts at -1, so the first real index always gets through, and until then no
        // node counts as reached. Later states with the same level cause no repaint.
        if (levelIndex == _levelIndex) return;
        _levelIndex = levelIndex;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        // Level, theme and direction are the inputs of paintLevels. Direction belongs here because
        // the levels are mirrored inside the picture and not when it is drawn.
        const QString key =
            u"stepper:%1/%2/%3"_s.arg(_levelIndex).arg(Theme::isDark()).arg(int(layoutDirection()));
        paintKept(*this, painter, QRectF(rect()), key,
                  [this](QPainter &look, const QRectF &) { paintLevels(look); });
    }

private:
    void paintLevels(QPainter &painter) const {
        const bool dark = Theme::isDark();
        const QColor faint = dark ? QColor(255, 255, 255, 40) : QColor(15, 23, 42, 30);
        // The distance between centres leaves half a node and a margin of 4 at both ends. For a
        // width of 320 it is (320 - 24 - 8) / 4 = 72, so the centres lie at 16, 88, 160, 232 and
        // 304, and the last node ends at 316.
        const qreal step = (width() - kNode - 8) / qreal(DashboardRules::kPathLevels - 1);
        const qreal cy = 4 + kNode / 2.0;
        auto centreX = [&](int i) {
            const qreal x = 4 + kNode / 2.0 + step * i;
            // Mirroring the centre alone is enough, as nodes, connectors and captions are all
            // placed from it. In a width of 320 the first level moves from 16 to 304.
            return layoutDirection() == Qt::RightToLeft ? width() - x : x;
        };
        for (int i = 0; i + 1 < DashboardRules::kPathLevels; ++i) {
            QColor line = faint;
            // There is one connector fewer than there are nodes, and the one after the current
            // level is still faint. At level index 2, nodes 0 to 2 are filled and connectors 0 and
            // 1 are coloured.
            if (i < _levelIndex) {
                line = DashboardRules::levelColor(i);
                line.setAlphaF(0.6);
            }
            painter.setPen(QPen(line, 2));
            // A connector keeps 15 from each centre: 12 for the node's radius and 3 for the glow
            // around reached ones. The line therefore touches neither.
            const qreal half = kNode / 2.0 + 3;
            const qreal from = centreX(i), to = centreX(i + 1);
            // In a mirrored layout the next centre lies to the left. The sign turns the offset
            // round, so both ends still move inwards instead of into the circles.
            const qreal dir = to > from ? 1 : -1;
            painter.drawLine(QPointF(from + dir * half, cy), QPointF(to - dir * half, cy));
        }
        QFont bold = font();
        bold.setBold(true);
        for (int i = 0; i < DashboardRules::kPathLevels; ++i) {
            const QColor colour = DashboardRules::levelColor(i);
            const bool reached = DashboardRules::stepperNodeReached(i, _levelIndex);
            const QRectF node(centreX(i) - kNode / 2.0, 4, kNode, kNode);
            if (reached) {
                QColor glow = colour;
                glow.setAlpha(60);
                painter.setPen(Qt::NoPen);
                painter.setBrush(glow);
                painter.drawEllipse(node.adjusted(-3, -3, 3, 3));
                painter.setBrush(colour);
                painter.drawEllipse(node);
                Icons::paint(painter, Icon::check, node.adjusted(4, 4, -4, -4), Qt::white);
            } else {
                painter.setPen(QPen(mutedColor(), 1.5));
                // Resetting the brush matters, as a reached node before this one left it set to
                // its colour and the ring would be filled with it.
                painter.setBrush(Qt::NoBrush);
                painter.drawEllipse(node.adjusted(1, 1, -1, -1));
            }
            painter.setFont(reached ? bold : font());
            painter.setPen(reached ? colour : mutedColor());
            const QRectF caption(centreX(i) - 24, node.bottom() + 6, 48, fontMetrics().height());
            // The index is cast straight to a level, so the values of CefrLevel have to begin at 0
            // with A1 and follow the order of the path. The same cast gives the ring its label.
            painter.drawText(caption, Qt::AlignCenter,
                             CefrLevel(static_cast<CefrLevel::Value>(i)).label());
        }
    }

    int _levelIndex = -1;
};

// A thin bar filled to a fraction.
class FillBar final : public QWidget {
public:
    explicit FillBar(int height = 8) { setFixedHeight(height); }
    // Every state reaches every card; only a change is painted again.
    void set(double fraction, QColor color) {
        if (fraction == _fraction && color == _color) return;
        _fraction = fraction;
        _color = color;
        update();
    }
    [[nodiscard]] double fraction() const { return _fraction; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::isDark() ? QColor(255, 255, 255, 30) : QColor(15, 23, 42, 20));
        const qreal r = height() / 2.0;
        painter.drawRoundedRect(rect(), r, r);
        painter.setBrush(_color);
        // The fraction is not limited here; callers provide values from 0 to 1. A bar 200 wide at
        // 0.25 is filled for 50. The corner radius is half the bar's height, which gives both the
        // track and the fill round ends.
        painter.drawRoundedRect(QRectF(0, 0, width() * _fraction, height()), r, r);
    }

private:
    double _fraction = 0;
    QColor _color = QColor(0x22D3EE);
};

// The learned language: its flag and its own name on a faint rounded fill. A flag draws one
// code for its life, so a new language gets a new flag.
class LanguagePill final : public QWidget {
public:
    static constexpr int kFlag = 20;

    // The label is made by the caller, who sets its font and palette, and adding it to the row
    // makes the pill its parent. The flag begins with an empty code, so the first language with a
    // code of its own replaces it.
    explicit LanguagePill(QLabel *name) : _name(name) {
        setObjectName(u"languagePill"_s);
        _row = new QHBoxLayout(this);
        _row->setContentsMargins(6, 4, 12, 4);
        _row->setSpacing(8);
        _flag = new FlagIcon(QString(), kFlag, kFlag, kFlag);
        _row->addWidget(_flag);
        _row->addWidget(name);
    }
    void setLanguage(const QString &code, const QString &name) {
        _name->setText(name);
        // The name is set before this check because it can change while the code stays the same.
        // With an unchanged code the existing flag is kept, which is the usual case, as this runs
        // for each state.
        if (_flag->code() == code) return;
        auto *flag = new FlagIcon(code, kFlag, kFlag, kFlag);
        // The layout hands back the old flag's item, which is ours to delete.
        delete _row->replaceWidget(_flag, flag);
        // Taking the flag out of the row does not destroy the widget, so it is deleted separately,
        // and only after the layout points to the new one.
        delete _flag;
        _flag = flag;
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Theme::colors().borderSubtle, 1));
        painter.setBrush(Theme::colors().glassFillSubtle);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    }

private:
    QLabel *_name;
    QHBoxLayout *_row;
    FlagIcon *_flag;
};

// One of the two tiles of the narrow welcome card: glass, or warm (peach to orange to red)
// while a streak runs.
class MobileTile final : public QWidget {
public:
    MobileTile(LinesLabel *text, FillBar *bar) : _text(text) {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(12, 10, 12, 12);
        column->setSpacing(8);
        column->addWidget(text);
        // The stretch takes up spare height between text and bar, so the bar stays at the tile's
        // foot however tall the grid makes the row.
        column->addStretch(1);
        column->addWidget(bar);
    }
    void setWarm(bool warm) {
        if (warm == _warm) return;
        _warm = warm;
        // White is needed on the warm gradient in both themes. Clearing the ink when the streak
        // ends returns the text to the theme's colours, so the tile and its text must change
        // together here.
        _text->setInk(warm ? std::optional(QColor(Qt::white)) : std::nullopt);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        if (_warm) {
            QLinearGradient warm(box.topLeft(), box.bottomRight());
            warm.setColorAt(0, QColor(0xFDBA74));
            warm.setColorAt(0.5, QColor(0xF97316));
            warm.setColorAt(1, QColor(0xDC2626));
            painter.setPen(Qt::NoPen);
            painter.setBrush(warm);
        } else {
            painter.setPen(QPen(Theme::colors().borderSubtle, 1));
            painter.setBrush(Theme::colors().glassFill);
        }
        painter.drawRoundedRect(box, 18, 18);
    }

private:
    LinesLabel *_text;
    bool _warm = false;
};

// The narrow layout's welcome card: across the page's whole width from its top edge, square at
// the top where it meets the window's edge and rounded at the foot, over the theme's artwork.
// Its content starts below the window's top inset; desktop windows keep no system bar over the
// content, so that inset is nothing and the card's own padding is the room above the greeting.
class MobileWelcomeCard final : public QWidget {
public:
    static constexpr qreal kFootRadius = 36;
    static constexpr int kWindowTopInset = 0;

    MobileWelcomeCard() {
        setObjectName(u"welcomeCard"_s);
        setAccessibleName(objectName());
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(16, kWindowTopInset + 20, 16, 22);
        column->setSpacing(14);
        // The picture is chosen at once and again on each theme change. The connection has the
        // card as its context, so it ends when a rebuild deletes the card and cannot call into a
        // dead widget.
        pickPicture();
        connect(&Theme::instance(), &Theme::changed, this,
                [this] { guardSlot(kDashboardPageComponent, [&] { pickPicture(); }); });
    }
    [[nodiscard]] QVBoxLayout *column() const { return static_cast<QVBoxLayout *>(layout()); }

protected:
    void paintEvent(QPaintEvent *) override {
        const bool dark = Theme::isDark();
        const qreal ratio = devicePixelRatioF();
        const QSizeF size(this->size());
        const QString key = u"dashboardWelcomeFace:%1/%2x%3/%4/%5"_s.arg(_picture)
                                .arg(size.width())
                                .arg(size.height())
                                .arg(dark)
                                .arg(ratio);
        // The outline reaches past the top edge, so only the foot and the sides show it.
        const QPainterPath outline =
            footRounded(QRectF(QPointF(0, 0), size).adjusted(0, -1, 0, -0.5));
        // The border colour is not in the key itself; it follows from the theme, which is. The
        // same holds for the outline, which follows from the size.
        const QColor border = dark ? QColor(255, 255, 255, 40) : QColor(15, 23, 42, 25);
        const QImage face = cachedDerivedImage(key, [&] {
            return outlinedFace(size, ratio, outline, border, [&](QPainter &face, const QRectF &) {
                // The artwork's own night or morning colours, which stay when it cannot be read.
                QLinearGradient base(QPointF(0, 0), QPointF(size.width() * 0.6, size.height()));
                base.setColorAt(0, dark ? QColor(0x1E1B4B) : QColor(0xF8FAFC));
                base.setColorAt(1, dark ? QColor(0x0F172A) : QColor(0xE0F2FE));
                face.fillRect(QRectF(QPointF(0, 0), size), base);
                if (!_picture.isEmpty())
                    face.drawImage(QPointF(0, 0),
                                   DashboardPictures::cover({_picture}, size, ratio).image);
            });
        });
        QPainter painter(this);
        painter.drawImage(QPointF(0, 0), face);
    }

private:
    // Square corners at the top, the foot's corners rounded.
    static QPainterPath footRounded(const QRectF &box) {
        // The radius is limited to half of either side so that the two arcs cannot overlap in a
        // very small card: at a width of 50 it is 25 instead of 36.
        const qreal r = std::min({kFootRadius, box.width() / 2, box.height() / 2});
        QPainterPath path;
        path.moveTo(box.topLeft());
        path.lineTo(box.topRight());
        path.lineTo(box.right(), box.bottom() - r);
        // Qt counts angles anticlockwise from three o'clock, so a negative sweep goes clockwise.
        // This arc leads from the right side (0) down to the bottom edge, and the next one starts
        // at the bottom (270) and leads up to the left side.
        path.arcTo(QRectF(box.right() - 2 * r, box.bottom() - 2 * r, 2 * r, 2 * r), 0, -90);
        path.lineTo(box.left() + r, box.bottom());
        path.arcTo(QRectF(box.left(), box.bottom() - 2 * r, 2 * r, 2 * r), 270, -90);
        path.closeSubpath();
        return path;
    }
    void pickPicture() {
        // The path is empty when the artwork cannot be read, and then the gradient alone is
        // painted. As the path is part of the face's key, the faces of both themes can be kept
        // side by side.
        _picture =
            DashboardPictures::firstReadable({DashboardPictures::welcomeCard(Theme::isDark())});
        setProperty("picture", _picture);
        update();
    }

    QString _picture;
};

// The framed panel around the tablet and desktop layouts: filled with the translucent surface
// and shadowed below the wide frame, transparent from it on.
class LayoutPanel final : public QWidget {
public:
    static constexpr qreal kRadius = 32;

    // Whether the panel is filled is fixed for its life; a change of width class rebuilds the page
    // and makes a new panel.
    explicit LayoutPanel(bool filled) : _filled(filled) {
        setObjectName(u"dashboardPanel"_s);
        setProperty("filled", filled);
    }
    // Room kept around the panel's box for its shadow.
    [[nodiscard]] static QMargins bleed() {
        // The same margins are used twice: rebuild adds them to the column's contents margins, and
        // paintEvent takes them off the painted box. The cards thus stay inside the box. Both uses
        // take the rounded value, so they agree to the pixel.
        const QMarginsF room = BoxShadow::bleed(Theme::colors().shadowCard);
        return room.toMargins();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        if (!_filled) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).marginsRemoved(QMarginsF(bleed()));
        // The shadow is painted first and outside the cached face, because it reaches past the box
        // into the bleed while the face is exactly as large as the box.
        BoxShadow::paint(painter, box, kRadius, Theme::colors().shadowCard);
        QColor fill = Theme::colors().surface;
        fill.setAlpha(Theme::isDark() ? 170 : 150);
        paintRoundedFace(*this, painter, box, kRadius, fill, Theme::colors().borderSubtle);
    }

private:
    bool _filled;
};

// A badge's chip: its sign on a circle tinted with its colour, painted here rather than styled,
// as a style sheet set on every state would polish the chip anew each time.
class BadgeChip final : public QLabel {
public:
    BadgeChip(const QString &name, Icon sign) : _sign(sign) {
        setObjectName(name);
        setAlignment(Qt::AlignCenter);
        setFixedSize(46, 46);
    }
    void set(bool earned, QColor color) {
        // The earned flag lives in the widget's dynamic property, where tests and style code can
        // read it, and an unset one reads as false. The first call for an unearned badge still
        // gets through, since the stored colour is invalid at that point and differs from the
        // given one.
        if (earned == property("earned").toBool() && color == _color) return;
        setProperty("earned", earned);
        _color = color;
        update();
    }

protected:
    // The sign is an icon of the application's own icon font: the emoji faces are not found
    // everywhere, and a missing one showed as an empty box.
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        const bool earned = property("earned").toBool();
        // An unearned badge shows a lock in place of its sign, so the sign stays hidden until the
        // badge is earned. The key uses the icon shown, which lets all locked chips of one colour
        // share a picture.
        const Icon shown = earned ? _sign : Icon::lock;
        const QString key = u"chip:%1/%2/%3"_s.arg(int(shown)).arg(earned).arg(colorKey(_color));
        paintKept(*this, painter, QRectF(rect()), key,
                  [this, earned, shown](QPainter &look, const QRectF &box) {
                      QColor tint = _color;
                      tint.setAlpha(earned ? 41 : 20);
                      look.setPen(Qt::NoPen);
                      look.setBrush(tint);
                      look.drawEllipse(box);
                      const QRectF sign(QPointF(0, 0), QSizeF(22, 22));
                      // Moving the sign's centre onto the box's centre puts a glyph of 22 in the
                      // middle of the chip of 46, with 12 left on each side.
                      Icons::paint(look, shown, sign.translated(box.center() - sign.center()),
                                   _color);
                  });
    }

private:
    Icon _sign;
    QColor _color;
};

// The sign of a known badge, as the badge table gives it (a trophy for any other).
Icon badgeIcon(const QString &id) {
    // The ids have to be spelled as in DashboardRules::knownBadges, from which the chips take
    // theirs. A known badge missing here would not fail; it would just show the trophy.
    static const QHash<QString, Icon> signs = {{u"first_conversation"_s, Icon::chatBubble},
                                               {u"streak_7"_s, Icon::whatshot},
                                               {u"streak_30"_s, Icon::localFireDepartment},
                                               {u"xp_100"_s, Icon::star},
                                               {u"xp_500"_s, Icon::autoAwesome},
                                               {u"xp_1000"_s, Icon::workspacePremium}};
    return signs.value(id, Icon::emojiEvents);
}

// The narrow layout's floating bar: a frosted pill over the scrolling cards.
class FloatingBar final : public QWidget {
public:
    FloatingBar() { setObjectName(u"dashboardBottomNav"_s); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QColor fill = Theme::colors().surface;
        fill.setAlpha(235);
        painter.setPen(QPen(Theme::colors().borderSubtle, 1));
        painter.setBrush(fill);
        // Half the height as radius makes both ends semicircles, whatever height the page gives
        // the bar.
        painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    }
};

// The current level's ring: filled to the level's share, its label in the middle.
class LevelRing final : public QWidget {
public:
    LevelRing() { setFixedSize(64, 64); }
    void set(double fraction, QColor color, QString label) {
        // The label is compared as well, since levels could share a fraction and a colour while
        // their names differ. Without a difference in one of the three, the state causes no
        // repaint.
        if (fraction == _fraction && color == _color && label == _label) return;
        _fraction = fraction;
        _color = color;
        _label = std::move(label);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        const QString key = u"ring:%1/%2/%3"_s.arg(_fraction).arg(colorKey(_color), _label);
        paintKept(*this, painter, QRectF(rect()), key,
                  [this](QPainter &look, const QRectF &) { paintRing(look); });
    }

private:
    void paintRing(QPainter &painter) const {
        // The pen is 5 wide and centred on the circle, so it reaches 2.5 outwards. The inset of 3
        // keeps the ring whole within the widget.
        const QRectF box = QRectF(rect()).adjusted(3, 3, -3, -3);
        QColor track = _color;
        track.setAlpha(45);
        painter.setPen(QPen(track, 5));
        painter.drawEllipse(box);
        painter.setPen(QPen(_color, 5, Qt::SolidLine, Qt::RoundCap));
        // Qt takes arc angles in sixteenths of a degree, with zero at three o'clock. The start of
        // 90 * 16 is the top, and the negative span runs clockwise: a fraction of 0.25 gives
        // -1440, a quarter turn that ends at three o'clock.
        painter.drawArc(box, 90 * 16, static_cast<int>(-360 * 16 * _fraction));
        painter.setPen(_color);
        QFont font = painter.font();
        font.setBold(true);
        painter.setFont(font);
        painter.drawText(rect(), Qt::AlignCenter, _label);
    }

    double _fraction = 0;
    QColor _color;
    QString _label;
};

// Seven bars of the reviews due on the next days.
class ForecastBars final : public QWidget {
public:
    ForecastBars() {
        setObjectName(u"forecastChart"_s);
        setFixedHeight(80);
    }
    void set(const std::array<double, 7> &heights) {
        if (heights == _heights) return;
        _heights = heights;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        // The translated day suffix is part of the key, so another interface language gets its own
        // picture. The heights follow one by one, as each of them changes the look.
        QString key = u"forecast:%1/%2"_s.arg(Theme::isDark())
                          .arg(Transloco::tr("dashboard.memory_card.day_abbrev"));
        for (const double height : _heights) key += u'/' + QString::number(height);
        paintKept(*this, painter, QRectF(rect()), key,
                  [this](QPainter &look, const QRectF &) { paintBars(look); });
    }

private:
    void paintBars(QPainter &painter) const {
        const qreal slot = width() / 7.0;
        for (int i = 0; i < 7; ++i) {
            // The bars stand on a base line at y = 60 and grow upwards: a fraction of 0.5 gives a
            // bar from 30 to 60. The remaining 20 of the fixed height hold the captions.
            const qreal h = 60 * _heights[i];
            // Each bar takes the middle three fifths of its slot. In a chart 350 wide the slots
            // are 50, so a bar is 30 wide with 10 free on either side.
            const QRectF bar(i * slot + slot * 0.2, 60 - h, slot * 0.6, h);
            QLinearGradient gradient(bar.topLeft(), bar.bottomLeft());
            gradient.setColorAt(0, QColor(0x38BDF8));
            gradient.setColorAt(1, QColor(0x6366F1));
            painter.setPen(Qt::NoPen);
            painter.setBrush(gradient);
            painter.drawRoundedRect(bar, 4, 4);
            painter.setPen(mutedColor());
            // Index 0 is captioned +1, so the first bar stands for the next day in the numbering
            // and not for today.
            painter.drawText(QRectF(i * slot, 62, slot, 18), Qt::AlignCenter,
                             u"+"_s + QString::number(i + 1) +
                                 Transloco::tr("dashboard.memory_card.day_abbrev"));
        }
    }

    std::array<double, 7> _heights{};
};

QLabel *label(const QString &name, int pointSize = 0, bool bold = false, bool muted = false) {
    auto *text = new WrappedLabel;
    text->setObjectName(name);
    text->setWordWrap(true);
    QFont font = text->font();
    if (pointSize > 0) font.setPointSize(pointSize);
    font.setBold(bold);
    text->setFont(font);
    QPalette palette = text->palette();
    // The colour is written into the palette when the label is made and is not worked out again
    // while painting, unlike in LinesLabel. Use this helper for text of any length that has to
    // wrap, and `lines` for text with a known number of lines.
    palette.setColor(QPalette::WindowText, muted ? mutedColor() : textColor());
    text->setPalette(palette);
    return text;
}

LinesLabel *lines(const QString &name, QList<LineLook> looks, int pointSize = 0) {
    auto *text = new LinesLabel(name, std::move(looks));
    // A size of 0 keeps the application's font. Any other size becomes the base for the looks'
    // deltas, so a look with -1 in a label of 20 is drawn at 19.
    if (pointSize > 0) {
        QFont font = text->font();
        font.setPointSize(pointSize);
        text->setFont(font);
    }
    return text;
}

// Some titles are content and not keys, such as the name of a step. They are passed through
// untouched, so they are not looked up as translations.
QString keyOrText(const QString &text, bool isKey) { return isKey ? Transloco::tr(text) : text; }

}  // namespace

// The constructor makes only the empty scroll area. The cards wait for the first show, because
// their layout depends on the width of the window, which a page without its place in a window
// cannot know.
DashboardPage::DashboardPage(DashboardCubit &cubit, QWidget *parent)
    : QWidget(parent), CoachTourMixin(*this, cubit.coachMarks()), _cubit(cubit) {
    setObjectName(u"dashboardPage"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _scroll = new QScrollArea(this);
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    // The cards follow the width they are given, so only the column scrolls.
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The slim bar of the other glass pages, its style sheet on the bar alone: the toolkit's
    // bar took a millisecond or more of every frame that painted it, a start's first among them.
    useThinScrollBar(*_scroll->verticalScrollBar());
    // Transparent by its own flags: a style sheet here would route every card below it
    // through the style-sheet engine.
    _scroll->viewport()->setAutoFillBackground(false);
    layout->addWidget(_scroll);
    // The connection stands before the cards do. A state that arrives before the first show finds
    // no updaters to run, and nothing is lost, as rebuild fills the new cards from the cubit's
    // current state.
    connect(&_cubit, &DashboardCubit::stateChanged, this, [this](const DashboardState &state) {
        guardSlot(kDashboardPageComponent, [&] { render(state); });
    });
}

DashboardPage::~DashboardPage() {
    // The dialogs closed below answer the holder, whose states must not reach this page now.
    disconnect(&_cubit, nullptr, this, nullptr);
    // The tour's targets point at cards of this page, so it is ended while they still exist; the
    // base class deletes the children only after this destructor has run.
    disposeCoachTour();
    // Finishing without a value is the same as closing without a choice. For the advice this means
    // closeAccountAdvice and not dismissAccountAdvice, as the callback treats only the value of
    // the button as a dismissal.
    if (_adviceDialog) _adviceDialog->finish(std::nullopt);
    if (_unlockDialog) _unlockDialog->finish(std::nullopt);
    if (_motivationDialog) _motivationDialog->finish(std::nullopt);
}

void DashboardPage::paintEvent(QPaintEvent *event) {
    // The theme's artwork, covering and centred under a light diagonal tint, made once per size
    // and theme: scaling it on every paint cost more than the cards in front of it.
    const bool dark = Theme::isDark();
    const qreal ratio = devicePixelRatioF();
    const QSize size = this->size();
    const QString key = u"dashboardBackdrop:%1x%2/%3/%4"_s.arg(size.width())
                            .arg(size.height())
                            .arg(dark ? u"dark"_s : u"light"_s)
                            .arg(ratio);
    const QImage backdrop = cachedDerivedImage(key, [&] {
        QImage image((QSizeF(size) * ratio).toSize(), QImage::Format_RGB32);
        image.setDevicePixelRatio(ratio);
        // The surface colour comes first because the image format has no alpha: without it, pixels
        // would be undefined when the artwork cannot be loaded. In that case the page shows this
        // colour under the tint.
        image.fill(Theme::colors().surface);
        QPainter painter(&image);
        const QImage art =
            cachedImage(dark ? u":/res/dashboard-dark-bg.png"_s : u":/res/dashboard-bg.png"_s);
        if (!art.isNull()) {
            // Expanding keeps the artwork's proportions and fills both sides. Artwork of 1600 by
            // 900 on a page of 800 by 800 becomes about 1422 by 800, and the target starts at x =
            // -311, so the same amount is cut off left and right.
            const QSizeF cover =
                QSizeF(art.size()).scaled(QSizeF(size), Qt::KeepAspectRatioByExpanding);
            const QRectF target(
                QPointF((size.width() - cover.width()) / 2, (size.height() - cover.height()) / 2),
                cover);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(target, art);
        }
        QLinearGradient tint(QPointF(0, 0), QPointF(size.width(), size.height()));
        tint.setColorAt(0, dark ? QColor(15, 23, 42, 60) : QColor(255, 255, 255, 70));
        tint.setColorAt(1, dark ? QColor(15, 23, 42, 20) : QColor(255, 255, 255, 20));
        painter.fillRect(QRectF(QPointF(0, 0), QSizeF(size)), tint);
        return image;
    });
    QPainter painter(this);
    // Only what is exposed: a small repaint in front (a hover, a pulse) asks for a few strips.
    drawImageWithin(painter, event->region(), backdrop);
}

// All choices of width class and the limit in centreContent start from this figure. It is the
// top-level window's width, so opening or folding something beside the page does not switch the
// layout.
int DashboardPage::windowWidth() const { return window() ? window()->width() : width(); }

void DashboardPage::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (!_built) {
        // The order matters. The class must be known before the cards are built, the cards must
        // exist before the cubit starts and may send states, and the tour comes last because it
        // looks up the cards it points at. Hiding and showing the page again does none of this a
        // second time.
        _class = DashboardRules::widthClassFor(windowWidth());
        rebuild();
        _cubit.start();
        if (_cubit.coachTourWanted()) triggerCoachTour(CoachTours::kDashboard.toString());
    }
}

void DashboardPage::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    const DashboardRules::WidthClass next = DashboardRules::widthClassFor(windowWidth());
    // Cards are rebuilt only when the class changes; within a class the layouts stretch by
    // themselves. Before the first show nothing is built, and the class is read in showEvent
    // instead.
    if (_built && next != _class) {
        _class = next;
        rebuild();
    }
    centreContent();
}

void DashboardPage::rebuild() {
    _built = true;
    // The updaters and coach boxes hold pointers to the widgets that setWidget deletes further
    // down. They are emptied before anything else, so no closure for an old card can survive into
    // the new layout.
    _updaters.clear();
    _coachBoxes.clear();
    // The floating bar is a child of the page and not of the scrolled content, so replacing the
    // content would leave it behind. Deleting a null pointer on the first build, or after a wide
    // layout, does nothing.
    delete _bottomBar;
    _bottomBar = nullptr;
    const bool mobile = _class == DashboardRules::WidthClass::mobile;
    auto *content = new QWidget;
    content->setObjectName(u"dashboardContent"_s);
    auto *outer = new QHBoxLayout(content);
    _outer = outer;
    // The narrow welcome card meets the window's top and side edges; the cards below it keep
    // their inset.
    _sideMargin = mobile ? 0 : 24;
    // The foot margin of 100 lets the last card of the narrow layout scroll clear of the floating
    // bar, whose top edge is 84 above the page's foot; 16 remain between them.
    outer->setContentsMargins(_sideMargin, mobile ? 0 : 16, _sideMargin, mobile ? 100 : 24);
    QHBoxLayout *columns = outer;
    QVBoxLayout *fullWidth = nullptr;
    if (mobile) {
        fullWidth = new QVBoxLayout;
        fullWidth->setSpacing(16);
        outer->addLayout(fullWidth);
    } else {
        auto *panel = new LayoutPanel(_class == DashboardRules::WidthClass::tablet);
        columns = new QHBoxLayout(panel);
        const int padding = _class == DashboardRules::WidthClass::tablet ? 20 : 0;
        // The bleed is added in the desktop layout too, although its panel paints nothing. Only
        // the tablet's padding of 20 is specific to the filled panel.
        columns->setContentsMargins(LayoutPanel::bleed() +
                                    QMargins(padding, padding, padding, padding));
        columns->setSpacing(0);
        outer->addWidget(panel);
    }
    auto *left = new QVBoxLayout;
    left->setSpacing(16);
    if (fullWidth) {
        // The narrow layout nests two columns: the outer one spans the full width for the welcome
        // card, and this inner one carries the other cards with 12 of inset on each side.
        left->setContentsMargins(12, 0, 12, 0);
        fullWidth->addLayout(left, 1);
    } else {
        columns->addLayout(left, 1);
    }
    // Outside the desktop layout, right and left are the same column. Builders that are handed
    // `right` then simply append below the others, and the end of this method must add the closing
    // stretch only once.
    QVBoxLayout *right = left;
    if (_class == DashboardRules::WidthClass::desktop) {
        right = new QVBoxLayout;
        right->setSpacing(16);
        auto *rightBox = new QWidget;
        // The side column keeps 340 while the main column takes the rest. It is aligned to the top
        // so that it is not stretched to the height of a longer main column.
        rightBox->setFixedWidth(340);
        rightBox->setLayout(right);
        columns->addSpacing(16);
        columns->addWidget(rightBox, 0, Qt::AlignTop);
    }
    // The handlers and callbacks capture this pointer by value. Capturing the method's local
    // variables by reference would leave them dangling, since they run long after rebuild has
    // returned.
    DashboardCubit *cubit = &_cubit;
    // The action is moved into the returned closure, so it lives as long as the connection that
    // holds it. Each click handler goes through guardSlot under the page's name.
    auto guarded = [](std::function<void()> action) {
        return [action = std::move(action)] { guardSlot(kDashboardPageComponent, action); };
    };

    // Welcome card.
    {
        auto *greeting = lines(u"welcomeGreeting"_s, {{.bold = true}}, mobile ? 20 : 18);
        QWidget *card = nullptr;
        QVBoxLayout *column = nullptr;
        LanguagePill *pill = nullptr;
        if (mobile) {
            auto *welcome = new MobileWelcomeCard;
            card = welcome;
            column = welcome->column();
            column->addWidget(greeting);
        } else {
            auto *welcome = new DashboardCard(u"welcomeCard"_s, false);
            card = welcome;
            column = welcome->column();
            auto *language = label(u"welcomeLanguage"_s, 0, false, true);
            // The helper's labels wrap by default. That is turned off here so that a language name
            // of two words stays on the pill's single line.
            language->setWordWrap(false);
            // Greeting, the language learned and the avatar that opens the settings.
            auto *top = new QHBoxLayout;
            top->setSpacing(12);
            top->addWidget(greeting, 1);
            pill = new LanguagePill(language);
            top->addWidget(pill);
            auto *avatar = new VamuButton(QString(), VamuButton::Variant::Text);
            avatar->setObjectName(u"welcomeAvatar"_s);
            avatar->setIcon(Icon::person);
            avatar->setAccessibleName(Transloco::tr("nav.settings"));
            connect(avatar, &QAbstractButton::clicked, this,
                    guarded([cubit] { cubit->openSettings(); }));
            top->addWidget(avatar);
            column->addLayout(top);
        }
        auto *tiles = new QGridLayout;
        tiles->setSpacing(mobile ? 12 : 16);
        column->addLayout(tiles);
        QList<LinesLabel *> tileLabels;
        const int tileCount = mobile ? 2 : 4;
        // The row's width is estimated from the window's, less 120 for margins. A window of 1000
        // leaves 880 and gets four tiles in a row, while one of 650 leaves 530, under the limit of
        // 560, and gets two. The number is fixed until the next rebuild.
        const int perRow = mobile ? 2 : DashboardRules::statTilesPerRow(windowWidth() - 120);
        FillBar *goalBar = nullptr;
        FillBar *streakBar = nullptr;
        MobileTile *streakTile = nullptr;
        for (int i = 0; i < tileCount; ++i) {
            auto *tile =
                mobile ? lines(u"statTile"_s + QString::number(i),
                               {{.pointDelta = -1, .muted = true}, {.pointDelta = 3, .bold = true}})
                       : lines(u"statTile"_s + QString::number(i),
                               {{.pointDelta = -1, .muted = true},
                                {.pointDelta = 4, .bold = true},
                                {.pointDelta = -1, .muted = true}});
            tileLabels.append(tile);
            if (!mobile) {
                // Each figure with its sign in its accent: a clock, the streak's flame, an
                // open book and a verified seal.
                tile->setTiled(true);
                // The accents and signs are tied to the tile's index, and the updater below fills
                // the texts by the same index. Moving a tile means changing all three places.
                static const QRgb accents[] = {0xFF38BDF8, 0xFFF59E0B, 0xFF818CF8, 0xFF34D399};
                const QColor accent = QColor::fromRgba(accents[i]);
                if (i == 1)
                    tile->setEmojiSign(u"\U0001F525"_s, accent);
                else
                    tile->setSign(i == 0   ? Icon::schedule
                                  : i == 2 ? Icon::menuBook
                                           : Icon::verified,
                                  accent);
                // Row and column follow from the index: with two in a row the last tile, index 3,
                // lands in row 1, column 1, and with four in row 0, column 3. Equal stretch makes
                // the columns equally wide.
                tiles->addWidget(tile, i / perRow, i % perRow);
                tiles->setColumnStretch(i % perRow, 1);
                continue;
            }
            // Two tiles of one size, each with its thin bar (the streak's only while none runs).
            auto *bar = new FillBar(6);
            bar->setObjectName(i == 0 ? u"dailyGoalBar"_s : u"streakBar"_s);
            auto *box = new MobileTile(tile, bar);
            box->setObjectName(i == 0 ? u"dailyGoalTile"_s : u"streakTile"_s);
            tiles->addWidget(box, 0, i);
            tiles->setColumnStretch(i, 1);
            (i == 0 ? goalBar : streakBar) = bar;
            // The streak's tile is remembered because its look changes with the state. On the wide
            // layouts this pointer and both bars stay null, so the updater may touch them only in
            // its mobile branch.
            if (i == 1) streakTile = box;
        }
        auto *next = new DashboardCard(u"nextStepButton"_s, true, QColor(0x4F46E5));
        // The narrow card's button is the compact one.
        if (mobile) next->column()->setContentsMargins(14, 10, 14, 10);
        auto *caption = lines(u"nextStepCaption"_s, {{.pointDelta = -1}});
        caption->setInk(QColor(255, 255, 255, 200));
        auto *title = lines(u"nextStepTitle"_s, {{.bold = true}}, 14);
        title->setInk(QColor(Qt::white));
        // The play sign, or the spinner while the step is prepared: shown only then, so it
        // turns only then.
        const int signSize = mobile ? 28 : 36;
        // Play sign and spinner have the same size and stand next to each other in the row, with
        // one of them visible at a time. Swapping them therefore does not move the texts beside
        // them.
        auto *play = new DashboardPageIconTile(Icon::playArrow, QColor(255, 255, 255, 46),
                                               Qt::white, signSize);
        play->setObjectName(u"nextStepPlay"_s);
        auto *spinner = new StylishSpinner(signSize, Qt::white, QColor(0xA5B4FC));
        spinner->setObjectName(u"nextStepSpinner"_s);
        spinner->hide();
        auto *nextRow = new QHBoxLayout;
        nextRow->setSpacing(12);
        nextRow->addWidget(play, 0, Qt::AlignVCenter);
        nextRow->addWidget(spinner, 0, Qt::AlignVCenter);
        auto *nextTexts = new QVBoxLayout;
        nextTexts->setSpacing(4);
        nextTexts->addWidget(caption);
        nextTexts->addWidget(title);
        nextRow->addLayout(nextTexts, 1);
        next->column()->addLayout(nextRow);
        connect(next, &QAbstractButton::clicked, this, guarded([cubit] { cubit->tapNextStep(); }));
        column->addWidget(next);
        // On the narrow layout the inner column is already in the outer one, so the card has to be
        // inserted at index 0 to stand above it. On the wide layouts it is the first card of the
        // main column and is simply appended.
        if (fullWidth)
            fullWidth->insertWidget(0, card);
        else
            left->addWidget(card);
        // The key has to equal a stop's id in DashboardRules::coachStops, which is how the tour
        // finds the card. The other inserts in this method follow the same rule.
        _coachBoxes.insert(u"welcome"_s, card);
        // The closure copies the pointers and the list of tiles, as it outlives this block. It
        // runs once at the end of the build and then for each state, so the setters it calls
        // should be cheap when nothing changed.
        _updaters.push_back([=](const DashboardState &s) {
            const DashboardRules::NextStepButton button =
                DashboardRules::nextStepButton(s.roadmap, mobile);
            caption->setText(Transloco::tr(button.captionKey));
            title->setText(keyOrText(button.title, button.titleIsKey));
            next->setProperty("loading", button.loading);
            play->setVisible(!button.loading);
            spinner->setVisible(button.loading);
            // The accessible name is taken from the title just set, so a screen reader announces
            // the step itself and not the card's object name.
            next->setAccessibleName(title->text());
            if (mobile)
                greeting->setText(s.userName.isEmpty()
                                      ? Transloco::tr("dashboard.welcome_card.title")
                                      : Transloco::tr("dashboard.welcome_card.welcome_back") +
                                            u", "_s + s.userName + u"!"_s);
            else
                greeting->setText(s.userName.isEmpty()
                                      ? Transloco::tr("dashboard.welcome_card.title")
                                      : Transloco::tr("dashboard.welcome_card.welcome_back_named",
                                                      {{"name", s.userName}}));
            if (pill) {
                const std::optional<Language> known =
                    LanguageConstants::getByCode(s.targetLanguage);
                // The pill falls back in steps: an empty code shows a neutral word, a known code
                // the language's own name, and an unknown code is shown as it is.
                pill->setLanguage(s.targetLanguage, s.targetLanguage.isEmpty() ? u"language"_s
                                                    : known                    ? known->nativeName
                                                                               : s.targetLanguage);
            }
            const LearningProgress &p = s.progress;
            // Before the figures arrive the defaults of VocabularyStats are shown in the tiles, so
            // the layout keeps its lines from the start.
            const VocabularyStats stats = s.stats.value_or(VocabularyStats{});
            const QString days = QString::number(p.currentStreak);
            if (mobile) {
                tileLabels[0]->setText(Transloco::tr("dashboard.welcome_card.daily_goal") +
                                       u"\n"_s + QString::number(p.todayXp) + u"/50 XP"_s);
                goalBar->set(DashboardRules::dailyGoalFraction(p.todayXp), QColor(0x22D3EE));
                // The phrase is translated with an empty number and trimmed, which leaves the bare
                // unit in the right form. For a phrase that puts the number first, "3 days" thus
                // yields "days", and the figure can be placed behind the flame separately.
                const QString unit =
                    Transloco::tr(streakDaysKey(p.currentStreak), {{"days", ""}}).trimmed();
                // Without a streak the tile shows the flame and 0 with no unit, stays in glass and
                // shows its bar. From one day on it turns warm, names the unit and hides the bar.
                const bool running = p.currentStreak >= 1;
                tileLabels[1]->setText(Transloco::tr("dashboard.welcome_card.current_streak") +
                                       u"\n\U0001F525 "_s + days +
                                       (running ? u" "_s + unit : QString()));
                streakTile->setWarm(running);
                // The bar appears only while the streak is 0, so it is given the fraction for
                // nothing done, the 1 % sliver, and does not depend on today's XP.
                streakBar->set(DashboardRules::dailyGoalFraction(0), QColor(0xF59E0B));
                streakBar->setVisible(!running);
                // The narrow card ends here because it has just two tiles; the code below writes
                // to indices up to 3.
                return;
            }
            QString dailyGoal = Transloco::tr("dashboard.welcome_card.daily_goal");
            // On the wide tile the phrase is a heading on a line of its own, so its colon is
            // removed. The narrow tile keeps the phrase as translated.
            dailyGoal.remove(u':');
            tileLabels[0]->setText(dailyGoal + u"\n"_s + QString::number(p.todayXp) +
                                   u" / 50 XP\n"_s +
                                   Transloco::tr("dashboard.welcome_card.total_xp",
                                                 {{"xp", QString::number(p.totalXp)}}));
            // The best streak is mentioned only while it is still ahead, for example 3 days now
            // against a best of 10. When the current one equals it, the line encourages instead,
            // and that includes 0 against 0.
            const QString sub = p.currentStreak < p.longestStreak
                                    ? Transloco::tr(bestStreakKey(p.longestStreak),
                                                    {{"days", QString::number(p.longestStreak)}})
                                    : Transloco::tr("dashboard.welcome_card.keep_it_up");
            // The three lines must stay in the order of the looks given when the tile was made:
            // muted heading, bold figure, muted note. A missing line break would draw the figure
            // in the heading's style.
            tileLabels[1]->setText(
                Transloco::tr("dashboard.welcome_card.current_streak") + u"\n"_s +
                Transloco::tr(streakDaysKey(p.currentStreak), {{"days", days}}) + u"\n"_s + sub);
            tileLabels[2]->setText(
                Transloco::tr("dashboard.welcome_card.words_learning") + u"\n"_s +
                QString::number(stats.learningCount) + u"\n"_s +
                Transloco::tr("dashboard.welcome_card.retention_label",
                              {{"pct", QString::number(stats.retentionPercent)}}));
            tileLabels[3]->setText(Transloco::tr("dashboard.welcome_card.mastered") + u"\n"_s +
                                   QString::number(stats.masteredCount) + u"\n"_s +
                                   Transloco::tr("dashboard.welcome_card.getting_started"));
        });
    }

    // The roadmap card: inactive while a roadmap is generated.
    auto addRoadmapCard = [&] {
        auto *card = new DashboardCard(u"roadmapCard"_s, true, QColor(0x1E1B4B));
        auto *badge = lines(u"roadmapBadge"_s, {{.pointDelta = -1, .bold = true}});
        badge->setInk(QColor(0x7DD3FC));
        badge->setText(Transloco::tr("dashboard.roadmap_card.badge"));
        auto *title = lines(u"roadmapTitle"_s, {{.bold = true}}, 16);
        title->setInk(QColor(0x6EE7B7));
        title->setText(Transloco::tr("dashboard.roadmap_card.title"));
        // The texts on the coloured cards are drawn in their own ink: the theme's palette,
        // handed to every widget on a theme change, turned labels' white back to its text colour.
        auto *desc = lines(u"roadmapDesc"_s, {{}});
        desc->setWrapped(2);
        desc->setInk(QColor(255, 255, 255, 210));
        desc->setText(Transloco::tr(mobile ? "dashboard.roadmap_card.desc_mobile"
                                           : "dashboard.roadmap_card.desc_desktop"));
        auto *generating = lines(u"roadmapGenerating"_s, {{.bold = true}});
        generating->setInk(QColor(Qt::white));
        generating->setText(Transloco::tr("dashboard.roadmap_card.generating"));
        auto *row = new QHBoxLayout;
        row->setSpacing(12);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(4);
        // The braces need one common type for all their elements, hence the casts to QWidget.
        for (QWidget *w : {static_cast<QWidget *>(badge), static_cast<QWidget *>(title),
                           static_cast<QWidget *>(desc), static_cast<QWidget *>(generating)})
            texts->addWidget(w);
        row->addLayout(texts, 1);
        // The route sign on a translucent tile.
        row->addWidget(new DashboardPageIconTile(Icon::route, QColor(255, 255, 255, 38), Qt::white,
                                                 mobile ? 48 : 64),
                       0, Qt::AlignVCenter);
        card->column()->addLayout(row);
        // This is a minimum and not a fixed height, because the line shown while a roadmap is
        // generated makes the card grow.
        card->setMinimumHeight(mobile ? 120 : 140);
        card->setAccessibleName(title->text());
        connect(card, &QAbstractButton::clicked, this, guarded([cubit] { cubit->openRoadmap(); }));
        left->addWidget(card);
        _coachBoxes.insert(u"roadmap"_s, card);
        _updaters.push_back([=](const DashboardState &s) {
            // The line and the disabled state go together. A disabled button emits no clicks and
            // takes no focus, so openRoadmap cannot be called from here during generation.
            generating->setVisible(s.roadmap.isGenerating);
            card->setEnabled(!s.roadmap.isGenerating);
        });
    };

    // The tutor card: only its start button reacts.
    auto addTutorCard = [&] {
        // This builder stores no updater: the card's texts are translated once per build and
        // nothing in it depends on the state.
        auto *card = new TutorCard(mobile);
        QHBoxLayout *row = card->row();
        auto *texts = new QVBoxLayout;
        auto *title = lines(u"aiTutorTitle"_s, {{.bold = true}}, 16);
        title->setInk(QColor(Qt::white));
        title->setText(Transloco::tr("dashboard.ai_tutor_card.free_title"));
        auto *subtitle = lines(u"aiTutorSubtitle"_s, {{}});
        subtitle->setWrapped(mobile ? 1 : 2);
        subtitle->setInk(QColor(255, 255, 255, 220));
        subtitle->setText(Transloco::tr(mobile ? "dashboard.ai_tutor_card.subtitle_mobile"
                                               : "dashboard.ai_tutor_card.subtitle_desktop"));
        // The title and its line kept together in the middle of the surface.
        texts->setSpacing(4);
        // Equal stretches above and below share the spare height, which keeps title and subtitle
        // together in the middle instead of spread over the surface.
        texts->addStretch(1);
        texts->addWidget(title);
        texts->addWidget(subtitle);
        texts->addStretch(1);
        row->addLayout(texts, 1);
        auto *start = new VamuButton(Transloco::tr("dashboard.ai_tutor_card.start_session"),
                                     VamuButton::Variant::Filled);
        start->setObjectName(u"startTutorButton"_s);
        // The narrow card's pill carries its text alone, in sky blue, to leave the texts room.
        if (mobile)
            start->setAccent(QColor(0x0EA5E9));
        else
            start->setIcon(Icon::headset);
        connect(start, &QAbstractButton::clicked, this, guarded([cubit] { cubit->openTutor(); }));
        row->addWidget(start, 0, Qt::AlignVCenter);
        left->addWidget(card);
        _coachBoxes.insert(u"aiTutor"_s, card);
    };

    // The learning grid.
    auto addLearningGrid = [&] {
        if (!mobile) {
            auto *heading = lines(u"learningHeading"_s, {{.bold = true}}, 18);
            heading->setText(Transloco::tr("dashboard.learning_possibilities"));
            left->addWidget(heading);
        }
        // Two fields have a value for "none": an accent of 0 means that the icon box takes the
        // card's colour, and a null badge means that no pill is made.
        struct Entry {
            const char *title;
            const char *desc;
            Icon icon;
            QRgb color;
            // The icon box's own tint, where it differs from the card's.
            QRgb accent;
            const char *badge;
            QStringView picture;
        };
        // The order is part of the contract with the cubit, as the card's index is what
        // openLearningOption receives. The table holds translation keys and not texts, so it can
        // be static while each build translates anew.
        static const Entry entries[] = {
            {"dashboard.learning_options.flashcards", "dashboard.learning_options.flashcards_desc",
             Icon::style, 0xFF4F46E5, 0, "dashboard.badges.new", u"flashcards_bg.svg"},
            {"dashboard.learning_options.hard_words", "dashboard.learning_options.hard_words_desc",
             Icon::warning, 0xFFDC2626, 0xFFFFB86B, "dashboard.badges.cram", u"hard_words_bg.svg"},
            {"dashboard.learning_options.vocabulary", "dashboard.learning_options.vocabulary_desc",
             Icon::psychology, 0xFF3B82F6, 0, nullptr, u"vocabulary_bg.svg"},
            {"dashboard.learning_options.practice_drill",
             "dashboard.learning_options.practice_drill_desc", Icon::textFields, 0xFF3B82F6, 0,
             "dashboard.badges.new", u"practice_drill_bg.svg"},
        };
        // No width is handed over, because only the columns, the gap and the cell height are used
        // below. The grid layout divides the width among its columns itself.
        const DashboardRules::GridGeometry geometry = learningGridGeometry(_class, 0);
        auto *grid = new QGridLayout;
        grid->setSpacing(geometry.gap);
        for (int i = 0; i < 4; ++i) {
            const Entry &entry = entries[i];
            auto *card = new DashboardCard(u"learningOption"_s + QString::number(i), true,
                                           QColor::fromRgba(entry.color));
            card->setPicture(DashboardPictures::path(entry.picture));
            // The narrow grid's cells are 100 high: tighter margins keep two title lines in.
            if (mobile) {
                card->column()->setContentsMargins(12, 10, 12, 10);
                card->column()->setSpacing(4);
            }
            // The icon box at the leading side, the badge pill across from it.
            auto *top = new QHBoxLayout;
            top->setSpacing(8);
            QColor accent = QColor::fromRgba(entry.accent ? entry.accent : entry.color);
            accent.setAlpha(230);
            top->addWidget(
                new DashboardPageIconTile(entry.icon, accent, Qt::white, mobile ? 30 : 40), 0,
                Qt::AlignTop);
            top->addStretch(1);
            if (entry.badge) {
                auto *badge = lines(u"optionBadge"_s, {{.pointDelta = -2, .bold = true}});
                badge->setInk(QColor(Qt::white));
                badge->setText(Transloco::tr(entry.badge));
                // With this policy the pill may not grow past its text, so the stretch before it
                // keeps it at the trailing side.
                badge->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
                top->addWidget(badge, 0, Qt::AlignTop);
            }
            card->column()->addLayout(top);
            card->column()->addStretch(1);
            auto *title = lines(u"optionTitle"_s, {{.bold = true}}, 13);
            // A title always has the room of two lines and sits at the foot of it, so titles of
            // one and of two lines end at the same height across a row.
            title->setWrapped(2, true);
            title->setInk(QColor(Qt::white));
            title->setText(Transloco::tr(entry.title));
            card->column()->addWidget(title);
            if (!mobile) {
                auto *desc = lines(u"optionDesc"_s, {{.pointDelta = -1}});
                desc->setWrapped(2);
                desc->setInk(QColor(255, 255, 255, 220));
                desc->setText(Transloco::tr(entry.desc));
                card->column()->addWidget(desc);
            }
            card->setAccessibleName(title->text());
            // The fixed height keeps all cells equal, whatever their texts; what does not fit is
            // cut inside the labels. This is why the margins and spacing matter in the narrow
            // layout.
            card->setFixedHeight(geometry.cellHeight);
            connect(card, &QAbstractButton::clicked, this,
                    guarded([cubit, i] { cubit->openLearningOption(i); }));
            // With two columns, indices 0 and 1 fill the first row and 2 and 3 the second.
            grid->addWidget(card, i / geometry.columns, i % geometry.columns);
        }
        left->addLayout(grid);
    };

    auto addPathOverview = [&](QVBoxLayout *column) {
        auto *card = new DashboardCard(u"learningPathCard"_s, true);
        auto *calibrating =
            lines(u"calibratingCard"_s, {{.bold = true}, {.pointDelta = -1, .muted = true}});
        calibrating->setSign(Icon::explore, QColor(0x8B5CF6));
        auto *row = new QHBoxLayout;
        row->setSpacing(14);
        auto *ring = new LevelRing;
        ring->setObjectName(u"levelRing"_s);
        auto *pathLines = lines(u"pathLines"_s, {{.pointDelta = -1, .muted = true},
                                                 {.pointDelta = 1, .bold = true},
                                                 {.pointDelta = -1, .muted = true}});
        row->addWidget(ring);
        row->addWidget(pathLines, 1);
        auto *stepper = new LevelStepper;
        // Ring, texts and stepper share one container so that a single call hides them all while
        // the placement is pending.
        auto *body = new QWidget;
        auto *bodyLayout = new QVBoxLayout(body);
        bodyLayout->setContentsMargins(0, 0, 0, 0);
        bodyLayout->addLayout(row);
        bodyLayout->addWidget(stepper);
        card->column()->addWidget(calibrating);
        card->column()->addWidget(body);
        // The card stays enabled during a pending placement, so the handler asks for the state at
        // the time of the click and does nothing then. A value captured when the card was built
        // would be out of date.
        connect(card, &QAbstractButton::clicked, this, guarded([cubit] {
                    if (!cubit->state().placementPending) cubit->showRoadmap();
                }));
        column->addWidget(card);
        _updaters.push_back([=](const DashboardState &s) {
            // The two parts are shown in turn, never together. The hidden one is still filled
            // below, so it is current at the moment it appears.
            calibrating->setVisible(s.placementPending);
            body->setVisible(!s.placementPending);
            calibrating->setText(
                Transloco::tr("dashboard.learning_path_card.calibrating_title") + u"\n"_s +
                Transloco::tr("dashboard.learning_path_card.calibrating_subtitle"));
            // One set of figures feeds the ring, the texts and the stepper, so they cannot
            // disagree. The overall numbers count the whole path from A1 to C1, the others the
            // current level only.
            const DashboardRules::PathOverview o =
                DashboardRules::pathOverview(s.roadmap.roadmap, s.cefrLevel);
            const QString levelLabel =
                CefrLevel(static_cast<CefrLevel::Value>(o.levelIndex)).label();
            ring->set(o.ringFraction, DashboardRules::levelColor(o.levelIndex), levelLabel);
            pathLines->setText(Transloco::tr("dashboard.learning_path_card.subtitle") + u"\n"_s +
                               Transloco::tr("dashboard.learning_path_card.step_title",
                                             {{"current", QString::number(o.completedInLevel)},
                                              {"total", QString::number(o.stepsPerLevel)}}) +
                               u"\n"_s +
                               Transloco::tr("dashboard.learning_path_card.lessons_meta",
                                             {{"current", QString::number(o.overallCurrent)},
                                              {"total", QString::number(o.overallTotal)},
                                              {"from", "A1"},
                                              {"to", "C1"}}));
            stepper->set(o.levelIndex);
            // While a click would do nothing, the Tab key should not stop at the card either. The
            // focus returns with the first state in which the placement is no longer pending.
            card->setFocusPolicy(s.placementPending ? Qt::NoFocus : Qt::StrongFocus);
        });
    };

    auto addGoalCard = [&](QVBoxLayout *column) {
        auto *card = new DashboardCard(u"goalProgressCard"_s, true);
        auto *title = lines(u"goalTitle"_s, {{.bold = true}, {.pointDelta = -1, .muted = true}});
        auto *bar = new FillBar;
        card->column()->addWidget(title);
        card->column()->addWidget(bar);
        connect(card, &QAbstractButton::clicked, this, guarded([cubit] { cubit->showRoadmap(); }));
        column->addWidget(card);
        _updaters.push_back([=](const DashboardState &s) {
            const DashboardRules::GoalProgress goal =
                DashboardRules::goalProgress(s.roadmap.roadmap, s.cefrLevel);
            // Percentage and bar come from the same GoalProgress, so the number and the fill
            // change together.
            title->setText(Transloco::tr("progress.goal_reach", {{"level", goal.goalLabel}}) +
                           u"\n"_s + Transloco::tr("progress.overall_progress") + u"  "_s +
                           QString::number(goal.percent) + u"%"_s);
            bar->set(goal.fraction, QColor(0x22D3EE));
        });
    };

    auto addMemoryCard = [&](QVBoxLayout *column) {
        auto *card = new DashboardCard(u"memoryCard"_s, false);
        auto *title = lines(u"memoryTitle"_s, {{.bold = true}});
        title->setText(Transloco::tr("dashboard.memory_card.title") + u" \u00B7 "_s +
                       Transloco::tr("dashboard.memory_card.timeframe"));
        auto *figures = lines(u"memoryFigures"_s, {{}});
        auto *forecastTitle = lines(u"forecastTitle"_s, {{.pointDelta = -1, .muted = true}});
        forecastTitle->setText(Transloco::tr("dashboard.memory_card.forecast_title"));
        auto *bars = new ForecastBars;
        for (QWidget *w : {static_cast<QWidget *>(title), static_cast<QWidget *>(figures),
                           static_cast<QWidget *>(forecastTitle), static_cast<QWidget *>(bars)})
            card->column()->addWidget(w);
        column->addWidget(card);
        _coachBoxes.insert(u"flashcardStats"_s, card);
        _updaters.push_back([=](const DashboardState &s) {
            // Three cases are told apart: figures being followed but not here yet show an
            // ellipsis, figures that are not followed show the defaults, and otherwise the real
            // values appear. Without the first case a learner would see zeros for a moment.
            const bool waiting = s.statsFollowed && !s.stats;
            const VocabularyStats stats = s.stats.value_or(VocabularyStats{});
            figures->setText(waiting
                                 ? u"\u2026"_s
                                 : QString::number(stats.retentionPercent) + u"% "_s +
                                       Transloco::tr("dashboard.memory_card.retention") + u"   "_s +
                                       QString::number(stats.masteredCount) + u" "_s +
                                       Transloco::tr("dashboard.memory_card.mastered") + u"   "_s +
                                       QString::number(stats.learningCount) + u" "_s +
                                       Transloco::tr("dashboard.memory_card.learning"));
            const QList<qint64> forecast(stats.dueForecast.cbegin(), stats.dueForecast.cend());
            // Without figures an empty forecast is passed, whatever the default VocabularyStats
            // holds, and forecastBarHeights turns it into the seven heights.
            bars->set(DashboardRules::forecastBarHeights(s.stats ? forecast : QList<qint64>{}));
        });
    };

    auto addBadgesCard = [&](QVBoxLayout *column) {
        auto *card = new DashboardCard(u"badgesCard"_s, false);
        auto *header = lines(u"badgesHeader"_s, {{.bold = true}});
        header->setSign(Icon::emojiEvents, QColor(0x4F46E5));
        auto *chips = new QHBoxLayout;
        QList<BadgeChip *> chipLabels;
        // The chips are made in the order of knownBadges, and the updater looks up each spec in
        // that same list by the chip's index. The two loops must go on using one list.
        for (const DashboardRules::BadgeSpec &spec : DashboardRules::knownBadges()) {
            auto *chip = new BadgeChip(u"badgeChip_"_s + spec.id, badgeIcon(spec.id));
            chip->setToolTip(Transloco::tr(u"dashboard.badges."_s + spec.id + u".name"_s));
            chips->addWidget(chip);
            chipLabels.append(chip);
        }
        card->column()->addWidget(header);
        card->column()->addLayout(chips);
        column->addWidget(card);
        _updaters.push_back([=](const DashboardState &s) {
            // The count covers each distinct earned id, known or not, so it can be higher than the
            // number of lit chips. The total of 6 is written out here and has to follow when the
            // table of known badges changes.
            header->setText(
                Transloco::tr("dashboard.badges.title") + u"   "_s +
                QString::number(DashboardRules::earnedBadgeCount(s.progress.earnedBadges)) +
                u"/6"_s);
            QSet<QString> earned;
            for (const Badge &badge : s.progress.earnedBadges) earned.insert(badge.badgeId);
            for (int i = 0; i < chipLabels.size(); ++i) {
                const DashboardRules::BadgeSpec &spec = DashboardRules::knownBadges().at(i);
                // A badge that was not earned is drawn in the muted colour of the current theme,
                // which the chip then tints. It is read anew for each state.
                const bool has = earned.contains(spec.id);
                chipLabels[i]->set(has, has ? spec.color : mutedColor());
            }
        });
    };

    auto addQuotaCard = [&](QVBoxLayout *column) {
        auto *card = new DashboardCard(u"quotaCard"_s, false);
        auto *title = lines(u"quotaTitle"_s, {{.bold = true}});
        title->setText(Transloco::tr("quota.usage_card.title"));
        auto *line = lines(u"quotaLine"_s, {{}});
        auto *bar = new FillBar;
        bar->setObjectName(u"quotaBar"_s);
        auto *support = label(u"quotaSupport"_s, 0, false, true);
        support->setText(Transloco::tr("quota.usage_card.support"));
        for (QWidget *w : {static_cast<QWidget *>(title), static_cast<QWidget *>(line),
                           static_cast<QWidget *>(bar), static_cast<QWidget *>(support)})
            card->column()->addWidget(w);
        column->addWidget(card);
        _updaters.push_back([=](const DashboardState &s) {
            const DashboardRules::QuotaUsage usage = DashboardRules::quotaUsage(s.quota);
            // The colour is chosen at each update, so after a theme change the bar takes the right
            // one with the next state.
            const QColor color = DashboardRules::quotaColor(usage.exceeded, Theme::isDark());
            line->setText(Transloco::tr(usage.exceeded ? "quota.usage_card.disabled"
                                                       : "quota.usage_card.ai_usage") +
                          u"  "_s + QString::number(usage.percent) + u"%"_s);
            bar->set(usage.fraction, color);
            // The note about support belongs only to an exceeded quota; while hidden it takes no
            // room, so the card grows when it appears.
            support->setVisible(usage.exceeded);
        });
    };

    auto addInspiration = [&](QVBoxLayout *column) {
        auto *card = new DashboardCard(u"dailyInspirationCard"_s, false);
        auto *title = lines(u"inspirationTitle"_s, {{.pointDelta = -1, .bold = true}});
        title->setSign(Icon::wbTwilight, QColor(0xF59E0B));
        title->setText(Transloco::tr("dashboard.daily_inspiration.title").toUpper());
        auto *quote = lines(u"inspirationQuote"_s, {{}});
        quote->setWrapped(3);
        // Changing the font after setWrapped is fine, because the label drops its measurements on
        // a font change. The copy starts from the label's own font, so just the slant differs.
        QFont font = quote->font();
        font.setItalic(true);
        quote->setFont(font);
        quote->setText(u"\u201C"_s + Transloco::tr("dashboard.daily_inspiration.quote") +
                       u"\u201D"_s);
        card->column()->addWidget(title);
        card->column()->addWidget(quote);
        column->addWidget(card);
    };

    auto addWordOfTheDay = [&](QVBoxLayout *column) {
        auto *card = new DashboardCard(u"wordOfTheDayCard"_s, false);
        auto *header = lines(u"wordHeader"_s, {{.pointDelta = -1, .bold = true, .muted = true}});
        header->setSign(Icon::autoAwesome, QColor(0x8B5CF6));
        header->setText(Transloco::tr("dashboard.word_of_the_day.title"));
        auto *row = new QHBoxLayout;
        auto *word = lines(u"wordText"_s, {{.bold = true}}, 20);
        word->setWrapped(2);
        auto *speak = new VamuButton(QString(), VamuButton::Variant::Filled);
        speak->setObjectName(u"pronounceButton"_s);
        speak->setIcon(Icon::volumeUp);
        speak->setAccessibleName(Transloco::tr("dashboard.word_of_the_day.title"));
        connect(speak, &QAbstractButton::clicked, this,
                guarded([cubit] { cubit->pronounceWord(); }));
        row->addWidget(word, 1);
        row->addWidget(speak);
        // The details have no fixed number of lines: IPA and example can be missing and the
        // meaning can be long. A wrapping label is used here for that reason, at the cost of being
        // measured by the layout.
        auto *details = label(u"wordDetails"_s);
        card->column()->addWidget(header);
        card->column()->addLayout(row);
        card->column()->addWidget(details);
        column->addWidget(card);
        _updaters.push_back([=](const DashboardState &s) {
            const bool shown = s.word.has_value();
            word->setVisible(shown);
            speak->setVisible(shown);
            // Without a word only the details label remains and tells loading, an ellipsis, from
            // having none. The return also protects the code below, which reads the word without
            // asking again.
            if (!shown) {
                details->setText(s.wordLoading ? u"\u2026"_s
                                               : Transloco::tr("dashboard.word_of_the_day.empty"));
                return;
            }
            word->setText(s.word->word);
            // This list hides the helper function of the same name until the end of the closure,
            // so a label cannot be made with `lines` in here.
            QStringList lines;
            if (s.word->ipa && !s.word->ipa->isEmpty())
                lines.append(DashboardRules::ipaText(*s.word->ipa));
            QString meaning = s.word->translation;
            // The part of speech is put in front when there is one, so a noun reads "[noun]
            // house". An empty string counts as missing, for it and for the IPA alike.
            if (s.word->partOfSpeech && !s.word->partOfSpeech->isEmpty())
                meaning = u"["_s + *s.word->partOfSpeech + u"] "_s + meaning;
            lines.append(meaning);
            if (!s.word->examples.isEmpty()) lines.append(s.word->examples.first());
            details->setText(lines.join(u"\n"_s));
        });
    };

    // Order of each layout.
    if (mobile) {
        // The narrow layout leaves out the path overview, the memory card, the inspiration and the
        // word of the day. It also shows the roadmap before the tutor, the order in which its tour
        // visits them.
        addRoadmapCard();
        addTutorCard();
        addLearningGrid();
        addGoalCard(left);
        addBadgesCard(left);
        addQuotaCard(left);
    } else {
        // On the tablet `right` is the main column, so these cards follow below the learning grid,
        // and the word of the day is not built. On the desktop they fill the side column.
        addTutorCard();
        addRoadmapCard();
        addLearningGrid();
        addPathOverview(right);
        if (_class == DashboardRules::WidthClass::desktop) {
            addMemoryCard(right);
            addBadgesCard(right);
            addQuotaCard(right);
            addInspiration(right);
            addWordOfTheDay(right);
        } else {
            addBadgesCard(right);
            addQuotaCard(right);
            addInspiration(right);
            addMemoryCard(right);
        }
    }
    // The stretch at the end takes up the height a tall window has left over and keeps the cards
    // at their own size at the top. When both names mean one column, a second stretch is avoided.
    left->addStretch(1);
    if (right != left) right->addStretch(1);
    // Filled before the scroll area takes the content, so that the layout is worked out at the
    // window's size with the cards' own texts, not once more for placeholders.
    const DashboardState &state = _cubit.state();
    for (const auto &update : _updaters) update(state);
    // A scroll area expects the widget's layout to be in place before it receives it. It also
    // deletes the widget it held before, which ends the life of all cards of the previous build.
    _scroll->setWidget(content);
    content->setAutoFillBackground(false);
    centreContent();

    if (mobile) {
        _bottomBar = new FloatingBar;
        // The bar is made after the scroll area and belongs to the page itself, so it lies above
        // the cards and does not scroll with them.
        _bottomBar->setParent(this);
        auto *bar = new QHBoxLayout(_bottomBar);
        struct Item {
            Icon icon;
            const char *name;
            QStringView location;
        };
        const Item items[] = {{Icon::home, "nav.home", RoutePaths::kDashboard},
                              {Icon::timeline, "nav.roadmap", RoutePaths::kRoadmap},
                              {Icon::settings, "nav.settings", RoutePaths::kSettings}};
        for (const Item &item : items) {
            auto *button = new VamuButton(QString(), VamuButton::Variant::Text);
            button->setIcon(item.icon);
            // The first character of the location is dropped, which turns a path such as
            // "/settings" into the name "navItem_settings".
            button->setObjectName(u"navItem_"_s + item.location.mid(1).toString());
            button->setAccessibleName(Transloco::tr(item.name));
            button->setCheckable(true);
            button->setChecked(item.location == RoutePaths::kDashboard);
            // The click handler keeps its own string, so it does not depend on the view in the
            // local table.
            const QString location = item.location.toString();
            connect(button, &QAbstractButton::clicked, this,
                    guarded([cubit, location] { cubit->goTo(location); }));
            bar->addWidget(button);
        }
        // The bar is placed by hand, as no layout manages it: 20 from the sides and, with a height
        // of 64 starting 84 above the foot, 20 from the bottom. A page 400 wide gives a bar of
        // 360. The render method uses the same figures and has to be kept in step.
        _bottomBar->setGeometry(20, height() - 84, std::max(0, width() - 40), 64);
        // A child added to a window that is already visible stays hidden until it is shown
        // explicitly.
        _bottomBar->show();
        _coachBoxes.insert(u"bottomNav"_s, _bottomBar);
    }
    renderDialogs(state);
}

void DashboardPage::centreContent() {
    if (!_outer) return;
    // Centred, and at most 1440 wide beside the shell (from 900 on), else 1280.
    const int limit = windowWidth() >= 900 ? 1440 : 1280;
    // On a viewport of 1800 beside the shell the margin is (1800 - 1440) / 2 = 180 on each side.
    // On one of 1200 the difference is negative and the layout's own margin is used, 24 on the
    // wide layouts and 0 on the narrow one.
    const int side = std::max(_sideMargin, (_scroll->viewport()->width() - limit) / 2);
    const QMargins margins = _outer->contentsMargins();
    // Setting margins makes the layout work itself out again, so it is done only when they change.
    // Top and bottom are passed back as they are, since rebuild chose them for the width class.
    if (margins.left() != side)
        _outer->setContentsMargins(side, margins.top(), side, margins.bottom());
}

void DashboardPage::render(const DashboardState &state) {
    // The updaters are independent of one another and run in the order the cards were built. The
    // bar is placed again afterwards because it does not follow the page's size by itself.
    for (const auto &update : _updaters) update(state);
    if (_bottomBar) _bottomBar->setGeometry(20, height() - 84, std::max(0, width() - 40), 64);
    renderDialogs(state);
}

QList<CoachTarget> DashboardPage::buildCoachTargets() {
    // The width class is read again now: the window may have changed since the page opened.
    const bool mobile =
        DashboardRules::widthClassFor(windowWidth()) == DashboardRules::WidthClass::mobile;
    QList<CoachTarget> targets;
    for (const DashboardRules::CoachStop &stop : DashboardRules::coachStops(mobile)) {
        // A stop whose card is not in the present layout is skipped without a trace, so the list
        // of stops may name more than was built. The lookup returns null for such an id.
        QWidget *box = _coachBoxes.value(stop.id);
        if (!box) continue;
        targets.append(coachTarget(stop.above ? CoachAlign::Top : CoachAlign::Bottom,
                                   Transloco::tr(stop.bodyKey), stop.id, box,
                                   CoachShape::RoundedRect, Transloco::tr(stop.titleKey), stop.last,
                                   DashboardRules::kCoachStopRadius));
    }
    return targets;
}

void DashboardPage::renderDialogs(const DashboardState &state) {
    DashboardCubit *cubit = &_cubit;
    // The three dialogs follow one pattern: compare the state with what is shown, finish the old
    // dialog, note the new value, then open a dialog if there is something to show. States that
    // leave the value alone touch nothing, so an open dialog survives them.
    if (state.accountAdvice != _adviceShown) {
        if (_adviceDialog) _adviceDialog->finish(std::nullopt);
        _adviceShown = state.accountAdvice;
        if (state.accountAdvice) {
            AlertDialog::Content content;
            content.title = Transloco::tr("dashboard.account_advisor.title");
            content.body = Transloco::tr("dashboard.account_advisor.message",
                                         {{"providers", *state.accountAdvice}});
            content.actions = {{Transloco::tr("dashboard.account_advisor.dismiss"), u"dismiss"_s,
                                VamuButton::Variant::Text}};
            _adviceDialog = AlertDialog::show(this, content, [cubit](std::optional<QString> value) {
                guardSlot(kDashboardPageComponent, [&] {
                    // When the advice has already left the state, the dialog is being closed
                    // because of that and not by the user. Returning here keeps the callback from
                    // answering a question that is no longer open.
                    if (!cubit->state().accountAdvice) return;
                    // Only the button gives this value. Any other way of closing counts as putting
                    // the advice away without dismissing it, which the cubit handles separately.
                    if (value == u"dismiss"_s)
                        cubit->dismissAccountAdvice();
                    else
                        cubit->closeAccountAdvice();
                });
            });
            _adviceDialog->setObjectName(u"accountAdvisorDialog"_s);
        }
    }
    if (state.unlockedBadge != _unlockShown) {
        if (_unlockDialog) _unlockDialog->finish(std::nullopt);
        _unlockShown = state.unlockedBadge;
        if (state.unlockedBadge) {
            const DashboardRules::BadgeSpec spec = DashboardRules::badgeSpec(*state.unlockedBadge);
            // The texts are looked up under the spec's id and not under the one from the state, so
            // name, description and accent come from the same spec.
            const QString base = u"dashboard.badges."_s + spec.id;
            AlertDialog::Content content;
            content.title = Transloco::tr("dashboard.badges.unlocked");
            content.titleEmoji = u"\U0001F3C6"_s;
            content.body =
                Transloco::tr(base + u".name"_s) + u"\n"_s + Transloco::tr(base + u".desc"_s);
            content.accent = spec.color;
            content.actions = {{Transloco::tr("dashboard.badges.nice"), u"nice"_s,
                                VamuButton::Variant::Filled, QColor(0x4F46E5)}};
            const QString id = *state.unlockedBadge;
            _unlockDialog = AlertDialog::show(this, content, [cubit, id](std::optional<QString>) {
                guardSlot(kDashboardPageComponent, [&] {
                    // The id is compared because the dialog may be finished in favour of the next
                    // badge. By then the state names the new one, and the old dialog's answer must
                    // not close it.
                    if (cubit->state().unlockedBadge == id) cubit->closeUnlockDialog();
                });
            });
            _unlockDialog->setObjectName(u"badgeUnlockDialog"_s);
        }
    }
    // The handle tells one congratulation from the next even when their texts are equal, so two
    // alike in a row open two dialogs. Zero stands for none, so a real handle has to be different
    // from zero.
    const quint64 handle = state.motivation ? state.motivation->handle : 0;
    if (handle != _motivationShown) {
        // Only this pop-up's own dialog is closed, whatever else lies on top.
        if (_motivationDialog) _motivationDialog->finish(std::nullopt);
        _motivationShown = handle;
        if (state.motivation) {
            const DashboardRules::Motivation &m = state.motivation->motivation;
            AlertDialog::Content content;
            content.title = m.title;
            content.titleEmoji = m.type == DashboardRules::Motivation::Type::streakMilestone
                                     ? u"\U0001F525"_s
                                     : u"\u2B50"_s;
            content.body = m.message;
            content.accent = motivationAccent(m.type);
            content.actions = {
                {u"Awesome!"_s, u"ok"_s, VamuButton::Variant::Filled, motivationAccent(m.type)}};
            _motivationDialog =
                AlertDialog::show(this, content, [cubit, handle](std::optional<QString>) {
                    // The dialog answers with its own handle, captured when it was opened, so the
                    // cubit can tell which congratulation was closed, even if a newer one has
                    // taken its place.
                    guardSlot(kDashboardPageComponent, [&] { cubit->dismissMotivation(handle); });
                });
            _motivationDialog->setObjectName(u"motivationDialog"_s);
            _motivationDialog->setDismissible(false);
        }
    }
}

#include "moc_dashboard_page.cpp"
