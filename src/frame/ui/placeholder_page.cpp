/*
 * Stacks a bold title over a dimmed caption, which NavigationHost shows when an entry has no
 * factory, no match or an error.
 */
#include "frame/ui/placeholder_page.h"

#include <QLabel>
#include <QVBoxLayout>

#include "ui/style/tokens.h"

// The route may also be a heading such as "Page not found", so route() need not return a pattern.
PlaceholderPage::PlaceholderPage(const QString &route, const QString &detail, QWidget *parent)
    : QWidget(parent), _route(route) {
    setObjectName(QStringLiteral("placeholderPage"));
    setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(this);
    // Shares spare height equally with the closing stretch, keeping both labels vertically
    // centred.
    layout->addStretch();
    auto *title = new QLabel(route, this);
    title->setObjectName(QStringLiteral("placeholderRoute"));
    QFont font = title->font();
    font.setPointSizeF(font.pointSizeF() * Tokens::kPlaceholderTitleScale);
    font.setBold(true);
    title->setFont(font);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    auto *caption = new QLabel(detail, this);
    caption->setObjectName(QStringLiteral("placeholderDetail"));
    caption->setAlignment(Qt::AlignCenter);
    // Long error texts break into lines instead of forcing the page wider.
    caption->setWordWrap(true);
    caption->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(caption);
    layout->addStretch();
}

#include "moc_placeholder_page.cpp"
