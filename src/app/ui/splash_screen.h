#pragma once

#include <QWidget>

// The page the root gate shows while it decides where to go: a themed background with a
// small indigo progress ring in the centre.
class SplashScreen final : public QWidget {
    Q_OBJECT
public:
    explicit SplashScreen(bool dark, QWidget *parent = nullptr);
    [[nodiscard]] bool isDark() const { return _dark; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool _dark;
};
