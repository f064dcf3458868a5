#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class AppRouter;
class PlacementLevelService;
class UserProfileCubit;
struct UserProfileState;

// The way out of a pending placement: a small floating help button that offers one band
// easier, a band of the learner's choice, or carrying on. Choosing a band settles the
// placement and opens "/roadmap". The button shows only while the placement is pending.
class PlacementLifesaver final : public QAbstractButton {
    Q_OBJECT
public:
    PlacementLifesaver(UserProfileCubit &profile, PlacementLevelService &placement,
                       AppRouter &router, QWidget *parent = nullptr);

    // The coarse band sheet; a picked band is applied while context is still shown.
    static void chooseOwnLevel(QWidget *context, PlacementLevelService &placement,
                               AppRouter &router);
    // Sets the level, settles the placement and, while context is still shown, replaces the
    // location with "/roadmap". A failing write is shown, and nothing navigates.
    static void applyManualLevel(QWidget *context, PlacementLevelService &placement,
                                 AppRouter &router, QString band);

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void follow(const UserProfileState &state);
    void showDialog();

    UserProfileCubit &_profile;
    PlacementLevelService &_placement;
    AppRouter &_router;
};

// A panel over the window that holds context: a dimmed layer and a card (a centred dialog or
// a bottom sheet). It answers once: the picked value, or none when dismissed by a tap beside
// it.
class LifesaverPanel final : public QWidget {
    Q_OBJECT
public:
    enum class Placement { dialog, sheet };
    using Answer = std::function<void(std::optional<QString>)>;

    // The dialog: "placement.lifesaver.*" with the easier band; answers "easier", "choose".
    static LifesaverPanel *showDialog(QWidget *context, const QString &easierBand, Answer answer);
    // The sheet of the four coarse bands; answers a band code.
    static LifesaverPanel *showSheet(QWidget *context, Answer answer);

    void finish(std::optional<QString> value);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    LifesaverPanel(QWidget *window, Placement placement, Answer answer);
    void place();

    Placement _placement;
    Answer _answer;
    QWidget *_card = nullptr;
    bool _answered = false;
};
