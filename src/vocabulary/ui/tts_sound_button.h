#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QMargins>
#include <functional>
#include <optional>

#include "vocabulary/speech_button_cubit.h"

class ProgressRing;

// The application's one speaker button: a tap speaks its text, and while audio that is not
// cached yet is prepared the speaker glyph turns into a small progress ring. A quota refusal
// shows the playback notice.
class TtsSoundButton final : public QAbstractButton {
    Q_OBJECT
public:
    enum class Variant { icon, circle, pill };

    struct Look {
        Variant variant = Variant::icon;
        qreal size = 40;
        qreal iconSize = 18;
        QMargins padding{4, 4, 4, 4};
        QColor color;
        std::optional<QColor> cachedColor;
        std::optional<QColor> backgroundColor;
        std::optional<QColor> cachedBackgroundColor;
        std::optional<QColor> borderColor;
        QString label;    // pill only
        QString tooltip;  // none when empty
    };

    // `tts` may be null: the button then plays nothing of its own.
    TtsSoundButton(ITtsService *tts, SpeechRequest request, Look look, QWidget *parent = nullptr);

    void setRequest(SpeechRequest request);
    void setLook(Look look);
    // Replaces the built-in speech (the caller plays the text its own way).
    void setOnPlay(std::function<void()> onPlay) { _onPlay = std::move(onPlay); }
    // Runs first on every accepted tap.
    void setOnTap(std::function<void()> onTap) { _onTap = std::move(onTap); }

    [[nodiscard]] const SpeechRequest &request() const { return _request; }
    [[nodiscard]] bool isLoading() const { return _speech.state().loading; }
    [[nodiscard]] QColor foreground() const;
    [[nodiscard]] QColor fill() const;
    // The ring's stroke: thinner for small glyphs.
    [[nodiscard]] static qreal ringStroke(qreal iconSize) { return iconSize <= 16 ? 1.6 : 2; }

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void handleTap();
    void render(const SpeechButtonState &state);

    SpeechButtonCubit _speech;
    SpeechRequest _request;
    Look _look;
    std::function<void()> _onPlay;
    std::function<void()> _onTap;
    ProgressRing *_ring = nullptr;
    int _quotaRefusals = 0;
};
