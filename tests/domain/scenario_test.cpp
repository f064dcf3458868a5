#include "domain/scenario.h"

#include <gtest/gtest.h>

#include "core/exceptions.h"
#include "core/json_read.h"

using namespace Qt::StringLiterals;

void PrintTo(const Scenario &value, std::ostream *out) { *out << value.toString().toStdString(); }

namespace {

QJsonObject parseScenario(const char *text) { return JsonRead::parseObject(QByteArray(text)); }

Scenario sampleScenario() {
    const HighlightedWord mesa{u"mesa"_s, u"table"_s, {u"Una mesa para dos."_s}};
    return Scenario{
        .id = u"scn-1"_s,
        .name = u"At the restaurant"_s,
        .description = u"Book a table"_s,
        .cefrLevel = u"A2"_s,
        .sourceLanguage = u"en"_s,
        .targetLanguage = u"es"_s,
        .sentences = {Sentence{u"s1"_s, SentencePart{u"A table for two, please."_s, {}, {}},
                               SentencePart{u"Una mesa para dos, por favor."_s,
                                            {mesa},
                                            {u"Una mesa"_s, u"para dos,"_s, u"por favor."_s}},
                               u"Ana"_s, u"female"_s},
                      Sentence{u"s2"_s, SentencePart{u"Of course."_s, {}, {}},
                               SentencePart{u"Claro."_s, {}, {}}, std::nullopt, std::nullopt}},
        .category = u"food"_s,
        .personalInterests = {u"cooking"_s},
        .learningStyle = std::nullopt,
    };
}

bool readFailsScenario(const QJsonObject &json) {
    try {
        (void)Scenario::fromJson(json);
    } catch (const FormatException &) {
        return true;
    }
    return false;
}

}  // namespace

TEST(Scenario, WrittenFormReadsBackEqualAndKeepsFieldOrder) {
    const Scenario scenario = sampleScenario();
    const OrderedJson json = scenario.toJson();
    EXPECT_EQ(Scenario::fromJson(json.toQJson().toObject()), scenario);
    EXPECT_TRUE(json.toJsonString().startsWith(
        uR"({"id":"scn-1","name":"At the restaurant","description":"Book a table","cefrLevel":"A2","sourceLanguage":"en","targetLanguage":"es","sentences":[{"id":"s1","source":{"text":"A table for two, please.","highlighted_words":[],"chunks":[]},)"_s));
    EXPECT_TRUE(json.toJsonString().endsWith(
        uR"("category":"food","personalInterests":["cooking"],"learningStyle":null})"_s));
    EXPECT_TRUE(scenario.toString().startsWith(u"Scenario(id: scn-1, name: At the restaurant"_s));
    EXPECT_TRUE(scenario.toString().contains(
        u"target: SentencePart(text: Una mesa para dos, por favor., highlightedWords: "
        u"[HighlightedWord(word: mesa, translation: table, examples: [Una mesa para dos.])]"_s));
    EXPECT_TRUE(scenario.toString().contains(u"speaker: null, gender: null)"_s));
}

TEST(Scenario, ReaderDefaults) {
    const Scenario read = Scenario::fromJson(parseScenario(R"({
        "id": "x", "name": "n", "description": "d", "cefrLevel": "A1",
        "sourceLanguage": "en", "targetLanguage": "fr", "personalInterests": null,
        "unknown": 5,
        "sentences": [{"id": "1",
            "source": {"text": "Hello", "highlighted_words": []},
            "target": {"text": "Bonjour", "highlighted_words": [], "chunks": null}}]})"));
    EXPECT_TRUE(read.personalInterests.isEmpty());
    EXPECT_EQ(read.category, std::nullopt);
    EXPECT_EQ(read.learningStyle, std::nullopt);
    ASSERT_EQ(read.sentences.size(), 1);
    EXPECT_EQ(read.sentences[0].speaker, std::nullopt);
    EXPECT_EQ(read.sentences[0].gender, std::nullopt);
    EXPECT_TRUE(read.sentences[0].source.chunks.isEmpty());
    EXPECT_TRUE(read.sentences[0].target.chunks.isEmpty());
}

TEST(Scenario, MalformedContentFailsTheWholeRead) {
    const QJsonObject good = sampleScenario().toJson().toQJson().toObject();
    // The good object with one key set, or removed when the value is undefined.
    const auto with = [&](const QString &key, const QJsonValue &value) {
        QJsonObject json = good;
        if (value.isUndefined())
            json.remove(key);
        else
            json[key] = value;
        return json;
    };
    const auto firstSentence = [&](auto change) {
        QJsonObject json = good;
        QJsonArray sentences = json[u"sentences"].toArray();
        QJsonObject sentence = sentences[0].toObject();
        change(sentence);
        sentences[0] = sentence;
        json[u"sentences"] = sentences;
        return json;
    };
    const auto target = [&](auto change) {
        return firstSentence([&](QJsonObject &sentence) {
            QJsonObject part = sentence[u"target"].toObject();
            change(part);
            sentence[u"target"] = part;
        });
    };
    const struct {
        const char *name;
        QJsonObject json;
    } cases[] = {
        {"cefrLevel is a number", with(u"cefrLevel"_s, 2)},
        {"id missing", with(u"id"_s, QJsonValue::Undefined)},
        {"name null", with(u"name"_s, QJsonValue::Null)},
        {"sentences missing", with(u"sentences"_s, QJsonValue::Undefined)},
        {"category a number", with(u"category"_s, 1)},
        {"personalInterests holds a number", with(u"personalInterests"_s, QJsonArray{1})},
        {"a sentence that is not a map", with(u"sentences"_s, QJsonArray{u"x"_s})},
        {"speaker is a number", firstSentence([](QJsonObject &s) { s[u"speaker"] = 3; })},
        {"source missing", firstSentence([](QJsonObject &s) { s.remove(u"source"); })},
        {"camel-case highlightedWords instead of highlighted_words",
         target([](QJsonObject &p) { p[u"highlightedWords"] = p.take(u"highlighted_words"); })},
        {"chunks hold a number", target([](QJsonObject &p) { p[u"chunks"] = QJsonArray{1}; })},
        {"an example that is null", target([](QJsonObject &p) {
             p[u"highlighted_words"] =
                 QJsonArray{QJsonObject{{u"word"_s, u"mesa"_s},
                                        {u"translation"_s, u"table"_s},
                                        {u"examples"_s, QJsonArray{QJsonValue()}}}};
         })},
        {"examples missing", target([](QJsonObject &p) {
             p[u"highlighted_words"] =
                 QJsonArray{QJsonObject{{u"word"_s, u"mesa"_s}, {u"translation"_s, u"table"_s}}};
         })},
    };
    ASSERT_FALSE(readFailsScenario(good));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(readFailsScenario(c.json));
    }
}

TEST(Scenario, EqualityAndHashFollowTheValues) {
    const Scenario a = sampleScenario();
    Scenario b = sampleScenario();  // separate list instances
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    std::swap(b.sentences[0], b.sentences[1]);
    EXPECT_NE(a, b);
    EXPECT_NE(qHash(a), qHash(b));
    Scenario c = sampleScenario();
    c.sentences[0].target.highlightedWords[0].examples.append(u"Otra mesa."_s);
    EXPECT_NE(a, c);
}
