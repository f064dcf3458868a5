/*
 * Checks the rules that turn a TutorState into what the tutor screen shows, and the choice of the
 * guest welcome texts. Most tests walk a table of rows, put the row into the failure trace and
 * compare the whole result. States come from stateOf, with flags switched on afterwards. Several
 * rows satisfy more than one rule at once to pin which one wins, so simplifying such an input can
 * remove the conflict it is there for.
 */
#include "tutor/tutor_view_rules.h"

#include <gtest/gtest.h>

#include "tutor/guest_welcome_texts.h"

using namespace Qt::StringLiterals;
namespace R = TutorViewRules;

namespace {

// Flags not set here keep the defaults of TutorState, so a test sets just the ones its case needs.
TutorState stateOf(ConnectionState connection, std::optional<QString> reconnect = std::nullopt) {
    TutorState state;
    state.connectionState = connection;
    state.reconnectStatus = std::move(reconnect);
    return state;
}

TEST(TutorViewRulesTest, TheReconnectStatusReadsAsItsAttemptOrAsItsOwnKey) {
    struct Row {
        const char *why;
        std::optional<QString> status;
        R::Text text;
    };
    // The bars split the status, and just the three-part form becomes a key with parameters:
    // "tutor.reconnectingAttempt|2|5" gives current 2 and total 5. With two or four parts the
    // whole string, bars included, is the key.
    const Row rows[] = {
        {"absent", std::nullopt, R::Text::ofKey(u"tutor.reconnecting"_s)},
        {"empty", u""_s, R::Text::ofKey(u"tutor.reconnecting"_s)},
        {"attempt 2 of 5", u"tutor.reconnectingAttempt|2|5"_s,
         R::Text::ofKey(u"tutor.reconnectingAttempt"_s,
                        {{u"current"_s, u"2"_s}, {u"total"_s, u"5"_s}})},
        {"two parts only", u"tutor.reconnectingAttempt|2"_s,
         R::Text::ofKey(u"tutor.reconnectingAttempt|2"_s)},
        {"four parts", u"tutor.reconnectingAttempt|2|5|x"_s,
         R::Text::ofKey(u"tutor.reconnectingAttempt|2|5|x"_s)},
        {"failed", u"tutor.reconnectFailed"_s, R::Text::ofKey(u"tutor.reconnectFailed"_s)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(R::reconnectText(row.status), row.text);
    }
}

TEST(TutorViewRulesTest, TheStatusLabelTakesTheFirstRuleThatApplies) {
    using enum ConnectionState;
    const auto connected = [](bool listening, bool speaking, bool thinking) {
        TutorState state = stateOf(Connected);
        state.isListening = listening;
        state.isSpeaking = speaking;
        state.isThinking = thinking;
        return state;
    };
    struct Row {
        const char *why;
        TutorState state;
        R::StatusLabel label;
    };
    const R::Text attempt = R::Text::ofKey(u"tutor.reconnectingAttempt"_s,
                                           {{u"current"_s, u"1"_s}, {u"total"_s, u"5"_s}});
    // A reconnect status comes before the connection state; then, while connected, listening comes
    // before speaking and speaking before thinking. Each of the connected rows drops the flag that
    // won in the row above it. Rows without a tone expect the default tone of StatusLabel.
    const Row rows[] = {
        {"reconnecting wins over connecting",
         stateOf(Connecting, u"tutor.reconnectingAttempt|1|5"_s),
         {attempt, R::Tone::Warning}},
        {"reconnect status during an error",
         stateOf(Error, u"tutor.reconnectFailed"_s),
         {R::Text::ofKey(u"tutor.reconnectFailed"_s), R::Tone::Warning}},
        {"listening first", connected(true, true, true), {R::Text::ofKey(u"tutor.listening"_s)}},
        {"then speaking", connected(false, true, true), {R::Text::ofKey(u"tutor.speaking"_s)}},
        {"then thinking", connected(false, false, true), {R::Text::ofKey(u"tutor.thinking"_s)}},
        {"else tap to speak",
         connected(false, false, false),
         {R::Text::ofKey(u"tutor.tapToSpeak"_s)}},
        {"connecting", stateOf(Connecting), {R::Text::ofKey(u"tutor.connecting"_s)}},
        {"error in red",
         stateOf(Error),
         {R::Text::ofKey(u"tutor.connectionError"_s), R::Tone::Error}},
        {"idle", stateOf(Idle), {R::Text::ofKey(u"tutor.readyToStart"_s)}},
        {"disconnected", stateOf(Disconnected), {R::Text::ofKey(u"tutor.readyToStart"_s)}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(R::statusLabel(row.state), row.label);
    }
}

TEST(TutorViewRulesTest, TheBannerShowsTroubleUnlessTheQuotaPanelShows) {
    using enum ConnectionState;
    using Kind = R::Banner::Kind;
    // This state also has an error, which would raise a banner by itself, so the empty banner
    // expected for it can come from the quota flag alone.
    TutorState quota = stateOf(Error, u"tutor.reconnectingAttempt|3|5"_s);
    quota.isQuotaExceeded = true;
    struct Row {
        const char *why;
        TutorState state;
        R::Banner banner;
    };
    // {} is a default Banner, with nothing to show. The same 3 of 5 status gives Failed under
    // Error but Reconnecting under Connecting, so the error outranks the attempt count.
    const Row rows[] = {
        {"quota panel hides it", quota, {}},
        {"nothing wrong", stateOf(Connected), {}},
        {"idle", stateOf(Idle), {}},
        {"error whatever the status",
         stateOf(Error, u"tutor.reconnectingAttempt|3|5"_s),
         {Kind::Failed, R::Text::ofKey(u"tutor.couldNotReachRetry"_s)}},
        {"error without status",
         stateOf(Error),
         {Kind::Failed, R::Text::ofKey(u"tutor.couldNotReachRetry"_s)}},
        {"reconnecting",
         stateOf(Connecting, u"tutor.reconnectingAttempt|3|5"_s),
         {Kind::Reconnecting, R::Text::ofKey(u"tutor.reconnectingAttempt"_s,
                                             {{u"current"_s, u"3"_s}, {u"total"_s, u"5"_s}})}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(R::banner(row.state), row.banner);
    }
}

TEST(TutorViewRulesTest, TheVoiceGenderIsTranslatedOnlyForMaleAndFemale) {
    // Matching ignores case and the spaces around the word, but not a space within it, so "fe
    // male" is no match. A word that does not match comes back as literal text with its own
    // capitals, not as a key.
    EXPECT_EQ(R::voiceGender(u" Female "_s), R::Text::ofKey(u"tutor.voiceGender.female"_s));
    EXPECT_EQ(R::voiceGender(u"MALE"_s), R::Text::ofKey(u"tutor.voiceGender.male"_s));
    EXPECT_EQ(R::voiceGender(u"Neutral"_s), R::Text::ofLiteral(u"Neutral"_s));
    EXPECT_EQ(R::voiceGender(u"fe male"_s), R::Text::ofLiteral(u"fe male"_s));
}

TEST(TutorViewRulesTest, TheTranscriptSitsAboveTheControlsAtEveryTextSize) {
    struct Row {
        double inset, scale, offset;
    };
    // 24 + 120 + 16 + 26 + 12 + 28 = 226, plus one status line of 1.25 × 14 × scale.
    const Row rows[] = {{0, 1, 243.5}, {0, 2, 261}, {34, 1, 277.5}, {0, 0.5, 234.75}};
    for (const Row &row : rows) {
        SCOPED_TRACE(std::to_string(row.inset) + " " + std::to_string(row.scale));
        // At scale 1 the status line takes 17.5, so 226 + 17.5 = 243.5; at scale 2 it takes 35,
        // giving 261. The inset is added unscaled: 34 + 243.5 = 277.5.
        EXPECT_DOUBLE_EQ(R::transcriptBottomOffset(row.inset, row.scale), row.offset);
    }
}

TEST(TutorViewRulesTest, TheCardShowsTheLatestTutorLineNotTheLatestLine) {
    // The lines share one time, so the latest is told by its place in the list, not by its date.
    const DateTime at = DateTime::local(2026, 3, 7, 10, 0);
    EXPECT_EQ(R::latestTutorLine({}), std::nullopt);
    EXPECT_EQ(R::latestTutorLine({{u"user"_s, u"Hallo"_s, at}}), std::nullopt);
    EXPECT_EQ(
        R::latestTutorLine(
            {{u"ai"_s, u"Erste"_s, at}, {u"ai"_s, u"Zweite"_s, at}, {u"user"_s, u"Ich"_s, at}}),
        u"Zweite"_s);
}

TEST(TutorViewRulesTest, TheControlsFollowTheConnection) {
    using enum ConnectionState;
    using enum R::TalkLook;
    struct Row {
        const char *why;
        TutorState state;
        R::TalkLook look;
        bool talk, voice, hangUp;
    };
    TutorState listening = stateOf(Connected);
    listening.isListening = true;
    TutorState stopping = stateOf(Connected);
    stopping.isStopping = true;
    // Talk, voice and hang-up do not move together: while connecting, talk is off but the voice
    // can still be chosen; while stopping, talk is off although the look is Resume and hangsUp
    // holds.
    const Row rows[] = {
        {"idle", stateOf(Idle), Start, true, true, false},
        {"connecting: no talk, voice yes", stateOf(Connecting), Start, false, true, false},
        {"listening", listening, Stop, true, false, true},
        {"stopping", stopping, Resume, false, false, true},
        {"error", stateOf(Error), Start, true, true, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(R::talkLook(row.state), row.look);
        EXPECT_EQ(R::talkEnabled(row.state), row.talk);
        EXPECT_EQ(R::voiceSelectorEnabled(row.state), row.voice);
        EXPECT_EQ(R::hangsUp(row.state), row.hangUp);
    }
}

TEST(GuestWelcomeTextsTest, ATranslationWinsElseTheInterfaceLanguageElseEnglish) {
    // A lookup that hands back the key itself stands for a missing translation, which is the sign
    // for the built-in texts to take over.
    const auto untranslated = [](const QString &key) { return key; };
    const auto translated = [](const QString &key) {
        return key == u"tutor.guest_error.body" ? u"From the table"_s : key;
    };
    struct Row {
        const char *why;
        const char *key;
        const char *language;
        bool table;
        QString text;
    };
    // Without a translation the language code picks a built-in text, whatever the case of its
    // letters, and "de" falls back to English. An unknown name yields its full key, so "other"
    // becomes "tutor.guest_error.other".
    const Row rows[] = {
        {"Albanian by its standard code", "title", "sq", false,
         u"Tutori në kohë reale nuk është i disponueshëm"_s},
        {"a language without a built-in table", "title", "de", false,
         u"Real-time tutor unavailable"_s},
        {"upper-case code", "subtle_continue", "ES", false, u"¿Problemas? Continuar"_s},
        {"the table's text in every language", "body", "it", true, u"From the table"_s},
        {"an unknown key", "other", "en", false, u"tutor.guest_error.other"_s},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        const QString key = QString::fromLatin1(row.key);
        const QString language = QString::fromLatin1(row.language);
        EXPECT_EQ(row.table ? guestTutorText(key, language, translated)
                            : guestTutorText(key, language, untranslated),
                  row.text);
    }
}

}  // namespace
