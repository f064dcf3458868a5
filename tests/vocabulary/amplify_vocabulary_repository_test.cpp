#include "data/vocabulary/amplify_vocabulary_repository.h"

#include <gtest/gtest.h>

#include "core/json_read.h"
#include "handler_graphql_client.h"
#include "support/run_task.h"
#include "vocabulary_printers.h"

using namespace Qt::StringLiterals;

namespace {

QString variablesOf(const GraphQLRequest &request) { return request.variables().toJsonString(); }

QString dictionaryAnswer(const QString &itemsJson) {
    return uR"({"listGlobalDictionaryByLemmaAndTargetLanguage":{"items":)"_s + itemsJson + u"}}";
}

QString jsonStringOf(const QString &text) { return OrderedJson(text).toJsonString(); }

}  // namespace

TEST(AmplifyVocabularyRepository, DefineWordLooksUpTheTrimmedLowerCaseLemma) {
    HandlerGraphQLClient client([](const GraphQLRequest &) {
        return dataResponse(
            dictionaryAnswer(uR"([{"id":"d1","lemma":"haus","translation":"house"}])"_s));
    });
    AmplifyVocabularyRepository repository(client);
    const auto outcome = runTask(repository.defineWord(u"A1"_s, u"  HAUS "_s, u"en"_s, u"de"_s));
    ASSERT_TRUE(outcome.ok());
    ASSERT_TRUE(outcome.value->has_value());
    EXPECT_EQ((*outcome.value)->id, u"d1");
    ASSERT_EQ(client.requests().size(), 1);
    EXPECT_EQ(client.requests().first().operationName(), u"GetDictWordByLemma");
    EXPECT_EQ(variablesOf(client.requests().first()),
              uR"({"lemma":"haus","targetLanguage":{"eq":"de"},)"
              uR"("filter":{"sourceLanguage":{"eq":"en"}}})"_s);
}

TEST(AmplifyVocabularyRepository, DefineWordOfABlankWordSendsNothing) {
    HandlerGraphQLClient client([](const GraphQLRequest &) { return dataResponse(u"{}"_s); });
    AmplifyVocabularyRepository repository(client);
    const auto outcome = runTask(repository.defineWord(u"A1"_s, u"   "_s, u"en"_s, u"de"_s));
    ASSERT_TRUE(outcome.ok());
    EXPECT_FALSE(outcome.value->has_value());
    EXPECT_TRUE(client.requests().isEmpty());
}

TEST(AmplifyVocabularyRepository, DefineWordEnrichesAMissingLemmaAndLooksAgain) {
    int lookups = 0;
    HandlerGraphQLClient client([&lookups](const GraphQLRequest &request) {
        if (request.operationName() == u"EnrichVocabulary")
            return dataResponse(uR"({"enrichVocabulary":true})"_s);
        ++lookups;
        return dataResponse(dictionaryAnswer(
            lookups == 1 ? u"[]"_s : uR"([{"id":"d9","lemma":"zug","translation":"train"}])"_s));
    });
    AmplifyVocabularyRepository repository(client);
    const auto outcome = runTask(repository.defineWord(u""_s, u"Zug"_s, std::nullopt, u"de"_s));
    ASSERT_TRUE(outcome.ok());
    ASSERT_TRUE(outcome.value->has_value());
    EXPECT_EQ((*outcome.value)->translation, u"train");
    EXPECT_EQ(client.operationNames(), (QStringList{u"GetDictWordByLemma"_s, u"EnrichVocabulary"_s,
                                                    u"GetDictWordByLemma"_s}));
    EXPECT_EQ(
        variablesOf(client.requests()[1]),
        uR"({"lemmas":["zug"],"targetLanguage":"de","sourceLanguage":"en","cefrLevel":"A1"})"_s);
    EXPECT_EQ(variablesOf(client.requests()[0]),
              uR"({"lemma":"zug","targetLanguage":{"eq":"de"},"filter":null})"_s);
}

TEST(AmplifyVocabularyRepository, FailedEnrichmentGivesNothing) {
    HandlerGraphQLClient client([](const GraphQLRequest &request) {
        if (request.operationName() == u"EnrichVocabulary") return errorResponse(u"boom"_s);
        return dataResponse(dictionaryAnswer(u"[]"_s));
    });
    AmplifyVocabularyRepository repository(client);
    const auto outcome = runTask(repository.defineWord(u"B1"_s, u"zug"_s, u"en"_s, u"de"_s));
    ASSERT_TRUE(outcome.ok());
    EXPECT_FALSE(outcome.value->has_value());
    EXPECT_EQ(client.requests().size(), 2);
}

TEST(AmplifyVocabularyRepository, LookupWithErrorsGivesNothingEvenWithData) {
    HandlerGraphQLClient client([](const GraphQLRequest &) {
        GraphQLResponse response = dataResponse(dictionaryAnswer(uR"([{"id":"d1"}])"_s));
        response.errors.append({u"partial"_s, {}});
        return response;
    });
    AmplifyVocabularyRepository repository(client);
    const auto outcome = runTask(repository.getWordsByLemmas({u"haus"_s}, std::nullopt, u"de"_s));
    ASSERT_TRUE(outcome.ok());
    EXPECT_TRUE(outcome.value->isEmpty());
}

TEST(AmplifyVocabularyRepository, GetWordsByLemmasDropsRepeatsAndKeepsOrder) {
    HandlerGraphQLClient client([](const GraphQLRequest &request) {
        const QString lemma = request.variables()[u"lemma"].asString();
        if (lemma == u"fehlt") return dataResponse(dictionaryAnswer(u"[]"_s));
        return dataResponse(
            dictionaryAnswer(u"[{\"id\":\""_s + lemma + u"\",\"lemma\":\"" + lemma + u"\"}]"));
    });
    AmplifyVocabularyRepository repository(client);
    const auto outcome = runTask(repository.getWordsByLemmas(
        {u"Zug"_s, u"fehlt"_s, u"zug"_s, u" Haus"_s}, u"en"_s, u"de"_s));
    ASSERT_TRUE(outcome.ok());
    QStringList ids;
    for (const VocabularyWord &word : *outcome.value) ids.append(word.id);
    EXPECT_EQ(ids, (QStringList{u"zug"_s, u"haus"_s}));
    EXPECT_EQ(client.requests().size(), 3);
}

TEST(AmplifyVocabularyRepository, DictionaryEntryMapping) {
    const QJsonObject entry = JsonRead::parseObject(QByteArray(R"({
        "id": "d1", "lemma": "haus", "translation": "house", "cefrLevel": "A1", "usageCount": 3,
        "richData": "{\"definition\":\"a building\",\"pos\":\"noun\",\"phonetics\":{\"ipa\":\"haʊs\",\"audio_hint\":\"hows\"},\"grammar\":\"{\\\"gender\\\":\\\"n\\\"}\",\"examples\":[\"Das Haus\",{\"sentence\":\"Ein Haus\",\"translation\":\"A house\"},{\"sentence\":\"Nur\"},7]}"
    })"));
    const VocabularyWord word = AmplifyVocabularyRepository::mapToVocabularyWord(entry);
    VocabularyWord expected{.id = u"d1"_s, .word = u"haus"_s, .translation = u"house"_s};
    expected.definition = u"a building"_s;
    expected.ipa = u"haʊs"_s;
    expected.audioHint = u"hows"_s;
    expected.partOfSpeech = u"noun"_s;
    expected.grammar = JsonRead::parseObject(R"({"gender":"n"})");
    expected.cefrLevel = u"A1"_s;
    expected.examples = {u"Das Haus"_s, u"Ein Haus | A house"_s, u"Nur"_s, u"7"_s};
    EXPECT_EQ(word, expected);
}

TEST(AmplifyVocabularyRepository, DictionaryEntryEdgeCases) {
    const auto map = [](const char *json) {
        return AmplifyVocabularyRepository::mapToVocabularyWord(JsonRead::parseObject(json));
    };
    const VocabularyWord notJson = map(R"({"id":"d","richData":"not json"})");
    EXPECT_EQ(notJson, (VocabularyWord{.id = u"d"_s, .word = {}, .translation = {}}));

    const VocabularyWord single =
        map(R"({"id":"d","richData":{"example":{"sentence":"Hallo","translation":"Hi"}}})");
    EXPECT_EQ(single.examples, QStringList{u"Hallo | Hi"_s});
    const VocabularyWord both =
        map(R"({"id":"d","richData":{"examples":["a"],"example":{"sentence":"b"}}})");
    EXPECT_EQ(both.examples, QStringList{u"a"_s});

    for (const char *bad : {R"({"lemma":"x"})", R"({"id":5})", R"({"id":"d","lemma":3})",
                            R"({"id":"d","richData":{"example":{"sentence":4}}})"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW((void)map(bad), FormatException);
    }
}

TEST(AmplifyVocabularyRepository, GetWordsSendsTheLanguageFilterAndReadsThePage) {
    HandlerGraphQLClient client([](const GraphQLRequest &) {
        return dataResponse(
            uR"({"listGlobalDictionaries":{"items":[{"id":"a"},null,{"id":"b"}],"nextToken":"t2"}})"_s);
    });
    AmplifyVocabularyRepository repository(client);
    const auto withSource = runTask(repository.getWords(50, u"en"_s, u"de"_s));
    ASSERT_TRUE(withSource.ok());
    EXPECT_EQ(withSource.value->items.size(), 2);
    EXPECT_EQ(withSource.value->nextToken, u"t2"_s);
    (void)runTask(repository.getWords(50, u""_s, u"de"_s));
    EXPECT_EQ(variablesOf(client.requests()[0]),
              uR"({"limit":50,"nextToken":null,"filter":{"targetLanguage":{"eq":"de"},)"
              uR"("and":[{"sourceLanguage":{"eq":"en"}}]}})"_s);
    EXPECT_EQ(variablesOf(client.requests()[1]),
              uR"({"limit":50,"nextToken":null,"filter":{"targetLanguage":{"eq":"de"}}})"_s);
}

TEST(AmplifyVocabularyRepository, GetWordsGivesTheEmptyPageOnAnyFailure) {
    const QList<GraphQLResponse> answers = {
        errorResponse(u"nope"_s),
        dataResponse(uR"({"listGlobalDictionaries":null})"_s),
        dataResponse(uR"({"listGlobalDictionaries":{"items":[{"id":1}],"nextToken":"x"}})"_s),
    };
    for (const GraphQLResponse &answer : answers) {
        SCOPED_TRACE(answer.data.value_or(u"<errors>"_s).toStdString());
        HandlerGraphQLClient client([answer](const GraphQLRequest &) { return answer; });
        AmplifyVocabularyRepository repository(client);
        const auto outcome = runTask(repository.getWords(50, std::nullopt, u"de"_s));
        ASSERT_TRUE(outcome.ok());
        EXPECT_TRUE(outcome.value->isEmpty());
    }
}

TEST(AmplifyVocabularyRepository, EnrollmentSendsTheWordsAsJsonText) {
    HandlerGraphQLClient client([](const GraphQLRequest &) { return errorResponse(u"x"_s); });
    AmplifyVocabularyRepository repository(client);
    ASSERT_TRUE(runTask(repository.enrollLessonVocabulary(u"sc"_s, u"en"_s, u"de"_s, {})).ok());
    EXPECT_TRUE(client.requests().isEmpty());

    VocabularyWord own{.id = u"w1"_s, .word = u"Haus"_s, .translation = u"house"_s};
    own.scenarioId = u"other"_s;
    own.cefrLevel = u"A1"_s;
    own.examples = {u"Das Haus | The house"_s};
    const VocabularyWord bare{.id = u"w2"_s, .word = u"Zug"_s, .translation = {}};
    const auto outcome =
        runTask(repository.enrollLessonVocabulary(u"sc"_s, std::nullopt, u"de"_s, {own, bare}));
    ASSERT_TRUE(outcome.ok()) << "failures are swallowed";
    ASSERT_EQ(client.requests().size(), 1);
    const OrderedJson &variables = client.requests().first().variables();
    EXPECT_EQ(client.requests().first().operationName(), u"EnrollLessonVocabulary");
    EXPECT_TRUE(variables[u"sourceLanguage"].isNull());
    EXPECT_EQ(variables[u"words"].asString(),
              uR"([{"wordId":"w1","word":"Haus","translation":"house","cefrLevel":"A1",)"
              uR"("scenarioId":"other","examples":["Das Haus | The house"]},)"
              uR"({"wordId":"w2","word":"Zug","translation":"","cefrLevel":null,)"
              uR"("scenarioId":"sc","examples":[]}])"_s);
}

TEST(AmplifyVocabularyRepository, ReviewQueueDecodesTwiceAndSkipsNonObjects) {
    const QString inner =
        uR"({"items":[3,{"wordId":"a","word":"eins","interval":2.9,)"
        uR"("nextReviewDate":"2024-05-01T10:00:00Z","isHardWord":true},)"
        uR"({"wordId":7,"isHardWord":"true","nextReviewDate":"soon",)"
        uR"("examples":["x",null,""],"grammar":"{\"gender\":\"f\"}"}]})"_s;
    HandlerGraphQLClient client([inner](const GraphQLRequest &) {
        return dataResponse(u"{\"getReviewQueue\":"_s + jsonStringOf(inner) + u"}");
    });
    AmplifyVocabularyRepository repository(client);
    const auto outcome = runTask(repository.getReviewQueue(std::nullopt, 20, u"de"_s));
    ASSERT_TRUE(outcome.ok());
    ASSERT_EQ(outcome.value->size(), 2);
    const VocabularyWord &first = outcome.value->at(0);
    EXPECT_EQ(first.interval, 2);
    EXPECT_EQ(first.easeFactor, 2.5);
    EXPECT_TRUE(first.isHardWord);
    EXPECT_EQ(first.nextReview, DateTime::utc(2024, 5, 1, 10));
    const VocabularyWord &second = outcome.value->at(1);
    EXPECT_EQ(second.id, u"7");
    EXPECT_FALSE(second.isHardWord);
    EXPECT_FALSE(second.nextReview);
    EXPECT_EQ(second.examples, QStringList{u"x"_s});
    EXPECT_EQ(second.grammar, JsonRead::parseObject(R"({"gender":"f"})"));
    EXPECT_EQ(variablesOf(client.requests().first()),
              uR"({"targetLanguage":"de","limit":20,"hardOnly":null})"_s);
}

TEST(AmplifyVocabularyRepository, ReviewQueueEmptyCases) {
    const QStringList answers = {
        uR"({"getReviewQueue":{"items":[{"wordId":"a","interval":"2"}]}})"_s,
        uR"({"getReviewQueue":"{broken"})"_s,
        uR"({"getReviewQueue":[1,2]})"_s,
        uR"({"getReviewQueue":null})"_s,
    };
    for (const QString &answer : answers) {
        SCOPED_TRACE(answer.toStdString());
        HandlerGraphQLClient client(
            [answer](const GraphQLRequest &) { return dataResponse(answer); });
        AmplifyVocabularyRepository repository(client);
        const auto outcome = runTask(repository.getReviewQueue(true, 20, u"de"_s));
        ASSERT_TRUE(outcome.ok());
        EXPECT_TRUE(outcome.value->isEmpty());
    }
}

TEST(AmplifyVocabularyRepository, UserWordsPageCarriesTheToken) {
    const QList<std::pair<QString, std::optional<QString>>> cases = {
        {uR"({"getUserVocabulary":{"items":[{"wordId":"a"}],"nextToken":"n2"}})"_s, u"n2"_s},
        {uR"({"getUserVocabulary":{"items":[{"wordId":"a"}]}})"_s, std::nullopt},
    };
    for (const auto &[answer, token] : cases) {
        SCOPED_TRACE(answer.toStdString());
        HandlerGraphQLClient client(
            [answer](const GraphQLRequest &) { return dataResponse(answer); });
        AmplifyVocabularyRepository repository(client);
        const auto outcome = runTask(
            repository.getUserWords(std::nullopt, 20, std::nullopt, u"ha"_s, u"en"_s, u"de"_s));
        ASSERT_TRUE(outcome.ok());
        EXPECT_EQ(outcome.value->items.size(), 1);
        EXPECT_EQ(outcome.value->nextToken, token);
        EXPECT_EQ(variablesOf(client.requests().first()),
                  uR"({"targetLanguage":"de","sourceLanguage":"en","limit":20,)"
                  uR"("nextToken":null,"search":"ha","pos":null})"_s);
    }
}

TEST(AmplifyVocabularyRepository, TrainingPoolUnwrapsDataAndNormalisesExamples) {
    const QString inner =
        uR"({"words":[null,5,{"id":"t1","word":"Hund","pos":"noun",)"
        uR"("phonetics":{"ipa":"hʊnt","audioHint":"hoont","audio_hint":"no"},)"
        uR"("example":{"sentence":"Der Hund","translation":"The dog"},"grammar":"{\"gender\":\"m\"}"},)"
        uR"({"id":"t2","example":""},{"id":"t3","example":["a",null,{"x":1},{"sentence":"b"},4]}]})"_s;
    HandlerGraphQLClient client([inner](const GraphQLRequest &) {
        return dataResponse(u"{\"getVocabularyForTraining\":{\"data\":"_s + jsonStringOf(inner) +
                            u"}}");
    });
    AmplifyVocabularyRepository repository(client);
    const auto outcome = runTask(repository.getForTraining(u"de"_s, 30, std::nullopt));
    ASSERT_TRUE(outcome.ok());
    ASSERT_EQ(outcome.value->size(), 3);
    const VocabularyWord &dog = outcome.value->at(0);
    EXPECT_EQ(dog.partOfSpeech, u"noun"_s);
    EXPECT_EQ(dog.ipa, u"hʊnt"_s);
    EXPECT_EQ(dog.audioHint, u"hoont"_s);
    EXPECT_EQ(dog.examples, QStringList{u"Der Hund | The dog"_s});
    EXPECT_EQ(dog.grammar, JsonRead::parseObject(R"({"gender":"m"})"));
    EXPECT_TRUE(outcome.value->at(1).examples.isEmpty());
    EXPECT_EQ(outcome.value->at(2).examples, (QStringList{u"a"_s, u"b"_s, u"4"_s}));
}

TEST(AmplifyVocabularyRepository, RecordReviewReadsTheItem) {
    HandlerGraphQLClient client([](const GraphQLRequest &) {
        return dataResponse(
            uR"({"recordVocabularyReview":{"item":{"wordId":"w1","interval":6,"easeFactor":2.6,)"
            uR"("repetitions":2,"nextReviewDate":"2024-05-07T00:00:00.000Z"}}})"_s);
    });
    AmplifyVocabularyRepository repository(client);
    VocabularyWord word{.id = u"w1"_s, .word = u"Haus"_s, .translation = u"house"_s};
    word.examples = {u"Das Haus"_s};
    const auto outcome =
        runTask(repository.recordVocabularyReview(u"flashcard"_s, 4, u"en"_s, u"de"_s, word));
    ASSERT_TRUE(outcome.ok());
    ASSERT_TRUE(outcome.value->has_value());
    EXPECT_EQ((*outcome.value)->interval, 6);
    EXPECT_EQ((*outcome.value)->easeFactor, 2.6);
    EXPECT_EQ(variablesOf(client.requests().first()),
              uR"({"wordId":"w1","word":"Haus","translation":"house","targetLanguage":"de",)"
              uR"("sourceLanguage":"en","cefrLevel":null,"quality":4,"learnedFrom":"flashcard",)"
              uR"("scenarioId":null,"examples":"[\"Das Haus\"]"})"_s);

    HandlerGraphQLClient failing([](const GraphQLRequest &) { return errorResponse(u"e"_s); });
    AmplifyVocabularyRepository failingRepository(failing);
    const auto failed = runTask(
        failingRepository.recordVocabularyReview(std::nullopt, 1, std::nullopt, u"de"_s, word));
    ASSERT_TRUE(failed.ok());
    EXPECT_FALSE(failed.value->has_value());
}
