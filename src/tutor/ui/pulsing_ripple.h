#pragma once

#include <QWidget>

class AmplitudeClock;
class TutorCubit;

// The breathing disc behind the main talk button: red while the microphone is open, violet
// otherwise, swelling with the loudness. Its frame clock stops when the loudness has fallen
// to rest.
class PulsingRipple final : public QWidget {
    Q_OBJECT
public:
    // Room for the largest disc (80 + 50).
    static constexpr int kSide = 130;

    explicit PulsingRipple(QWidget *parent = nullptr);
    ~PulsingRipple() override;

    void setListening(bool isListening);
    void listenTo(const TutorCubit &tutor);
    void addAmplitude(double amplitude);

    [[nodiscard]] double level() const;
    [[nodiscard]] bool isTicking() const;
    [[nodiscard]] double time() const;
    [[nodiscard]] QSize sizeHint() const override { return {kSide, kSide}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    bool _isListening = false;
    AmplitudeClock *_clock = nullptr;
};
