/*
 * Builds a roadmap as JSON from the lessons the corpus holds for a language and level.
 * Request::fromContext turns the client's loose JSON into a normalised request, and generate cuts
 * the requested window out of the lesson list and has stepFor turn each lesson into a step with
 * its satellites. The wording and the mandatory flags come from a fixed plan per level, the rest
 * from the lesson and the request. Neither randomness nor stored state enters, so paging with a
 * growing offset continues the same path as long as the corpus stays the same.
 */
#include "localcloud/roadmap/roadmap_generator.h"

#include <QJsonArray>
#include <algorithm>

#include "core/exceptions.h"
#include "core/json_read.h"
#include "domain/cefr_level.h"
#include "domain/language_constants.h"
#include "localcloud/corpus/lesson_corpus.h"
#include "localcloud/operations/session_content.h"

using namespace Qt::StringLiterals;

namespace localcloud::RoadmapGenerator {
namespace {

// The fixed wording and rules of one level. Theme, description and challenges describe the roadmap
// as a whole; the other fields are applied to the satellites of each step.
struct LevelPlan {
    QString theme;
    QString description;
    QString challenges;
    // Which satellites a learner must finish before the step counts as done.
    bool listeningMandatory;
    bool readingMandatory;
    bool tutorMandatory;
    // These three texts become the satellites' descriptions; their titles are the same at all
    // levels and set in stepFor.
    QString listening;
    QString reading;
    QString tutor;
};

// The level's numeric value is the index into the table, so the rows must stay in the order A1 to
// C2 and a new level needs its own row at the matching place. The table is static, which keeps the
// returned reference valid after the call.
const LevelPlan &planFor(CefrLevel level) {
    static const LevelPlan kPlans[] = {
        {u"First conversations"_s,
         u"Greet people, introduce yourself and handle simple everyday exchanges in short "
         u"sentences."_s,
         u"New sounds, greetings and the first verb forms."_s, true, false, false,
         u"A short dialogue at an easy pace, with questions to check you caught it."_s,
         u"A short text about everyday life, with simple questions."_s,
         u"Play the conversation through out loud with your AI tutor."_s},
        {u"Everyday situations"_s,
         u"Book, buy, ask for help and say what you did, in connected sentences."_s,
         u"Talking about the past and making polite requests."_s, true, false, false,
         u"A short dialogue at an easy pace, with questions to check you caught it."_s,
         u"A short text about everyday life, with simple questions."_s,
         u"Play the conversation through out loud with your AI tutor."_s},
        {u"Getting things done"_s,
         u"Handle work, housing and travel situations, and explain what you need and why."_s,
         u"Explaining, complaining politely and keeping a conversation going."_s, true, true, false,
         u"A natural conversation: follow the main points and the details that matter."_s,
         u"An article-length text: find the main ideas and the writer's view."_s,
         u"Use what you learned in a free conversation with your AI tutor."_s},
        {u"Opinions and debates"_s,
         u"Argue a point, weigh pros and cons and follow fast, natural speech."_s,
         u"Nuance, linking words and speaking at natural speed."_s, true, true, false,
         u"A natural conversation: follow the main points and the details that matter."_s,
         u"An article-length text: find the main ideas and the writer's view."_s,
         u"Use what you learned in a free conversation with your AI tutor."_s},
        {u"Nuance and precision"_s,
         u"Speak fluently and precisely about complex topics, choosing the right register."_s,
         u"Register, idiom and precise vocabulary."_s, false, true, true,
         u"Talk at native speed: catch the tone as well as the facts."_s,
         u"A longer text to read closely for nuance and what is left unsaid."_s,
         u"Discuss the topic in depth with your AI tutor."_s},
        {u"Mastery"_s,
         u"Understand almost everything you hear and read, and express fine shades of "
         u"meaning with ease."_s,
         u"Idiomatic, effortless expression in any situation."_s, false, true, true,
         u"Talk at native speed: catch the tone as well as the facts."_s,
         u"A longer text to read closely for nuance and what is left unsaid."_s,
         u"Discuss the topic in depth with your AI tutor."_s},
    };
    return kPlans[level.value()];
}

// The icon keyword the roadmap screen turns into the step's emoji.
QString iconFor(const QString &topic) {
    // Topics are compared exactly, including case, so a topic renamed in the corpus must be
    // renamed here as well.
    static const QList<std::pair<QString, QString>> kIcons = {
        {u"Food and drink"_s, u"food"_s}, {u"Meeting people"_s, u"people"_s},
        {u"Family"_s, u"family"_s},       {u"Health"_s, u"medical"_s},
        {u"Free time"_s, u"sun"_s},       {u"Work"_s, u"work"_s},
        {u"Housing"_s, u"bed"_s},         {u"Travel"_s, u"suitcase"_s},
        {u"Shopping"_s, u"shopping"_s},   {u"Getting around"_s, u"map"_s},
        {u"Society"_s, u"comments"_s},    {u"Culture"_s, u"book"_s},
    };
    for (const auto &[name, icon] : kIcons)
        if (name == topic) return icon;
    // An unlisted topic gets the same icon as Society.
    return u"comments"_s;
}

// A missing or unreadable label counts as A1 instead of failing, unlike an unsupported language,
// which fromContext rejects.
CefrLevel levelOf(const QString &text) {
    return CefrLevel::tryFromLabel(text).value_or(CefrLevel(CefrLevel::a1));
}

// Falls back to the code itself, so the roadmap's title still names something when the lookup
// finds nothing.
QString languageName(const QString &code) {
    const std::optional<Language> language = LanguageConstants::getByCode(code);
    return language ? language->name : code;
}

// The personal angle of the path, from what the learner told the app.
OrderedJson userContextOf(const Request &request) {
    QStringList parts;
    if (request.motivation && !request.motivation->isEmpty())
        parts.append(u"Learning for: "_s + *request.motivation + u'.');
    QStringList interests;
    // Only the part before the first ": " is kept. "Travel: hiking" and "Music" become "Interests:
    // Travel, Music.", and an entry with nothing before the separator is skipped.
    for (const QString &interest : request.interests) {
        const QString label = interest.section(u": "_s, 0, 0).trimmed();
        if (!label.isEmpty()) interests.append(label);
    }
    if (!interests.isEmpty()) parts.append(u"Interests: "_s + interests.join(u", ") + u'.');
    // With neither a motivation nor a usable interest the result is a default OrderedJson, not an
    // empty string.
    if (parts.isEmpty()) return {};
    return parts.join(u' ');
}

OrderedJson satellite(const QString &type, const QString &title, const QString &description,
                      const QString &context, bool mandatory) {
    return OrderedJson::object({
        {u"type"_s, type},
        {u"title"_s, title},
        {u"description"_s, description},
        {u"context"_s, context},
        {u"isMandatory"_s, mandatory},
        {u"status"_s, u"pending"_s},
    });
}

// Turns one lesson into a step. The level is the one the learner asked for, which can differ from
// the lesson's own; the plan follows the former, and the gap between the two decides on the
// warm-up wording.
OrderedJson stepFor(const LessonCorpus::Entry &lesson, const QString &language, CefrLevel level) {
    const LevelPlan &plan = planFor(level);
    const Scenario &scenario = lesson.scenario;
    // Lessons written for learners of another source language keep their titles in it.
    const bool englishTitles = scenario.sourceLanguage == u"en";
    const QString name = englishTitles ? scenario.name : lesson.topic;
    QString description = englishTitles
                              ? scenario.description
                              : u"A conversation lesson about "_s + lesson.topic.toLower() + u'.';
    QString title = name;
    const int lessonLevel = levelOf(scenario.cefrLevel).value();
    // Levels count up by one, so a gap of two means an A1 lesson is a warm-up from B1 on but not
    // at A2. A lesson above the requested level gives a negative gap and keeps its plain title.
    if (level.value() - lessonLevel >= 2) {
        title = u"Warm-up: "_s + name;
        description += u" A familiar conversation to start with; your tutor takes it to "_s +
                       level.label() + u'.';
    }

    // Built from the name, not the title, so the warm-up prefix stays out of it. A1 and A2 get
    // "Role-play: " before the name; from B1 on the name stands alone, followed by the interest
    // clause. The placeholder is sent out literally and is not filled from the request's
    // interests.
    QString tutorTopic = level.value() <= CefrLevel::a2 ? u"Role-play: "_s + name : name;
    if (level.value() >= CefrLevel::b1) tutorTopic += u", then connect it to ${INTEREST_1}"_s;

    OrderedJson::Array satellites;
    const bool sessions = SessionContent::hasSessionsIn(language);
    // A language without sessions gets neither satellite, since there would be no content behind
    // them.
    if (sessions) {
        satellites.push_back(satellite(u"listening"_s, u"Listen in"_s, plan.listening, lesson.topic,
                                       plan.listeningMandatory));
        satellites.push_back(satellite(u"reading"_s, u"Read more"_s, plan.reading, lesson.topic,
                                       plan.readingMandatory));
    }
    // Without sessions of its own, the language leans on the tutor from B1 on.
    const bool tutorMandatory =
        plan.tutorMandatory || (!sessions && level.value() >= CefrLevel::b1);
    // Added whatever the language, so a step has at least this satellite. At B1 the plan leaves it
    // optional, but without sessions it becomes mandatory; at A1 and A2 it stays optional either
    // way.
    satellites.push_back(
        satellite(u"tutor_bot"_s, u"Talk it through"_s, plan.tutor, tutorTopic, tutorMandatory));

    return OrderedJson::object({
        {u"title"_s, title},
        {u"description"_s, description},
        {u"scenario_context"_s, QString(lesson.topic + u": " + scenario.description)},
        {u"contentType"_s, u"scenario"_s},
        {u"icon"_s, iconFor(lesson.topic)},
        {u"status"_s, u"pending"_s},
        {u"satelliteSteps"_s, OrderedJson(std::move(satellites))},
    });
}

}  // namespace

Request Request::fromContext(const QJsonObject &context) {
    QString target = JsonLoose::string(context, u"targetLanguage");
    if (target.isEmpty()) target = JsonLoose::string(context, u"targetLang");
    const std::optional<Language> language = LanguageConstants::getByCode(target);
    // The empty check rejects a context that has neither key, whatever the lookup makes of an
    // empty text.
    if (target.isEmpty() || !language)
        throw FormatException(u"Unsupported target language: "_s + target);

    Request request;
    // Keeps the code from the lookup, not the client's spelling, because the corpus and session
    // lookups are given this value.
    request.targetLanguage = language->code;
    request.cefrLevel = levelOf(JsonLoose::string(context, u"cefrLevel")).label();
    // generate uses the offset directly as a list index and does not check it again, so a negative
    // one must be raised to 0 here. A limit of 0 or less becomes 1.
    request.stepOffset = std::max<qint64>(0, JsonLoose::integer(context, u"stepOffset", 0));
    request.stepLimit = std::max<qint64>(1, JsonLoose::integer(context, u"stepLimit", 1));
    request.motivation = JsonLoose::optionalString(context, u"motivation");
    for (const QJsonValue &interest : JsonLoose::array(context, u"interests"))
        if (interest.isString()) request.interests.append(interest.toString());
    return request;
}

// Counts the same list that generate walks, so for a valid label the result equals
// totalStepsInLevel.
qint64 stepTotal(const QString &targetLanguage, const QString &cefrLevel) {
    return LessonCorpus::lessonsFor(targetLanguage, cefrLevel).size();
}

OrderedJson generate(const Request &request) {
    const CefrLevel level = levelOf(request.cefrLevel);
    const LevelPlan &plan = planFor(level);
    const QList<const LessonCorpus::Entry *> lessons =
        LessonCorpus::lessonsFor(request.targetLanguage, level.label());
    const qint64 total = lessons.size();
    const QString language = languageName(request.targetLanguage);

    OrderedJson::Array steps;
    // With 10 lessons, offset 8 and limit 5 the end is 10, giving the steps at 8 and 9. An offset
    // of 12 gives no steps, yet the total is still reported as 10.
    const qint64 end = std::min(total, request.stepOffset + request.stepLimit);
    for (qint64 index = request.stepOffset; index < end; ++index)
        steps.push_back(stepFor(*lessons[index], request.targetLanguage, level));

    std::optional<QString> nextLevel;
    // C2 is the last level; one more would be a value outside the enumeration, so nextLevel stays
    // unset there.
    if (level.value() < CefrLevel::c2)
        nextLevel = CefrLevel(CefrLevel::Value(level.value() + 1)).label();
    return OrderedJson::object({
        {u"title"_s, QString(language + u' ' + level.label() + u": " + plan.theme)},
        {u"description"_s, plan.description},
        {u"steps"_s, OrderedJson(std::move(steps))},
        {u"userContext"_s, userContextOf(request)},
        {u"challenges"_s, plan.challenges},
        {u"journeyMeaning"_s, QString(u"Every step is a real conversation in "_s + language +
                                      u" that you can use the same day.")},
        {u"targetLanguage"_s, request.targetLanguage},
        {u"cefrLevel"_s, level.label()},
        {u"nextLevel"_s, nextLevel},
        {u"totalStepsInLevel"_s, total},
        {u"currentNodeIndex"_s, 0},
    });
}

}  // namespace localcloud::RoadmapGenerator
