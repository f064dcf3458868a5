#pragma once

#include <QWidget>

#include "ui/style/tokens.h"

// The flag of a language: the packaged vector flag scaled to cover the box, in a circle when the
// radius is more than half the width, else a rounded rectangle, with a faint shadow. A grey box
// with the code shows while no flag can be drawn.
class FlagIcon final : public QWidget {
    Q_OBJECT
public:
    FlagIcon(QString code, int width, int height, qreal borderRadius = Tokens::Radius::kSmall,
             QWidget *parent = nullptr);

    // "en" → "gb", "ar" → "ps", "sq" → "al", "el" → "gr", ...; anything else → "gb".
    [[nodiscard]] static QString flagCodeFor(QStringView languageCode);
    // ":/res/flags/" + flag code + ".svg"
    [[nodiscard]] static QString assetPathFor(QStringView languageCode);
    [[nodiscard]] bool isCircle() const { return _radius > _width / 2.0; }
    [[nodiscard]] bool hasImage() const;
    [[nodiscard]] const QString &code() const { return _code; }

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    [[nodiscard]] QRectF flagRect() const;

    QString _code;
    int _width;
    int _height;
    qreal _radius;
};
