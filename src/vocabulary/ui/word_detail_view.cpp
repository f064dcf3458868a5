#include "vocabulary/ui/word_detail_view.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "core/slot_guard.h"
#include "frame/i18n/transloco.h"
#include "ui/glass_container.h"
#include "ui/icons.h"
#include "ui/style/app_fonts.h"
#include "ui/style/tokens.h"
#include "ui/style/vamu_colors.h"
#include "vocabulary/ui/tts_sound_button.h"
#include "vocabulary/ui/vocabulary_style.h"
#include "vocabulary/word_presentation.h"

using namespace Qt::StringLiterals;
namespace S = VocabularyStyle;
namespace P = WordPresentation;

namespace {

constexpr int kCardPadding = 20;
constexpr int kGap = 16;
constexpr int kTileEdge = 36;
constexpr int kHeroButton = 44;
constexpr int kHeroMinHeight = 190;
constexpr int kWideTop = 16;
constexpr int kWideSide = 16;
constexpr int kMobileTop = 4;
constexpr int kMobileSide = 4;
constexpr int kDecorationSize = 104;

QFont sans(int size, int weight, bool italic = false) {
    QFont font = AppFonts::font(AppFonts::kSans.toString(), size, weight);
    font.setItalic(italic);
    return font;
}

QLabel *text(const QString &content, const QFont &font, const QColor &color,
             const QString &name = {}) {
    auto *label = new QLabel(content);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

// Text wrapped to at most `maxLines` lines, the last cut with an ellipsis.
class ClampedText final : public QWidget {
public:
    ClampedText(QString content, QFont font, QColor color, int maxLines, Qt::Alignment alignment)
        : _content(std::move(content)),
          _color(std::move(color)),
          _maxLines(maxLines),
          _alignment(alignment) {
        setFont(font);
        setAccessibleName(_content);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    [[nodiscard]] const QString &content() const { return _content; }
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override {
        return static_cast<int>(std::ceil(lines(width).size() * QFontMetricsF(font()).height()));
    }
    [[nodiscard]] QSize sizeHint() const override {
        const int width = QFontMetrics(font()).horizontalAdvance(_content) + 2;
        return {std::min(width, 400), heightForWidth(std::min(width, 400))};
    }
    [[nodiscard]] QSize minimumSizeHint() const override {
        return {40, QFontMetrics(font()).height()};
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setPen(_color);
        painter.setFont(font());
        const QFontMetricsF metrics(font());
        qreal y = 0;
        for (const QString &line : lines(width())) {
            painter.drawText(QRectF(0, y, width(), metrics.height()), _alignment | Qt::AlignTop,
                             line);
            y += metrics.height();
        }
    }

private:
    [[nodiscard]] QStringList lines(int width) const {
        QStringList shown;
        if (width <= 0 || _content.isEmpty()) return shown;
        QTextLayout layout(_content, font());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        while (true) {
            QTextLine line = layout.createLine();
            if (!line.isValid()) break;
            line.setLineWidth(width);
            if (shown.size() == _maxLines - 1) {
                const QString rest = _content.mid(line.textStart());
                shown.append(
                    QFontMetrics(font()).elidedText(rest.simplified(), Qt::ElideRight, width));
                break;
            }
            shown.append(_content.mid(line.textStart(), line.textLength()).trimmed());
        }
        layout.endLayout();
        return shown;
    }

    QString _content;
    QColor _color;
    int _maxLines;
    Qt::Alignment _alignment;
};

// A rounded square faintly filled with the colour, holding the icon in the colour.
class DetailTileIcon final : public QWidget {
public:
    DetailTileIcon(Icon icon, QColor color, bool dark, int edge)
        : _icon(icon), _color(std::move(color)), _dark(dark) {
        setFixedSize(edge, edge);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(_color, _dark ? 0.2 : 0.14));
        painter.drawRoundedRect(rect(), width() * 0.3, width() * 0.3);
        const qreal inset = width() * 0.25;
        Icons::paint(painter, _icon, QRectF(rect()).adjusted(inset, inset, -inset, -inset), _color);
    }

private:
    Icon _icon;
    QColor _color;
    bool _dark;
};

// The category's icon in a tilted tile among faint circles.
class TranslationDecoration final : public QWidget {
public:
    TranslationDecoration(S::CategoryLook look, bool dark) : _look(std::move(look)), _dark(dark) {
        setObjectName(u"translationDecoration"_s);
        setFixedSize(kDecorationSize, kDecorationSize);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const qreal opacity = _dark ? 0.16 : 0.35;
        // The soft blobs.
        painter.setBrush(withOpacity(_look.tint, opacity));
        painter.drawEllipse(QPointF(24, 26), 20, 20);
        painter.drawEllipse(QPointF(86, 82), 16, 16);
        painter.setBrush(withOpacity(_look.iconColor, opacity * 0.5));
        painter.drawEllipse(QPointF(84, 20), 9, 9);
        painter.translate(width() / 2.0, height() / 2.0);
        painter.rotate(-10);
        const QRectF tile(-30, -30, 60, 60);
        painter.setBrush(_look.tint);
        painter.drawRoundedRect(tile, 18, 18);
        Icons::paint(painter, _look.icon, tile.adjusted(15, 15, -15, -15), _look.iconColor);
    }

private:
    S::CategoryLook _look;
    bool _dark;
};

// A round badge in the colour holding the icon in white, then the heading upper-cased.
QWidget *sectionHeading(const char *key, Icon icon, const QColor &color, bool dark) {
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto *badge = new QLabel;
    badge->setFixedSize(28, 28);
    QPixmap disc(56, 56);
    disc.setDevicePixelRatio(2);
    disc.fill(Qt::transparent);
    {
        QPainter painter(&disc);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(QRectF(0, 0, 28, 28));
        Icons::paint(painter, icon, QRectF(7, 7, 14, 14), Tokens::kWhite);
    }
    badge->setPixmap(disc);
    layout->addWidget(badge);
    QLabel *title = text(Transloco::tr(key).toUpper(), sans(13, 800), S::strongText(dark));
    title->setObjectName(u"sectionHeading"_s);
    layout->addWidget(title, 1);
    return row;
}

QFrame *dividerLine(bool dark) {
    auto *line = new QFrame;
    line->setFixedHeight(1);
    line->setStyleSheet(u"background: %1;"_s.arg(S::divider(dark).name(QColor::HexArgb)));
    return line;
}

GlassContainer *card(QWidget *body, bool dark, const QString &name) {
    GlassLook look;
    look.padding = QMargins(kCardPadding, kCardPadding, kCardPadding, kCardPadding);
    look.color = S::cardFill(dark);
    look.borderColor = S::cardBorder(dark);
    auto *container = new GlassContainer(body, look);
    container->setObjectName(name);
    return container;
}

QVBoxLayout *column(QWidget *owner, int spacing = 12) {
    auto *layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

}  // namespace

GrammarDetailRow::GrammarDetailRow(const QString &label, const QString &value, bool dark,
                                   QWidget *parent)
    : QWidget(parent) {
    setObjectName(u"grammarRow"_s);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 8, 0, 8);
    row->setSpacing(12);
    row->addWidget(new DetailTileIcon(S::iconOf(P::grammarIconFor(label)), S::kCyan, dark, 32), 0,
                   Qt::AlignTop);
    _texts = new QBoxLayout(QBoxLayout::LeftToRight);
    _texts->setSpacing(4);
    _label = text(label, sans(12, 800), S::mutedText(dark), u"grammarLabel"_s);
    _texts->addWidget(_label, 0, Qt::AlignTop);
    _texts->addWidget(text(value, sans(15, 600), S::strongText(dark), u"grammarValue"_s), 1,
                      Qt::AlignTop);
    row->addLayout(_texts, 1);
    _label->setFixedWidth(kLabelColumn);
}

void GrammarDetailRow::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    arrange(event->size().width());
}

void GrammarDetailRow::arrange(int width) {
    const bool stacked = width < kStackBelow;
    if (stacked == isStacked()) return;
    _texts->setDirection(stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    if (stacked) {
        _label->setMinimumWidth(0);
        _label->setMaximumWidth(QWIDGETSIZE_MAX);
    } else {
        _label->setFixedWidth(kLabelColumn);
    }
}

WordDetailView::WordDetailView(const VocabularyWord &word, WordDetailOptions options,
                               QWidget *parent)
    : QScrollArea(parent), _word(word), _options(std::move(options)) {
    setObjectName(u"wordDetailView"_s);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setStyleSheet(u"QScrollArea { background: transparent; }"_s);
    viewport()->setAutoFillBackground(false);

    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    auto *layout = column(content, kGap);
    const int side =
        _options.horizontalPadding.value_or(_options.isMobile ? kMobileSide : kWideSide);
    const int top = _options.topPadding.value_or(_options.isMobile ? kMobileTop : kWideTop);
    layout->setContentsMargins(side, top, side, kGap);
    layout->addWidget(heroCard());
    if (_options.isMobile) {
        layout->addWidget(translationCard());
        layout->addWidget(grammarCard());
    } else {
        auto *pair = new QHBoxLayout;
        pair->setSpacing(kGap);
        pair->addWidget(translationCard(), 1, Qt::AlignTop);
        pair->addWidget(grammarCard(), 1, Qt::AlignTop);
        layout->addLayout(pair);
    }
    if (!_word.examples.isEmpty()) layout->addWidget(contextCard());
    layout->addStretch(1);
    setWidget(content);
}

QWidget *WordDetailView::heroCard() {
    const bool dark = _options.dark;
    auto *body = new QWidget;
    body->setMinimumHeight(kHeroMinHeight);
    auto *grid = new QGridLayout(body);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setColumnMinimumWidth(0, kHeroButton + 8);
    grid->setColumnMinimumWidth(2, kHeroButton + 8);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(1, 1);

    if (_options.onBackToList) {
        auto *back = new QToolButton;
        back->setObjectName(u"backToListButton"_s);
        back->setAccessibleName(Transloco::tr("common.back"));
        back->setToolTip(Transloco::tr("common.back"));
        back->setIcon(Icons::make(Icon::arrowBack, S::strongText(dark), 22, layoutDirection()));
        back->setIconSize(QSize(22, 22));
        back->setFixedSize(kHeroButton, kHeroButton);
        back->setCursor(Qt::PointingHandCursor);
        back->setStyleSheet(
            u"QToolButton { background: %1; border: 1px solid %2; border-radius: 12px; }"_s.arg(
                withOpacity(S::strongText(dark), 0.06).name(QColor::HexArgb),
                S::cardBorder(dark).name(QColor::HexArgb)));
        const std::function<void()> onBack = _options.onBackToList;
        connect(back, &QToolButton::clicked, this,
                [onBack] { guardSlot(u"VocabularyWidget", [&] { onBack(); }); });
        grid->addWidget(back, 0, 0, Qt::AlignLeft | Qt::AlignTop);
    }

    TtsSoundButton::Look look;
    look.variant = TtsSoundButton::Variant::circle;
    look.size = kHeroButton;
    look.iconSize = 20;
    look.color = S::kCyan;
    look.backgroundColor = withOpacity(S::kCyan, 0.14);
    look.tooltip = Transloco::tr("vocabulary.listen");
    auto *speaker = new TtsSoundButton(
        _options.tts, {_word.word, _options.languageCode, std::nullopt, _options.ttsMode, {}},
        look);
    speaker->setObjectName(u"detailSpeaker"_s);
    speaker->setAccessibleName(Transloco::tr("vocabulary.listen"));
    grid->addWidget(speaker, 0, 2, Qt::AlignRight | Qt::AlignTop);

    auto *centre = new QWidget;
    auto *centreColumn = column(centre, 6);
    auto *wordText =
        new ClampedText(_word.word, sans(34, 800), S::strongText(dark), 2, Qt::AlignHCenter);
    wordText->setObjectName(u"heroWord"_s);
    centreColumn->addWidget(wordText);
    if (_word.ipa) {
        QLabel *ipa = text(P::formatIpa(*_word.ipa), sans(17, 500), S::kCyan, u"heroIpa"_s);
        ipa->setAlignment(Qt::AlignHCenter);
        centreColumn->addWidget(ipa);
    }
    grid->addWidget(centre, 1, 1, Qt::AlignVCenter);

    QLabel *level =
        text(P::shownLevel(_word.cefrLevel), sans(13, 800), S::kLevelGreen, u"heroLevel"_s);
    level->setWordWrap(false);
    level->setContentsMargins(12, 4, 12, 4);
    level->setStyleSheet(u"QLabel { background: %1; border-radius: 12px; }"_s.arg(
        withOpacity(S::kLevelGreen, 0.14).name(QColor::HexArgb)));
    grid->addWidget(level, 2, 0, 1, 2, Qt::AlignLeft | Qt::AlignBottom);
    return card(body, dark, u"heroCard"_s);
}

QWidget *WordDetailView::translationCard() {
    const bool dark = _options.dark;
    auto *body = new QWidget;
    auto *row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto *texts = new QWidget;
    auto *textColumn = column(texts);
    textColumn->addWidget(sectionHeading("vocabulary.translation", Icon::star, S::kCyan, dark));
    auto *translation =
        new ClampedText(_word.translation, sans(20, 700), S::strongText(dark), 3, Qt::AlignLeft);
    translation->setObjectName(u"translationText"_s);
    textColumn->addWidget(translation);
    textColumn->addStretch(1);
    row->addWidget(texts, 1);
    row->addWidget(new TranslationDecoration(S::lookOf(P::categoryFor(_word.partOfSpeech)), dark),
                   0, Qt::AlignVCenter);
    return card(body, dark, u"translationCard"_s);
}

QWidget *WordDetailView::grammarCard() {
    const bool dark = _options.dark;
    auto *body = new QWidget;
    auto *layout = column(body, 8);
    layout->addWidget(
        sectionHeading("vocabulary.grammar_definition", Icon::menuBook, S::kViolet, dark));
    if (_word.partOfSpeech) {
        QLabel *pill = text(P::localizedPartOfSpeech(*_word.partOfSpeech), sans(13, 700),
                            dark ? S::kViolet : QColor(0x6D, 0x28, 0xD9), u"grammarPill"_s);
        pill->setWordWrap(false);
        pill->setContentsMargins(12, 4, 12, 4);
        pill->setStyleSheet(u"QLabel { background: %1; border-radius: 12px; }"_s.arg(
            withOpacity(S::kViolet, 0.18).name(QColor::HexArgb)));
        layout->addWidget(pill, 0, Qt::AlignLeft);
    }
    const QList<P::GrammarRow> rows = P::grammarRows(_word.grammar);
    for (const P::GrammarRow &row : rows) {
        layout->addWidget(new GrammarDetailRow(row.label, row.value, dark));
        if (row != rows.constLast()) layout->addWidget(dividerLine(dark));
    }
    if (const std::optional<QString> notes = P::grammarNotes(_word.grammar))
        layout->addWidget(text(*notes, sans(14, 500, true), S::bodyText(dark), u"grammarNotes"_s));
    return card(body, dark, u"grammarCard"_s);
}

QWidget *WordDetailView::contextCard() {
    const bool dark = _options.dark;
    auto *body = new QWidget;
    auto *layout = column(body, 8);
    layout->addWidget(
        sectionHeading("vocabulary.context", Icon::formatQuote, S::kLevelGreen, dark));
    for (qsizetype i = 0; i < _word.examples.size(); ++i) {
        const P::Example example = P::splitExample(_word.examples[i]);
        auto *row = new QWidget;
        row->setObjectName(u"exampleRow"_s);
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 8, 0, 8);
        rowLayout->setSpacing(12);
        rowLayout->addWidget(new DetailTileIcon(Icon::formatQuote, S::kLevelGreen, dark, kTileEdge),
                             0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(4);
        texts->addWidget(
            text(example.sentence, sans(15, 600), S::strongText(dark), u"exampleSentence"_s));
        if (example.translation)
            texts->addWidget(
                text(*example.translation, sans(14, 500, true), S::kCyan, u"exampleTranslation"_s));
        rowLayout->addLayout(texts, 1);
        layout->addWidget(row);
        if (i + 1 < _word.examples.size()) layout->addWidget(dividerLine(dark));
    }
    return card(body, dark, u"contextCard"_s);
}
