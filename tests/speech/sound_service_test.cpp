/*
 * Tests the sound service over a scripted player, over the asset player with a fake audio player
 * beneath it, and with the player it gets by default. A table with one row per sound drives the
 * checks that are the same for each. The rule behind most of them is that a sound that cannot play
 * must not fail its caller: the task still succeeds and the log gets one line.
 */
#include "speech/sound_service.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSet>

#include "core/diagnostics.h"
#include "core/exceptions.h"
#include "speech/audio_player_sound_player.h"
#include "speech/qt_audio_player.h"
#include "support/fake_audio_player.h"
#include "support/run_task.h"

using namespace Qt::StringLiterals;

namespace {

// Records asset names, or throws as if the asset were absent. The list belongs to the test,
// because the service takes ownership of the player and the test reads the names afterwards.
class ScriptedSoundPlayer final : public ISoundPlayer {
public:
    explicit ScriptedSoundPlayer(QStringList *played, bool assetsMissing = false)
        : _played(played), _assetsMissing(assetsMissing) {}

    QCoro::Task<> play(QString assetName) override {
        // The body is a coroutine, so this surfaces when the task is awaited, not at the call
        // itself.
        if (_assetsMissing) throw Exception(u"Unable to load asset: res/sounds/" + assetName);
        _played->append(assetName);
        co_return;
    }
    QCoro::Task<> dispose() override { co_return; }

private:
    QStringList *_played;
    bool _assetsMissing;
};

struct SoundRow {
    const char *operation;
    // A pointer to member lets one loop call the same sound on both the working and the broken
    // service.
    QCoro::Task<> (SoundService::*play)();
    QString asset;
    // Only the start of the log line; the test appends the exception text.
    QString failureLine;
};

const SoundRow kSounds[] = {
    {"playXp", &SoundService::playXp, u"xp.mp3"_s, u"[SoundService] Error playing XP: "_s},
    {"playStarWin", &SoundService::playStarWin, u"cling.mp3"_s,
     u"[SoundService] Error playing star win: "_s},
    {"playPing", &SoundService::playPing, u"ping.mp3"_s, u"[SoundService] Error playing ping: "_s},
    {"playFailure", &SoundService::playFailure, u"chime-failure.mp3"_s,
     u"[SoundService] Error playing failure: "_s},
    {"playSuccess", &SoundService::playSuccess, u"chime-success.mp3"_s,
     u"[SoundService] Error playing success: "_s},
};

TEST(SoundServiceTest, EachSoundPlaysItsAssetAndAFailureIsOnlyLogged) {
    for (const SoundRow &row : kSounds) {
        SCOPED_TRACE(row.operation);
        QStringList played;
        SoundService working(std::make_unique<ScriptedSoundPlayer>(&played));
        // The inner parentheses are required, since .* binds more loosely than the call.
        EXPECT_TRUE(runTask((working.*row.play)()).ok());
        EXPECT_EQ(played, QStringList{row.asset});

        SoundService broken(std::make_unique<ScriptedSoundPlayer>(&played, true));
        diag::ScopedCapture log;
        EXPECT_TRUE(runTask((broken.*row.play)()).ok());
        // For playXp the full line is "[SoundService] Error playing XP: Exception: Unable to load
        // asset: res/sounds/xp.mp3". Comparing with a one-element list also rules out extra lines.
        EXPECT_EQ(log.lines(), QStringList{row.failureLine +
                                           u"Exception: Unable to load asset: "
                                           u"res/sounds/" +
                                           row.asset});
    }
}

TEST(SoundServiceTest, SoundsFollowEachOtherOnOnePlayer) {
    auto fake = std::make_unique<FakeAudioPlayer>();
    // Taken before ownership moves into the service. The last check reads it after dispose(), so
    // it relies on the player object outliving that call.
    FakeAudioPlayer *player = fake.get();
    SoundService sounds(std::make_unique<AudioPlayerSoundPlayer>(std::move(fake)));
    ASSERT_TRUE(runTask(sounds.playSuccess()).ok());
    ASSERT_TRUE(runTask(sounds.playStarWin()).ok());
    EXPECT_EQ(player->played(), (QList<QUrl>{QUrl(u"qrc:/res/sounds/chime-success.mp3"_s),
                                             QUrl(u"qrc:/res/sounds/cling.mp3"_s)}));
    ASSERT_TRUE(runTask(sounds.dispose()).ok());
    EXPECT_TRUE(player->isReleased());
}

TEST(SoundServiceTest, EverySoundIsPackagedAsAnMp3Resource) {
    for (const SoundRow &row : kSounds) {
        SCOPED_TRACE(row.operation);
        const QUrl url = AudioPlayerSoundPlayer::assetUrl(row.asset);
        // The URL qrc:/res/sounds/xp.mp3 has the path /res/sounds/xp.mp3, and a leading colon
        // makes QFile look it up among the compiled-in resources.
        QFile file(u':' + url.path());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        EXPECT_GT(bytes.size(), 2000);
        // Without an ID3 tag, an MP3 begins with a frame header whose first eleven bits are set,
        // so FF FB passes because FB & E0 is E0. The casts matter where char is signed: there FF
        // would read as -1 and never equal 0xFF.
        const bool frameSync = bytes.size() > 1 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
                               (static_cast<unsigned char>(bytes[1]) & 0xE0) == 0xE0;
        EXPECT_TRUE(bytes.startsWith("ID3") || frameSync);
    }
}

TEST(SoundServiceTest, TheRealPlayerReportsAMissingAssetAndARelease) {
    SoundService sounds;
    QtAudioPlayer player;
    // Calls the audio player directly, because the service would turn this error into a log line.
    const auto missing = runTask(player.play(AudioPlayerSoundPlayer::assetUrl(u"missing.mp3"_s)));
    EXPECT_EQ(missing.errorMessage(), u"Audio source not found: qrc:/res/sounds/missing.mp3"_s);

    ASSERT_TRUE(runTask(sounds.dispose()).ok());
    diag::ScopedCapture log;
    EXPECT_TRUE(runTask(sounds.playPing()).ok());
    EXPECT_EQ(log.lines(), QStringList{u"[SoundService] Error playing ping: Bad state: The audio "
                                       u"player was released"_s});
}

}  // namespace
