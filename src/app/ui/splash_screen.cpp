/*
 * Fills itself with the dark or light background fixed at construction and leaves the ring to a
 * centred child widget drawn over that fill. A later theme change does not alter the stored flag.
 */
#include "app/ui/splash_screen.h"

#include <QPainter>
#include <QVBoxLayout>

#include "ui/progress_ring.h"
#include "ui/style/tokens.h"

SplashScreen::SplashScreen(bool dark, QWidget *parent) : QWidget(parent), _dark(dark) {
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(
        new ProgressRing({Tokens::kSplashRingSize, Tokens::kSplashRingStroke, Tokens::kBrandIndigo},
                         this),
        0, Qt::AlignCenter);
}

void SplashScreen::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(),
                     _dark ? Tokens::kSplashBackgroundDark : Tokens::kSplashBackgroundLight);
}

#include "moc_splash_screen.cpp"
