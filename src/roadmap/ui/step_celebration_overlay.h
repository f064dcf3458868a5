#pragma once

#include <QPointer>
#include <QQueue>
#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "core/random_source.h"
#include "roadmap/celebration/celebration_event.h"
#include "roadmap/celebration/celebration_praise_decoration.h"
#include "roadmap/ui/celebration_praise.h"
#include "roadmap/ui/celebration_praise_controller.h"

class SoundService;
class StepCelebrationService;

// The one celebration layer above every routed page: it turns the app-wide celebration
// events into praise banners at the top of the page, one at a time in arrival order, each
// with its sound. Touches pass through to the page; it draws nothing while idle. A hidden
// overlay holds its banner and its timers until it is shown again.
class StepCelebrationOverlay final : public QWidget {
    Q_OBJECT
public:
    // Finds an app-wide service when it is first needed (null when there is none), so the
    // services are made by their first use rather than by the frame.
    template <typename T>
    using Lookup = std::function<T *()>;

    // The banners' looks come from random (the system's generator when none is given).
    StepCelebrationOverlay(QWidget *content, Lookup<StepCelebrationService> celebrations,
                           Lookup<SoundService> sounds, std::unique_ptr<RandomSource> random = {},
                           QWidget *parent = nullptr);
    ~StepCelebrationOverlay() override;

    // The banner's text: the title key translated with its arguments, an activity type first
    // translated as "celebration.activity.<type>".
    [[nodiscard]] static QString titleFor(const CelebrationEvent &event);
    // How long a banner with this motion runs.
    [[nodiscard]] static std::chrono::milliseconds durationOf(CelebrationPraiseAnimation animation);

    // Listening to the celebrations (from just after the overlay was first shown).
    [[nodiscard]] bool isListening() const { return _listening; }
    [[nodiscard]] const std::optional<CelebrationEvent> &currentEvent() const { return _current; }
    [[nodiscard]] const std::optional<CelebrationPraiseDecoration> &currentDecoration() const {
        return _decoration;
    }
    [[nodiscard]] qsizetype waitingCount() const { return _queue.size(); }
    // The banner shown now, or nothing.
    [[nodiscard]] CelebrationPraise *praise() const { return _praise; }
    [[nodiscard]] const CelebrationPraiseController &controller() const { return _controller; }

    // The next banner takes this look instead of a random one (screenshots).
    void setNextDecorationForTesting(CelebrationPraiseDecoration decoration);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void listen();
    void onEvent(const CelebrationEvent &event);
    void pumpIfIdle();
    void onRunCompleted();
    void playSound(CelebrationKind kind);
    void placePraise();

    QWidget *_content;
    Lookup<StepCelebrationService> _celebrations;
    Lookup<SoundService> _sounds;
    std::unique_ptr<RandomSource> _random;
    CelebrationPraiseDecorationPicker _picker;
    CelebrationPraiseController _controller;
    QQueue<CelebrationEvent> _queue;
    std::optional<CelebrationEvent> _current;
    std::optional<CelebrationPraiseDecoration> _decoration;
    std::optional<CelebrationPraiseDecoration> _nextDecoration;
    QPointer<CelebrationPraise> _praise;
    bool _listening = false;
    bool _listenPending = false;
};
