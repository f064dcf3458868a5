/*
 * Checks what a tutor session is asked with and what comes back: the arguments' constructor rules
 * and JSON, then the token chosen from a response. Most argument tests start from learner(),
 * change a few fields and construct the arguments from them, so the expected JSON also shows that
 * helper's values, such as "de", "A2" and "Puck". Broken arguments surface as
 * std::invalid_argument at construction, broken response JSON as FormatException when it is read.
 */
#include "domain/tutor_session_arguments.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "core/json_read.h"
#include "domain/tutor_session_response.h"
#include "support/tutor_learner.h"

using namespace Qt::StringLiterals;

namespace {

// Turns the constructor's exception into text the tests can compare. The fields are taken by value
// and moved from here, so a test can go on changing its own copy and try again. Exceptions of
// another type pass through and fail the test.
QString constructionError(TutorSessionArguments::Fields fields) {
    try {
        TutorSessionArguments arguments(std::move(fields));
    } catch (const std::invalid_argument &error) {
        return QString::fromUtf8(error.what());
    }
    // An empty result means that construction succeeded.
    return {};
}

}  // namespace

TEST(TutorSessionArguments, ConstructionChecks) {
    auto noSource = learner();
    noSource.sourceLanguage.clear();
    EXPECT_EQ(constructionError(noSource), u"TutorSessionArguments.sourceLang must not be empty"_s);

    auto welcome = learner();
    welcome.intent = u"welcome"_s;
    welcome.guestId = u"g-1"_s;
    // A guest id alone is not enough for a welcome; the same fields are accepted once the token is
    // added.
    EXPECT_EQ(constructionError(welcome),
              u"TutorSessionArguments: intent=\"welcome\" requires guestId + guestToken"_s);
    welcome.guestToken = u"secret"_s;
    EXPECT_EQ(constructionError(welcome), QString());

    auto capital = learner();
    capital.intent = u"Welcome"_s;
    // The intent is compared with its case, so "Welcome" does not bring in the guest requirement
    // and constructs without an id or token.
    EXPECT_EQ(constructionError(capital), QString());
}

TEST(TutorSessionArguments, GuestNeedsBothNonEmpty) {
    auto fields = learner();
    fields.guestId = u"g-1"_s;
    fields.guestToken = QString();
    // Half a guest is accepted here because the intent is not "welcome". The empty token is still
    // written to the JSON as "", but isGuest() stays false until both texts are non-empty.
    const TutorSessionArguments halfGuest(fields);
    EXPECT_FALSE(halfGuest.isGuest());
    EXPECT_EQ(
        halfGuest.toJson().toJsonString(),
        uR"({"mode":"free","guestId":"g-1","guestToken":"","correctionMode":true,)"
        uR"("targetLanguage":"de","sourceLanguage":"en","cefrLevel":"A2","voiceName":"Puck"})"_s);
    fields.guestToken = u"t"_s;
    EXPECT_TRUE(TutorSessionArguments(fields).isGuest());
}

TEST(TutorSessionArguments, VariablesCarryGuidedFlagAndPersonalizationText) {
    auto fields = learner();
    fields.mode = u"scenario"_s;
    fields.scenarioTopic = u"Bakery"_s;
    fields.guidedLesson = true;
    // Personalization goes in as an object but is written as a string that holds JSON, hence the
    // escaped quotes in the expected text.
    fields.personalization = QJsonObject{{u"name"_s, u"Ana"_s}};
    EXPECT_EQ(TutorSessionArguments(fields).toJson().toJsonString(),
              uR"({"mode":"scenario","scenarioTopic":"Bakery","guidedLesson":true,)"
              uR"("correctionMode":true,"targetLanguage":"de","sourceLanguage":"en",)"
              uR"("cefrLevel":"A2","voiceName":"Puck","personalization":"{\"name\":\"Ana\"}"})"_s);
}

TEST(TutorSessionResponse, TokenIsTheFirstNonEmptyOne) {
    const struct {
        const char *name;
        const char *json;
        QString token;
    } cases[] = {
        {"gemini token wins", R"({"geminiClientToken":"g","clientToken":"c","ephemeralToken":"e"})",
         u"g"_s},
        {"client token next", R"({"geminiClientToken":"","clientToken":"c","ephemeralToken":"e"})",
         u"c"_s},
        {"empty client token is skipped",
         R"({"geminiClientToken":"","clientToken":"","ephemeralToken":"e"})", u"e"_s},
        {"absent client token", R"({"ephemeralToken":"e","expiresAt":"2026-03-05T10:00:00Z"})",
         u"e"_s},
        {"nothing at all", R"({"clientToken":null})", QString()},
    };
    // An empty token counts as absent, so the search moves on from geminiClientToken to
    // clientToken to ephemeralToken. With none usable the result is empty text and not an error.
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(TutorSessionResponse::fromJson(JsonRead::parseObject(row.json)).token(),
                  row.token);
    }
}

TEST(TutorSessionResponse, NonTextKeysFailToRead) {
    // A null token is read as absent in the test above, but a number or an object under a text key
    // is refused.
    for (const char *json :
         {R"({"expiresAt":1700000000})", R"({"clientToken":5})", R"({"geminiClientToken":{}})"}) {
        SCOPED_TRACE(json);
        EXPECT_THROW((void)TutorSessionResponse::fromJson(JsonRead::parseObject(json)),
                     FormatException);
    }
}
