#pragma once

#include <QWidget>

#include "app/ui/frame_services.h"
#include "ui/retexts.h"

// The closing block of the landing page: brand and mission with the social marks, quick links,
// support links (opened in the system browser) and the rights line. Side by side in a window
// at least 768 wide, stacked below that.
class Footer final : public QWidget {
    Q_OBJECT
public:
    explicit Footer(FrameServices services, QWidget *parent = nullptr);

    [[nodiscard]] bool isSideBySide() const { return _sideBySide; }
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    void placeContent();

    FrameServices _services;
    QWidget *_content = nullptr;
    Retexts _texts;
    bool _sideBySide = false;
};
