#pragma once

#include <QWidget>

#include "account/pages/welcome_cubit.h"
#include "ui/motion.h"

class FlowHeader;
class PillArrangement;
class QGraphicsOpacityEffect;
class QAbstractButton;
class QHBoxLayout;
class QLabel;
class QStackedWidget;
class Tween;
class VamuOrb;

// "/welcome": the orb says hello, the visitor picks the language they speak (which becomes
// the interface language) and the one to learn; the page then makes sure a guest session can
// be had, seeds the local profile and hands over to the guest tutor.
class WelcomePage final : public QWidget {
    Q_OBJECT
public:
    using Moment = WelcomeState::Moment;

    WelcomePage(WelcomeCubit &cubit, QString platformLocaleName, QWidget *parent = nullptr);

    [[nodiscard]] Moment moment() const { return _cubit.state().moment; }
    [[nodiscard]] std::optional<QString> nativeCode() const { return _cubit.state().nativeCode; }
    [[nodiscard]] std::optional<QString> targetCode() const { return _cubit.state().targetCode; }
    [[nodiscard]] PillArrangement *grid() const { return _grid; }
    // How far the chip row under the orb is shown, 0 to 1: a new set of chips fades in.
    [[nodiscard]] qreal chipsOpacity() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void takeFocusFromLeftStep();
    void render(const WelcomeState &state);
    void renderChips(const WelcomeState &state);

    WelcomeCubit &_cubit;
    QString _detectedCode;
    Motion::Timer _helloTimer;

    QWidget *_column = nullptr;
    QAbstractButton *_back = nullptr;
    QWidget *_backRow = nullptr;
    FlowHeader *_header = nullptr;
    VamuOrb *_orb = nullptr;
    QHBoxLayout *_chips = nullptr;
    QWidget *_chipRow = nullptr;
    QGraphicsOpacityEffect *_chipsOpacity = nullptr;
    Tween *_chipsFade = nullptr;
    // The chips shown, as their texts: a change of set fades the row in anew.
    QStringList _chipTexts;
    QStackedWidget *_body = nullptr;
    QLabel *_error = nullptr;
    PillArrangement *_grid = nullptr;
    QWidget *_gridPage = nullptr;
    QWidget *_spinnerPage = nullptr;
    QWidget *_emptyPage = nullptr;
    // Which pill list is shown: the interface languages, or the targets of a native code.
    QString _gridKey;
};
