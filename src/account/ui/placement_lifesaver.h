#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QString>

class AppRouter;
class PlacementLevelCubit;
class UserProfileCubit;
struct UserProfileState;

// The way out of a pending placement: a small floating help button that offers one band
// easier, a band of the learner's choice, or carrying on. Choosing a band settles the
// placement and opens "/roadmap". The button shows only while the placement is pending.
class PlacementLifesaver final : public QAbstractButton {
    Q_OBJECT
public:
    PlacementLifesaver(UserProfileCubit &profile, PlacementLevelCubit &placement, AppRouter &router,
                       QWidget *parent = nullptr);

    // The coarse band sheet; a picked band is applied while context is still shown.
    static void chooseOwnLevel(QWidget *context, PlacementLevelCubit &placement, AppRouter &router);
    // Sets the level, settles the placement and, while context is still shown, replaces the
    // location with "/roadmap". A failing write is shown, and nothing navigates.
    static void applyManualLevel(QWidget *context, PlacementLevelCubit &placement,
                                 AppRouter &router, QString band);

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void follow(const UserProfileState &state);
    void showDialog();

    UserProfileCubit &_profile;
    PlacementLevelCubit &_placement;
    AppRouter &_router;
};
