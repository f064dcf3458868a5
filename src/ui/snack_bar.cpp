/*
 * Floats one message at a time over the bottom of a page, managed by a host object that is the
 * page's direct child. The free functions find a host from a widget and call show(), which builds
 * the bar and hands it to showBar() for placing, fading in and starting the timer that ends in
 * hideCurrent(). The bar, its label and its wording are shared state that hideCurrent() clears
 * together, so new values are stored only after that call. The host also filters the page's
 * events, to move the bar on a resize and word it again on a language change.
 */
#include "ui/snack_bar.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>

#include "ui/glass_container.h"
#include "ui/style/theme.h"
#include "ui/style/tokens.h"
#include "ui/themed_label.h"

namespace {

constexpr int kMaxWidth = 560;
constexpr int kBottomGap = Tokens::Space::kXl;
constexpr int kSnackBarIconSize = 20;

class SnackIcon final : public QWidget {
public:
    SnackIcon(Icon icon, QColor color) : _icon(icon), _color(std::move(color)) {
        setFixedSize(kSnackBarIconSize, kSnackBarIconSize);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        Icons::paint(painter, _icon, QRectF(rect()), _color, layoutDirection());
    }

private:
    Icon _icon;
    QColor _color;
};

}  // namespace

SnackBarHost::SnackBarHost(QWidget *page) : QObject(page), _page(page) {
    setObjectName(QStringLiteral("snackBarHost"));
    _stay.setSingleShot(true);
    connect(&_stay, &Motion::Timer::timeout, this, &SnackBarHost::hideCurrent);
    page->installEventFilter(this);
}

SnackBarHost *SnackBarHost::install(QWidget *page) {
    if (!page) return nullptr;
    // Only direct children count, so the host of a page nested deeper does not stop this page from
    // getting its own.
    if (auto *existing = page->findChild<SnackBarHost *>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new SnackBarHost(page);
}

SnackBarHost *SnackBarHost::of(const QWidget *widget) {
    // The walk starts at the widget itself, so a page finds its own host; a null widget skips the
    // loop and gives none.
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *host = w->findChild<SnackBarHost *>(QString(), Qt::FindDirectChildrenOnly))
            return host;
    }
    return nullptr;
}

SnackBarHost *SnackBarHost::ofWindow(const QWidget *widget) {
    SnackBarHost *outermost = nullptr;
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        // There is no early return: each host found higher up replaces the one before, and the
        // last is the outermost.
        if (auto *host = w->findChild<SnackBarHost *>(QString(), Qt::FindDirectChildrenOnly))
            outermost = host;
    }
    return outermost;
}

std::chrono::milliseconds SnackBarHost::standardDuration() {
    return Tokens::Duration::kSnackBarStay;
}

// _bar empties itself when its widget is destroyed while _label is a plain pointer, so _bar is
// tested first. A bar given straight to showBar() has no label here and yields an empty text.
QString SnackBarHost::currentText() const { return _bar && _label ? _label->text() : QString(); }

void SnackBarHost::hideCurrent() {
    _stay.stop();
    if (_bar) {
        _bar->hide();
        // Hiding takes effect at once, but deletion waits for the event loop, so a call made from
        // one of the bar's own signals does not destroy the sender while it is still emitting.
        _bar->deleteLater();
    }
    _bar = nullptr;
    _label = nullptr;
    _wording = nullptr;
}

void SnackBarHost::show(Icon icon, const QColor &iconColor, Wording wording) {
    const QString text = wording ? wording() : QString();
    show(icon, iconColor, text);
    // Stored last because show() goes through hideCurrent(), which would clear it. An empty
    // wording shows an empty text.
    _wording = std::move(wording);
}

void SnackBarHost::show(Icon icon, const QColor &iconColor, const QString &text) {
    hideCurrent();
    const AppTheme &theme = Theme::current();
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Tokens::Space::kM);
    layout->addWidget(new SnackIcon(icon, iconColor), 0, Qt::AlignVCenter);
    auto *label = new ThemedLabel(text, TextRole::bodyMedium);
    label->setWordWrap(true);
    label->setColorPicker([](const AppTheme &t) { return t.colors.textPrimary; });
    layout->addWidget(label, 1);

    GlassContainer::Look look;
    look.padding =
        QMargins(Tokens::Space::kL, Tokens::Space::kM, Tokens::Space::kL, Tokens::Space::kM);
    look.borderRadius = Tokens::Radius::kLarge;
    look.color = theme.dark ? withOpacity(theme.surface, 0.92) : withOpacity(Tokens::kWhite, 0.9);
    look.borderColor = theme.colors.borderStrong;
    look.blur = 16;
    look.boxShadow = theme.colors.shadowElevated;
    auto *bar = new GlassContainer(row, look);
    bar->setObjectName(QStringLiteral("glassSnackBar"));
    showBar(bar, standardDuration());
    // Set after showBar(), whose own call to hideCurrent() resets _label to null.
    _label = label;
}

// The bar must be a new widget: hideCurrent() would schedule the one already on screen for
// deletion. The page becomes its parent and so owns it.
void SnackBarHost::showBar(QWidget *bar, std::chrono::milliseconds stay) {
    hideCurrent();
    bar->setParent(_page);
    _bar = bar;
    // Placed while still hidden, so that the bar first appears at its final position; place()
    // needs _bar to be set already.
    place();
    bar->show();
    bar->raise();

    const auto fadeIn = Motion::duration(Tokens::Duration::kSnackBarShow);
    // A duration of zero skips the effect altogether, and the bar appears fully opaque at once.
    if (fadeIn.count() > 0) {
        auto *opacity = new QGraphicsOpacityEffect(bar);
        bar->setGraphicsEffect(opacity);
        auto *animation = new QPropertyAnimation(opacity, "opacity", bar);
        animation->setDuration(static_cast<int>(fadeIn.count()));
        animation->setStartValue(0.0);
        animation->setEndValue(1.0);
        // Removing the effect deletes it and lets the bar paint directly again once the fade is
        // over. With the bar as context, nothing is called if it is destroyed earlier.
        connect(animation, &QPropertyAnimation::finished, bar,
                [bar] { bar->setGraphicsEffect(nullptr); });
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    }
    // The stay is counted from here, so it includes the fade-in.
    _stay.start(stay);
}

void SnackBarHost::place() {
    if (!_bar) return;
    const int width = std::min(kMaxWidth, _page->width() - 2 * Tokens::Space::kL);
    // heightForWidth() is -1 for a widget whose height does not depend on its width; the size hint
    // is used then.
    const int height =
        _bar->heightForWidth(width) > 0 ? _bar->heightForWidth(width) : _bar->sizeHint().height();
    // Centred across the page: a bar 560 wide on a page 1000 wide starts at x = 220.
    _bar->setGeometry((_page->width() - width) / 2, _page->height() - height - kBottomGap, width,
                      height);
}

bool SnackBarHost::eventFilter(QObject *watched, QEvent *event) {
    if (watched == _page && event->type() == QEvent::Resize) place();
    // Messages shown with a plain text have no wording and keep their text. The bar is placed
    // again because the new text may wrap to a different number of lines.
    if (watched == _page && event->type() == QEvent::LanguageChange && _label && _wording) {
        _label->setText(_wording());
        place();
    }
    // The events are only observed here; the base class answers false, so the page still handles
    // them itself.
    return QObject::eventFilter(watched, event);
}

namespace {

// The host on the window itself: a page's own host goes with the page.
SnackBarHost *windowHost(const QWidget *context) {
    return context ? SnackBarHost::install(context->window()) : nullptr;
}

}  // namespace

void showGlassSnackBar(const QWidget *context, Icon icon, const QColor &iconColor,
                       const QString &text) {
    if (SnackBarHost *host = SnackBarHost::of(context)) host->show(icon, iconColor, text);
}

void showWindowSnackBar(const QWidget *context, Icon icon, const QColor &iconColor,
                        const QString &text) {
    if (SnackBarHost *host = windowHost(context)) host->show(icon, iconColor, text);
}

void showGlassSnackBar(const QWidget *context, Icon icon, const QColor &iconColor,
                       Wording wording) {
    if (SnackBarHost *host = SnackBarHost::of(context))
        host->show(icon, iconColor, std::move(wording));
}

void showWindowSnackBar(const QWidget *context, Icon icon, const QColor &iconColor,
                        Wording wording) {
    if (SnackBarHost *host = windowHost(context)) host->show(icon, iconColor, std::move(wording));
}

#include "moc_snack_bar.cpp"
