/*
 * Checks the state holders of the application frame, for the interface language, the theme, the
 * sidebar and the active languages, on the storage, profile and roadmaps that FrameFixture
 * supplies. A test usually fills the store or the roadmap list first, then makes a holder, lets
 * its first read or load complete, and looks at its state and at what it wrote. The order matters
 * because holders take their starting values from what is stored when they are made. The last test
 * destroys holders in the middle of a write.
 */
#include <functional>
#include <memory>

#include "app/frame_fixture.h"
#include "frame/state/active_languages_cubit.h"
#include "frame/state/language_cubit.h"
#include "frame/state/sidebar_cubit.h"
#include "frame/state/theme_cubit.h"
#include "support/state_recorder.h"

using namespace Qt::StringLiterals;

// GoogleTest finds PrintTo through the namespace of the printed type, so it stands outside the
// anonymous namespace. A failed comparison then shows both states as text.
inline void PrintTo(const ActiveLanguagesState &state, std::ostream *out) {
    *out << state.toString().toStdString();
}

namespace {

class FrameStateHolders : public FrameFixture {
protected:
    // Fills in what the active languages are built from and leaves the other fields at their
    // defaults.
    static Roadmap roadmap(const QString &target, std::optional<QString> level) {
        Roadmap made;
        made.targetLanguage = target;
        made.cefrLevel = level;
        return made;
    }

    // A fresh store-backed holder has read its key once its start-up read completed.
    template <typename Holder>
    static void settle(Holder &) {
        // Handles the events that are pending now; it does not wait for later ones.
        QCoreApplication::processEvents();
    }
};

TEST_F(FrameStateHolders, TheInterfaceLanguageStartsFromTheStoreTheNativeLanguageOrThePlatform) {
    struct Case {
        const char *name;
        QLocale platform;
        std::optional<QString> uiLanguage;
        std::optional<QString> nativeLanguage;
        QString expected;
    };
    // The stored choice comes before the native language, and that before the platform. With de
    // stored, es native and a French platform the result is de_DE; the unknown xx is passed over
    // and leaves it_IT.
    const Case cases[] = {
        {"a Brazilian platform starts in European Portuguese",
         QLocale(u"pt_BR"_s),
         {},
         {},
         u"pt_PT"_s},
        {"an unsupported platform starts in English", QLocale(u"ko_KR"_s), {}, {}, u"en_US"_s},
        {"the stored choice wins", QLocale(u"fr_FR"_s), u"de"_s, u"es"_s, u"de_DE"_s},
        {"without a choice the native language", QLocale(u"en_US"_s), {}, u"fr"_s, u"fr_FR"_s},
        {"an unknown stored code is ignored", QLocale(u"it_IT"_s), u"xx"_s, {}, u"it_IT"_s},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        // The rows share one store. Without the removal, the de stored by the third row would
        // decide the fourth, which expects fr_FR.
        await(storage.remove(u"uiLanguageCode"_s));
        await(storage.remove(u"nativeLanguageCode"_s));
        if (row.uiLanguage) await(storage.setString(u"uiLanguageCode"_s, *row.uiLanguage));
        if (row.nativeLanguage)
            await(storage.setString(u"nativeLanguageCode"_s, *row.nativeLanguage));
        // Made after the keys are written, because it reads them as it starts.
        LanguageCubit cubit(storage, row.platform);
        settle(cubit);
        EXPECT_EQ(cubit.state().locale.toString(), row.expected);
    }
}

TEST_F(FrameStateHolders, ChangingTheInterfaceLanguageStoresItAndIgnoresUnknownCodes) {
    LanguageCubit cubit(storage, QLocale(u"en_US"_s));
    await(cubit.changeLanguage(u"ja"_s));
    EXPECT_EQ(cubit.state().locale.toString(), u"ja_JP"_s);
    await(cubit.changeLanguage(u"klingon"_s));
    EXPECT_EQ(cubit.state().locale.toString(), u"ja_JP"_s);
    // The store keeps the short code, not the full locale, and the refused code has not replaced
    // it.
    EXPECT_EQ(await(storage.getString(u"uiLanguageCode"_s)), u"ja"_s);
}

TEST_F(FrameStateHolders, TheThemeReadsItsStoredModeAndFallsBackToLight) {
    // The stored form carries the ThemeMode. prefix, so a bare dark is unknown and gives Light.
    for (const auto &[stored, expected] : {std::pair{u"ThemeMode.dark"_s, ThemeMode::Dark},
                                           std::pair{u"ThemeMode.system"_s, ThemeMode::System},
                                           std::pair{u"dark"_s, ThemeMode::Light}}) {
        SCOPED_TRACE(stored.toStdString());
        await(storage.setString(u"theme_mode"_s, stored));
        ThemeCubit cubit(storage);
        settle(cubit);
        EXPECT_EQ(cubit.state().themeMode, expected);
    }
    ThemeCubit cubit(storage);
    await(cubit.setTheme(ThemeMode::System));
    // Written in the same form that the reading above accepts.
    EXPECT_EQ(await(storage.getString(u"theme_mode"_s)), u"ThemeMode.system"_s);
}

TEST_F(FrameStateHolders, CollapsingTheSidebarTwiceWritesOnceAndSurvivesARestart) {
    SidebarCubit cubit(storage);
    settle(cubit);
    // Attached once the first read is done, so that a state it may bring is not recorded.
    StateRecorder<bool> recorder(cubit, &SidebarCubit::stateChanged);
    const int savesBefore = storage.store()->savesForTesting();
    await(cubit.setCollapsed(true));
    await(cubit.setCollapsed(true));
    // The second call finds the sidebar collapsed already and brings neither a new state nor
    // another save.
    EXPECT_EQ(recorder.states(), QList<bool>{true});
    EXPECT_EQ(storage.store()->savesForTesting(), savesBefore + 1);
    // A second holder on the same storage plays the application after a restart.
    SidebarCubit restarted(storage);
    settle(restarted);
    EXPECT_TRUE(restarted.state());
    await(restarted.toggle());
    EXPECT_FALSE(restarted.state());
}

TEST_F(FrameStateHolders, ActiveLanguagesComeFromTheRoadmapsOnePerLanguage) {
    storeFinishedProfile(u"ja"_s);
    signIn();
    // The two German roadmaps become one entry, in the first one's place but with level B1, and
    // the roadmap without a target language gives none.
    roadmaps.roadmaps = {roadmap(u"de"_s, u"A2"_s), roadmap(u"fr"_s, std::nullopt),
                         roadmap(u"de"_s, u"B1"_s), roadmap(QString(), u"C1"_s)};
    ActiveLanguagesCubit cubit(auth, roadmaps, profile);
    await(cubit.loadFromRoadmaps());
    ActiveLanguagesState expected;
    // A roadmap without a level takes the profile's; the profile's target has no roadmap.
    expected.languages = {{u"de"_s, u"B1"_s}, {u"fr"_s, u"A2"_s}};
    // The profile's ja is not among the languages, so the first entry becomes the current one.
    expected.currentCode = u"de"_s;
    EXPECT_EQ(cubit.state(), expected);

    await(profile.setTargetLanguage(u"fr"_s));
    roadmaps.roadmaps.append(roadmap(u"it"_s, std::nullopt));
    await(cubit.loadFromRoadmaps());
    // Now the profile's target has a roadmap and is preferred, although de still comes first in
    // the list.
    EXPECT_EQ(cubit.state().currentCode, u"fr"_s);
    EXPECT_EQ(cubit.state().current(), (ActiveLanguage{u"fr"_s, u"A2"_s}));

    roadmaps.failure = std::make_exception_ptr(Exception(u"offline"_s));
    const ActiveLanguagesState loaded = cubit.state();
    await(cubit.loadFromRoadmaps());
    // A failed load leaves the languages loaded before in place instead of emptying the list.
    EXPECT_EQ(cubit.state(), loaded);
}

TEST_F(FrameStateHolders, ALevelIsA1WhenNeitherTheRoadmapNorTheProfileHasOne) {
    // No finished profile is stored here, so the level cannot come from there.
    signIn();
    roadmaps.roadmaps = {roadmap(u"es"_s, std::nullopt)};
    ActiveLanguagesCubit cubit(auth, roadmaps, profile);
    await(cubit.loadFromRoadmaps());
    EXPECT_EQ(cubit.state().languages, (QList<ActiveLanguage>{{u"es"_s, u"A1"_s}}));
}

TEST_F(FrameStateHolders, SwitchingLanguagesWritesTheProfileAndAsksForARestart) {
    storeFinishedProfile(u"de"_s);
    signIn();
    roadmaps.roadmaps = {roadmap(u"de"_s, u"A2"_s), roadmap(u"fr"_s, u"B2"_s)};
    ActiveLanguagesCubit cubit(auth, roadmaps, profile);
    await(cubit.loadFromRoadmaps());
    StateRecorder<ActiveLanguagesState> recorder(cubit, &ActiveLanguagesCubit::stateChanged);

    await(cubit.switchTo(u"de"_s));  // the current one
    await(cubit.switchTo(u"ja"_s));  // no entry
    // Neither call may show even a passing Switching state.
    EXPECT_TRUE(recorder.states().isEmpty());

    await(cubit.switchTo(u"fr"_s));
    EXPECT_EQ(profile.state().targetLanguageCode, u"fr"_s);
    EXPECT_EQ(profile.state().cefrLevel, u"B2"_s);
    // Asserted, because the two entries are read by index next.
    ASSERT_EQ(recorder.states().size(), 2);
    EXPECT_EQ(recorder.states()[0].switchStatus,
              (SwitchStatus{SwitchPhase::Switching, u"fr"_s, std::nullopt}));
    EXPECT_EQ(recorder.states()[1].switchStatus,
              (SwitchStatus{SwitchPhase::RestartPending, u"fr"_s, std::nullopt}));
    EXPECT_EQ(recorder.states()[1].currentCode, u"fr"_s);

    await(cubit.switchTo(u"de"_s));  // while the restart is pending
    // Once a restart is pending, a further switch is ignored, even to a language that has an
    // entry.
    EXPECT_EQ(recorder.states().size(), 2);
}

TEST_F(FrameStateHolders, AFailedSwitchRestoresTheTargetAndShowsTheError) {
    storeFinishedProfile(u"de"_s);
    signIn();
    roadmaps.roadmaps = {roadmap(u"de"_s, u"A2"_s), roadmap(u"fr"_s, u"B2"_s)};
    ActiveLanguagesCubit cubit(auth, roadmaps, profile);
    await(cubit.loadFromRoadmaps());
    // Broken after the load, so the languages are known and the switch is what fails.
    breakStorage();
    await(cubit.switchTo(u"fr"_s));
    EXPECT_EQ(cubit.state().switchStatus.phase, SwitchPhase::Error);
    EXPECT_EQ(cubit.state().currentCode, u"de"_s);
    // The target is put back, so the profile and the list agree on de again.
    EXPECT_EQ(profile.state().targetLanguageCode, u"de"_s);
    cubit.dismissError();
    EXPECT_EQ(cubit.state().switchStatus, SwitchStatus{});
}

// Each holder is released while its write waits on the store: the write stands, the holder's
// call ends by raising ReleasedError, and nothing of the released holder is touched (the
// sanitizers would name a use after its release).
TEST_F(FrameStateHolders, AHolderReleasedWhileItsWriteWaitsEndsThere) {
    struct Case {
        const char *name;
        // Makes the holder into `holder` and starts the write.
        std::function<StartedTask<void>(std::unique_ptr<QObject> &)> start;
        // Whether the write reached the store.
        std::function<bool()> written;
    };
    const Case cases[] = {
        {"the theme",
         [this](std::unique_ptr<QObject> &holder) {
             auto cubit = std::make_unique<ThemeCubit>(storage);
             // The first read is finished here, so the write is the one thing left waiting when
             // the holder goes.
             settle(*cubit);
             StartedTask<void> write = startTask(cubit->setTheme(ThemeMode::Dark));
             // Moving the pointer hands over ownership but leaves the object at its address, so
             // the call already running still refers to the same holder.
             holder = std::move(cubit);
             return write;
         },
         [this] { return await(storage.getString(u"theme_mode"_s)) == u"ThemeMode.dark"_s; }},
        {"the interface language",
         [this](std::unique_ptr<QObject> &holder) {
             auto cubit = std::make_unique<LanguageCubit>(storage, QLocale(u"en_US"_s));
             settle(*cubit);
             StartedTask<void> write = startTask(cubit->changeLanguage(u"de"_s));
             holder = std::move(cubit);
             return write;
         },
         [this] { return await(storage.getString(u"uiLanguageCode"_s)) == u"de"_s; }},
        {"the learner profile",
         [this](std::unique_ptr<QObject> &holder) {
             // A separate holder, because the fixture's own profile has to survive the case.
             auto cubit = std::make_unique<UserProfileCubit>(auth, preferences, profileService,
                                                             roadmaps, time, time);
             StartedTask<void> write = startTask(cubit->setMotivation(u"travel"_s));
             holder = std::move(cubit);
             return write;
         },
         [this] { return await(preferences.getMotivation()) == u"travel"_s; }},
        {"a language switch",
         [this](std::unique_ptr<QObject> &holder) {
             storeFinishedProfile(u"de"_s);
             signIn();
             roadmaps.roadmaps = {roadmap(u"de"_s, u"A2"_s), roadmap(u"fr"_s, u"B2"_s)};
             auto cubit = std::make_unique<ActiveLanguagesCubit>(auth, roadmaps, profile);
             // Needed first: without loaded entries the switch to fr would be ignored and nothing
             // would be written.
             await(cubit->loadFromRoadmaps());
             // The target is written before the level. Released between the two, the profile has
             // fr beside its old A2, not the B2 of the French roadmap.
             StartedTask<void> write = startTask(cubit->switchTo(u"fr"_s));
             holder = std::move(cubit);
             return write;
         },
         [this] {
             // The target was written; the level that follows it was not.
             return profile.state().targetLanguageCode == u"fr"_s &&
                    profile.state().cefrLevel == u"A2"_s;
         }},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<QObject> holder;
        StartedTask<void> write = row.start(holder);
        // A write that had already finished would make the release below prove nothing.
        ASSERT_FALSE(write.finished()) << "the write waits on the store";
        holder.reset();
        // The event loop has to run for the store to complete the write and for the waiting call
        // to end.
        ASSERT_TRUE(QTest::qWaitFor([&] { return write.finished(); }));
        EXPECT_TRUE(write.outcome->failedWith<ReleasedError>())
            << write.outcome->errorText().toStdString();
        // Brings waiting changes to the store before the row reads its value back.
        EXPECT_TRUE(runTask(storage.flush()).ok());
        EXPECT_TRUE(row.written());
    }
}

}  // namespace
