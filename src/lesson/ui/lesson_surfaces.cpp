/*
 * Supplies the shared building blocks of the lesson screens: a transparent scroll area, a glass
 * card, a waiting view and a delayed scroll to a row. The functions keep no state between calls.
 * The widgets they create are owned through Qt parents, which for a scroll area or a card is
 * whatever the caller puts it in.
 */
#include "lesson/ui/lesson_surfaces.h"

#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <chrono>

#include "core/slot_guard.h"
#include "lesson/focus_drill_cubit.h"
#include "lesson/ui/lesson_style.h"
#include "practice/ui/practice_controls.h"
#include "roadmap/ui/roadmap_painted.h"
#include "ui/scroll_motion.h"
#include "ui/style/tokens.h"
#include "ui/stylish_spinner.h"
#include "ui/thin_scroll_bar.h"

using namespace Qt::StringLiterals;
namespace L = LessonStyle;

namespace {

// Asks its layout for the whole content's height and scrolls only when given less.
class LessonScrollArea final : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    // Adds the scroll bar's width so that a bar, when it appears, need not narrow the content:
    // content of 300 by 500 with a bar of 8 asks for 308 by 500. The stock hint is capped, which
    // would make long content scroll even where there is room.
    [[nodiscard]] QSize sizeHint() const override {
        const QWidget *content = widget();
        if (!content) return QScrollArea::sizeHint();
        const QSize wanted = content->sizeHint();
        return {wanted.width() + verticalScrollBar()->sizeHint().width(), wanted.height()};
    }
};

}  // namespace

QScrollArea *makeLessonScrollArea(QWidget *content) {
    auto *scroll = new LessonScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // Makes the content follow the viewport's width, so its text can wrap; with the horizontal bar
    // off, anything wider could not be reached.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setAutoFillBackground(false);
    useThinScrollBar(*scroll->verticalScrollBar());
    scroll->viewport()->setAutoFillBackground(false);
    // The area takes ownership of content here.
    scroll->setWidget(content);
    // The area makes its content fill its background when it takes it.
    content->setAutoFillBackground(false);
    return scroll;
}

RoundedFrame *makeLessonCard(bool dark) {
    RoundedFrame::Look look = glassLook(dark, LessonStyle::kCardRadius);
    look.fill = LessonStyle::glassFill(dark);
    look.border = LessonStyle::glassBorder(dark);
    return new RoundedFrame(look);
}

// Box must not have a layout yet, as this one is installed on it. The returned column and label
// belong to box and go with it.
LessonWait makeLessonWait(QWidget *box, const QString &text, int pixelSize, int weight, int top,
                          bool dark) {
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, top, 0, 24);
    column->setSpacing(16);
    column->addWidget(
        new StylishSpinner(Tokens::Spinner::kLoadingViewSize, L::accent(dark), Tokens::kViolet), 0,
        Qt::AlignHCenter);
    QLabel *label = makePracticeLabel(text, pixelSize, weight, L::textBody(dark));
    label->setAlignment(Qt::AlignCenter);
    column->addWidget(label);
    return {column, label};
}

void revealSoon(QScrollArea *scroll, QWidget *row) {
    using namespace std::chrono_literals;
    // A zero delay waits for the event loop, so a row just added can get its place first. Having
    // row as the context cancels the call if row is destroyed; the guarded pointer covers the
    // scroll area.
    QTimer::singleShot(
        0, row, [scroll = QPointer<QScrollArea>(scroll), row = QPointer<QWidget>(row)] {
            if (!scroll || !row || !row->isVisible()) return;
            guardSlot(u"LessonScroll", [&] {
                QScrollBar *bar = scroll->verticalScrollBar();
                const QWidget *viewport = scroll->viewport();
                // Measured from the viewport's top edge, so it is negative for a row above the
                // visible part: a row at 250 with the bar at 300 gives -50.
                const int top = row->mapTo(viewport, QPoint(0, 0)).y();
                const int target = FocusDrillReveal::scrollTarget(
                    viewport->height(), top, row->height(), bar->value(), bar->maximum());
                if (std::abs(target - bar->value()) >= 1) animateScrollTo(*bar, target, 220ms);
            });
        });
}
