#pragma once

#include <QStringList>
#include <QTextDocument>
#include <QWidget>
#include <functional>

#include "domain/reading_session.h"
#include "listening/ui/reading_display.h"

class CountdownChip;
class FrameButton;
class QBoxLayout;

// The article: the title and the paragraphs in the serif face. Its text is laid out only when
// its width or its size class changes, never when something else on the page does.
class ReadingArticle final : public QWidget {
    Q_OBJECT
public:
    ReadingArticle(const ReadingSession &session, QColor titleColour, QColor bodyColour,
                   bool compact, QWidget *parent = nullptr);

    void setCompact(bool compact);
    [[nodiscard]] bool isCompact() const { return _compact; }
    [[nodiscard]] const QString &title() const { return _title; }
    [[nodiscard]] const QStringList &paragraphs() const { return _paragraphs; }
    // How often the text was laid out, for the tests that keep it from happening per second.
    [[nodiscard]] int layoutCount() const { return _layouts; }
    // The fonts of the title and of the paragraphs in force.
    [[nodiscard]] QFont titleFont() const;
    [[nodiscard]] QFont paragraphFont() const;

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void build();
    void layOutAt(int width) const;

    QString _title;
    QStringList _paragraphs;
    QColor _titleColour;
    QColor _bodyColour;
    bool _compact;
    mutable QTextDocument _document;
    mutable int _laidOutWidth = -1;
    mutable int _layouts = 0;
};

// The reading phase: the back arrow, the countdown and "Skip to Questions" over the article.
// A new second changes only the chip.
class ReadingView final : public QWidget {
    Q_OBJECT
public:
    ReadingView(const ReadingSession &session, qint64 remainingSeconds, bool dark,
                std::function<void()> onBack, std::function<void()> onSkip,
                QWidget *parent = nullptr);

    void setRemainingSeconds(qint64 seconds);
    [[nodiscard]] CountdownChip *chip() const { return _chip; }
    [[nodiscard]] ReadingArticle *article() const { return _article; }
    [[nodiscard]] FrameButton *backButton() const { return _back; }
    [[nodiscard]] FrameButton *skipButton() const { return _skip; }
    [[nodiscard]] ReadingDisplay::WidthClass widthClass() const { return _widthClass; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyWidthClass();

    ReadingDisplay::WidthClass _widthClass = ReadingDisplay::WidthClass::medium;
    bool _applied = false;
    QWidget *_header = nullptr;
    QWidget *_column = nullptr;
    CountdownChip *_chip = nullptr;
    ReadingArticle *_article = nullptr;
    FrameButton *_back = nullptr;
    FrameButton *_skip = nullptr;
};
