/*
 * Checks the light and dark token sets, how lerp() blends them, and how the shared Theme switches
 * from one to the other. Theme::instance() outlives each test, so the tests that use it set their
 * own starting side first. While a MovingClock exists a switch advances only with advance(); in
 * the test without one the new colours are expected at once.
 */
#include "ui/style/theme.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QSignalSpy>

#include "ui/style/app_fonts.h"
#include "ui/ui_test_support.h"

namespace {

TEST(VamuColors, LightAndDarkFillEveryTokenDifferently) {
    const VamuColors light = VamuColors::light();
    const VamuColors dark = VamuColors::dark();
    QSet<QString> names;
    // Each entry pairs a name with a pointer to a member, so one loop reads the same token from
    // both sets. A token left unset in either set, or given the same colour in both, fails under
    // its own name.
    for (const auto &token : VamuColors::colorTokens()) {
        SCOPED_TRACE(token.name);
        names.insert(QString::fromLatin1(token.name));
        EXPECT_TRUE((light.*token.member).isValid());
        EXPECT_TRUE((dark.*token.member).isValid());
        EXPECT_NE(light.*token.member, dark.*token.member);
    }
    // The set drops duplicates, so this asks for 18 different names, not just 18 entries.
    EXPECT_EQ(names.size(), 18);
    for (const VamuColors *set : {&light, &dark}) {
        for (const ShadowList *shadows : {&set->shadowCard, &set->shadowElevated,
                                          &set->shadowAccent, &set->shadowTeal, &set->shadowSoft})
            EXPECT_EQ(shadows->size(), 1);
        for (const GradientToken *gradient :
             {&set->backgroundGradient, &set->backgroundGradientCool, &set->backgroundGradientWarm})
            EXPECT_GE(gradient->stops.size(), 3);
    }
    EXPECT_EQ(light.backgroundGradient.kind, GradientToken::Kind::Linear);
    EXPECT_EQ(dark.backgroundGradient.kind, GradientToken::Kind::Radial);
    // fromRgba() reads the alpha from the top byte, here 0x21 or 33 of 255. Building a QColor
    // straight from the number would ignore it and give an opaque colour.
    EXPECT_EQ(light.borderSubtle, QColor::fromRgba(0x215C668E));
    EXPECT_EQ(dark.shadowElevated.front(),
              (ShadowToken{QColor::fromRgba(0x85000000), QPointF(0, 22), 50, 0}));
}

TEST(VamuColors, LerpSwitchesGradientsAndShadowsAtHalfway) {
    const VamuColors light = VamuColors::light();
    const VamuColors dark = VamuColors::dark();
    // Gradients and shadows are not mixed: 0.49 still gives the light ones whole, and exactly 0.5
    // already gives the dark ones. Plain colours are mixed, as the surface check shows.
    const VamuColors early = light.lerp(&dark, 0.49);
    EXPECT_EQ(early.backgroundGradient, light.backgroundGradient);
    EXPECT_EQ(early.shadowCard, light.shadowCard);
    const VamuColors half = light.lerp(&dark, 0.5);
    EXPECT_EQ(half.backgroundGradient, dark.backgroundGradient);
    EXPECT_EQ(half.shadowSoft, dark.shadowSoft);
    EXPECT_EQ(half.surface, lerpColor(light.surface, dark.surface, 0.5));
    // With no other set to blend towards, the result is the set itself, whatever the fraction.
    EXPECT_EQ(light.lerp(nullptr, 0.7), light);
    EXPECT_EQ(light.lerp(&dark, 1.0).textPrimary, dark.textPrimary);
}

TEST(SystemUiOverlayStyle, StatusBarContentFollowsThemeUnlessForcedLight) {
    EXPECT_FALSE(vamuSystemUiOverlayStyle(false).statusBarContentLight);
    EXPECT_TRUE(vamuSystemUiOverlayStyle(false, true).statusBarContentLight);
    EXPECT_TRUE(vamuSystemUiOverlayStyle(true).statusBarContentLight);
    EXPECT_FALSE(vamuSystemUiOverlayStyle(false).navigationBarIconsLight);
    EXPECT_TRUE(vamuSystemUiOverlayStyle(true).navigationBarIconsLight);
}

TEST(Theme, ChangeAnimatesTokensOverTwoHundredMilliseconds) {
    Theme &theme = Theme::instance();
    // Done before the clock exists, so the fade starts from settled light colours.
    theme.setDark(false);
    MovingClock clock;
    QSignalSpy changes(&theme, &Theme::changed);
    theme.setDark(true);
    EXPECT_TRUE(Theme::isDark());
    // isDark() and current() change at once; only colors() follows gradually.
    EXPECT_EQ(Theme::current().pageBackground, AppTheme::darkTheme().pageBackground);
    clock.advance(100);
    const QColor middle = Theme::colors().textPrimary;
    EXPECT_NE(middle, VamuColors::light().textPrimary);
    EXPECT_NE(middle, VamuColors::dark().textPrimary);
    // 100 + 120 = 220 ms, past the end at 200, so the colours must be exactly the dark ones.
    clock.advance(120);
    EXPECT_EQ(Theme::colors(), VamuColors::dark());
    // Once the fade is over, more time must bring no further signals, which shows that it has
    // stopped.
    const auto afterEnd = changes.count();
    clock.advance(100);
    EXPECT_EQ(changes.count(), afterEnd);
    theme.setDark(false);
}

TEST(Theme, ReducedMotionJumpsToTheNewTokens) {
    Theme &theme = Theme::instance();
    theme.setDark(true);
    EXPECT_EQ(Theme::colors(), VamuColors::dark());
    EXPECT_EQ(VamuColors::of(), VamuColors::dark());
    theme.setDark(false);
    EXPECT_EQ(Theme::colors(), VamuColors::light());
}

TEST(AppFonts, TheBundledFamiliesAreRegistered) {
    const QStringList families = AppFonts::registeredFamilies();
    for (QStringView family :
         {AppFonts::kSans, AppFonts::kSerif, AppFonts::kDisplay, AppFonts::kIcons}) {
        EXPECT_TRUE(families.contains(family.toString())) << family.toString().toStdString();
    }
    // A static weight file is used for its weight, not synthesised from the regular face.
    const QFont medium = AppTheme::lightTheme().font(TextRole::bodyMedium);
    // The first family is the one Qt tries before any other, so the weight has to be part of that
    // name.
    EXPECT_EQ(medium.families().front(), u"Manrope Medium");
    EXPECT_EQ(medium.pixelSize(), 14);
}

}  // namespace
