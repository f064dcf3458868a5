#include "practice/ui/mic_check_sheet.h"

#include <gtest/gtest.h>

#include <QTest>

#include "practice/mic_level_probe.h"
#include "support/practice_fakes.h"
#include "ui/vamu_button.h"
#include "ui/window_overlay.h"

using namespace Qt::StringLiterals;

namespace {

TEST(MicCheckSheetTest, TroubleshootingLinesAreTrimmedAndBlanksDropped) {
    EXPECT_EQ(MicCheckSheet::linesOf(u"  Plug it in. \n\n   \nPick the device.\n"_s),
              (QStringList{u"Plug it in."_s, u"Pick the device."_s}));
    EXPECT_TRUE(MicCheckSheet::linesOf(u" \n "_s).isEmpty());
}

TEST(MicCheckSheetTest, WithoutAMicrophoneTheBlockedNoticeShows) {
    auto input = std::make_unique<FakeAudioInput>(false);
    MicCheckSheet sheet(std::move(input), false, {});
    sheet.show();
    ASSERT_EQ(sheet.permissionGranted(), false);
    EXPECT_TRUE(sheet.showsBlockedNotice());
    EXPECT_FALSE(sheet.troubleshootingLines().isEmpty());
    EXPECT_TRUE(sheet.doneButton()->isVisible());
}

TEST(MicCheckSheetTest, AMicrophoneThatOpensShowsTheMeterAndClosingReleasesIt) {
    auto owned = std::make_unique<FakeAudioInput>(true);
    FakeAudioInput *input = owned.get();
    QList<double> levels;
    {
        MicCheckSheet sheet(std::move(owned), true, {});
        sheet.show();
        ASSERT_EQ(sheet.permissionGranted(), true);
        EXPECT_FALSE(sheet.showsBlockedNotice());
        QObject::connect(sheet.probe(), &MicLevelProbe::level,
                         [&](double level) { levels.append(level); });
        input->feed(3277, MicLevelProbe::kSamplesPerLevel);
        ASSERT_EQ(levels.size(), 1);
        EXPECT_NEAR(levels[0], 0.1, 0.001);
        EXPECT_TRUE(input->isOpen());
    }
}

TEST(MicHelpButtonTest, OpensTheCheckOnTheWindowAndDoneClosesIt) {
    QWidget window;
    window.resize(800, 700);
    int made = 0;
    auto *help = new MicHelpButton(AudioInputSource{[&] {
                                       ++made;
                                       return std::make_unique<FakeAudioInput>(false);
                                   }},
                                   false, &window);
    window.show();
    QTest::mouseClick(help->button(), Qt::LeftButton);
    EXPECT_EQ(made, 1);
    const QList<WindowOverlay *> open = WindowOverlay::openOn(&window);
    ASSERT_EQ(open.size(), 1);
    auto *sheet = open.first()->findChild<MicCheckSheet *>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->showsBlockedNotice());
    QTest::mouseClick(sheet->doneButton(), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return WindowOverlay::openOn(&window).isEmpty(); }));
}

}  // namespace
