#pragma once

#include <QAbstractButton>
#include <QLabel>
#include <QWidget>
#include <functional>
#include <optional>

#include "listening/ui/listening_rules.h"
#include "ui/glass_container.h"
#include "ui/icons.h"

// The small pieces the listening views share.
namespace ListeningWidgets {

// A label in the sans family at a pixel size and CSS weight, in a colour; wraps unless `lines`
// is 1 (one line with an ellipsis).
[[nodiscard]] QLabel *text(const QString &content, int pixelSize, int weight, const QColor &color,
                           int lines = 0, Qt::Alignment alignment = Qt::AlignLeading);
// A frosted card around `child`.
[[nodiscard]] GlassContainer *card(QWidget *child, bool dark, int padding = 20, qreal radius = 24);
// Runs action, guarded, when button is clicked.
void onClick(QAbstractButton *button, std::function<void()> action);

}  // namespace ListeningWidgets

// A frosted pill with an icon and a text; a button unless made passive.
class ListeningPill final : public QAbstractButton {
    Q_OBJECT
public:
    ListeningPill(std::optional<Icon> icon, const QString &label, bool dark,
                  QWidget *parent = nullptr);
    void setIconColor(const QColor &color) { _iconColor = color; }
    // A badge after the text (the part's level), in the accent colour.
    void setBadge(const QString &badge) { _badge = badge; }
    void setPassive();
    void setCompact(bool compact) { _compact = compact; }
    [[nodiscard]] const QString &badge() const { return _badge; }
    // The label as painted at the pill's present width.
    [[nodiscard]] QString shownText() const;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    [[nodiscard]] QFont labelFont() const;
    [[nodiscard]] int badgeRoom() const;
    [[nodiscard]] int textWidth() const;
    std::optional<Icon> _icon;
    bool _dark;
    QColor _iconColor;
    QString _badge;
    bool _compact = false;
};

// A round frosted or filled button with one icon, named for screen readers.
class ListeningRoundButton final : public QAbstractButton {
    Q_OBJECT
public:
    ListeningRoundButton(Icon icon, const QString &name, int diameter, bool filled, bool dark,
                         QWidget *parent = nullptr);
    void setGlyph(Icon icon);
    [[nodiscard]] Icon glyph() const { return _icon; }
    [[nodiscard]] QSize sizeHint() const override { return {_diameter, _diameter}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Icon _icon;
    int _diameter;
    bool _filled;
    bool _dark;
};

// One option of a question: a row with the radio dot and the text. In the questions view it
// is pressed to choose; in the feedback view it only shows its mark and badge.
class ListeningOptionRow final : public QAbstractButton {
    Q_OBJECT
public:
    struct Look {
        bool selected = false;
        // The feedback view's marks; neutral in the questions view.
        ListeningRules::OptionMark mark = ListeningRules::OptionMark::neutral;
        QString badge;
        bool judged = false;
    };

    ListeningOptionRow(const QString &label, Look look, bool dark, QWidget *parent = nullptr);
    void setLook(Look look);
    [[nodiscard]] const Look &look() const { return _look; }
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    // The row shows the holder's answer: a press asks for it and does not toggle the row.
    void nextCheckState() override {}

private:
    [[nodiscard]] QColor tone() const;
    [[nodiscard]] bool strong() const;
    [[nodiscard]] QFont labelFont() const;
    [[nodiscard]] int badgeWidth() const;
    Look _look;
    bool _dark;
};

// The section's score in a ring whose colour gives the band.
class ListeningScoreCircle final : public QWidget {
    Q_OBJECT
public:
    ListeningScoreCircle(qint64 scorePercent, QWidget *parent = nullptr);
    [[nodiscard]] static QColor bandColor(ListeningRules::ScoreBand band);
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qint64 _score;
};

// A speaker's avatar: the male or female picture in a blue or pink ring, a tinted person glyph
// when the picture cannot be loaded, a grey person for narration.
class ListeningSpeakerAvatar final : public QWidget {
    Q_OBJECT
public:
    enum class Kind { narrator, male, female };
    explicit ListeningSpeakerAvatar(Kind kind, QWidget *parent = nullptr);
    [[nodiscard]] Kind kind() const { return _kind; }
    [[nodiscard]] bool showsPicture() const { return !_picture.isNull(); }
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Kind _kind;
    QImage _picture;
};
