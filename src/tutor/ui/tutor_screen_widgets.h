#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QString>
#include <QWidget>
#include <optional>

#include "domain/tutor_records.h"
#include "tutor/tutor_view_rules.h"
#include "ui/icons.h"

class Tween;

// The tutor screen's own sizes and colours.
namespace TutorScreenTokens {
inline constexpr int kAppBarHeight = 56;
inline constexpr int kAvatarSide = 280;
inline constexpr int kAvatarTop = 24;
inline constexpr int kTalkTapArea = 120;
inline constexpr int kTalkDisc = 80;
inline constexpr int kSideButton = 56;
inline constexpr int kBottomMargin = 24;
inline constexpr int kMeterHeight = 26;
inline constexpr int kStatusFontSize = 14;
inline constexpr int kTranscriptMaxWidth = 560;
inline constexpr int kTranscriptLines = 4;
inline constexpr int kVoicePickerWidth = 260;
inline constexpr int kBannerMaxWidth = 480;
inline constexpr int kQuotaPanelWidth = 430;
inline const QColor kWarning{0xFF, 0xA5, 0x00};
inline const QColor kInk{0x0F, 0x17, 0x2A};
inline const QColor kSelectedRow{0xEE, 0xF2, 0xFF};
inline const QColor kAccent{0x63, 0x66, 0xF1};
inline const QColor kAvatarLight{0x81, 0x8C, 0xF8};
inline const QColor kDiscShadow{0, 0, 0, 50};
inline const QColor kRoundButtonFill{255, 255, 255, 40};
// The tutor's picture while no voice is chosen.
inline constexpr QStringView kDefaultAvatar = u"res/avatars/male/4202843.png";
}  // namespace TutorScreenTokens

// The tutor's picture cut to a circle: the voice's avatar image when it can be read, else its
// initial on a gradient disc, so the screen never shows a hole.
class TutorAvatar final : public QWidget {
    Q_OBJECT
public:
    explicit TutorAvatar(int side, QWidget *parent = nullptr);
    void setVoice(const std::optional<Voice> &voice);
    [[nodiscard]] QSize sizeHint() const override { return {_side, _side}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int _side;
    QString _asset;
    QString _initial;
    QPixmap _picture;
};

// A round icon button of the bottom row or the app bar; its accessible name says what it does.
class RoundIconButton final : public QAbstractButton {
    Q_OBJECT
public:
    RoundIconButton(Icon icon, int side, QWidget *parent = nullptr);
    void setIcon(Icon icon) {
        _icon = icon;
        update();
    }
    void setColors(QColor fill, QColor glyph);
    [[nodiscard]] Icon icon() const { return _icon; }
    [[nodiscard]] QSize sizeHint() const override { return {_side, _side}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Icon _icon;
    int _side;
    QColor _fill = TutorScreenTokens::kRoundButtonFill;
    QColor _glyph{Qt::white};
};

// The main talk button: a disc in a tap area of 120 whose fill and symbol follow the session
// (orange microphone to start, red stop while listening, white microphone to speak again);
// a change of look blends over 300 ms.
class TalkButton final : public QAbstractButton {
    Q_OBJECT
public:
    explicit TalkButton(QWidget *parent = nullptr);
    void setLook(TutorViewRules::TalkLook look);
    [[nodiscard]] TutorViewRules::TalkLook look() const { return _look; }
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TutorViewRules::TalkLook _look = TutorViewRules::TalkLook::Start;
    QColor _from;
    Tween *_blend;
};

// The tutor's latest words beside its picture, in at most four lines cut with an ellipsis.
class TranscriptCardText final : public QWidget {
    Q_OBJECT
public:
    explicit TranscriptCardText(QWidget *parent = nullptr);
    void setText(const QString &text);
    [[nodiscard]] const QString &text() const { return _text; }
    // The text as drawn at this width: at most four lines, the last one elided.
    [[nodiscard]] QStringList lines(int width) const;
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString _text;
};
