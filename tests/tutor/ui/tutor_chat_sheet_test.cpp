/*
 * Shows a TutorChatSheet with one short and one long line and measures the labels once they are
 * laid out. The window has to be exposed first, because the widths and positions checked here are
 * those of the finished layout. The labels are expected in the order of the messages, the
 * learner's before the tutor's.
 */
#include "tutor/ui/tutor_chat_sheet.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include "tutor/transcript_message.h"

using namespace Qt::StringLiterals;

namespace {

QList<QLabel *> lineTexts(const TutorChatSheet &sheet) {
    return sheet.findChildren<QLabel *>(u"chatLineText"_s);
}

}  // namespace

// Each line is as wide as its words, wrapping only at its limit of the window's width, with the
// learner's lines on the right and the tutor's on the left.
TEST(TutorChatSheetTest, LinesTakeTheWidthOfTheirWordsUpToTheirShareOfTheWindow) {
    const QString shortLine = u"Quiero una mesa para dos, por favor."_s;
    const QString longLine =
        u"¡Muy bien! Una mesa para dos. ¿Prefieres sentarte en la terraza o dentro? Hoy hace "
        u"un día precioso y la terraza tiene unas vistas magníficas al mar."_s;
    TutorChatSheet sheet({{TranscriptMessage::kUser.toString(), shortLine, {}},
                          {TranscriptMessage::kAi.toString(), longLine, {}}},
                         std::nullopt, 700);
    sheet.resize(560, 600);
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));

    const QList<QLabel *> texts = lineTexts(sheet);
    ASSERT_EQ(texts.size(), 2);
    QLabel *mine = texts.at(0);
    QLabel *tutors = texts.at(1);
    const QMargins margins = mine->contentsMargins();
    const int shortWidth = mine->fontMetrics().horizontalAdvance(shortLine);
    EXPECT_GE(mine->width(), shortWidth + margins.left() + margins.right())
        << "a short line stays on one line";
    // Being just one text line high at its own width proves that the label does not wrap.
    EXPECT_EQ(mine->heightForWidth(mine->width()),
              mine->fontMetrics().height() + margins.top() + margins.bottom());
    // The limit is seven tenths of the 700 given to the constructor, about 490, not of the sheet's
    // own 560. The lower bound is half the sheet, 280.
    EXPECT_LE(tutors->width(), int(700 * 0.7));
    EXPECT_GT(tutors->width(), sheet.width() / 2) << "a long line fills its share before wrapping";
    const QPoint mineLeft = mine->mapTo(&sheet, QPoint(0, 0));
    const QPoint tutorsLeft = tutors->mapTo(&sheet, QPoint(0, 0));
    EXPECT_GT(mineLeft.x() + mine->width(), sheet.width() - 60) << "the learner's on the right";
    EXPECT_LT(tutorsLeft.x(), 60) << "the tutor's on the left";
}
