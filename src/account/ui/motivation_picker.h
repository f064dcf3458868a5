#pragma once

#include <QWidget>

#include "account/motivation_selection.h"
#include "account/ui/pressable_button.h"
#include "ui/icons.h"

class QLineEdit;
class Tween;

// One motivation: icon, label and sublabel in a frosted card; "work" carries a badge.
class MotivationPill final : public PressableButton {
    Q_OBJECT
public:
    MotivationPill(QString code, Icon icon, bool hasBadge, QWidget *parent = nullptr);
    void setSelected(bool selected);
    [[nodiscard]] const QString &code() const { return _code; }
    [[nodiscard]] QString label() const;
    [[nodiscard]] QString sublabel() const;
    // Shows the texts in the interface language in force.
    void retranslate();
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString _code;
    Icon _icon;
    bool _hasBadge;
};

// The four motivations and, under "work", the profession field. The owner holds the selection
// and redraws the picker with it; a change from not shaking to shaking swings the field.
class MotivationPicker final : public QWidget {
    Q_OBJECT
public:
    MotivationPicker(MotivationSelection selection, bool shake, QWidget *parent = nullptr);

    void setSelection(const MotivationSelection &selection, bool shake);
    [[nodiscard]] QLineEdit *professionEdit() const { return _profession; }
    [[nodiscard]] QWidget *professionField() const { return _field; }
    [[nodiscard]] QList<MotivationPill *> pills() const { return _pills; }
    // The field's sideways offset now; 0 at rest.
    [[nodiscard]] qreal shakeOffset() const;
    [[nodiscard]] int shakeCount() const { return _shakes; }
    // The height the profession region takes now: 0 closed, its natural height open, between
    // the two while it resizes.
    [[nodiscard]] int professionRegionHeight() const;

    // The triangle wave of period 2 between -1 and 1.
    [[nodiscard]] static qreal wave(qreal x);
    [[nodiscard]] static qreal shakeOffsetAt(qreal t);

Q_SIGNALS:
    void changed(const MotivationSelection &selection);

private:
    void pick(const QString &code);
    void placeField();
    void sizeRegion();

    MotivationSelection _selection;
    bool _shake = false;
    QList<MotivationPill *> _pills;
    QWidget *_fieldSlot;
    QWidget *_field;
    QLineEdit *_profession;
    Tween *_shakeTween;
    // 0 closed to 1 open: the region's share of its natural height.
    Tween *_region;
    int _shakes = 0;
};
