/*
 * Stacks the landing page's sections in one vertical scroll area and moves it, animated, to a
 * section asked for by name. buildContent makes the whole column at construction and again on a
 * language change, and fills _sections, the table scrollToSection looks names up in. A section
 * asked for by route passes through queueRouteSectionScroll to a one-shot timer, whose timeout
 * tries the scroll and arms the timer again while the layout is not ready. The header's navigation
 * calls scrollToSection directly, without retries. The animation itself is _scrollTween writing
 * its value to the vertical bar.
 */
#include "dashboard/ui/home_page.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "core/slot_guard.h"
#include "dashboard/home_cubit.h"
#include "dashboard/ui/home_sections.h"
#include "dashboard/ui/home_tokens.h"
#include "frame/i18n/transloco.h"
#include "ui/style/theme.h"

using namespace Qt::StringLiterals;
namespace H = HomeTokens;

HomePage::HomePage(HomeCubit &cubit, HomeFrame frame, std::optional<QString> section,
                   QWidget *parent)
    : QWidget(parent),
      _cubit(cubit),
      _frame(std::move(frame)),
      _section(std::move(section)),
      _scrollTween(0, QEasingCurve::InOutCubic) {
    setObjectName(u"homePage"_s);
    _scroll = new QScrollArea(this);
    _scroll->setObjectName(u"homeScroll"_s);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The sections take the window's whole width, as the widths they change at are meant.
    _scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->viewport()->setAutoFillBackground(false);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(_scroll);

    buildContent();

    _retry.setSingleShot(true);
    connect(&_retry, &Motion::Timer::timeout, this,
            [this] { guardSlot(u"HomePage", [this] { trySectionScroll(); }); });
    connect(&_scrollTween, &Tween::valueChanged, this,
            [this](qreal value) { _scroll->verticalScrollBar()->setValue(qRound(value)); });
    connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
    // A language change keeps the page: its sections are written again where they stand.
    connect(&Transloco::Notifier::instance(), &Transloco::Notifier::changed, this, [this] {
        guardSlot(u"HomePage", [this] {
            // Read before the rebuild, because setWidget puts the bar back to 0. It is written
            // back from a zero timer, once the new sections can have been laid out, as setValue
            // clamps to the bar's range.
            const int scrolled = _scroll->verticalScrollBar()->value();
            buildContent();
            QTimer::singleShot(
                0, this, [this, scrolled] { _scroll->verticalScrollBar()->setValue(scrolled); });
        });
    });
}

void HomePage::buildContent() {
    auto *content = new QWidget;
    content->setObjectName(u"homeContent"_s);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (_frame.makeHeader) {
        QWidget *header = _frame.makeHeader([this](const QString &name) {
            guardSlot(u"HomePage", [&] { scrollToSection(name); });
        });
        if (header) column->addWidget(header);
    }
    _hero = new HeroSection(_cubit);
    QWidget *languages = HomeSections::languages(_cubit);
    QWidget *features = HomeSections::features();
    QWidget *howItWorks = HomeSections::howItWorks();
    column->addWidget(_hero);
    column->addWidget(languages);
    column->addWidget(features);
    column->addWidget(howItWorks);
    column->addWidget(HomeSections::testimonials());
    column->addWidget(HomeSections::callToAction(_cubit));
    // What the window has left over holds the footer at its bottom.
    column->addStretch(1);
    if (_frame.makeFooter) {
        if (QWidget *footer = _frame.makeFooter()) column->addWidget(footer);
    }
    // The old sections may be inside the call that changed the language (the top bar's language
    // pill): they go once it has returned.
    if (QWidget *old = _scroll->takeWidget()) {
        // takeWidget has handed the old column over, where setWidget would have deleted it at
        // once. Being out of sight by now, the old hero reports heroHidden before the new one can
        // report heroShown.
        old->hide();
        old->deleteLater();
    }
    // Comes before the auto-fill is cleared, because setWidget turns it on.
    _scroll->setWidget(content);
    // The scroll area fills what it holds; the page paints the background by theme instead.
    content->setAutoFillBackground(false);
    // Only these four names can be scrolled to. The table is replaced on each rebuild, as its
    // QPointers turn null once the old sections are deleted.
    _sections = {{u"hero"_s, static_cast<QWidget *>(_hero)},
                 {u"languages"_s, languages},
                 {u"features"_s, features},
                 {u"how-it-works"_s, howItWorks}};
}

QWidget *HomePage::section(const QString &name) const { return _sections.value(name); }

void HomePage::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), Theme::isDark() ? H::kPageDark : H::kPageLight);
}

void HomePage::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    queueRouteSectionScroll();
}

void HomePage::setSection(std::optional<QString> section) {
    _section = std::move(section);
    queueRouteSectionScroll();
}

// Does nothing for a missing, empty or repeated section, so showing the page again does not pull
// the reader back to a section already asked for.
void HomePage::queueRouteSectionScroll() {
    if (!_section || _section->isEmpty() || _section == _lastSection) return;
    _lastSection = _section;
    scheduleSectionScroll(*_section, 0);
}

// Keeps the request in members for the timer's slot; a newer request replaces one still waiting.
void HomePage::scheduleSectionScroll(const QString &name, int attempt) {
    _pendingName = name;
    _pendingAttempt = attempt;
    if (attempt == 0) {
        // After the layout the show has queued.
        _retry.start(std::chrono::milliseconds(0));
        return;
    }
    _retry.start(H::kSectionRetry);
}

// Makes at most kSectionRetries + 1 tries per request: a limit of 3 would allow attempts 0, 1, 2
// and 3. _attempts counts tries over the page's life and limits nothing.
void HomePage::trySectionScroll() {
    if (!isVisible()) return;
    ++_attempts;
    if (scrollToSection(_pendingName)) return;
    if (_pendingAttempt < H::kSectionRetries)
        scheduleSectionScroll(_pendingName, _pendingAttempt + 1);
}

bool HomePage::scrollToSection(const QString &name) {
    QWidget *target = _sections.value(name);
    if (!target || !_scroll->widget()) return false;
    QScrollBar *bar = _scroll->verticalScrollBar();
    if (bar->maximum() <= bar->minimum()) return false;
    if (!target->isVisible() || target->height() <= 0) return false;
    // mapTo measures from the viewport's top, so the bar's value is added: at 300, with the
    // section 500 further down, the offset is 800, or 700 if the bar ends there.
    const int top = target->mapTo(_scroll->viewport(), QPoint(0, 0)).y();
    const int offset = std::clamp(bar->value() + top, bar->minimum(), bar->maximum());
    // Everything above it laid out yet would put it lower.
    if (name != u"hero" && offset <= bar->minimum() + 1) return false;
    // The bar may have been moved by hand since the last animation, so the tween starts from where
    // it stands now.
    _scrollTween.jumpTo(bar->value());
    _scrollTween.animateTo(offset, H::kSectionScroll);
    return true;
}

void HomePage::keyPressEvent(QKeyEvent *event) {
    // Enter presses the focused control as Space does.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (auto *button = qobject_cast<QAbstractButton *>(focusWidget());
            button && isAncestorOf(button) && button->isEnabled()) {
            button->click();
            event->accept();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

#include "moc_home_page.cpp"
