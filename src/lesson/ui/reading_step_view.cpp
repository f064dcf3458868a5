/*
 * Builds the reading step of a lesson: a controls bar, a scrolling list of sentences and, in wide
 * windows, a side panel with the lesson's words and the words looked up. Taps on speakers, tabs
 * and toggles change no widget's look directly; they call the ReadingStepCubit, whose stateChanged
 * signal leads to render(), which restyles the rows, the bar and the panel. The word card, the
 * lesson words sheet and the narrow layout's definition popup are opened by the view itself and
 * are not part of that state. The view owns the cubit, draws its present state before calling
 * open(), and calls leave() on it when destroyed.
 */
#include "lesson/ui/reading_step_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/slot_guard.h"
#include "frame/coach/coach_marks.h"
#include "frame/i18n/transloco.h"
#include "lesson/ui/lesson_style.h"
#include "lesson/ui/lesson_surfaces.h"
#include "roadmap/ui/roadmap_painted.h"
#include "settings/ui/quota_playback_notice.h"
#include "ui/glass_container.h"
#include "ui/icons.h"
#include "ui/progress_ring.h"
#include "ui/rule_line.h"
#include "ui/style/frame_tokens.h"
#include "ui/style/theme.h"
#include "ui/style/tokens.h"
#include "ui/style/vamu_colors.h"
#include "ui/vamu_button.h"
#include "ui/window_overlay.h"
#include "vocabulary/ui/reading_dictionary_panel.h"
#include "vocabulary/ui/tts_sound_button.h"
#include "vocabulary/ui/vocabulary_widget.h"
#include "vocabulary/ui/word_card.h"
#include "vocabulary/ui/word_definition_view.h"
#include "vocabulary/ui/word_text_view.h"

using namespace Qt::StringLiterals;
namespace L = LessonStyle;

namespace {

// Lengths here are in logical pixels. A row's speaker and its stop button both take kSpeakerSize,
// because they replace each other in the same place and the text beside them should keep its width
// when they swap.
constexpr int kSpeakerSize = 40;
constexpr int kSpeakerGlyph = 18;
constexpr int kBadgeSize = 20;
constexpr int kEyeSize = 32;
constexpr int kEyeGlyph = 20;
constexpr QSize kSwitchSize{36, 20};
constexpr int kTextSize = 18;
constexpr int kTranslationSize = 16;
constexpr int kActiveBar = 4;
constexpr int kWideMargin = 24;
constexpr int kNarrowMargin = 16;
constexpr int kSheetMaxWidth = 640;
constexpr qreal kSheetHeightShare = 0.8;
const QColor kReadingStepViewBlue{0x3B, 0x82, 0xF6};
const QColor kGreen{0x10, 0xB9, 0x81};
const QColor kStopRed{0xEF, 0x44, 0x44};
const QColor kLightBlue{0xDB, 0xEA, 0xFE};
const QColor kLightRed{0xFE, 0xE2, 0xE2};

// A round button of one glyph on a disc of one colour, named for screen readers. Painted
// rather than styled: a style sheet costs each button a parse and a style of its own, and the
// step's buttons change their look with every sentence played.
class RoundGlyphButton final : public QToolButton {
public:
    // Gives the button its whole look in one call, and may be called at every state change. A null
    // glyph is allowed and leaves the bare disc.
    void setLook(const QIcon &glyph, int glyphSize, const QColor &fill) {
        setIcon(glyph);
        setIconSize(QSize(glyphSize, glyphSize));
        // Only the repaint for the fill is skipped here; setIcon() has already asked for one of
        // its own, so a new glyph on the same disc still appears.
        if (fill == _fill) return;
        _fill = fill;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        // A fully transparent fill means no disc at all, as for the translation eye and the
        // sheet's close button.
        if (_fill.alpha() > 0) {
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(_fill);
            painter.drawEllipse(QRectF(rect()));
        }
        if (icon().isNull()) return;
        const QSize glyph = iconSize();
        // Centres the glyph on the button: 18 pixels on a 40 pixel button start at (40 - 18) / 2 =
        // 11 from the left and from the top.
        const QRect at(QPoint((width() - glyph.width()) / 2, (height() - glyph.height()) / 2),
                       glyph);
        icon().paint(&painter, at, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
    }

private:
    QColor _fill = Qt::transparent;
};

// Returns a button with no parent and no glyph yet. The caller must place it in a layout or give
// it a parent, and must style it before it shows anything. The accessible text doubles as the
// tooltip.
QToolButton *roundButton(const QString &name, const QString &accessible, int size) {
    auto *button = new RoundGlyphButton;
    button->setObjectName(name);
    button->setAccessibleName(accessible);
    button->setToolTip(accessible);
    button->setFixedSize(size, size);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

// A button of a glyph and a label on a rounded fill, painted for the same reason as the round
// buttons: the side panel's tabs change their look at every switch.
class ReadingPill final : public QPushButton {
public:
    // The weight is set on the widget's own font, so that sizeHint() measures the same letters
    // that paintEvent() draws.
    ReadingPill(const QString &text, QMargins padding, qreal radius)
        : QPushButton(text), _padding(padding), _radius(radius) {
        QFont bolder = font();
        bolder.setWeight(QFont::DemiBold);
        setFont(bolder);
    }

    void setLook(const QColor &text, const QColor &fill) {
        // Covers the two colours only. The icon and the text go through setIcon() and setText(),
        // which ask for their own repaint.
        if (text == _text && fill == _fill) return;
        _text = text;
        _fill = fill;
        update();
    }

    // Measures what paintEvent() draws, so the two must change together. A label 100 wide with an
    // 18 pixel glyph and side padding of 14 gives 100 + 18 + 4 + 28 = 150; the height is the
    // taller of label and glyph plus the vertical padding.
    [[nodiscard]] QSize sizeHint() const override {
        const QSize label = fontMetrics().size(Qt::TextShowMnemonic, text());
        int width = label.width();
        int height = label.height();
        if (!icon().isNull()) {
            width += iconSize().width() + kGap;
            height = std::max(height, iconSize().height());
        }
        return QSize(width, height).grownBy(_padding);
    }
    // The same as the hint, so a layout does not squeeze the pill until its label is cut.
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(_fill);
        painter.drawRoundedRect(QRectF(rect()), _radius, _radius);
        const int label = fontMetrics().horizontalAdvance(text());
        const QSize glyph = icon().isNull() ? QSize() : iconSize();
        // Glyph, gap and label are centred as one group, since a layout may stretch the pill
        // beyond its hint. At width 200 with a label of 100 and a glyph of 16 the group is 120
        // wide and starts at 40: left to right, the glyph is at 40 and the label at 60; right to
        // left, the label is at 40 and the glyph at 144.
        const int whole = label + (glyph.isEmpty() ? 0 : glyph.width() + kGap);
        // The glyph leads the label in reading order: on its right in a right-to-left layout.
        const int start = (width() - whole) / 2;
        const bool leftToRight = layoutDirection() == Qt::LeftToRight;
        const int labelAt = leftToRight && !glyph.isEmpty() ? start + glyph.width() + kGap : start;
        if (!glyph.isEmpty()) {
            const int glyphAt = leftToRight ? start : start + label + kGap;
            icon().paint(&painter, QRect(QPoint(glyphAt, (height() - glyph.height()) / 2), glyph));
        }
        painter.setPen(_text);
        painter.drawText(QRect(labelAt, 0, label, height()), Qt::AlignLeft | Qt::AlignVCenter,
                         text());
    }

private:
    static constexpr int kGap = 4;
    QMargins _padding;
    qreal _radius;
    QColor _text;
    QColor _fill = Qt::transparent;
};

// Every button it is given was made by roundButton().
void styleRound(QToolButton *button, Icon icon, const QColor &glyph, const QColor &fill,
                int glyphSize) {
    // The cast is not checked at run time: a plain QToolButton passed here would be undefined
    // behaviour. The glyph's colour is baked into the icon, so a change of colour means making a
    // new icon.
    static_cast<RoundGlyphButton *>(button)->setLook(Icons::make(icon, glyph, glyphSize), glyphSize,
                                                     fill);
}

// The small switch beside the translation eye: on while the translations are shown.
class TranslationSwitch final : public QAbstractButton {
public:
    explicit TranslationSwitch(bool dark) : _dark(dark) {
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setFixedSize(kSwitchSize);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF track(rect());
        painter.setPen(Qt::NoPen);
        painter.setBrush(isChecked() ? kReadingStepViewBlue : L::track(_dark));
        painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
        // The knob keeps 2 pixels of track around it. On a track of 36 by 20 it is 16 wide and
        // starts at x = 2 when off and at 36 - 16 - 2 = 18 when on.
        const qreal knob = track.height() - 4;
        const qreal x = isChecked() ? track.right() - knob - 2 : track.left() + 2;
        painter.setBrush(Tokens::kWhite);
        painter.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
    }

private:
    bool _dark;
};

// A sentence's row: the active one on a light blue ground with a bar at its leading edge.
class SentenceRow final : public QWidget {
public:
    // An inactive row paints nothing, so the card behind it shows through; activating and
    // deactivating are therefore just a repaint, with no change of layout.
    void setActive(bool active, bool dark) {
        _active = active;
        _dark = dark;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        if (!_active) return;
        QPainter painter(this);
        painter.fillRect(rect(), _dark ? withOpacity(kReadingStepViewBlue, 0.16)
                                       : withOpacity(kReadingStepViewBlue, 0.08));
        // The leading edge is the right one in a right-to-left layout, so the bar starts at the
        // width less its own 4 pixels there.
        const int x = layoutDirection() == Qt::RightToLeft ? width() - kActiveBar : 0;
        painter.fillRect(QRect(x, 0, kActiveBar, height()), kReadingStepViewBlue);
    }

private:
    bool _active = false;
    bool _dark = false;
};

// Marks where one word of a paragraph stands, for the tour to point at; it follows the
// paragraph's layout and takes no input.
class WordAnchor final : public QWidget {
public:
    // A child of the paragraph, so the word's rectangle can be used as its geometry unchanged and
    // it is deleted along with the text. `run` is an index into the paragraph's runs(), so it
    // holds only as long as those runs stay the same.
    WordAnchor(WordTextView *text, qsizetype run) : QWidget(text), _text(text), _run(run) {
        setObjectName(u"firstDefinableWord"_s);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        text->installEventFilter(this);
        place();
    }

    void place() { setGeometry(_text->runRect(_run)); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        // A resize can wrap the paragraph differently and move the word to another line. The event
        // is only watched, and goes on to the paragraph as usual.
        if (watched == _text && event->type() == QEvent::Resize)
            guardSlot(u"ReadingMode", [this] { place(); });
        return QWidget::eventFilter(watched, event);
    }

private:
    WordTextView *_text;
    qsizetype _run;
};

// The tour mixin is handed a reference, so a null pointer needs a real object in its place. Being
// static, that object outlasts this call and is shared by the views built without coach marks.
ICoachMarks &orNoTours(ICoachMarks *marks) {
    static AllToursSeen none;
    return marks ? *marks : none;
}

}  // namespace

// Serves both places that list the lesson's words: the side panel, which makes it empty and fills
// it later, and the sheet, which passes the words at once. The words given are the whole list,
// hence no server search and nothing more to load. The caller gives the widget its parent.
VocabularyWidget *makeLessonWordsWidget(const QList<VocabularyWord> &words,
                                        const QString &targetLanguage, ITtsService *tts) {
    VocabularyWidgetConfig config;
    config.languageCode = targetLanguage;
    config.ttsMode = TtsMode::defaultMode;
    config.serverSearch = false;
    config.hasMore = false;
    config.startWithList = true;
    auto *widget = new VocabularyWidget(words, std::move(config), tts);
    widget->setObjectName(u"lessonWordList"_s);
    return widget;
}

// --- side panel ------------------------------------------------------------------------------

ReadingSidePanel::ReadingSidePanel(ReadingStepCubit &step, bool dark, QWidget *parent)
    : QWidget(parent), _step(step), _dark(dark), _pages(new QStackedWidget) {
    setObjectName(u"readingSidePanel"_s);
    setFixedWidth(kWidth);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    RoundedFrame *card = makeLessonCard(dark);
    outer->addWidget(card);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);
    auto *tabRow = new QHBoxLayout;
    tabRow->setSpacing(8);
    const QList<std::pair<Icon, QString>> tabs{{Icon::menuBook, u"reading.tab_lesson_words"_s},
                                               {Icon::bookmark, u"reading.tab_defined_words"_s}};
    for (int i = 0; i < tabs.size(); ++i) {
        auto *tab = new ReadingPill(Transloco::tr(tabs[i].second), QMargins(10, 8, 10, 8), 12);
        tab->setObjectName(i == 0 ? u"lessonWordsTab"_s : u"definedWordsTab"_s);
        tab->setCursor(Qt::PointingHandCursor);
        // The icon's number travels with the tab, because render() has to make the glyph again in
        // another colour when the tab is selected or left.
        tab->setProperty("vamuIcon", static_cast<int>(tabs[i].first));
        // A click only tells the cubit which tab was chosen; the page turns when the new state
        // comes back through render(). The panel keeps a reference to the cubit, so the cubit must
        // outlive its use here.
        ReadingStepCubit *holder = &_step;
        connect(tab, &QPushButton::clicked, this,
                [holder, i] { guardSlot(u"ReadingMode", [&] { holder->setSidePanelTab(i); }); });
        tabRow->addWidget(tab, 1);
        _tabs.append(tab);
    }
    column->addLayout(tabRow);
    _lessonWords = makeLessonWordsWidget({}, step.scenario().targetLanguage, &step.speech());
    _pages->addWidget(_lessonWords);
    ReadingStepCubit *holder = &_step;
    // Made now, so that the words looked up reach the step whichever tab shows, but laid out
    // only once its tab is first chosen: until then it is a hidden child of the panel, and the
    // tab's page an empty stand-in.
    _dictionary = new ReadingDictionaryPanel(
        step.dictionary(), step.scenario().targetLanguage, dark,
        [holder](const VocabularyWord &word) { holder->dictionaryWordResolved(word); }, this);
    // Without this the dictionary would appear with the panel, lying unplaced over the card, since
    // a child that was not hidden is shown together with its parent.
    _dictionary->hide();
    // Holds index 1, so that a tab's number and its page's index are the same from the start.
    _pages->addWidget(new QWidget);
    column->addWidget(_pages, 1);
    // Comes last because render() needs the tabs, the dictionary and both pages to exist.
    render(step.state());
}

void ReadingSidePanel::setLessonWords(const QList<VocabularyWord> &words) {
    _lessonWords->setWords(words, false);
}

void ReadingSidePanel::render(const ReadingStepState &state) {
    // Done before the early return, because a word can be looked up while the tab stays the same.
    _dictionary->setHistory(state.definedWords);
    if (_tab == state.sidePanelTab) return;
    _tab = state.sidePanelTab;
    // The dictionary's parent doubles as the sign that it has not been laid out yet: the scroll
    // area takes it away from the panel, so this block runs once, at the first visit to the tab.
    if (_tab == 1 && _dictionary->parentWidget() == this) {
        QWidget *standIn = _pages->widget(1);
        // The new page goes in ahead of the empty one, which moves to index 2 and is then taken
        // out, leaving the scroll area at index 1. removeWidget() does not delete, so the old page
        // is deleted by hand.
        _pages->insertWidget(1, makeLessonScrollArea(_dictionary));
        _pages->removeWidget(standIn);
        delete standIn;
    }
    _pages->setCurrentIndex(_tab);
    for (int i = 0; i < _tabs.size(); ++i) {
        const bool selected = i == _tab;
        const QColor text = selected ? Tokens::kWhite : L::textBody(_dark);
        _tabs[i]->setIcon(
            Icons::make(static_cast<Icon>(_tabs[i]->property("vamuIcon").toInt()), text, 16));
        static_cast<ReadingPill *>(_tabs[i])->setLook(
            text, selected ? kReadingStepViewBlue
                           : withOpacity(kReadingStepViewBlue, _dark ? 0.12 : 0.06));
    }
}

// --- the step --------------------------------------------------------------------------------

ReadingStepView::ReadingStepView(std::unique_ptr<ReadingStepCubit> step,
                                 QList<VocabularyWord> lessonWords, bool dark,
                                 std::function<void()> onContinue, ICoachMarks *coachMarks,
                                 QWidget *parent)
    : QWidget(parent),
      CoachTourMixin(*this, orNoTours(coachMarks)),
      _step(std::move(step)),
      _lessonWords(std::move(lessonWords)),
      _dark(dark),
      _onContinue(std::move(onContinue)) {
    // The `step` and `onContinue` parameters were moved into members above and are empty by now,
    // so the code below uses `_step` and `_onContinue`.
    setObjectName(u"readingStep"_s);
    const Scenario &scenario = _step->scenario();
    auto *row = new QHBoxLayout(this);
    row->setSpacing(16);
    auto *left = new QVBoxLayout;
    left->setSpacing(12);
    row->addLayout(left, 1);

    // Controls bar.
    RoundedFrame *bar = makeLessonCard(dark);
    bar->setObjectName(u"readingControls"_s);
    auto *controls = new QHBoxLayout(bar);
    controls->setContentsMargins(14, 10, 14, 10);
    auto *translation = new QWidget;
    translation->setObjectName(u"translationToggle"_s);
    auto *toggleRow = new QHBoxLayout(translation);
    toggleRow->setContentsMargins(0, 0, 0, 0);
    toggleRow->setSpacing(6);
    const QString translationsName = Transloco::tr("reading.show_translations");
    _translationEye = roundButton(u"translationEye"_s, translationsName, kEyeSize);
    // The eye is not checkable, so it asks for the opposite of the cubit's state, while the switch
    // beside it passes on its own new value. Both end in setTranslationShown(), and render() then
    // brings the two into line.
    connect(_translationEye, &QToolButton::clicked, this, [this] {
        guardSlot(u"ReadingMode",
                  [this] { _step->setTranslationShown(!_step->state().translationShown); });
    });
    toggleRow->addWidget(_translationEye);
    auto *toggleSwitch = new TranslationSwitch(dark);
    toggleSwitch->setObjectName(u"translationSwitch"_s);
    toggleSwitch->setAccessibleName(translationsName);
    _translationSwitch = toggleSwitch;
    connect(toggleSwitch, &QAbstractButton::clicked, this, [this](bool checked) {
        guardSlot(u"ReadingMode", [&] { _step->setTranslationShown(checked); });
    });
    toggleRow->addWidget(toggleSwitch);
    _translationToggle = translation;
    controls->addWidget(translation);
    controls->addStretch(1);
    // Made without text; renderLessonWordsButton() adds the label, the count and the icon before
    // the view is first shown.
    auto *lessonWordsButton = new ReadingPill(QString(), QMargins(14, 8, 14, 8), 18);
    lessonWordsButton->setObjectName(u"lessonWordsButton"_s);
    lessonWordsButton->setCursor(Qt::PointingHandCursor);
    _lessonWordsButton = lessonWordsButton;
    connect(lessonWordsButton, &QPushButton::clicked, this,
            [this] { guardSlot(u"ReadingMode", [this] { openLessonWordsSheet(); }); });
    controls->addWidget(lessonWordsButton);
    controls->addSpacing(8);
    auto *play = new QWidget;
    // Room for the badge to hang over the corner of the play button: 40 + 20 / 2 = 50 each way.
    // The badge sits at 40 - 10 = 30 and so ends exactly at 50. The two are placed by hand, as a
    // layout would not let them overlap.
    play->setFixedSize(kSpeakerSize + kBadgeSize / 2, kSpeakerSize + kBadgeSize / 2);
    _playAll =
        roundButton(u"playAllButton"_s, Transloco::tr("reading.listen_button"), kSpeakerSize);
    _playAll->setParent(play);
    _playAll->move(0, 0);
    connect(_playAll, &QToolButton::clicked, this,
            [this] { guardSlot(u"ReadingMode", [this] { _step->playAll(); }); });
    _autoplay = roundButton(u"autoplayBadge"_s, u"Autoplay"_s, kBadgeSize);
    // Given its parent after the play button, so it lies on top and gets the clicks where the two
    // overlap.
    _autoplay->setParent(play);
    _autoplay->move(kSpeakerSize - kBadgeSize / 2, kSpeakerSize - kBadgeSize / 2);
    connect(_autoplay, &QToolButton::clicked, this,
            [this] { guardSlot(u"ReadingMode", [this] { _step->toggleAutoplay(); }); });
    controls->addWidget(play);
    controls->addStretch(1);
    _continue =
        new VamuButton(Transloco::tr("reading.continue_button"), VamuButton::Variant::Outlined);
    _continue->setObjectName(u"stepContinueButton"_s);
    _continue->setIcon(Icon::chevronRight);
    _continue->setAccent(Tokens::kViolet);
    connect(_continue, &QAbstractButton::clicked, this, [this] {
        guardSlot(u"ReadingMode", [this] {
            // An empty std::function throws when called, so the button does nothing if no callback
            // was given.
            if (_onContinue) _onContinue();
        });
    });
    controls->addWidget(_continue);
    left->addWidget(bar);

    // The sentences.
    RoundedFrame *card = makeLessonCard(dark);
    card->setObjectName(u"readingCard"_s);
    _readingCard = card;
    auto *cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(4, 8, 4, 8);
    auto *list = new QWidget;
    list->setObjectName(u"readingSentences"_s);
    auto *sentences = new QVBoxLayout(list);
    sentences->setContentsMargins(0, 0, 0, 0);
    sentences->setSpacing(0);
    // The area takes the list while it is empty: given a full one, it would measure every
    // sentence at once at a width it has not got yet.
    _scroll = makeLessonScrollArea(list);
    _scroll->setObjectName(u"readingScroll"_s);
    for (int i = 0; i < scenario.sentences.size(); ++i) {
        const Sentence &sentence = scenario.sentences[i];
        SentenceItem item;
        auto *sentenceRow = new SentenceRow;
        sentenceRow->setObjectName(u"readingSentence"_s);
        item.row = sentenceRow;
        auto *rowLayout = new QHBoxLayout(sentenceRow);
        rowLayout->setContentsMargins(18, 14, 14, 14);
        rowLayout->setSpacing(12);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(6);
        WordTextView::Look look{kTextSize,
                                L::textStrong(dark),
                                dark ? QColor(0x93, 0xC5, 0xFD) : kReadingStepViewBlue,
                                QColor(),
                                false,
                                Qt::AlignLeading};
        item.text = new WordTextView(sentence.target.text, sentence.target.highlightedWords, look);
        item.text->setObjectName(u"sentenceText"_s);
        texts->addWidget(item.text);
        item.translation = WordViews::label(sentence.source.text, kTranslationSize,
                                            L::textBody(dark), false, true);
        item.translation->setObjectName(u"sentenceTranslation"_s);
        texts->addWidget(item.translation);
        rowLayout->addLayout(texts, 1);
        TtsSoundButton::Look speakerLook;
        speakerLook.variant = TtsSoundButton::Variant::circle;
        speakerLook.size = kSpeakerSize;
        speakerLook.iconSize = kSpeakerGlyph;
        speakerLook.color = Tokens::kWhite;
        speakerLook.backgroundColor = kReadingStepViewBlue;
        speakerLook.cachedBackgroundColor = kGreen;
        speakerLook.tooltip = Transloco::tr("reading.listen_button");
        // The button gets no player of its own: a tap goes through setOnPlay() to the cubit, which
        // can then tell every row what is playing. The request's cached flag is brought up to date
        // by renderSentence().
        item.speaker = new TtsSoundButton(nullptr,
                                          {sentence.target.text, scenario.targetLanguage,
                                           _step->voiceFor(i), TtsMode::defaultMode, false},
                                          speakerLook);
        item.speaker->setObjectName(u"sentenceSpeaker"_s);
        // `i` is captured by value and stays right, because the rows are created here once and are
        // not reordered or removed afterwards.
        item.speaker->setOnPlay([this, i] { _step->tapSpeaker(i); });
        rowLayout->addWidget(item.speaker, 0, Qt::AlignTop);
        item.stop = roundButton(u"sentenceStop"_s, u"Stop"_s, kSpeakerSize);
        connect(item.stop, &QToolButton::clicked, this,
                [this] { guardSlot(u"ReadingMode", [this] { _step->stopAll(); }); });
        rowLayout->addWidget(item.stop, 0, Qt::AlignTop);
        // The ring is a child of the stop button, centred on it at (40 - 18) / 2 = 11, and lets
        // the mouse through, so a click while the speech is being prepared still stops it.
        auto *ring = new ProgressRing({kSpeakerGlyph, 2, kReadingStepViewBlue}, item.stop);
        ring->setObjectName(u"sentencePreparing"_s);
        ring->setAttribute(Qt::WA_TransparentForMouseEvents);
        ring->setGeometry((kSpeakerSize - kSpeakerGlyph) / 2, (kSpeakerSize - kSpeakerGlyph) / 2,
                          kSpeakerGlyph, kSpeakerGlyph);
        sentences->addWidget(sentenceRow);
        // Rules stand between sentences only; with three sentences the last one, i = 2, gets none.
        if (i + 1 < scenario.sentences.size()) {
            item.divider = makeRuleLine(LessonStyle::track(dark));
            sentences->addWidget(item.divider);
        }
        // The handlers below need the widget itself: `item` is a local that is copied into
        // `_items` and gone at the end of this turn of the loop.
        WordTextView *view = item.text;
        connect(view, &WordTextView::wordTapped, this, [this](const QString &word) {
            guardSlot(u"ReadingMode", [&] { onWordTapped(word); });
        });
        // Tapping and resting open the same card. The last argument tells them apart, as only a
        // tap may close a card that is already open for that word.
        connect(view, &WordTextView::highlightTapped, this,
                [this, view](qsizetype highlight, const QRect &box) {
                    guardSlot(u"ReadingMode", [&] { openCardFor(view, highlight, box, true); });
                });
        connect(view, &WordTextView::highlightRested, this,
                [this, view](qsizetype highlight, const QRect &box) {
                    guardSlot(u"ReadingMode", [&] { openCardFor(view, highlight, box, false); });
                });
        connect(view, &WordTextView::backgroundTapped, this,
                [this] { guardSlot(u"ReadingMode", [this] { closeCard(); }); });
        _items.append(item);
    }
    // Takes up the spare height, so that a short text stays at the top instead of its rows being
    // spread over the card.
    sentences->addStretch(1);
    placeFirstWordAnchor();
    connect(_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { guardSlot(u"ReadingMode", [this] { closeCardIfWordLeft(); }); });
    cardColumn->addWidget(_scroll);
    left->addWidget(card, 1);

    _side = new ReadingSidePanel(*_step, dark);
    _side->setLessonWords(_lessonWords);
    row->addWidget(_side);

    // Connected before open() is called below, so that a state change it causes is drawn.
    connect(_step.get(), &ReadingStepCubit::stateChanged, this,
            [this](const ReadingStepState &state) {
                guardSlot(u"ReadingMode", [&] { render(state); });
            });
    updateWidth();
    renderLessonWordsButton();
    render(_step->state());
    _step->open();
    if (!scenario.sentences.isEmpty()) {
        // Put off until control is back in the event loop, when the view can have its place in the
        // window and its layout; the tour points at widgets, which have no final position yet.
        // With no sentences there is no tour. The timer is dropped if the view is deleted first.
        QTimer::singleShot(0, this, [this] {
            guardSlot(u"ReadingMode",
                      [this] { triggerCoachTour(CoachTours::kReading.toString()); });
        });
    }
}

// Members such as `_step` are destroyed before the QWidget base deletes the children. The card,
// which was given the cubit's speech service, and the tour, which points at the children, are
// therefore ended here while everything still exists.
ReadingStepView::~ReadingStepView() {
    closeCard();
    disposeCoachTour();
    _step->leave();
}

// Finds the first run of the kind `word`, looking through the sentences in order and passing over
// the other kinds. If there is none, no anchor is made and the tour goes without that stop.
void ReadingStepView::placeFirstWordAnchor() {
    for (const SentenceItem &item : _items) {
        const QList<WordText::Run> &runs = item.text->runs();
        for (qsizetype i = 0; i < runs.size(); ++i) {
            if (runs[i].kind != WordText::Run::Kind::word) continue;
            _firstWord = new WordAnchor(item.text, i);
            return;
        }
    }
}

QList<CoachTarget> ReadingStepView::buildCoachTargets() {
    const auto target = [](CoachAlign align, const QString &id, QWidget *key, const QString &part,
                           CoachShape shape, qreal radius, bool last = false) {
        // A stop's texts are found by its part name: "define" reads reading.coach.define.title and
        // reading.coach.define.body. A new stop needs both keys in the translations.
        const QString prefix = u"reading.coach."_s + part;
        return coachTarget(align, Transloco::tr(prefix + u".body"_s), id, key, shape,
                           Transloco::tr(prefix + u".title"_s), last, radius);
    };
    // The anchor follows only resizes of the paragraph, so it is placed afresh just before the
    // tour reads its position.
    if (auto *anchor = static_cast<WordAnchor *>(_firstWord)) anchor->place();
    QList<CoachTarget> targets{
        target(CoachAlign::Top, u"textArea"_s, _readingCard, u"method"_s, CoachShape::RoundedRect,
               24),
        target(CoachAlign::Bottom, u"defineWord"_s, _firstWord, u"define"_s,
               CoachShape::RoundedRect, 8),
        target(CoachAlign::Top, u"firstSentenceSound"_s,
               _items.isEmpty() ? nullptr : _items.first().speaker, u"listen"_s, CoachShape::Circle,
               12),
        target(CoachAlign::Bottom, u"translationToggle"_s, _translationToggle, u"translation"_s,
               CoachShape::RoundedRect, 12),
        target(CoachAlign::Bottom, u"lessonWords"_s, _wide ? nullptr : _lessonWordsButton,
               u"lessonWords"_s, CoachShape::RoundedRect, 22),
        target(CoachAlign::Bottom, u"autoplayToggle"_s, _autoplay, u"autoplay"_s,
               CoachShape::Circle, 12),
        target(CoachAlign::Bottom, u"nextButton"_s, _continue, u"next"_s, CoachShape::RoundedRect,
               12, true),
    };
    // Drops the stops with nothing to point at: the lesson words button in a wide window, or the
    // speaker and the word when there are no sentences. The closing stop points at the continue
    // button, which is there in every layout, so the one flagged as last survives.
    targets.removeIf([](const CoachTarget &stop) { return !stop.key; });
    return targets;
}

WordCard *ReadingStepView::openCard() const { return _card; }

QList<WordTextView *> ReadingStepView::sentenceTexts() const {
    QList<WordTextView *> views;
    for (const SentenceItem &item : _items) views.append(item.text);
    return views;
}

void ReadingStepView::setLessonWords(QList<VocabularyWord> words) {
    // Equal lists end here, which spares the panel a refill. A sheet that is already open keeps
    // the words it was opened with, as it has a list widget of its own.
    if (words == _lessonWords) return;
    _lessonWords = std::move(words);
    _side->setLessonWords(_lessonWords);
    renderLessonWordsButton();
}

void ReadingStepView::renderLessonWordsButton() {
    QString text = Transloco::tr("reading.lesson_words_button");
    // The count follows the label only when there are words; an empty list shows no zero.
    if (!_lessonWords.isEmpty()) text += u"  "_s + QString::number(_lessonWords.size());
    auto *button = static_cast<ReadingPill *>(_lessonWordsButton);
    button->setText(text);
    button->setIcon(Icons::make(Icon::menuBook, kReadingStepViewBlue, 18));
    button->setLook(L::textStrong(_dark), withOpacity(kReadingStepViewBlue, 0.10));
}

void ReadingStepView::updateWidth() {
    // The window's width decides, not the view's own, so the choice does not hang on how much room
    // the surroundings leave. Without a parent the view is its own window.
    const int windowWidth = window() ? window()->width() : width();
    const bool wide = windowWidth >= L::kWideLayoutWidth;
    const int margin = windowWidth >= L::kCompactWidth ? kWideMargin : kNarrowMargin;
    // Set before the early return, because the margins change at kCompactWidth and the panel at
    // kWideLayoutWidth: one can change without the other.
    layout()->setContentsMargins(margin, 0, margin, margin);
    // `_wide` alone is not enough: on the first call it may already match while the panel's
    // visibility has not been set. isHidden() reports the panel's own flag, unlike isVisible(),
    // which is false as long as the window is not shown.
    if (wide == _wide && _side->isHidden() == !wide) return;
    _wide = wide;
    _side->setVisible(wide);
    // The button stands in for the panel, so just one of the two is on view at a time.
    _lessonWordsButton->setVisible(!wide);
}

void ReadingStepView::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    // In its window, it knows whether the window is wide before it is first laid out.
    if (event->type() == QEvent::ParentChange) guardSlot(u"ReadingMode", [this] { updateWidth(); });
}

void ReadingStepView::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    guardSlot(u"ReadingMode", [this] { updateWidth(); });
}

void ReadingStepView::mousePressEvent(QMouseEvent *event) {
    // Reached by presses that no child took, such as those on the margins; they count as a click
    // away from the card.
    closeCard();
    QWidget::mousePressEvent(event);
}

void ReadingStepView::render(const ReadingStepState &state) {
    // The state carries a running count rather than a flag, so each further refusal gives one
    // notice: going from 2 to 3 shows it, and later renders with 3 do not. The count is stored
    // even when it falls, so counting can start again from a lower number.
    if (state.quotaRefusals > _quotaRefusals) showQuotaPlaybackNotice(this);
    _quotaRefusals = state.quotaRefusals;
    // setChecked() does not emit clicked(), the signal the handler listens to, so writing the
    // state back does not call the cubit again.
    _translationSwitch->setChecked(state.translationShown);
    styleRound(_translationEye, state.translationShown ? Icon::visibility : Icon::visibilityOff,
               state.translationShown ? kReadingStepViewBlue : L::textMuted(_dark), Qt::transparent,
               kEyeGlyph);
    _translationEye->setAccessibleDescription(state.translationShown ? u"on"_s : u"off"_s);
    if (state.playingAll)
        styleRound(_playAll, Icon::stop, kStopRed, kLightRed, 22);
    else
        styleRound(_playAll, Icon::playArrow, Tokens::kWhite, kReadingStepViewBlue, 22);
    styleRound(
        _autoplay, Icon::repeat, state.autoplay ? Tokens::kWhite : kReadingStepViewBlue,
        state.autoplay ? kReadingStepViewBlue : (_dark ? QColor(0x1E, 0x29, 0x3B) : Tokens::kWhite),
        12);
    _autoplay->setAccessibleDescription(state.autoplay ? u"on"_s : u"off"_s);
    for (int i = 0; i < _items.size(); ++i) renderSentence(i, state);
    _side->render(state);
    // Scrolls only when another sentence becomes active. Changes such as a finished load or a
    // toggled translation leave the learner's own scrolling alone.
    if (state.activeSentence >= 0 && state.activeSentence != _lastActive)
        centre(state.activeSentence);
    // Stored for negative values too, so a sentence played again after a stop is centred again: 2,
    // then -1, then 2 scrolls twice.
    _lastActive = state.activeSentence;
}

void ReadingStepView::renderSentence(int index, const ReadingStepState &state) {
    SentenceItem &item = _items[index];
    const bool active = state.activeSentence == index;
    static_cast<SentenceRow *>(item.row)->setActive(active, _dark);
    // A sentence without a translation keeps its label hidden, so no empty line opens under it.
    item.translation->setVisible(state.translationShown && !item.translation->text().isEmpty());
    SpeechRequest request = item.speaker->request();
    // The state's lists may be shorter than the sentences; an index beyond their end counts as not
    // cached, and likewise as not loading below.
    const bool cached = index < state.cached.size() && state.cached[index];
    if (request.cached != cached) {
        request.cached = cached;
        item.speaker->setRequest(request);
    }
    // Speaker and stop button trade places: exactly one of them is there for a row.
    item.speaker->setVisible(!active);
    item.stop->setVisible(active);
    const bool loading = index < state.loading.size() && state.loading[index];
    auto *ring = item.stop->findChild<ProgressRing *>();
    // An inactive row's stop button is hidden, so it keeps its old look until the row becomes
    // active.
    if (active) {
        if (loading) {
            // While loading, the glyph is removed so that the ring can turn on the bare disc. The
            // disc has the same colour in both branches, so only its content changes when playback
            // starts.
            static_cast<RoundGlyphButton *>(item.stop)->setLook({}, kSpeakerGlyph, kLightBlue);
        } else {
            styleRound(item.stop, Icon::stop, kStopRed, kLightBlue, kSpeakerGlyph);
        }
    }
    if (ring) ring->setVisible(active && loading);
}

void ReadingStepView::centre(int index) {
    if (index < 0 || index >= _items.size()) return;
    QPointer<ReadingStepView> self(this);
    // Waits for the event loop, because the same render may have shown or hidden translations and
    // the rows have not been laid out again yet.
    QTimer::singleShot(0, this, [self, index] {
        if (!self) return;
        guardSlot(u"ReadingMode", [&] {
            QWidget *row = self->_items[index].row;
            QScrollBar *bar = self->_scroll->verticalScrollBar();
            // Brings the row's middle to the middle of the viewport. A row at y = 900 and 100 high
            // in a viewport of 600 gives 950 - 300 = 650. The first row, at y = 0, would give -250
            // and is held at the bar's minimum.
            const int middle =
                row->y() + row->height() / 2 - self->_scroll->viewport()->height() / 2;
            bar->setValue(std::clamp(middle, bar->minimum(), bar->maximum()));
        });
    });
}

void ReadingStepView::onWordTapped(const QString &word) {
    closeCard();
    // In a wide window the definition goes to the side panel through the cubit. In a narrow one,
    // where the panel is hidden, it opens over the page, and the word found is reported back to
    // the cubit.
    if (_wide) {
        _step->defineInPanel(word);
        return;
    }
    // The lookup may finish after this view and its cubit are gone; the guarded pointer is then
    // null and the result is dropped.
    QPointer<ReadingStepCubit> step(_step.get());
    showWordDefinition(this, _step->makeLookup(), _step->requestFor(word),
                       [step](const VocabularyWord &resolved) {
                           if (step) step->sheetWordResolved(resolved);
                       });
}

void ReadingStepView::openCardFor(WordTextView *view, qsizetype highlight, const QRect &box,
                                  bool fromTap) {
    // Tapping the word of the open card closes it, as a toggle. Resting on that word leaves the
    // card as it is, so small movements of the pointer do not make it flicker.
    const bool same = _card && _cardOwner == view && _cardHighlight == highlight;
    if (same) {
        if (fromTap) closeCard();
        return;
    }
    // From here on the old card goes, even if one of the checks below stops a new one from
    // opening.
    closeCard();
    int index = -1;
    for (int i = 0; i < _items.size(); ++i)
        if (_items[i].text == view) index = i;
    if (index < 0) return;
    const QList<HighlightedWord> &words =
        _step->scenario().sentences[index].target.highlightedWords;
    // `highlight` is an index into the same list of highlighted words that the paragraph was built
    // with, so the two must keep the same order.
    if (highlight < 0 || highlight >= words.size()) return;
    _card = new WordCard(view, box, words[highlight], _step->scenario().targetLanguage,
                         &_step->speech());
    _cardOwner = view;
    _cardHighlight = highlight;
    _cardWord = box;
}

// Also clears the record of the word the card belonged to; otherwise the next tap on that word
// would be compared with a card that is gone. With no card open it merely resets these fields.
void ReadingStepView::closeCard() {
    if (_card) _card->close();
    _card = nullptr;
    _cardOwner = nullptr;
    _cardHighlight = -1;
    _cardWord = {};
}

void ReadingStepView::closeCardIfWordLeft() {
    if (!_card || !_cardOwner) return;
    QWidget *viewport = _scroll->viewport();
    // The word's box is kept in the paragraph's coordinates and mapped anew at each scroll. A word
    // 20 high at y = -15 still shows 5 pixels and keeps its card; at y = -20 it is out of view and
    // the card closes.
    const QRect word(_cardOwner->mapTo(viewport, _cardWord.topLeft()), _cardWord.size());
    if (!viewport->rect().intersects(word)) closeCard();
}

void ReadingStepView::openLessonWordsSheet() {
    auto *body = new QWidget;
    body->setObjectName(u"lessonWordsSheetBody"_s);
    // As wide as the sheet lets it be: a body wider than the sheet ran past its edge, the close
    // button with it.
    body->setMaximumWidth(kSheetMaxWidth);
    // Fixed when the sheet opens: in a window 800 high the body is 640, and it stays so if the
    // window is resized meanwhile.
    body->setFixedHeight(qRound(window()->height() * kSheetHeightShare));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    auto *header = new QHBoxLayout;
    auto *icon = new QLabel;
    icon->setPixmap(Icons::make(Icon::menuBook, kReadingStepViewBlue, 22).pixmap(22, 22));
    header->addWidget(icon);
    header->addWidget(WordViews::label(Transloco::tr("reading.lesson_words_button") +
                                           u" \u00B7 "_s + QString::number(_lessonWords.size()),
                                       18, L::textStrong(_dark), true),
                      1);
    QToolButton *close = roundButton(u"lessonWordsClose"_s, Transloco::tr("side_menu.close"), 36);
    styleRound(close, Icon::close, L::textBody(_dark), Qt::transparent, 20);
    header->addWidget(close);
    column->addLayout(header);
    // A new list widget for each opening, filled with the words as they are now and deleted with
    // the body it belongs to.
    column->addWidget(
        makeLessonWordsWidget(_lessonWords, _step->scenario().targetLanguage, &_step->speech()), 1);
    WindowOverlay *overlay =
        WordViews::openSheet(this, body, L::solidCard(_dark), u"lessonWordsSheet"_s);
    // Connected last, as the overlay does not exist until the finished body has been handed to
    // openSheet(). With the overlay as context, the connection ends when it is deleted.
    connect(close, &QToolButton::clicked, overlay, [overlay] { overlay->close(); });
}

#include "moc_reading_step_view.cpp"
