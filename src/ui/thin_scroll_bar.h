#pragma once

class QScrollBar;

// Gives a vertical scroll bar a slim rounded thumb on no track and no arrows, legible on light
// pictures and dark surfaces alike, in place of the toolkit's default bar.
void useThinScrollBar(QScrollBar &bar);
