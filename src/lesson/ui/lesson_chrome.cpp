/*
 * Builds the navigation parts around a lesson: a header with a back button and titles, a card for
 * the current step that opens a bottom-sheet menu of steps, and a sidebar listing the same steps.
 * Progress comes in through setSteps as the current step plus the completed list; the navigation
 * bar keeps a copy so that it can build a menu when one is asked for. Menu and sidebar share one
 * row builder, which leaves the lock state on the row as a property that the click wiring reads
 * back. Choices go out through callbacks, so nothing here changes the lesson itself. The dark flag
 * is fixed at construction and passed down to the painted pieces.
 */
#include "lesson/ui/lesson_chrome.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "core/slot_guard.h"
#include "frame/i18n/transloco.h"
#include "lesson/lesson_step_display.h"
#include "lesson/ui/lesson_style.h"
#include "lesson/ui/lesson_surfaces.h"
#include "roadmap/ui/roadmap_painted.h"
#include "ui/frame_button.h"
#include "ui/glass_container.h"
#include "ui/painting/box_shadow.h"
#include "ui/style/frame_tokens.h"
#include "ui/style/theme.h"
#include "ui/window_overlay.h"

using namespace Qt::StringLiterals;
namespace L = LessonStyle;
namespace D = LessonStepDisplay;

namespace {

// Margins and spacing are set explicitly because a new Qt layout otherwise takes its defaults from
// the style. The layout is installed on `owner`, so a caller holding just the layout can get the
// widget back through parentWidget(), as the menu sheet does with its titles.
QVBoxLayout *column(QWidget *owner, QMargins margins = {}, int spacing = 0) {
    auto *layout = new QVBoxLayout(owner);
    layout->setContentsMargins(margins);
    layout->setSpacing(spacing);
    return layout;
}

QString nameOf(LessonStep step) { return Transloco::tr(D::nameKey(step)); }

// The small letter-spaced capitals above titles.
QLabel *overline(const QString &text, const QColor &color) {
    // The text is not upper-cased here; callers pass it in capitals already. It may be empty at
    // first, as in the header and the card, which fill it in later.
    auto *label = makeText(text, sans(L::kLabelSize, 800, L::kLabelSpacing), color, false);
    return label;
}

// The seven pips of the card, or the seven segments of the menu; the current one glows.
class StepBar final : public QWidget {
public:
    // Both kinds share the same painting; the kind picks the height, the gap and the rule for
    // which boxes count as filled.
    enum class Kind { pips, segments };
    StepBar(Kind kind, bool dark) : _kind(kind), _dark(dark) {
        // Lets a press on the bar reach the widget beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        const int height = kind == Kind::pips ? L::kPipHeight : L::kSegmentHeight;
        // Room for the glow above and below.
        setFixedHeight(height + 2 * kGlow);
        // The bar has no layout and no size hint of its own, so it takes the width it is given and
        // paintEvent divides that.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // Takes a count, not the completed steps themselves, so the fill rules know how many are done
    // but not which ones. The values are used at the next paint, which update() schedules.
    void setSteps(int currentIndex, int completedCount) {
        _current = currentIndex;
        _completed = completedCount;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        // Qt does not support exceptions leaving an event handler, so a failure here ends this
        // paint early instead of spreading into the event loop.
        try {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            const bool pips = _kind == Kind::pips;
            const int gap = pips ? L::kPipGap : L::kSegmentGap;
            const qreal height = pips ? L::kPipHeight : L::kSegmentHeight;
            // What remains after the gaps is shared equally. With seven steps, a gap of 4 and a
            // 304 px wide bar, each box gets (304 - 24) / 7 = 40 px. The division is in floating
            // point so that the last box ends at the right edge without rounding drift.
            const qreal width =
                (static_cast<qreal>(this->width()) - gap * (D::kStepCount - 1)) / D::kStepCount;
            const QColor accent = L::accent(_dark);
            for (int i = 0; i < D::kStepCount; ++i) {
                const QRectF box(i * (width + gap), kGlow, width, height);
                const bool current = i == _current;
                const bool filled = pips ? D::isPipFilled(i, _current, _completed)
                                         : D::isSegmentFilled(i, _current, _completed);
                QColor color = L::track(_dark);
                // The current step is tested first, so it keeps the full accent and the glow even
                // when it also counts as filled. The shadow is painted before the box so that the
                // fill lies on top of it.
                if (current) {
                    color = accent;
                    BoxShadow::paint(painter, box, height / 2,
                                     {{withOpacity(accent, 0.55), {0, 0}, kGlow * 2.0, 0}});
                } else if (filled) {
                    color = withOpacity(accent, L::kPipFilledStrength);
                }
                // A radius of half the height gives fully rounded ends.
                QPainterPath shape;
                shape.addRoundedRect(box, height / 2, height / 2);
                painter.fillPath(shape, color);
            }
        } catch (...) {
        }
    }

private:
    // Used for the extra widget height, the vertical offset of the boxes and the size of the glow.
    // The three belong together: a larger glow without more height would be clipped at the
    // widget's edge.
    static constexpr int kGlow = 4;
    Kind _kind;
    bool _dark;
    int _current = 0;
    int _completed = 0;
};

// A step's status face: a green check, its number (accent or muted), or a padlock.
class StepBadge final : public QWidget {
public:
    // `number` is the one-based position shown to the user; the completed and locked faces draw an
    // icon and ignore it.
    StepBadge(D::Badge face, int number, int size, int radius, bool dark)
        : _face(face), _number(number), _radius(radius), _dark(dark) {
        setFixedSize(size, size);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // The shared object name and the `face` property let a badge be found and its state read
        // from outside, although the class is local to this file.
        setObjectName(u"stepBadge"_s);
        setProperty("face", static_cast<int>(face));
    }

protected:
    void paintEvent(QPaintEvent *) override {
        try {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            // Moves the outline half a pixel inward; drawn right on the widget's edge, half of the
            // stroke would be cut off.
            const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
            QPainterPath shape;
            shape.addRoundedRect(box, _radius, _radius);
            const QColor accent = L::accent(_dark);
            // The icon takes 55% of the badge and is centred: a 40 px badge gets a 22 px icon, 9
            // px from each side.
            const qreal icon = width() * 0.55;
            const QRectF iconBox((width() - icon) / 2, (height() - icon) / 2, icon, icon);
            // The icon faces return from inside the switch, while the number faces break and go on
            // to the text below. A case that breaks must therefore leave the pen in the colour
            // meant for the number.
            switch (_face) {
                case D::Badge::completed:
                    painter.fillPath(shape, L::kDone);
                    Icons::paint(painter, Icon::check, iconBox, Tokens::kWhite);
                    return;
                case D::Badge::locked:
                    painter.fillPath(shape, L::track(_dark));
                    // The padlock is drawn 2 px smaller on each side than the check, so 18 px
                    // instead of 22 in a 40 px badge.
                    Icons::paint(painter, Icon::lock, iconBox.adjusted(2, 2, -2, -2),
                                 L::textMuted(_dark));
                    return;
                case D::Badge::current:
                    painter.fillPath(shape, withOpacity(accent, _dark ? 0.22 : 0.12));
                    painter.setPen(QPen(withOpacity(accent, 0.6), 1.2));
                    painter.drawPath(shape);
                    // Replaces the translucent outline pen, which would otherwise colour the
                    // number too.
                    painter.setPen(accent);
                    break;
                case D::Badge::plain:
                    painter.fillPath(shape, L::track(_dark));
                    painter.setPen(L::textMuted(_dark));
                    break;
            }
            // The number scales with the badge: 40 px gives 16.8, rounded to a font size of 17.
            painter.setFont(sans(qRound(width() * 0.42), 800));
            painter.drawText(rect(), Qt::AlignCenter, QString::number(_number));
        } catch (...) {
        }
    }

private:
    D::Badge _face;
    int _number;
    int _radius;
    bool _dark;
};

// The colour functions run long after this call returns, whenever the button needs its look, so
// they capture plain values and no references. For the current row they ignore hovering, which
// keeps its highlight steady.
FrameButton::Look rowLook(bool current, bool dark, qreal radius, QMargins padding) {
    FrameButton::Look look;
    const QColor accent = L::accent(dark);
    look.fill = [current, dark, accent](const AppTheme &, bool hovered) {
        if (current) return withOpacity(accent, dark ? 0.18 : 0.10);
        return hovered ? L::rowHover(dark) : QColor(Qt::transparent);
    };
    look.border = [current, accent](const AppTheme &, bool) {
        return current ? withOpacity(accent, 0.55) : QColor(Qt::transparent);
    };
    look.radius = radius;
    look.padding = padding;
    look.spacing = 12;
    look.fadeWhenDisabled = false;
    return look;
}

// Half the size as radius turns the square button into a circle. Hovering keeps the glass colour
// but makes it fully opaque. The button is returned without a parent, so the caller has to put it
// into a layout.
FrameButton *circleButton(Icon icon, int size, int iconSize, bool dark, const QString &name) {
    FrameButton::Look look;
    look.fill = [dark](const AppTheme &, bool hovered) {
        return hovered ? withOpacity(L::glassFill(dark), 1.0) : L::glassFill(dark);
    };
    look.border = [dark](const AppTheme &, bool) { return L::glassBorder(dark); };
    look.radius = size / 2.0;
    look.padding = {};
    auto *button = new FrameButton(look);
    button->setObjectName(name);
    button->setFixedSize(size, size);
    button->add(
        new FrameIcon(icon, iconSize, [dark](const AppTheme &) { return L::textStrong(dark); }), 0,
        Qt::AlignCenter);
    return button;
}

// One step of the menu sheet or of the sidebar.
FrameButton *stepRow(LessonStep step, LessonStep current, const QList<LessonStep> &completed,
                     bool dark, bool menu) {
    // Zero-based; the badge shows index + 1.
    const int index = D::indexOf(step);
    const bool isCurrent = step == current;
    const bool isCompleted = completed.contains(step);
    const bool locked = D::isLocked(completed, index);
    // Menu and sidebar choose the badge by separate rules, so the same step may show a different
    // face in each.
    const D::Badge face = menu ? D::menuBadge(isCompleted, isCurrent, locked)
                               : D::sidebarBadge(isCompleted, isCurrent, locked);
    auto *row =
        new FrameButton(rowLook(isCurrent, dark, menu ? L::kMenuRowRadius : L::kSidebarRowRadius,
                                menu ? QMargins(12, 10, 14, 10) : QMargins(10, 8, 10, 8)));
    row->setObjectName(u"stepRow_"_s + lessonStepName(step));
    // A locked row is marked but not disabled, because its click still has to reach the callback
    // for locked steps. Both lists read this property when they connect the row, so the badge and
    // the click behaviour come from the same decision.
    row->setProperty("locked", locked);
    row->setAccessibleName(nameOf(step));
    const int badge = menu ? L::kMenuBadge : L::kSidebarBadge;
    row->add(new StepBadge(face, index + 1, badge,
                           menu ? L::kMenuBadgeRadius : L::kSidebarBadgeRadius, dark));
    auto *texts = new QWidget;
    auto *textColumn = column(texts, {}, 2);
    // The current step keeps the strong colour even if it counts as locked.
    const QColor nameColor = locked && !isCurrent ? L::textMuted(dark) : L::textStrong(dark);
    // The current row says that it is the current step in place of its usual description.
    const QString subtitle =
        Transloco::tr(isCurrent ? u"progress_bar_subtitle.current_step"_s : D::subtitleKey(step));
    if (menu) {
        textColumn->addWidget(
            makeText(nameOf(step), sans(L::kMenuRowNameSize, 600), nameColor, false));
        textColumn->addWidget(makeText(subtitle, sans(13, 500),
                                       isCurrent ? L::accent(dark) : L::textMuted(dark), false));
    } else {
        auto *name = new ElidedLabel(nameOf(step), sans(L::kSidebarNameSize, 600), nameColor);
        auto *sub = new ElidedLabel(subtitle, sans(L::kSidebarSubtitleSize, 500),
                                    isCurrent ? L::accent(dark) : L::textMuted(dark));
        textColumn->addWidget(name);
        textColumn->addWidget(sub);
    }
    row->add(texts, 1);
    if (menu) {
        // A locked step shows a dash where the reward would be; an open step with a nominal value
        // of 10 shows "+10 XP".
        const QString xp =
            locked ? u"\u2014"_s : u"+"_s + QString::number(D::nominalXp(step)) + u" XP"_s;
        auto *xpLabel = makeText(
            xp, sans(13, 700),
            locked ? L::textMuted(dark) : (isCurrent ? L::accent(dark) : L::textBody(dark)), false);
        xpLabel->setObjectName(u"stepXp"_s);
        row->add(xpLabel);
        if (isCurrent)
            row->add(new FrameIcon(Icon::chevronRight, 20,
                                   [dark](const AppTheme &) { return L::accent(dark); }));
    }
    return row;
}

}  // namespace

// --- LessonHeaderBar ---------------------------------------------------------------------------

LessonHeaderBar::LessonHeaderBar(bool dark, std::function<void()> onBack, QWidget *parent)
    : QWidget(parent), _dark(dark) {
    setObjectName(u"lessonHeaderBar"_s);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(L::kHeaderSide, L::kHeaderVertical, L::kHeaderSide, L::kHeaderVertical);
    row->setSpacing(Tokens::Space::kM);
    _back = circleButton(Icon::arrowBack, L::kCircleButton, L::kCircleIcon, dark,
                         u"lessonBackButton"_s);
    _back->setAccessibleName(Transloco::tr("common.back"));
    // The callback is moved into the connection, which ends with this widget. The check is needed
    // because calling an empty std::function throws; without a callback the click does nothing.
    connect(_back, &QAbstractButton::clicked, this, [onBack = std::move(onBack)] {
        guardSlot(u"LessonFlow", [&] {
            if (onBack) onBack();
        });
    });
    row->addWidget(_back);
    auto *texts = new QWidget;
    // Kept as a member because setLesson adds the name below the label later on.
    _texts = column(texts, {}, 2);
    _label = overline(QString(), L::accent(dark));
    _label->setObjectName(u"lessonLabel"_s);
    _texts->addWidget(_label);
    row->addWidget(texts, 1);
    // Balances the back button on the left, so that the text column is not pushed off centre.
    row->addSpacing(L::kCircleButton);
}

// If the translated word is "Lesson", the languages "en" and "de" give "LESSON · EN → DE".
QString LessonHeaderBar::labelText(const QString &sourceLanguage, const QString &targetLanguage) {
    return Transloco::tr("lesson_flow.lesson").toUpper() + u" \u00B7 "_s +
           sourceLanguage.toUpper() + u" \u2192 "_s + targetLanguage.toUpper();
}

void LessonHeaderBar::setLesson(const QString &name, const QString &sourceLanguage,
                                const QString &targetLanguage) {
    _label->setText(labelText(sourceLanguage, targetLanguage));
    // The label above is refreshed on each call, but the name widget is replaced only when its
    // text changes, so repeated calls with the same lesson leave it alone.
    if (_name && _name->text() == name) return;
    // On the first call there is nothing to delete, and deleting a null pointer has no effect.
    // Later, destroying the old label also takes it out of the layout, so the column never holds
    // two names.
    delete _name;
    _name = new ElidedLabel(name, display(L::kHeaderNameSize, 700), L::textStrong(_dark));
    _name->setObjectName(u"lessonName"_s);
    _texts->addWidget(_name);
}

QString LessonHeaderBar::label() const { return _label->text(); }

// Empty until setLesson has been called, since the name widget does not exist before that.
QString LessonHeaderBar::name() const { return _name ? _name->text() : QString(); }

// --- LessonStepProgressCard --------------------------------------------------------------------

LessonStepProgressCard::LessonStepProgressCard(bool dark, std::function<void()> onMenu,
                                               QWidget *parent)
    : QWidget(parent), _dark(dark) {
    setObjectName(u"lessonStepProgressCard"_s);
    auto *outer = column(this);
    RoundedFrame *card = makeLessonCard(dark);
    outer->addWidget(card);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(20, 14, 16, 16);
    row->setSpacing(Tokens::Space::kL);
    auto *texts = new QWidget;
    auto *textColumn = column(texts, {}, 4);
    auto *pips = new StepBar(StepBar::Kind::pips, dark);
    // StepBar is local to this file, so the member holds it under a base type and setSteps casts
    // it back. That static_cast is unchecked and relies on nothing but a StepBar being stored
    // here.
    _pips = pips;
    textColumn->addWidget(_pips);
    textColumn->addSpacing(4);
    _counter = overline(QString(), L::textMuted(dark));
    _counter->setObjectName(u"stepCounter"_s);
    textColumn->addWidget(_counter);
    _name = makeText(QString(), display(L::kStepNameSize, 700), L::textStrong(dark), false);
    _name->setObjectName(u"stepName"_s);
    textColumn->addWidget(_name);
    _subtitle = makeText(QString(), sans(14, 500), L::textBody(dark), true);
    _subtitle->setObjectName(u"stepSubtitle"_s);
    textColumn->addWidget(_subtitle);
    row->addWidget(texts, 1);

    FrameButton::Look menuLook;
    menuLook.fill = [dark](const AppTheme &, bool hovered) {
        return withOpacity(L::accent(dark), hovered ? 0.20 : 0.12);
    };
    menuLook.border = [dark](const AppTheme &, bool) { return withOpacity(L::accent(dark), 0.3); };
    menuLook.radius = L::kMenuButtonRadius;
    _menu = new FrameButton(menuLook);
    _menu->setObjectName(u"lessonMenuButton"_s);
    _menu->setAccessibleName(Transloco::tr("lesson_flow.lesson_plan"));
    _menu->setFixedSize(L::kMenuButton, L::kMenuButton);
    _menu->add(
        new FrameIcon(Icon::listAlt, 22, [dark](const AppTheme &) { return L::accent(dark); }), 0,
        Qt::AlignCenter);
    connect(_menu, &QAbstractButton::clicked, this, [onMenu = std::move(onMenu)] {
        guardSlot(u"LessonFlow", [&] {
            if (onMenu) onMenu();
        });
    });
    row->addWidget(_menu, 0, Qt::AlignTop);
}

// The index is zero-based while the counter is read by people: the third step has index 2 and
// shows "STEP 3 / 7" with seven steps. The pips get the length of the completed list, so a step
// listed twice would count twice.
void LessonStepProgressCard::setSteps(LessonStep current, const QList<LessonStep> &completed) {
    const int index = D::indexOf(current);
    static_cast<StepBar *>(_pips)->setSteps(index, static_cast<int>(completed.size()));
    _counter->setText(u"STEP "_s + QString::number(index + 1) + u" / "_s +
                      QString::number(D::kStepCount));
    _name->setText(nameOf(current));
    _subtitle->setText(Transloco::tr(D::subtitleKey(current)));
}

QString LessonStepProgressCard::counterText() const { return _counter->text(); }

QString LessonStepProgressCard::stepName() const { return _name->text(); }

// --- LessonNavigationBar -----------------------------------------------------------------------

LessonNavigationBar::LessonNavigationBar(bool dark, LessonStepAction onChoose,
                                         LessonStepAction onLocked, QWidget *parent)
    : QWidget(parent), _dark(dark), _onChoose(std::move(onChoose)), _onLocked(std::move(onLocked)) {
    setObjectName(u"lessonNavigationBar"_s);
    auto *layout = column(this);
    // The card belongs to this bar through the layout, so its menu callback can use `this` for as
    // long as the card exists.
    _card = new LessonStepProgressCard(dark, [this] { showMenuSheet(); });
    layout->addWidget(_card);
}

// The copies are what the next menu is built from. A sheet that is already open keeps the steps it
// was created with.
void LessonNavigationBar::setSteps(LessonStep current, const QList<LessonStep> &completed) {
    _current = current;
    _completed = completed;
    _card->setSteps(current, completed);
}

void LessonNavigationBar::showMenuSheet() {
    // A second press while the sheet is open does nothing, but one that is still closing does not
    // block a new sheet.
    if (_sheet && !_sheet->isClosing()) return;
    // The sheet needs callbacks that close the overlay, yet the overlay is created later, around
    // the sheet. The shared holder bridges this: the callbacks capture it empty and it is filled
    // in below. It holds a QPointer, which owns nothing and turns null once the overlay is
    // destroyed.
    auto overlayHolder = std::make_shared<QPointer<WindowOverlay>>();
    // Copied so that the row callback does not depend on this bar, which may be gone by the time
    // the chosen step has been handled.
    LessonStepAction choose = _onChoose;
    LessonStepAction locked = _onLocked;
    auto *sheet = new LessonMenuSheet(
        _current, _completed, _dark,
        [overlayHolder, choose, locked](LessonStep step, bool isLocked) {
            // A local copy, because the calls below may destroy the sheet together with this
            // closure and its captures; the copy still tells whether the overlay is alive.
            QPointer<WindowOverlay> overlay = *overlayHolder;
            // For a locked step the sheet closes before the callback runs. For an open step the
            // callback runs first, and the overlay is tested afterwards because the callback may
            // have removed it.
            if (isLocked) {
                if (overlay) overlay->close();
                if (locked) locked(step);
                return;
            }
            if (choose) choose(step);
            if (overlay) overlay->close();
        },
        [overlayHolder] {
            if (*overlayHolder) (*overlayHolder)->close();
        });
    GlassLook look;
    // Rounded because QMargins takes whole pixels. The bottom padding grows by the sheet's corner
    // radius on top of the usual spacing, so a radius of 24 adds 24 px there.
    const int sunk = qRound(FrameTokens::Sheet::kRadius);
    look.padding = QMargins(Tokens::Space::kXl, Tokens::Space::kM, Tokens::Space::kXl,
                            Tokens::Space::kL + sunk);
    look.borderRadius = L::kCardRadius;
    look.color = L::solidCard(_dark);
    look.borderColor = Theme::colors().borderSubtle;
    look.boxShadow = Theme::colors().shadowElevated;
    auto *panel = new GlassContainer(sheet, look);
    auto *overlay = new WindowOverlay(this, WindowOverlay::Placement::BottomSheet, panel);
    overlay->setObjectName(u"lessonMenuSheet"_s);
    overlay->setScrimOpacity(FrameTokens::Drawer::kScrimOpacity);
    *overlayHolder = overlay;
    // The holder and this member are both set before open(), so the first click in the sheet and
    // the next call to showMenuSheet already find the overlay.
    _sheet = overlay;
    overlay->open();
}

// --- LessonMenuSheet ---------------------------------------------------------------------------

LessonMenuSheet::LessonMenuSheet(LessonStep current, const QList<LessonStep> &completed, bool dark,
                                 std::function<void(LessonStep, bool)> onRow,
                                 std::function<void()> onClose, QWidget *parent)
    : QWidget(parent) {
    // The steps are read while constructing and not stored, so the sheet is a snapshot of the
    // progress at that moment.
    setObjectName(u"lessonMenuSheetBody"_s);
    auto *layout = column(this, {}, Tokens::Space::kM);
    auto *handle = new RoundedFrame({L::track(dark), std::nullopt, 0, L::kHandleHeight / 2.0});
    handle->setFixedSize(L::kHandleWidth, L::kHandleHeight);
    layout->addWidget(handle, 0, Qt::AlignHCenter);

    // Has no parent yet; the widgets added to it get theirs when the finished row is added to the
    // sheet's layout below.
    auto *top = new QHBoxLayout;
    // The holder widget is reachable only through its layout until titles->parentWidget() hands it
    // to the row.
    auto *titles = column(new QWidget, {}, 2);
    const QString plan = Transloco::tr("lesson_flow.lesson_plan");
    titles->addWidget(overline(plan.toUpper(), L::accent(dark)));
    auto *title = makeText(plan, display(L::kStepNameSize, 700), L::textStrong(dark), false);
    title->setObjectName(u"menuTitle"_s);
    titles->addWidget(title);
    auto *count = makeText(Transloco::tr("lesson_flow.steps_complete",
                                         {{u"complete"_s, QString::number(completed.size())},
                                          {u"total"_s, QString::number(D::kStepCount)}}),
                           sans(13, 500), L::textBody(dark), false);
    count->setObjectName(u"stepsComplete"_s);
    titles->addWidget(count);
    top->addWidget(titles->parentWidget(), 1);
    _close = circleButton(Icon::close, L::kCloseButton, 18, dark, u"menuCloseButton"_s);
    _close->setAccessibleName(Transloco::tr("side_menu.close"));
    connect(_close, &QAbstractButton::clicked, this, [onClose] {
        guardSlot(u"LessonFlow", [&] {
            if (onClose) onClose();
        });
    });
    top->addWidget(_close, 0, Qt::AlignTop);
    layout->addLayout(top);

    auto *segments = new StepBar(StepBar::Kind::segments, dark);
    segments->setObjectName(u"segmentedProgress"_s);
    segments->setSteps(D::indexOf(current), static_cast<int>(completed.size()));
    layout->addWidget(segments);

    auto *list = new QWidget;
    auto *rows = column(list, {}, L::kRowGap);
    for (const LessonStep step : kAllLessonSteps) {
        FrameButton *row = stepRow(step, current, completed, dark, true);
        // Read back from the row instead of being worked out again, so the flag passed to onRow
        // matches the padlock and the dash that the row shows.
        const bool locked = row->property("locked").toBool();
        connect(row, &QAbstractButton::clicked, this,
                [onRow, step, locked] { guardSlot(u"LessonFlow", [&] { onRow(step, locked); }); });
        rows->addWidget(row);
        // The rows are appended in the order of kAllLessonSteps, and row() looks them up by the
        // step's index, so the two orders must agree.
        _rows.append(row);
    }
    QScrollArea *scroll = makeLessonScrollArea(list);
    scroll->setObjectName(u"menuRows"_s);
    scroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The list may shrink to 240 px and scroll, but it does not grow past its content, which would
    // leave blank space under the last row. Content of 400 px allows 240 to 400; content of 180 px
    // fixes the height at 180.
    scroll->setMinimumHeight(std::min(list->sizeHint().height(), 240));
    scroll->setMaximumHeight(list->sizeHint().height());
    layout->addWidget(scroll, 1);
}

// value() returns a null pointer for an index outside the list instead of asserting.
FrameButton *LessonMenuSheet::row(LessonStep step) const { return _rows.value(D::indexOf(step)); }

// --- LessonStepsSidebar ------------------------------------------------------------------------

LessonStepsSidebar::LessonStepsSidebar(bool dark, LessonStepAction onChoose,
                                       LessonStepAction onLocked, QWidget *parent)
    : QWidget(parent), _dark(dark), _onChoose(std::move(onChoose)), _onLocked(std::move(onLocked)) {
    setObjectName(u"lessonStepsSidebar"_s);
    auto *outer = column(this);
    RoundedFrame *panel = makeLessonCard(dark);
    outer->addWidget(panel);
    // The stretch takes the spare height, so the panel stays at the top at its natural size.
    outer->addStretch(1);
    auto *inner = column(panel, {12, 18, 12, 14}, 10);
    auto *heading =
        overline(Transloco::tr("lesson_flow.lesson_steps").toUpper(), L::textMuted(dark));
    heading->setContentsMargins(8, 0, 0, 0);
    inner->addWidget(heading);
    auto *rows = new QWidget;
    // Starts empty; the rows appear with the first setSteps.
    _rowsLayout = column(rows, {}, L::kSidebarRowGap);
    inner->addWidget(rows);
}

void LessonStepsSidebar::setSteps(LessonStep current, const QList<LessonStep> &completed) {
    // Skips rebuilding when nothing has changed. `_built` is needed because the first call may
    // match the members' initial values and would otherwise leave the sidebar empty. The lists
    // compare in order, so the same steps in another order cause a rebuild.
    if (_built && current == _current && completed == _completed) return;
    _current = current;
    _completed = completed;
    rebuild();
}

void LessonStepsSidebar::rebuild() {
    _built = true;
    // A click on a row can lead back here through its callback and setSteps, while that row is
    // still emitting its signal. Deleting it at once would destroy the sender in use, so deletion
    // waits for the event loop. Removing and hiding the rows right away keeps them from taking up
    // space or showing next to the new ones until then.
    for (FrameButton *row : std::as_const(_rows)) {
        _rowsLayout->removeWidget(row);
        row->hide();
        row->deleteLater();
    }
    _rows.clear();
    for (const LessonStep step : kAllLessonSteps) {
        FrameButton *row = stepRow(step, _current, _completed, _dark, false);
        const bool locked = row->property("locked").toBool();
        // The callback is picked when the row is built, which stays correct because a change in
        // the completed steps rebuilds the rows. The connection holds its own copy and skips an
        // empty one.
        LessonStepAction action = locked ? _onLocked : _onChoose;
        connect(row, &QAbstractButton::clicked, this, [action, step] {
            guardSlot(u"LessonFlow", [&] {
                if (action) action(step);
            });
        });
        _rowsLayout->addWidget(row);
        _rows.append(row);
    }
}

// Null before the first setSteps. A rebuild replaces the rows, so a pointer from here should not
// be kept across setSteps.
FrameButton *LessonStepsSidebar::row(LessonStep step) const {
    return _rows.value(D::indexOf(step));
}

#include "moc_lesson_chrome.cpp"
