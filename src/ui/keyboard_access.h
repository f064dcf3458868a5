#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

class FocusRing;

// What the keyboard needs across every screen, in one place for the whole application:
// Enter and Return press the focused button (Space already does), and the control that the
// keyboard moved the focus to shows a ring in the theme's primary colour. Controls that are
// not buttons join in with the kFocusRing property; controls that paint a ring of their own
// set kOwnFocusRing. Nothing shows after a click: the ring appears once a key was pressed.
class KeyboardAccess final : public QObject {
    Q_OBJECT
public:
    static constexpr const char *kFocusRing = "vamuFocusRing";
    static constexpr const char *kOwnFocusRing = "vamuOwnFocusRing";
    // The ring's corner radius when it is not the default (half the height, at most 12).
    static constexpr const char *kFocusRingRadius = "vamuFocusRingRadius";

    // On the running application; later calls do nothing.
    static void install();
    // The ring on show, on the control that holds the focus; none when hidden.
    [[nodiscard]] static QWidget *visibleRing();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit KeyboardAccess(QObject *parent);
    void follow(QWidget *focused);

    bool _keyboardMode = false;
    QPointer<FocusRing> _ring;
};
