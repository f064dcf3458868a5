#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <chrono>
#include <functional>

#include "ui/icons.h"
#include "ui/motion.h"

class QLabel;

// A text that is worded again when the interface language changes (it reads the table in force).
using Wording = std::function<QString()>;

// The place at the bottom of a page where transient messages float. A page installs one; views
// anywhere below it reach it through showGlassSnackBar.
class SnackBarHost final : public QObject {
    Q_OBJECT
public:
    // Makes page a host (once; later calls answer the same host).
    static SnackBarHost *install(QWidget *page);
    // The host of the nearest page at or above widget, or none.
    [[nodiscard]] static SnackBarHost *of(const QWidget *widget);
    // The outermost host at or above widget (the window's), or none.
    [[nodiscard]] static SnackBarHost *ofWindow(const QWidget *widget);

    // Hides the message on screen and shows this one for the standard duration.
    void show(Icon icon, const QColor &iconColor, const QString &text);
    // The same with a text worded again on every language change while it shows.
    void show(Icon icon, const QColor &iconColor, Wording wording);
    // Hides the message on screen and floats `bar` (a message of its own look) for `stay`.
    void showBar(QWidget *bar, std::chrono::milliseconds stay);
    void hideCurrent();
    [[nodiscard]] bool isShowing() const { return _bar != nullptr; }
    [[nodiscard]] QString currentText() const;
    [[nodiscard]] QWidget *currentBar() const { return _bar; }
    [[nodiscard]] static std::chrono::milliseconds standardDuration();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit SnackBarHost(QWidget *page);
    void place();

    QWidget *_page;
    QPointer<QWidget> _bar;
    QLabel *_label = nullptr;
    Wording _wording;
    Motion::Timer _stay;
};

// Shows a floating frosted message with the icon in the colour and the text at the bottom of the
// page that holds context; nothing when there is no host.
void showGlassSnackBar(const QWidget *context, Icon icon, const QColor &iconColor,
                       const QString &text);
void showGlassSnackBar(const QWidget *context, Icon icon, const QColor &iconColor, Wording wording);
// The same in the window's host (installed when missing), for a message that must outlast the
// page it comes from (one that announces a move to another page).
void showWindowSnackBar(const QWidget *context, Icon icon, const QColor &iconColor,
                        const QString &text);
void showWindowSnackBar(const QWidget *context, Icon icon, const QColor &iconColor,
                        Wording wording);
