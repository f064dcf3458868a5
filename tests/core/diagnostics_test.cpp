#include "core/diagnostics.h"

#include <gtest/gtest.h>

TEST(Diagnostics, PrefixesComponentAndMasksSecrets) {
    diag::ScopedCapture capture;
    diag::registerSecret(QStringLiteral("lc-secret-api-key"));
    diag::print(u"RoadmapRepo", QStringLiteral("sent with lc-secret-api-key"));
    diag::print(QStringLiteral("Authorization: Bearer abc.def"));
    diag::print(
        QStringLiteral("token eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiJ1c2VyLTEifQ.c2lnbmF0dXJlMTIz"));
    ASSERT_EQ(capture.lines().size(), 3);
    EXPECT_EQ(capture.lines()[0], u"[RoadmapRepo] sent with <redacted>");
    EXPECT_FALSE(capture.lines()[1].contains(u"abc.def"));
    EXPECT_FALSE(capture.lines()[2].contains(u"eyJzdWIiOiJ1c2VyLTEifQ"));
}

TEST(Diagnostics, DebugLinesExistOnlyInDebugBuilds) {
    diag::ScopedCapture capture;
    VAMU_DEBUG(QStringLiteral("Error fetching roadmap: x"));
#ifdef VAMU_RELEASE_BUILD
    EXPECT_TRUE(capture.lines().isEmpty());
#else
    EXPECT_EQ(capture.lines(), QStringList{QStringLiteral("Error fetching roadmap: x")});
#endif
}
