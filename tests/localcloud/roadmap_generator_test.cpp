/*
 * Checks that generated roadmaps agree with the lesson corpus and with the level they are made
 * for. Two helpers carry the work: one fills a request, the other runs the generator and reads its
 * JSON back into a Roadmap, so a field that does not survive the round trip fails too. A sweep
 * walks each supported language and level step by step, a table pins titles and mandatory
 * satellites, and the last test starts from raw client contexts instead of a ready request.
 */
#include "localcloud/roadmap/roadmap_generator.h"

#include <gtest/gtest.h>

#include <QJsonArray>

#include "core/exceptions.h"
#include "domain/cefr_level.h"
#include "domain/language_constants.h"
#include "domain/roadmap.h"
#include "localcloud/corpus/lesson_corpus.h"

namespace roadmap_generator_test {

using namespace localcloud;
using namespace Qt::StringLiterals;

namespace {

// An offset of zero asks for the first step of the level. The language is a code such as es, not a
// name.
RoadmapGenerator::Request request(const QString &language, const QString &level,
                                  qint64 offset = 0) {
    RoadmapGenerator::Request made;
    made.targetLanguage = language;
    made.cefrLevel = level;
    made.stepOffset = offset;
    return made;
}

Roadmap generated(const RoadmapGenerator::Request &made) {
    return Roadmap::fromJson(RoadmapGenerator::generate(made).toQJson().toObject());
}

// Every supported language at every level grows one step per request, up to the level's
// total, and every step is the lesson its content job will serve.
TEST(RoadmapGenerator, EveryLanguageAndLevelWalksThroughRealLessons) {
    for (const Language &language : LanguageConstants::supportedLanguages()) {
        for (const CefrLevel level : CefrLevel::values()) {
            SCOPED_TRACE(QString(language.code + u' ' + level.label()).toStdString());
            const qint64 total = RoadmapGenerator::stepTotal(language.code, level.label());
            ASSERT_GE(total, 1);
            const bool graded =
                language.code == u"es" || language.code == u"fr" || language.code == u"de";
            // Spanish, French and German have three steps at each level, the other languages one.
            EXPECT_EQ(total, graded ? 3 : 1);
            // Runs one past the end on purpose: with a total of 3, indexes 0 to 2 give one step
            // each, and index 3 gives an empty list with the roadmap's other fields still filled.
            for (qint64 index = 0; index <= total; ++index) {
                const Roadmap roadmap = generated(request(language.code, level.label(), index));
                // The label has two characters, so name, space and label take size + 3: a
                // seven-letter name and A1 make 10 characters. What follows in the title is left
                // unchecked.
                EXPECT_EQ(roadmap.title.left(language.name.size() + 3),
                          language.name + u' ' + level.label());
                EXPECT_EQ(roadmap.targetLanguage, language.code);
                EXPECT_EQ(roadmap.cefrLevel, level.label());
                EXPECT_EQ(roadmap.totalStepsInLevel, total);
                EXPECT_EQ(roadmap.nextLevel.has_value(), level.value() != CefrLevel::c2);
                if (index == total) {
                    EXPECT_TRUE(roadmap.steps.isEmpty()) << "nothing past the level's total";
                    continue;
                }
                ASSERT_EQ(roadmap.steps.size(), 1);
                const RoadmapStep &step = roadmap.steps[0];
                // The lesson is looked up by the id made from the same language, level and index,
                // so a step that drifted from the corpus order would show a different title.
                const LessonCorpus::Entry *lesson = LessonCorpus::find(
                    LessonCorpus::scenarioIdFor(language.code, level.label(), index));
                ASSERT_NE(lesson, nullptr);
                // Only the end is compared because some levels put a prefix such as "Warm-up: "
                // before the name. Lessons whose source language is not English are titled by
                // topic.
                EXPECT_TRUE(step.title.endsWith(lesson->scenario.sourceLanguage == u"en"
                                                    ? lesson->scenario.name
                                                    : lesson->topic))
                    << step.title.toStdString();
                EXPECT_EQ(step.contentType, u"scenario"_s);
                EXPECT_EQ(step.status, u"pending"_s);
                EXPECT_TRUE(step.icon.has_value());
                ASSERT_TRUE(step.satelliteSteps.has_value());
                QStringList types;
                for (const RoadmapSatelliteStep &satellite : *step.satelliteSteps) {
                    types.append(satellite.type);
                    EXPECT_FALSE(satellite.title.isEmpty());
                    EXPECT_FALSE(satellite.description.isEmpty());
                    EXPECT_FALSE(satellite.context.isEmpty());
                }
                // Every taught language has listening and reading sessions of its own.
                EXPECT_EQ(types, (QStringList{u"listening"_s, u"reading"_s, u"tutor_bot"_s}));
            }
        }
    }
}

TEST(RoadmapGenerator, MandatorySatellitesAndFramingFollowTheLevel) {
    struct Case {
        const char *why;
        QString language;
        QString level;
        QString title;
        QStringList mandatory;
    };
    for (const Case &row : {
             Case{"beginners must listen",
                  u"es"_s,
                  u"A1"_s,
                  u"Ordering at a café"_s,
                  {u"listening"_s}},
             Case{"the middle levels read as well",
                  u"fr"_s,
                  u"B1"_s,
                  u"At the doctor's"_s,
                  {u"listening"_s, u"reading"_s}},
             Case{"C1 takes the B2 lessons, with reading and the tutor",
                  u"de"_s,
                  u"C1"_s,
                  u"Should we fly less?"_s,
                  {u"reading"_s, u"tutor_bot"_s}},
             Case{"C2 takes them up as a warm-up",
                  u"de"_s,
                  u"C2"_s,
                  u"Warm-up: Should we fly less?"_s,
                  {u"reading"_s, u"tutor_bot"_s}},
             Case{"a language with only first lessons warms up on them, with its own sessions",
                  u"it"_s,
                  u"B2"_s,
                  u"Warm-up: Breakfast at the bar"_s,
                  {u"listening"_s, u"reading"_s}},
             Case{"a lesson written for Spanish speakers is named by its topic",
                  u"en"_s,
                  u"A1"_s,
                  u"Meeting people"_s,
                  {u"listening"_s}},
         }) {
        SCOPED_TRACE(row.why);
        const Roadmap roadmap = generated(request(row.language, row.level));
        ASSERT_EQ(roadmap.steps.size(), 1);
        EXPECT_EQ(roadmap.steps[0].title, row.title);
        QStringList mandatory;
        // Keeps the satellites' own order, so a row must list its types as listening, reading,
        // tutor_bot with the optional ones left out.
        for (const RoadmapSatelliteStep &satellite : *roadmap.steps[0].satelliteSteps)
            if (satellite.isMandatory) mandatory.append(satellite.type);
        EXPECT_EQ(mandatory, row.mandatory);
    }
}

TEST(RoadmapGenerator, ReadsBothClientContextsAndRefusesAnUnknownLanguage) {
    // This context gives the language by name under targetLang; the prefetch one below gives a
    // code under targetLanguage. Both must end as a code.
    const auto generation = RoadmapGenerator::Request::fromContext(
        {{u"cefrLevel"_s, u"B2"_s},
         {u"targetLang"_s, u"German"_s},
         {u"motivation"_s, u"career"_s},
         {u"interests"_s, QJsonArray{u"Travel & Nature: Focus on geography."_s}},
         {u"stepOffset"_s, 2},
         {u"stepLimit"_s, 1}});
    EXPECT_EQ(generation.targetLanguage, u"de"_s);
    EXPECT_EQ(generation.cefrLevel, u"B2"_s);
    EXPECT_EQ(generation.stepOffset, 2);
    const Roadmap personal = generated(generation);
    // The interest is cut at its colon: "Travel & Nature: Focus on geography." leaves "Travel &
    // Nature", and the full stop closes the new sentence.
    EXPECT_EQ(personal.userContext, u"Learning for: career. Interests: Travel & Nature."_s);
    // Offset 2 reaches the third B2 lesson, while the first is the one the C1 row of the table
    // names.
    EXPECT_EQ(personal.steps[0].title, u"Book club"_s);

    const auto prefetch = RoadmapGenerator::Request::fromContext(
        {{u"cefrLevel"_s, u"a2"_s}, {u"targetLanguage"_s, u"fr"_s}, {u"isPrefetch"_s, true}});
    EXPECT_EQ(prefetch.targetLanguage, u"fr"_s);
    // A lower-case level is brought to upper case, and a missing offset counts as 0.
    EXPECT_EQ(prefetch.cefrLevel, u"A2"_s);
    EXPECT_EQ(prefetch.stepOffset, 0);
    EXPECT_EQ(generated(prefetch), generated(prefetch)) << "the same request, the same roadmap";

    EXPECT_THROW((void)RoadmapGenerator::Request::fromContext({{u"targetLang"_s, u"Klingon"_s}}),
                 FormatException);
}

}  // namespace

}  // namespace roadmap_generator_test
