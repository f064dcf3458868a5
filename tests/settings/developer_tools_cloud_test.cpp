/*
 * Runs the developer tools against a local cloud and device storage, and looks at what each tool
 * tells, what it leaves in the cloud and what it leaves on the device. Roadmaps are stored in the
 * cloud first and opened in the app before a tool runs, since the step tools work on the open
 * roadmap. The roadmap tools share one table, in which a second learner's roadmap shows that the
 * change stays with the caller. Deletion, profiles, tours and the listening cache have tests of
 * their own.
 */
#include <gtest/gtest.h>

#include <functional>

#include "frame/coach/coach_marks.h"
#include "frame/i18n/transloco.h"
#include "settings/developer_tools_fixture.h"

using namespace Qt::StringLiterals;

namespace {

using Tone = DeveloperNotice::Tone;

// Builds the notice expected for a translated text. The third member is false, which marks the
// text as a key; `args` holds the values to fill in and `error` the failure's own words.
DeveloperNotice keyed(Tone tone, const QString &key, QList<std::pair<QString, QString>> args = {},
                      std::optional<QString> error = std::nullopt) {
    return {tone, key, false, std::move(args), std::move(error)};
}

// The counterpart for a finished text such as "Completed anchor of step 0.", which is not a key
// and so takes neither values nor an error.
DeveloperNotice written(Tone tone, const QString &text) { return {tone, text, true, {}, {}}; }

// Puts the step's own status first and those of its satellites after it, so one list compares a
// whole step. An index out of range reads as a default step, and a step without a satellite list
// gives a single status.
QStringList statusesOf(const Roadmap &roadmap, int stepIndex) {
    const RoadmapStep &step = roadmap.steps.value(stepIndex);
    QStringList statuses{step.status};
    for (const RoadmapSatelliteStep &satellite :
         step.satelliteSteps.value_or(QList<RoadmapSatelliteStep>{}))
        statuses.append(satellite.status);
    return statuses;
}

// Adds nothing to the fixture but gives these tests a suite name of their own.
class DeveloperToolsCloudTest : public DeveloperToolsFixture {};

struct RoadmapAction {
    const char *name;
    // Makes the learner's stored roadmap what the row starts from.
    std::function<void(Roadmap &)> seed;
    // Each row gives back a task, so the loop can await them all alike. completeNextActivity()
    // returns none, so its rows wrap it in a coroutine that ends with a bare co_return.
    std::function<QCoro::Task<>(DeveloperTools &)> act;
    DeveloperNotice told;
    // The learner's Spanish roadmap in the stand-in afterwards; none when it is gone.
    std::function<void(const std::optional<Roadmap> &)> inCloudAfter;
};

// Needs a roadmap with at least one step. With the anchor done, the next activity to complete is a
// satellite.
void completeMain(Roadmap &roadmap) { roadmap.steps[0].status = u"completed"_s; }

TEST_F(DeveloperToolsCloudTest, EachRoadmapToolChangesOnlyTheTestersRoadmapAsItSays) {
    const RoadmapAction actions[] = {
        {"UnlockCompletesTheStepAndItsSatellites", [](Roadmap &) {},
         [](DeveloperTools &tools) { return tools.unlockCurrentStep(); },
         keyed(Tone::success, u"settings.developer.current_step_unlocked"_s),
         [](const std::optional<Roadmap> &after) {
             ASSERT_TRUE(after);
             EXPECT_EQ(statusesOf(*after, 0),
                       (QStringList{u"completed"_s, u"completed"_s, u"completed"_s}));
             // All of step 0 is done, so the current node has moved on to 1.
             EXPECT_EQ(after->currentNodeIndex, 1);
         }},
        {"CompletingFirstTakesTheAnchor", [](Roadmap &) {},
         [](DeveloperTools &tools) -> QCoro::Task<> {
             tools.completeNextActivity();
             co_return;
         },
         written(Tone::success, u"Completed anchor of step 0."_s),
         [](const std::optional<Roadmap> &after) {
             ASSERT_TRUE(after);
             // One call completes one activity, so the satellites are still pending.
             EXPECT_EQ(statusesOf(*after, 0),
                       (QStringList{u"completed"_s, u"pending"_s, u"pending"_s}));
         }},
        {"CompletingAfterTheFirstSatelliteTakesTheSecond",
         [](Roadmap &roadmap) {
             completeMain(roadmap);
             (*roadmap.steps[0].satelliteSteps)[0].status = u"completed"_s;
         },
         [](DeveloperTools &tools) -> QCoro::Task<> {
             tools.completeNextActivity();
             co_return;
         },
         written(Tone::success, u"Completed satellite 1 of step 0."_s),
         [](const std::optional<Roadmap> &after) {
             ASSERT_TRUE(after);
             // Satellites are counted from 0, so "satellite 1" in the notice is the second one,
             // the last that was still pending.
             EXPECT_EQ(statusesOf(*after, 0),
                       (QStringList{u"completed"_s, u"completed"_s, u"completed"_s}));
         }},
        {"DeletingRemovesTheRoadmap", [](Roadmap &) {},
         [](DeveloperTools &tools) { return tools.deleteCurrentRoadmap(); },
         keyed(Tone::success, u"settings.developer.roadmap_deleted_toast"_s,
               {{u"language"_s, u"Español"_s}}),
         [](const std::optional<Roadmap> &after) { EXPECT_FALSE(after); }},
        {"ResettingOnboardingRemovesEveryRoadmap", [](Roadmap &) {},
         [](DeveloperTools &tools) { return tools.resetOnboarding(); },
         keyed(Tone::success, u"settings.developer.onboarding_cleared"_s),
         [](const std::optional<Roadmap> &after) { EXPECT_FALSE(after); }},
    };
    for (const RoadmapAction &action : actions) {
        SCOPED_TRACE(action.name);
        // The rows share one fixture, so both learners start over; otherwise a roadmap from the
        // row before could still be found.
        wipe(kLearner);
        wipe(kOtherLearner);
        Roadmap mine = spanishDraft();
        action.seed(mine);
        (void)store(mine);
        (void)store(spanishDraft(), kOtherLearner);
        // The copy read back from the cloud is what the last check compares with. It has to exist,
        // or two missing roadmaps would count as equal.
        const std::optional<Roadmap> others = inCloud(u"es"_s, kOtherLearner);
        ASSERT_TRUE(others);
        // Empties both the open roadmap and the device's cache, so that openRoadmap() cannot pick
        // up the roadmap of the row before.
        roadmap->clearRoadmap();
        await(roadmap->clearLocalRoadmapCache());
        openRoadmap();
        // Drops whatever was told during the set-up, so the comparison below sees the tool's own
        // notice alone.
        notices.clear();

        await(action.act(*tools));

        // completeNextActivity() gives nothing to wait for, so its change may still be on the way.
        // Read too early, the cloud could show the old statuses.
        ASSERT_TRUE(cloudSettled());
        EXPECT_EQ(notices, QList{action.told});
        action.inCloudAfter(inCloud());
        // The other learner's roadmap of the same language is untouched.
        EXPECT_EQ(inCloud(u"es"_s, kOtherLearner), others);
    }
}

TEST_F(DeveloperToolsCloudTest, DeletingMovesTheProfileToTheLanguageThatStillHasARoadmap) {
    (void)store(spanishDraft());
    (void)store(spanishDraft(u"de"_s));
    openRoadmap();

    await(tools->deleteCurrentRoadmap());

    EXPECT_FALSE(roadmap->state().roadmap);
    // The current language is held in two places, the language list and the profile, and both have
    // to move to "de".
    EXPECT_EQ(languages->state().currentCode, u"de"_s);
    EXPECT_EQ(profile.state().targetLanguageCode, u"de"_s);
    EXPECT_TRUE(inCloud(u"de"_s));
}

TEST_F(DeveloperToolsCloudTest, DeletingWithoutACloudRoadmapStillClearsTheDevicesRoadmaps) {
    const Roadmap mine = store(spanishDraft());
    openRoadmap();
    // Removes the roadmap from the cloud without the tools, while the app still has it open. The
    // caller has to be its owner, because the cloud refuses anyone else.
    lc.setSub(kLearner.toString());
    await(cloudRoadmaps.deleteRoadmap(*mine.id));
    // Completes pending writes, then makes sure there is a copy on the device. Without that copy,
    // the check at the end would pass with nothing cleared.
    await(storage.flush());
    ASSERT_TRUE(await(storage.getString(u"roadmap_obj_learner-1_es"_s)));

    await(tools->deleteCurrentRoadmap());

    // The tone is info, not failure: having nothing to delete in the cloud does not keep the tool
    // from clearing the device, while a refused deletion does.
    EXPECT_EQ(notices, QList{keyed(Tone::info, u"settings.developer.no_backend_roadmap_toast"_s,
                                   {{u"language"_s, u"Español"_s}})});
    EXPECT_FALSE(await(storage.getString(u"roadmap_obj_learner-1_es"_s)));
}

// The cloud refusing the deletion (the roadmap is not the caller's, or is gone) is a failure
// with the refusal's text, and nothing on the device is cleared.
TEST_F(DeveloperToolsCloudTest, ARefusedDeletionTellsTheRefusalAndKeepsTheRoadmap) {
    const Roadmap mine = store(spanishDraft());
    openRoadmap();
    refuseNextDeletion();

    await(tools->deleteCurrentRoadmap());

    const QString refusalText =
        u"Exception: deleteRoadmap failed: Not Authorized to access deleteUserRoadmap on type "
        u"Mutation"_s;
    // The refusal is held as the notice's error, apart from the key. An ASSERT, because the check
    // below takes the first notice.
    ASSERT_EQ(notices, QList{keyed(Tone::failure, u"settings.developer.delete_roadmap_failed"_s, {},
                                   refusalText)});
    // The current translation is global, so it is set for this one check and taken back with
    // nullptr right after; left in place, it would reach later tests.
    Transloco::setCurrent(AppLocalizations::forLocale(QLocale(u"en"_s)));
    EXPECT_EQ(developerNoticeText(notices.first()), u"Delete roadmap failed: "_s + refusalText);
    Transloco::setCurrent(nullptr);
    // Both copies are checked by id, the one in the cloud and the one open in the app.
    EXPECT_EQ(inCloud()->id, mine.id);
    EXPECT_EQ(roadmap->state().roadmap->id, mine.id);
}

TEST_F(DeveloperToolsCloudTest, ATestProfileIsStoredWithItsLevelInCapitals) {
    const struct {
        DeveloperPreset preset;
        QString storedLevel;
    } presets[] = {{DeveloperPreset::germanA1(), u"A1"_s}, {DeveloperPreset::spanishC1(), u"C1"_s}};
    for (const auto &[preset, storedLevel] : presets) {
        SCOPED_TRACE(preset.targetLanguage.toStdString());
        // Both presets run on one fixture, so the first one's notice has to go. The second preset
        // also shows that a profile already filled is overwritten.
        notices.clear();
        await(tools->loadPreset(preset));
        EXPECT_EQ(profile.state().targetLanguageCode, preset.targetLanguage);
        EXPECT_EQ(profile.state().nativeLanguageCode, u"en"_s);
        EXPECT_EQ(profile.state().cefrLevel, storedLevel);
        EXPECT_EQ(profile.state().interests, preset.interests);
        EXPECT_TRUE(profile.state().hasCompletedOnboarding());
        // The notice gives the level as the preset spells it; only the stored one is checked for
        // capitals.
        EXPECT_EQ(notices,
                  QList{keyed(Tone::success, u"settings.developer.profile_updated"_s,
                              {{u"lang"_s, preset.targetLanguage}, {u"level"_s, preset.level}})});
    }
}

TEST_F(DeveloperToolsCloudTest, ResettingOnboardingClearsTheProfileAndTheDevicesRoadmaps) {
    (void)store(spanishDraft());
    (void)store(spanishDraft(u"de"_s));
    openRoadmap();

    await(tools->resetOnboarding());

    // Lists all of the learner's roadmaps, since the German one has to go as well as the open
    // Spanish one.
    EXPECT_TRUE(await(cloudRoadmaps.listByUser(kLearner.toString())).isEmpty());
    EXPECT_FALSE(roadmap->state().roadmap);
    EXPECT_FALSE(await(storage.getString(u"roadmap_obj_learner-1_es"_s)));
    EXPECT_FALSE(profile.state().hasCompletedOnboarding());
    EXPECT_FALSE(profile.state().targetLanguageCode);
    EXPECT_TRUE(languages->state().languages.isEmpty());
}

TEST_F(DeveloperToolsCloudTest, ResettingAllToursForgetsTheFiveToursOfThisLearnerOnly) {
    const QStringList all{CoachTours::kTutor.toString(), CoachTours::kReading.toString(),
                          CoachTours::kFocusDrill.toString(), CoachTours::kPractice.toString(),
                          CoachTours::kDashboard.toString()};
    // Marks are kept per user, so the current user is switched before each group of calls. The
    // other learner gets one mark, for a tour that is also in the list to reset, and it has to
    // survive.
    currentUser.setSub(kOtherLearner.toString());
    await(marks.markSeen(CoachTours::kDashboard.toString()));
    currentUser.setSub(kLearner.toString());
    for (const QString &tour : all) await(marks.markSeen(tour));

    await(tools->resetTours(all));

    for (const QString &tour : all) EXPECT_FALSE(await(marks.hasSeen(tour))) << tour.toStdString();
    currentUser.setSub(kOtherLearner.toString());
    EXPECT_TRUE(await(marks.hasSeen(CoachTours::kDashboard.toString())));
    EXPECT_EQ(notices, QList{keyed(Tone::success, u"settings.learning.tutorials_reset"_s)});
}

TEST_F(DeveloperToolsCloudTest, WithoutARoadmapTheStepToolsSayThereIsNone) {
    await(tools->unlockCurrentStep());
    tools->completeNextActivity();
    // Both tools tell the same notice, and as info, since nothing has failed.
    const DeveloperNotice none = keyed(Tone::info, u"settings.developer.no_roadmap_for_unlock"_s);
    EXPECT_EQ(notices, (QList{none, none}));
}

TEST_F(DeveloperToolsCloudTest, ClearingTheListeningCacheTellsItsOutcome) {
    await(tools->clearListeningCache());
    // From here on clearing throws, so the second call takes the failure path. The tool turns the
    // exception into a notice and does not pass it on.
    listening.failure = std::make_exception_ptr(StateError(u"disk is read-only"_s));
    await(tools->clearListeningCache());
    // Counts attempts, the failed one included.
    EXPECT_EQ(listening.clears, 2);
    // The error text is the exception's own, with "Bad state: " in front of the message it was
    // given.
    EXPECT_EQ(notices, (QList{keyed(Tone::success, u"settings.developer.listening_cache_cleared"_s),
                              keyed(Tone::failure, u"settings.developer.clear_listening_error"_s,
                                    {}, u"Bad state: disk is read-only"_s)}));
}

TEST(DeveloperToolsNames, ALanguageIsShownByItsOwnNameOrItsCodeInCapitals) {
    EXPECT_EQ(DeveloperTools::languageDisplayName(u"de"_s), u"Deutsch"_s);
    // A code without a known name is still shown, in capitals, so the text is not left empty.
    EXPECT_EQ(DeveloperTools::languageDisplayName(u"xx"_s), u"XX"_s);
}

}  // namespace
