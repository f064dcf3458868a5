#include "listening/ui/reading_view.h"

#include <QAbstractTextDocumentLayout>
#include <QHBoxLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>
#include <cmath>

#include "core/slot_guard.h"
#include "frame/i18n/transloco.h"
#include "lesson/ui/lesson_style.h"
#include "lesson/ui/lesson_surfaces.h"
#include "listening/ui/reading_parts.h"
#include "listening/ui/reading_style.h"
#include "roadmap/ui/roadmap_painted.h"
#include "ui/style/app_fonts.h"

using namespace Qt::StringLiterals;
namespace L = LessonStyle;
namespace RS = ReadingStyle;
using ReadingDisplay::WidthClass;

namespace {

constexpr int kTitleWeight = 600;
constexpr int kParagraphWeight = 400;
constexpr int kTitleGap = 20;
constexpr int kDividerHeight = 1;
constexpr int kSidePadding = 16;

QTextBlockFormat blockFormat(qreal lineHeight, qreal bottomMargin) {
    QTextBlockFormat format;
    format.setLineHeight(lineHeight, QTextBlockFormat::FixedHeight);
    format.setBottomMargin(bottomMargin);
    format.setLayoutDirection(Qt::LayoutDirectionAuto);
    format.setAlignment(Qt::AlignLeading);
    return format;
}

QTextCharFormat charFormat(const QFont &font, const QColor &colour) {
    QTextCharFormat format;
    format.setFont(font);
    format.setForeground(colour);
    return format;
}

void setMaxWidth(QWidget *widget, std::optional<int> width) {
    widget->setMaximumWidth(width.value_or(QWIDGETSIZE_MAX));
}

}  // namespace

// --- article -----------------------------------------------------------------------------------

ReadingArticle::ReadingArticle(const ReadingSession &session, QColor titleColour, QColor bodyColour,
                               bool compact, QWidget *parent)
    : QWidget(parent),
      _title(session.title),
      _paragraphs(ReadingDisplay::paragraphs(session.content)),
      _titleColour(titleColour),
      _bodyColour(bodyColour),
      _compact(compact) {
    setObjectName(u"readingArticle"_s);
    setAccessibleName(_title);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    _document.setDocumentMargin(0);
    _document.setUndoRedoEnabled(false);
    build();
}

QFont ReadingArticle::titleFont() const {
    return AppFonts::font(AppFonts::kSerif.toString(),
                          _compact ? RS::kTitleCompactSize : RS::kTitleSize, kTitleWeight, 0);
}

QFont ReadingArticle::paragraphFont() const {
    return AppFonts::font(AppFonts::kSerif.toString(),
                          _compact ? RS::kParagraphCompactSize : RS::kParagraphSize,
                          kParagraphWeight, 0);
}

void ReadingArticle::setCompact(bool compact) {
    if (compact == _compact) return;
    _compact = compact;
    build();
    updateGeometry();
    update();
}

void ReadingArticle::build() {
    _document.clear();
    const QFont title = titleFont();
    const QFont body = paragraphFont();
    const qreal titleLine = std::round(title.pixelSize() * RS::kTitleLineHeight);
    const qreal bodyLine = std::round(
        body.pixelSize() * (_compact ? RS::kParagraphCompactLineHeight : RS::kParagraphLineHeight));
    QTextCursor cursor(&_document);
    cursor.setBlockFormat(blockFormat(titleLine, kTitleGap));
    cursor.setBlockCharFormat(charFormat(title, _titleColour));
    cursor.insertText(_title, charFormat(title, _titleColour));
    for (qsizetype i = 0; i < _paragraphs.size(); ++i) {
        const bool last = i + 1 == _paragraphs.size();
        cursor.insertBlock(blockFormat(bodyLine, last ? 0 : RS::kParagraphGap),
                           charFormat(body, _bodyColour));
        cursor.insertText(_paragraphs.at(i), charFormat(body, _bodyColour));
    }
    _laidOutWidth = -1;
}

void ReadingArticle::layOutAt(int width) const {
    if (width == _laidOutWidth) return;
    _document.setTextWidth(width);
    (void)_document.size();
    _laidOutWidth = width;
    ++_layouts;
}

int ReadingArticle::heightForWidth(int width) const {
    layOutAt(width);
    return static_cast<int>(std::ceil(_document.size().height()));
}

QSize ReadingArticle::sizeHint() const {
    const int width = RS::kMediumMaxWidth;
    return {width, heightForWidth(width)};
}

QSize ReadingArticle::minimumSizeHint() const { return {120, 0}; }

void ReadingArticle::paintEvent(QPaintEvent *event) {
    layOutAt(width());
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = event->rect();
    context.palette.setColor(QPalette::Text, _bodyColour);
    _document.documentLayout()->draw(&painter, context);
}

// --- view --------------------------------------------------------------------------------------

ReadingView::ReadingView(const ReadingSession &session, qint64 remainingSeconds, bool dark,
                         std::function<void()> onBack, std::function<void()> onSkip,
                         QWidget *parent)
    : QWidget(parent) {
    setObjectName(u"readingView"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    _header = new QWidget;
    auto *header = new QHBoxLayout(_header);
    header->setContentsMargins(kSidePadding, 12, kSidePadding, 12);
    header->setSpacing(10);
    _back =
        readingIconButton(Icon::arrowBack, Transloco::tr("common.back"), dark, std::move(onBack));
    _back->setObjectName(u"readingBackButton"_s);
    header->addWidget(_back);
    header->addStretch(1);
    _chip = new CountdownChip(remainingSeconds);
    header->addWidget(_chip);

    FrameButton::Look skipLook;
    skipLook.radius = Tokens::Radius::kMedium;
    skipLook.padding = {10, 8, 10, 8};
    skipLook.fill = [dark](const AppTheme &, bool hovered) {
        return hovered ? L::rowHover(dark) : QColor(Qt::transparent);
    };
    _skip = new FrameButton(skipLook);
    _skip->setObjectName(u"skipToQuestionsButton"_s);
    const QString skipText = u"Skip to Questions"_s;
    _skip->setAccessibleName(skipText);
    auto *skipLabel = new ElidedLabel(skipText, sans(15, 700), L::accent(dark));
    _skip->add(skipLabel, 1);
    _skip->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    QObject::connect(_skip, &QAbstractButton::clicked, _skip, [skip = std::move(onSkip)] {
        guardSlot(u"ReadingPage", [&] {
            if (skip) skip();
        });
    });
    header->addWidget(_skip, 0);
    layout->addWidget(readingCentred(_header));

    auto *divider = new QWidget;
    divider->setFixedHeight(kDividerHeight);
    divider->setAutoFillBackground(true);
    QPalette palette = divider->palette();
    palette.setColor(QPalette::Window, L::track(dark));
    divider->setPalette(palette);
    layout->addWidget(divider);

    _column = new QWidget;
    auto *column = new QVBoxLayout(_column);
    column->setContentsMargins(kSidePadding, 20, kSidePadding, 32);
    _article = new ReadingArticle(session, L::textStrong(dark), L::textStrong(dark), false);
    column->addWidget(readingCard(dark, _article, 24));
    column->addStretch(1);
    auto *content = readingCentred(_column);
    layout->addWidget(makeLessonScrollArea(content), 1);
    applyWidthClass();
}

void ReadingView::setRemainingSeconds(qint64 seconds) { _chip->setSeconds(seconds); }

void ReadingView::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    if (event->size().width() != event->oldSize().width()) applyWidthClass();
}

void ReadingView::applyWidthClass() {
    const WidthClass next = ReadingDisplay::widthClassOf(width());
    if (_applied && next == _widthClass) return;
    _applied = true;
    _widthClass = next;
    const std::optional<int> limit = ReadingDisplay::articleMaxWidth(next);
    setMaxWidth(_header, limit);
    setMaxWidth(_column, limit);
    _article->setCompact(next == WidthClass::compact);
}

#include "moc_reading_view.cpp"
