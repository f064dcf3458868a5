#pragma once

#include <QWidget>
#include <chrono>
#include <memory>
#include <optional>

#include "core/clock.h"
#include "domain/tutor_records.h"
#include "roadmap/celebration/celebration_praise_decoration.h"
#include "tutor/tutor_effects_celebrations.h"

class CelebrationPraise;
class CelebrationPraiseController;
class RandomSource;
class TutorCubit;

// A praise banner for each encouragement the tutor sends; the same text again within 5 s is
// ignored so the banner on show carries on. The banner hangs from the top centre of the area
// its owner gives the view; pointer events pass through.
class ScoreCelebration final : public QWidget {
    Q_OBJECT
public:
    explicit ScoreCelebration(QWidget *parent = nullptr);
    // A fixed clock and random source for tests and screenshots; both must outlive the view.
    ScoreCelebration(const Clock &clock, RandomSource &random, QWidget *parent = nullptr);
    ~ScoreCelebration() override;

    // Shows tutor's encouragements from now on.
    void listenTo(const TutorCubit &tutor);
    void receive(const Encouragement &encouragement);

    // The banner on show (its animation may have ended), none before the first.
    [[nodiscard]] CelebrationPraise *banner() const { return _banner; }
    [[nodiscard]] const CelebrationPraiseController &controller() const { return *_controller; }
    [[nodiscard]] static std::chrono::milliseconds durationOf(CelebrationPraiseAnimation animation);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void placeBanner();

    std::unique_ptr<RandomSource> _ownRandom;
    const Clock &_clock;
    RandomSource &_random;
    EncouragementRepeatGuard _guard;
    CelebrationPraiseDecorationPicker _picker;
    CelebrationPraiseController *_controller = nullptr;
    CelebrationPraise *_banner = nullptr;
};
