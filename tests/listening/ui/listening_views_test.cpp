/*
 * Drives the listening widgets as a page would and reads back what they show. The halo is moved by
 * a hand-driven clock, so its easing can be checked frame by frame without waiting. The pill and
 * the bottom bar are checked by their geometry. The feedback view is built by a fixture that makes
 * a session with chosen answers, hooks the view's actions to a list of words, and finds child
 * widgets by object name. The fixture also sets English texts, which the expected labels depend
 * on.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include "frame/i18n/app_localizations.h"
#include "frame/i18n/transloco.h"
#include "listening/ui/listening_feedback_view.h"
#include "listening/ui/listening_sound_halo.h"
#include "listening/ui/listening_widgets.h"
#include "listening/ui/session_bottom_nav.h"
#include "support/listening_samples.h"
#include "ui/icon_badge.h"
#include "ui/ui_test_support.h"
#include "ui/vamu_button.h"
#include "vocabulary/define_word_cubit.h"
#include "vocabulary/ui/definable_text.h"

using namespace Qt::StringLiterals;
using ListeningRules::FeedbackAction;
using ListeningRules::OptionMark;

namespace {

// One advance by this much is one frame to the halo, which the 18 % steps below count on.
constexpr int kFrame = 16;

TEST(ListeningSoundHaloTest, EasesWhilePlayingAndSinksToRestWhenHeld) {
    // Declared before the halo so that it is destroyed after it.
    MovingClock motion;
    ListeningSoundHalo halo(true);
    halo.show();
    halo.setInput(true, 1.0);
    // An ASSERT, because the level checks mean nothing if the halo never started.
    ASSERT_TRUE(halo.isAnimating());
    motion.advance(kFrame);
    EXPECT_NEAR(halo.shownLevel(), 0.18, 1e-9) << "18 % of the way per frame";
    motion.advance(kFrame);
    // Each frame covers 18 % of what is left: 0.18 first, then 0.18 of the remaining 0.82, which
    // makes 0.3276. After n frames the level is 1 - 0.82^n, so the 62 frames run by the end of the
    // loop below bring it well past 0.99.
    EXPECT_NEAR(halo.shownLevel(), 0.18 + 0.82 * 0.18, 1e-9);
    for (int i = 0; i < 60; ++i) motion.advance(kFrame);
    EXPECT_GT(halo.shownLevel(), 0.99);
    const double phaseBefore = halo.phase();
    EXPECT_GT(phaseBefore, 0);

    // Held: the level sinks and the clock stops once at rest (from full in 24 frames).
    halo.setInput(false, 0.8);
    // The 0.8 that was passed in is ignored while held, so the target is 0.
    EXPECT_EQ(halo.targetLevel(), 0);
    int frames = 0;
    // The limit of 100 makes a halo that never stops fail the check below instead of hanging the
    // test.
    while (halo.isAnimating() && frames < 100) {
        motion.advance(kFrame);
        ++frames;
    }
    EXPECT_FALSE(halo.isAnimating());
    // Easing by a share alone would leave about 0.0085 after 24 frames (0.82^24), so an exact 0
    // needs a final snap to rest.
    EXPECT_EQ(halo.shownLevel(), 0);
    EXPECT_LE(frames, 25);
    const double restingPhase = halo.phase();
    motion.advance(1000);
    EXPECT_EQ(halo.phase(), restingPhase) << "a resting halo costs no frames";

    // Playing again starts from where it rested.
    halo.setInput(true, 0.5);
    EXPECT_TRUE(halo.isAnimating());
    // Read before the clock moves again, so a phase that restarted from 0 would show here as a
    // jump.
    EXPECT_NEAR(halo.phase(), restingPhase, 1e-9);
}

// Laid out at its own size hint, a pill shows its whole label: the painter elides against the
// text's fractional width, which a whole-pixel measure can fall short of.
TEST(ListeningPillTest, AtItsSizeHintTheLabelIsNeverCut) {
    struct Case {
        std::optional<Icon> icon;
        QString label;
        QString badge;
        bool compact;
    };
    const QList<Case> cases = {
        {Icon::arrowBack, u"Back"_s, {}, false},
        {Icon::arrowBack, u"Back"_s, {}, true},
        {Icon::headset, u"Part 1 of 2"_s, u"Intro"_s, false},
        {Icon::headset, u"Parte 10 di 12"_s, u"Avanzato"_s, true},
        {std::nullopt, u"Riprova"_s, {}, false},
    };
    for (const Case &c : cases) {
        // Each case gets a new pill, so a badge or compact mode from the last one cannot carry
        // over.
        ListeningPill pill(c.icon, c.label, false);
        pill.setCompact(c.compact);
        // An empty badge in the table stands for a pill on which no badge is ever set.
        if (!c.badge.isEmpty()) pill.setBadge(c.badge);
        // Done last, so that the size hint is read with the compact mode and the badge already in
        // place.
        pill.resize(pill.sizeHint());
        EXPECT_EQ(pill.shownText(), c.label) << c.label.toStdString();
    }
}

// The floating bar keeps its place over the page while the widget reaches past it far enough
// for the shadow that falls below it, which a widget cut to the bar would clip off.
TEST(SessionBottomNavTest, FloatsAtTheBottomWithRoomForItsShadow) {
    QWidget page;
    page.resize(800, 900);
    SessionBottomNav bar([](const QString &) {}, &page);
    bar.placeIn(page.rect(), 16, 480);
    // The bar's rectangle is given in the widget's own coordinates and has to be mapped to the
    // page before it can be compared with page positions.
    const QRect shown(bar.mapTo(&page, bar.barRect().topLeft()), bar.barRect().size());
    // Centred in 800 the 480 wide bar starts at (800 - 480) / 2 = 160, and with 16 kept free below
    // and a height of 64 its top is at 820.
    EXPECT_EQ(shown, QRect(160, 900 - 16 - 64, 480, 64));
    // QRect's bottom is the last row inside, here 883, so the widget must reach at least row 907.
    // That is past the page's own last row, 899, and the widget must not be cut to the page.
    EXPECT_GE(bar.geometry().bottom(), shown.bottom() + 16 + 8) << "offset and most of the blur";
    EXPECT_LT(bar.geometry().left(), shown.left());
    EXPECT_GT(bar.geometry().right(), shown.right());
}

TEST(ListeningSoundHaloTest, ALoadingOrPausedPlaybackNeverStartsTheClock) {
    MovingClock motion;
    ListeningSoundHalo halo(false);
    halo.show();
    // A high level is passed on purpose: without playing it must neither start the clock nor show.
    halo.setInput(false, 0.9);
    EXPECT_FALSE(halo.isAnimating());
    EXPECT_EQ(halo.shownLevel(), 0);
}

// Sets the texts' language, builds feedback data and views, and records which action a view calls.
// The handlers given to a view hold a pointer to the fixture, so a view must not outlive it; the
// tests keep theirs in local variables, which go first.
class ListeningFeedbackViewTest : public ::testing::Test {
protected:
    ListeningFeedbackViewTest() {
        Transloco::setCurrent(AppLocalizations::forLocale(QLocale(u"en"_s)));
    }
    // The current texts are global, so they are taken back to keep this fixture's language out of
    // later tests.
    ~ListeningFeedbackViewTest() override { Transloco::setCurrent(nullptr); }

    // The sample's first part with three questions (right option 1) answered as given.
    ListeningFeedback feedbackOf(qint64 score, QList<std::optional<qint64>> chosen,
                                 qint64 section = 0, bool last = false) {
        ListeningFeedback feedback;
        feedback.session = sampleListeningSession();
        // Needs a sample with at least one part. The copy goes to the end and makes the session
        // one part longer than the sample.
        ListeningSection third = feedback.session.sections.at(0);
        feedback.session.sections.append(third);
        // Every part gets the same questions, so the section index can change without changing
        // what is asked.
        for (ListeningSection &each : feedback.session.sections) {
            each.questions.clear();
            for (int q = 0; q < chosen.size(); ++q)
                each.questions.append({u"Question "_s + QString::number(q + 1),
                                       {u"zero"_s, u"one"_s, u"two"_s},
                                       1,
                                       u""_s});
        }
        feedback.currentSectionIndex = section;
        // An unanswered question holds no value, which is unequal to 1, so it is stored as not
        // correct.
        for (qsizetype q = 0; q < chosen.size(); ++q)
            feedback.answers.append({q, chosen.at(q), chosen.at(q) == std::optional<qint64>(1)});
        // Taken as given and not worked out from the answers, so a test can pair a score of 69
        // with a single right answer.
        feedback.scorePercent = score;
        feedback.isLastSection = last;
        return feedback;
    }
    // Each handler only adds its word to the list, so a test can tell which one ran and how often.
    // The word help returns a null pointer, which is enough here because no test taps a word.
    std::unique_ptr<ListeningFeedbackView> viewOf(const ListeningFeedback &feedback) {
        auto view = std::make_unique<ListeningFeedbackView>(
            feedback, false,
            ListeningFeedbackView::Actions{.close = [this] { calls.append(u"close"_s); },
                                           .retrySection = [this] { calls.append(u"retry"_s); },
                                           .nextSection = [this] { calls.append(u"next"_s); },
                                           .finish = [this] { calls.append(u"finish"_s); }},
            ListeningFeedbackView::WordHelp{u"en"_s, [] { return nullptr; }});
        view->resize(800, 1200);
        view->show();
        return view;
    }
    static QStringList texts(const QWidget *root, const QString &name) {
        QStringList found;
        for (const QLabel *label : root->findChildren<QLabel *>(name)) found.append(label->text());
        return found;
    }

    QStringList calls;
};

TEST_F(ListeningFeedbackViewTest, TheScoreChoosesTheMessageAndTheOneAction) {
    const struct {
        // The section counts from 0 and the label names the part after it counted from 1, so
        // section 0 reads "Continue to part 2" and section 1 "Continue to part 3".
        qint64 score;
        qint64 section;
        bool last;
        QString message;
        QString detail;
        QString action;
        QString call;
    } cases[] = {
        {69, 0, false, u"Keep practicing!"_s, u"You need 70% to pass this part."_s, u"Try again"_s,
         u"retry"_s},
        {70, 0, true, u"Good work!"_s, u"You completed this part."_s, u"Finish"_s, u"finish"_s},
        {79, 0, false, u"Good work!"_s, u"You completed this part."_s, u"Continue to part 2"_s,
         u"next"_s},
        {80, 1, false, u"Excellent job!"_s, u"You completed this part."_s, u"Continue to part 3"_s,
         u"next"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.score);
        // One fixture serves all rows, so the words of the row before have to go first.
        calls.clear();
        auto view = viewOf(feedbackOf(c.score, {1}, c.section, c.last));
        EXPECT_EQ(texts(view.get(), u"scoreMessage"_s), QStringList{c.message});
        EXPECT_EQ(texts(view.get(), u"scoreDetail"_s), QStringList{c.detail});
        EXPECT_EQ(view->actionButton()->text(), c.action);
        view->actionButton()->click();
        // Comparing the whole list also catches a second handler or a double call.
        EXPECT_EQ(calls, QStringList{c.call});
    }
}

TEST_F(ListeningFeedbackViewTest, EachQuestionShowsItsMarksAndBadges) {
    auto view = viewOf(feedbackOf(33, {1, 0, std::nullopt}));
    const QList<ListeningOptionRow *> rows =
        view->findChildren<ListeningOptionRow *>(u"resultOption"_s);
    // Three questions with three options each. The lookup below reads up to index 2 * 3 + 2 = 8,
    // so the test must stop here if rows are missing.
    ASSERT_EQ(rows.size(), 9);
    const auto look = [&](int question, int option) {
        // Relies on findChildren listing the rows question by question, and within a question
        // option by option.
        return rows.at(question * 3 + option)->look();
    };
    // Right: only the chosen right option is green, with its badge.
    EXPECT_EQ(look(0, 1).mark, OptionMark::correct);
    EXPECT_TRUE(look(0, 1).selected);
    EXPECT_EQ(look(0, 1).badge, u"Correct answer"_s);
    EXPECT_EQ(look(0, 0).mark, OptionMark::neutral);
    EXPECT_TRUE(look(0, 0).badge.isEmpty());
    // Wrong: the chosen option red with "your answer", the right one green.
    EXPECT_EQ(look(1, 0).mark, OptionMark::wrong);
    EXPECT_EQ(look(1, 0).badge, u"Your answer"_s);
    EXPECT_EQ(look(1, 1).badge, u"Correct answer"_s);
    // Unanswered: no red option, the right one's badge and the note.
    for (int option = 0; option < 3; ++option) EXPECT_NE(look(2, option).mark, OptionMark::wrong);
    EXPECT_EQ(look(2, 1).badge, u"Correct answer"_s);
    EXPECT_EQ(texts(view.get(), u"noAnswer"_s), QStringList{u"No answer"_s});
    EXPECT_EQ(view->findChildren<IconBadge *>(u"correctMark"_s).size(), 1);
    // Two, because the unanswered question counts as wrong along with the one answered wrongly.
    EXPECT_EQ(view->findChildren<IconBadge *>(u"wrongMark"_s).size(), 2);
    // The judged rows take no keyboard focus: only the close and action buttons do.
    for (const ListeningOptionRow *row : rows) EXPECT_EQ(row->focusPolicy(), Qt::NoFocus);
}

TEST_F(ListeningFeedbackViewTest, TheTranscriptShowsTurnsWithAvatarsAndTappableText) {
    ListeningFeedback feedback = feedbackOf(100, {1});
    feedback.session.sections[0].transcript = u"<speak>Bienvenidos.\nAna: Hola. Kim: Hey</speak>"_s;
    // Ana is listed because her three letters would otherwise be guessed as male. Kim is left out
    // and takes that guess, so the avatars below come out as narrator, female and male.
    feedback.session.sections[0].speakers = QList<Speaker>{{u"Ana"_s, u"female"_s}};
    auto view = viewOf(feedback);
    // Narration has a text and an avatar but no name label, hence two names for three segments.
    EXPECT_EQ(texts(view.get(), u"speakerName"_s), (QStringList{u"Ana"_s, u"Kim"_s}));
    QList<ListeningSpeakerAvatar::Kind> kinds;
    for (const auto *avatar : view->findChildren<ListeningSpeakerAvatar *>(u"speakerAvatar"_s))
        kinds.append(avatar->kind());
    EXPECT_EQ(kinds,
              (QList{ListeningSpeakerAvatar::Kind::narrator, ListeningSpeakerAvatar::Kind::female,
                     ListeningSpeakerAvatar::Kind::male}));
    QStringList shown;
    for (const DefinableText *text : view->findChildren<DefinableText *>())
        shown.append(text->view()->text());
    EXPECT_EQ(shown, (QStringList{u"Bienvenidos."_s, u"Hola."_s, u"Hey"_s}));

    // Only a blank is left once the markup is gone. That gives no segment, and the column must
    // then not be built at all.
    feedback.session.sections[0].transcript = u"<speak> </speak>"_s;
    auto bare = viewOf(feedback);
    EXPECT_EQ(bare->findChild<QWidget *>(u"transcriptColumn"_s), nullptr);
}

}  // namespace
