#pragma once

class QWidget;

// The notice that a playback was refused because the AI quota is spent: a dark floating bar
// for five seconds in the snack-bar host of the page that holds `context`, replacing the
// message shown there. Nothing without a host.
void showQuotaPlaybackNotice(const QWidget *context);
