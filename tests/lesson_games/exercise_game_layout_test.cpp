// The games' own layout, each game shown alone without a backend: what a learner sees after a
// check stays inside its card, a word chip shows its whole word, and the swipe's stamps read
// clearly on the tint of their own colour.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFontMetrics>
#include <QTest>
#include <cmath>

#include "lesson/ui/exercise_games.h"
#include "lesson/ui/swipe_game.h"
#include "ui/vamu_button.h"
#include "vocabulary/ui/scramble_board.h"

using namespace Qt::StringLiterals;

namespace {

// Lays out what changed, without running the deletions that wait for the event loop.
void settleLayouts() {
    for (int i = 0; i < 4; ++i) {
        // New children of a shown widget show themselves through a queued call.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
}

// The visible children of `parent` named `name`.
QList<QWidget *> visibleNamed(QWidget *parent, const QString &name) {
    QList<QWidget *> shown;
    for (QWidget *child : parent->findChildren<QWidget *>(name))
        if (child->isVisibleTo(parent)) shown.append(child);
    return shown;
}

TEST(ExerciseGameLayoutTest, TheVerdictOfACheckedBlankSitsInsideTheOneCardShown) {
    FillInBlankExercise question;
    question.sentenceWithBlank = u"Yo ___ un café, por favor."_s;
    question.correctAnswer = u"quiero"_s;
    question.options = {u"quiero"_s, u"tengo"_s, u"soy"_s, u"voy"_s};
    for (const bool dark : {false, true}) {
        for (const int width : {800, 1400}) {
            for (const bool right : {true, false}) {
                SCOPED_TRACE(QString(u"dark %1, width %2, right %3"_s)
                                 .arg(dark)
                                 .arg(width)
                                 .arg(right)
                                 .toStdString());
                FillInBlankGameView game(FillInBlankExercises{{question}}, {.dark = dark});
                game.resize(width, 900);
                game.show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(&game));
                QTest::mouseClick(game.options().at(right ? 0 : 1), Qt::LeftButton);
                QTest::mouseClick(game.actionButton(), Qt::LeftButton);
                ASSERT_NE(game.feedback(), nullptr);
                settleLayouts();
                const QList<QWidget *> cards = visibleNamed(&game, u"fillInBlankCard"_s);
                // The card of the choosing stage must not linger behind the checked one.
                ASSERT_EQ(cards.size(), 1);
                QWidget *card = cards.first();
                ASSERT_TRUE(card->isAncestorOf(game.feedback()));
                const QRect feedback(game.feedback()->mapTo(card, QPoint(0, 0)),
                                     game.feedback()->size());
                EXPECT_TRUE(card->rect().contains(feedback))
                    << feedback.y() << "+" << feedback.height() << " in " << card->height();
                const QRect action(game.actionButton()->mapTo(card, QPoint(0, 0)),
                                   game.actionButton()->size());
                EXPECT_LE(action.bottom(), feedback.top()) << "the verdict comes under the button";
                for (QAbstractButton *option : game.options())
                    EXPECT_NEAR(option->height(), option->width() / 4, 1) << "four times as wide";
            }
        }
    }
}

TEST(ExerciseGameLayoutTest, ScrambleChipsShowTheirWholeWordAndWrapWhenTheRowIsFull) {
    SentenceScrambleExercise sentence;
    sentence.sourceText = u"The restaurant, hello?"_s;
    sentence.scrambledWords = {u"Restaurante"_s,    u"El"_s,         u"Olivo,"_s,
                               u"¿dígame?"_s,       u"buenas"_s,     u"noches,"_s,
                               u"extraordinario"_s, u"muchísimas"_s, u"gracias"_s};
    for (qint64 i = 0; i < sentence.scrambledWords.size(); ++i) sentence.correctOrder.append(i);
    SentenceScrambleGameView game(SentenceScrambleExercises{{sentence}}, {});
    // The window's own family, as the application's style sheet sets it, differs from the
    // application font the chips might otherwise be measured with.
    game.setFont(QFont(u"DejaVu Serif"_s, 20));
    game.resize(360, 900);
    game.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&game));
    // Two words placed: bank chips in their wrap, answer chips in their rows.
    for (int i = 0; i < 2; ++i) {
        const QList<ScrambleChip *> bank = game.board()->bankChips();
        ASSERT_FALSE(bank.isEmpty());
        QTest::mouseClick(bank.first(), Qt::LeftButton);
    }
    const auto checkChips = [&](const QList<ScrambleChip *> &chips) {
        QSet<int> rows;
        for (ScrambleChip *chip : chips) {
            SCOPED_TRACE(chip->word().word.toStdString());
            EXPECT_EQ(chip->labelFont().family().toStdString(),
                      chip->font().family().toStdString());
            EXPECT_EQ(chip->shownWord(), chip->word().word)
                << chip->width() << " hint " << chip->sizeHint().width() << " advance "
                << QFontMetrics(chip->labelFont()).horizontalAdvance(chip->word().word);
            rows.insert(chip->mapTo(&game, QPoint(0, 0)).y());
        }
        return rows.size();
    };
    settleLayouts();
    EXPECT_GT(checkChips(game.board()->bankChips()), 1) << "the bank wraps at this width";
    checkChips(game.board()->answerChips());
    // Every word placed and checked: the chips of the verdict.
    while (!game.board()->bankChips().isEmpty())
        QTest::mouseClick(game.board()->bankChips().first(), Qt::LeftButton);
    ASSERT_NE(game.actionButton(), nullptr);
    QTest::mouseClick(game.actionButton(), Qt::LeftButton);
    settleLayouts();
    ASSERT_EQ(game.board()->feedbackChips().size(), sentence.scrambledWords.size());
    EXPECT_GT(checkChips(game.board()->feedbackChips()), 1);
}

// WCAG's contrast ratio of two opaque colours.
double contrast(const QColor &a, const QColor &b) {
    const auto luminance = [](const QColor &colour) {
        const auto channel = [](double value) {
            return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
               0.0722 * channel(colour.blueF());
    };
    const double lighter = std::max(luminance(a), luminance(b));
    const double darker = std::min(luminance(a), luminance(b));
    return (lighter + 0.05) / (darker + 0.05);
}

TEST(ExerciseGameLayoutTest, BothSwipeStampsReadClearlyInBothThemes) {
    for (const bool dark : {false, true}) {
        for (const bool approve : {true, false}) {
            SCOPED_TRACE((dark ? "dark " : "light ") + std::string(approve ? "tick" : "cross"));
            const SwipeCardStack::StampLook look = SwipeCardStack::stampLook(approve, dark);
            EXPECT_EQ(look.plate.alpha(), 255) << "the tint under the stamp must not show through";
            EXPECT_GE(contrast(look.ink, look.plate), 4.5);
        }
    }
}

}  // namespace
