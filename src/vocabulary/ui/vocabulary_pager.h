#pragma once

#include <QWidget>
#include <functional>
#include <optional>

// One dot per page of the narrow detail pager; the current one is elongated and indigo. Left
// and Right (and a tap on a dot) move to another page.
class VocabularyPageDots final : public QWidget {
    Q_OBJECT
public:
    VocabularyPageDots(bool dark, QWidget *parent = nullptr);

    void setPages(int count, int current);
    [[nodiscard]] int count() const { return _count; }
    [[nodiscard]] int current() const { return _current; }
    // Where the current dot sits, for scrolling it into view.
    [[nodiscard]] QRect currentDotRect() const;

    std::function<void(int page)> onPageChosen;

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    [[nodiscard]] int contentWidth() const;
    [[nodiscard]] int leftOffset() const;

    bool _dark;
    int _count = 0;
    int _current = 0;
};

// Shows one page at a time, made on demand, and moves to the next or previous page on a
// horizontal swipe or the arrow keys, so a pager of thousands of words holds one view.
class VocabularyDetailPager final : public QWidget {
    Q_OBJECT
public:
    using MakePage = std::function<QWidget *(int page)>;

    explicit VocabularyDetailPager(MakePage makePage, QWidget *parent = nullptr);

    // Shows `page` of `count`; the view is made anew only when the page changes.
    void showPage(int count, int page);
    [[nodiscard]] int page() const { return _page; }
    [[nodiscard]] QWidget *pageView() const { return _view; }

    // Told of a page reached by a swipe or a key.
    std::function<void(int page)> onPageChanged;

    // The swipe distance that turns a page.
    static constexpr int kSwipeDistance = 60;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void turnTo(int page);
    void watch(QWidget *widget);

    MakePage _makePage;
    int _count = 0;
    int _page = -1;
    QWidget *_view = nullptr;
    std::optional<QPointF> _pressedAt;
};
