/*
 * Serves scripted listening dialogs and the links to their audio, without storing any session.
 * Language and level are worked out from the session id, or from the roadmap the id names, and the
 * script is picked by id and language. The session JSON hands out audio keys, and a key is later
 * taken apart to find the same script and section again. Both directions must therefore use the
 * same id, traits and script choice, or the audio would not match the text. The media route and
 * the link operation share one media service.
 */
#include "localcloud/operations/listening_operations.h"

#include <QJsonObject>
#include <QRegularExpression>
#include <memory>

#include "localcloud/cloud_store.h"
#include "localcloud/local_cloud.h"
#include "localcloud/media/media_service.h"
#include "localcloud/operations/roadmap_operations.h"
#include "localcloud/operations/session_content.h"
#include "localcloud/operations/session_scripts.h"

using namespace Qt::StringLiterals;

namespace localcloud {
namespace {

using Turn = SessionScripts::Turn;
using ScriptSection = SessionScripts::ListeningPart;
using Script = SessionScripts::ListeningScript;

// Listening scripts of localcloud: per language, topics of two sections with speaker turns
// and questions. Speaker 0 is female, speaker 1 male.
// clang-format off
const QList<Script> kListeningScripts = {
{u"es"_s, u"market"_s, u"En el mercado"_s, {u"Lucía"_s, u"Tomás"_s}, {
  {u"Saludos en el puesto"_s, {
     {0, u"Buenos días. ¿Tiene tomates frescos hoy?"_s},
     {1, u"Sí, señora. Acaban de llegar esta mañana del pueblo."_s},
     {0, u"Perfecto. Póngame un kilo, por favor."_s},
     {1, u"Aquí tiene. ¿Algo más?"_s}},
   {{u"¿Qué quiere comprar Lucía?"_s, {u"Tomates"_s, u"Naranjas"_s, u"Pan"_s}, 0,
     u"Pregunta por tomates frescos y pide un kilo."_s},
    {u"¿De dónde llegaron los tomates?"_s, {u"Del supermercado"_s, u"Del pueblo"_s, u"Del puerto"_s}, 1,
     u"Tomás dice que llegaron del pueblo."_s}}},
  {u"Pagar y despedirse"_s, {
     {0, u"También quiero medio kilo de fresas. ¿Cuánto es todo?"_s},
     {1, u"Son seis euros con cincuenta."_s},
     {0, u"Aquí tiene siete euros. Quédese con el cambio."_s},
     {1, u"Muchas gracias. ¡Que tenga un buen día!"_s}},
   {{u"¿Cuánto cuesta la compra?"_s, {u"Siete euros"_s, u"Seis euros con cincuenta"_s, u"Cinco euros"_s}, 1,
     u"El vendedor dice seis euros con cincuenta."_s}}}}},
{u"es"_s, u"travel"_s, u"En la estación de tren"_s, {u"Marta"_s, u"Diego"_s}, {
  {u"Comprar el billete"_s, {
     {0, u"Hola. Quería un billete de ida y vuelta a Sevilla."_s},
     {1, u"¿Para qué día lo necesita?"_s},
     {0, u"Para el viernes por la mañana, si es posible."_s},
     {1, u"Hay un tren a las ocho y cuarto. Cuesta cuarenta euros."_s}},
   {{u"¿Adónde viaja Marta?"_s, {u"A Madrid"_s, u"A Valencia"_s, u"A Sevilla"_s}, 2,
     u"Pide un billete a Sevilla."_s}}},
  {u"El andén"_s, {
     {0, u"¿De qué andén sale el tren?"_s},
     {1, u"Del andén tres. Llegue diez minutos antes."_s},
     {0, u"Muy bien, gracias por su ayuda."_s}},
   {{u"¿De qué andén sale el tren?"_s, {u"Del uno"_s, u"Del tres"_s, u"Del diez"_s}, 1,
     u"Diego dice que sale del andén tres."_s}}}}},
{u"fr"_s, u"cafe"_s, u"Au café"_s, {u"Claire"_s, u"Julien"_s}, {
  {u"Commander"_s, {
     {1, u"Bonjour madame, qu'est-ce que je vous sers ?"_s},
     {0, u"Un café crème et un croissant, s'il vous plaît."_s},
     {1, u"Vous le prenez en terrasse ou à l'intérieur ?"_s},
     {0, u"En terrasse, il fait si beau aujourd'hui."_s}},
   {{u"Que commande Claire ?"_s, {u"Un thé"_s, u"Un café crème et un croissant"_s, u"Un jus d'orange"_s}, 1,
     u"Elle demande un café crème et un croissant."_s},
    {u"Où s'assoit Claire ?"_s, {u"En terrasse"_s, u"Au bar"_s, u"À l'intérieur"_s}, 0,
     u"Elle choisit la terrasse parce qu'il fait beau."_s}}},
  {u"L'addition"_s, {
     {0, u"Excusez-moi, je peux avoir l'addition ?"_s},
     {1, u"Bien sûr. Ça fait quatre euros vingt."_s},
     {0, u"Je peux payer par carte ?"_s},
     {1, u"Oui, sans problème. Merci et bonne journée !"_s}},
   {{u"Comment Claire paie-t-elle ?"_s, {u"En espèces"_s, u"Par chèque"_s, u"Par carte"_s}, 2,
     u"Elle demande si elle peut payer par carte."_s}}}}},
{u"fr"_s, u"weekend"_s, u"Projets de week-end"_s, {u"Sophie"_s, u"Marc"_s}, {
  {u"Samedi"_s, {
     {1, u"Tu fais quelque chose samedi ?"_s},
     {0, u"Je vais au marché le matin, et l'après-midi je suis libre."_s},
     {1, u"On pourrait faire une balade au bord de la rivière."_s},
     {0, u"Bonne idée ! Vers quinze heures ?"_s}},
   {{u"Que fait Sophie samedi matin ?"_s, {u"Elle travaille"_s, u"Elle va au marché"_s, u"Elle dort"_s}, 1,
     u"Elle dit qu'elle va au marché le matin."_s}}},
  {u"Dimanche"_s, {
     {1, u"Et dimanche, tu viens déjeuner chez mes parents ?"_s},
     {0, u"Avec plaisir. J'apporterai un dessert."_s}},
   {{u"Qu'est-ce que Sophie apportera ?"_s, {u"Du vin"_s, u"Des fleurs"_s, u"Un dessert"_s}, 2,
     u"Elle propose d'apporter un dessert."_s}}}}},
{u"de"_s, u"bakery"_s, u"In der Bäckerei"_s, {u"Anna"_s, u"Lukas"_s}, {
  {u"Brot kaufen"_s, {
     {1, u"Guten Morgen! Was darf es sein?"_s},
     {0, u"Ich hätte gern ein Roggenbrot und vier Brötchen."_s},
     {1, u"Das Roggenbrot ist leider aus. Wir haben noch Dinkelbrot."_s},
     {0, u"Dann nehme ich das Dinkelbrot."_s}},
   {{u"Warum nimmt Anna Dinkelbrot?"_s, {u"Es ist billiger"_s, u"Das Roggenbrot ist aus"_s, u"Es ist frischer"_s}, 1,
     u"Der Bäcker sagt, dass das Roggenbrot aus ist."_s},
    {u"Wie viele Brötchen möchte Anna?"_s, {u"Zwei"_s, u"Vier"_s, u"Sechs"_s}, 1,
     u"Sie bestellt vier Brötchen."_s}}},
  {u"Bezahlen"_s, {
     {1, u"Das macht fünf Euro zehn."_s},
     {0, u"Hier sind zehn Euro."_s},
     {1, u"Und vier Euro neunzig zurück. Einen schönen Tag noch!"_s}},
   {{u"Wie viel kostet der Einkauf?"_s, {u"Fünf Euro zehn"_s, u"Zehn Euro"_s, u"Vier Euro neunzig"_s}, 0,
     u"Der Bäcker sagt: Das macht fünf Euro zehn."_s}}}}},
{u"de"_s, u"weather"_s, u"Das Wetter am Wochenende"_s, {u"Lena"_s, u"Felix"_s}, {
  {u"Die Vorhersage"_s, {
     {0, u"Hast du den Wetterbericht gesehen?"_s},
     {1, u"Ja, am Samstag soll es regnen, aber am Sonntag scheint die Sonne."_s},
     {0, u"Dann machen wir die Radtour lieber am Sonntag."_s}},
   {{u"Wann soll die Sonne scheinen?"_s, {u"Am Samstag"_s, u"Am Sonntag"_s, u"Am Freitag"_s}, 1,
     u"Felix sagt, dass am Sonntag die Sonne scheint."_s}}},
  {u"Die Planung"_s, {
     {1, u"Ich packe Wasser und belegte Brote ein."_s},
     {0, u"Und ich kümmere mich um die Fahrräder."_s}},
   {{u"Wer kümmert sich um die Fahrräder?"_s, {u"Lena"_s, u"Felix"_s, u"Beide"_s}, 0,
     u"Lena sagt, dass sie sich um die Fahrräder kümmert."_s}}}}},
{u"en"_s, u"directions"_s, u"Asking for directions"_s, {u"Emma"_s, u"Jack"_s}, {
  {u"Finding the museum"_s, {
     {0, u"Excuse me, is the museum far from here?"_s},
     {1, u"Not at all. Go straight ahead and turn left at the bridge."_s},
     {0, u"Is it a long walk?"_s},
     {1, u"About ten minutes. You will see it next to the park."_s}},
   {{u"Where should Emma turn left?"_s, {u"At the bank"_s, u"At the bridge"_s, u"At the park"_s}, 1,
     u"Jack tells her to turn left at the bridge."_s}}},
  {u"Opening hours"_s, {
     {0, u"Do you know when it closes?"_s},
     {1, u"At six o'clock, but it is free on Sundays."_s}},
   {{u"When does the museum close?"_s, {u"At five"_s, u"At six"_s, u"At seven"_s}, 1,
     u"Jack says it closes at six o'clock."_s}}}}},
};
// clang-format on

QString genderOf(int speaker) { return speaker == 0 ? u"female"_s : u"male"_s; }

// Both sessionFor and sectionForAudioKey choose their script here, so an id in a given language
// leads both to the same dialog.
const Script &scriptFor(const QString &id, const QString &language) {
    // The joined list is static because the function returns a reference; a local list would be
    // gone when the caller used it. It is built on the first call.
    static const QList<Script> scripts =
        kListeningScripts + SessionScripts::worldListeningScripts();
    return SessionContent::pickInLanguage(scripts, language, id);
}

}  // namespace

namespace LocalListening {

// FNV-1a over the UTF-8 bytes: the same choice for the same id in every run.
quint32 stableHash(const QString &text) {
    // The start value is also the result for an empty text.
    quint32 hash = 2166136261U;
    for (const char byte : text.toUtf8()) {
        // The cast matters where char is signed: the first UTF-8 byte of "é", 0xC3, would
        // otherwise widen to 0xFFFFFFC3 and change the upper bits too.
        hash ^= static_cast<unsigned char>(byte);
        // Unsigned arithmetic wraps at 32 bits, which the algorithm relies on. The text "a" gives
        // 0xE40C292C.
        hash *= 16777619U;
    }
    return hash;
}

namespace {

// Only the first two letters count, so " es-MX" becomes "es". A code without sessions gives an
// empty string, which callers take as unknown.
QString knownLanguage(const QString &text) {
    const QString code = text.trimmed().toLower().left(2);
    return SessionContent::hasSessionsIn(code) ? code : QString();
}

// The roadmap behind an id of a content job, "<kind>-<roadmap id>-<node index>".
std::optional<IdTraits> roadmapTraits(CloudStore &store, const QString &id) {
    // The greedy group runs up to the last hyphen followed by digits: "listening-rm-7-2" yields
    // the roadmap id "rm-7", not "rm".
    static const QRegularExpression kJobContentId(u"^(?:listening|reading)-(.+)-\\d+$"_s);
    const auto match = kJobContentId.match(id);
    if (!match.hasMatch()) return std::nullopt;
    // A lookup that throws counts as no roadmap, so a session can still be built from the default
    // traits.
    try {
        const auto roadmap = roadmapLanguageAndLevel(store, match.captured(1));
        if (!roadmap) return std::nullopt;
        const QString language = knownLanguage(roadmap->language);
        if (language.isEmpty()) return std::nullopt;
        const QString level = roadmap->level.toUpper();
        static const QRegularExpression kLevel(u"^[ABC][12]$"_s);
        // The level is compared in upper case, so "b2" is accepted as "B2". Any other form, such
        // as "C3", becomes B1, while the roadmap's language is still used.
        return IdTraits{language, kLevel.match(level).hasMatch() ? level : u"B1"_s};
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

}  // namespace

// Reads the traits from the id's own parts first: "es-a1-cafe" gives es and A1. An id that tells
// nothing gives en and B1. The store may be null, which leaves out the roadmap lookup.
IdTraits traitsOf(const QString &id, CloudStore *store) {
    static const QRegularExpression kParts(u"[^a-z0-9]+"_s);
    IdTraits traits{u"en"_s, u"B1"_s};
    bool languageFound = false;
    bool levelFound = false;
    for (const QString &part : id.toLower().split(kParts, Qt::SkipEmptyParts)) {
        // The size test is needed because knownLanguage shortens its input: without it a part like
        // "desk" would count as "de". The first match wins, so later codes in the id are ignored.
        if (!languageFound && !knownLanguage(part).isEmpty() && part.size() == 2) {
            traits.language = part;
            languageFound = true;
        } else if (!levelFound && part.size() == 2 && part[0] >= u'a' && part[0] <= u'c' &&
                   part[1] >= u'1' && part[1] <= u'2') {
            traits.level = part.toUpper();
            levelFound = true;
        }
    }
    // The roadmap is asked only when no part named a language. Its answer replaces both traits,
    // including a level already found in the id.
    if (!languageFound && store != nullptr) {
        if (const auto fromRoadmap = roadmapTraits(*store, id)) return *fromRoadmap;
    }
    return traits;
}

// sectionForAudioKey takes this form apart again, so the prefix, the slashes and the index at the
// end must change in both places together. Section 0 of session "abc" is "listening/abc/0".
QString audioKey(const QString &sessionId, int sectionIndex) {
    return u"listening/" + sessionId + u'/' + QString::number(sectionIndex);
}

// Builds the whole session afresh on each call. The same id, script list, readiness and roadmap
// data give the same JSON, since even the timestamps are a fixed value.
OrderedJson sessionFor(const QString &id, CloudStore *store) {
    const IdTraits traits = traitsOf(id, store);
    const Script &script = scriptFor(id, traits.language);
    // Readiness decides which sections count as made. While generating none do; when pending with
    // two sections, index 0 is ready and index 1 is not.
    const SessionContent::Readiness readiness = SessionContent::readinessOf(id);
    const bool generating = readiness == SessionContent::Readiness::generating;
    OrderedJson::Array sections;
    for (qsizetype i = 0; i < script.sections.size(); ++i) {
        const ScriptSection &section = script.sections.at(i);
        // A "pending" session's last part is still being made: no audio yet.
        const bool made = !generating && !(readiness == SessionContent::Readiness::pending &&
                                           i == script.sections.size() - 1);
        // The same turns are gathered twice: bare for the content, and with the speaker's name in
        // front for the transcript, as in "Lucía: Buenos días."
        QStringList spoken;
        QStringList transcript;
        for (const Turn &turn : section.turns) {
            spoken.append(turn.text);
            // A turn's speaker is an index into the script's speaker list, so each script must
            // name every speaker its turns use.
            transcript.append(script.speakers.at(turn.speaker) + u": " + turn.text);
        }
        const QString content = spoken.join(u' ');
        OrderedJson::Array speakers;
        for (qsizetype s = 0; s < script.speakers.size(); ++s)
            speakers.push_back(OrderedJson::object({{u"name"_s, script.speakers.at(s)},
                                                    {u"gender"_s, genderOf(static_cast<int>(s))}}));
        // Counted on the content, so speaker names do not add to the length. The duration below
        // assumes 120 words a minute, rounded up, with a floor of 5 seconds: 21 words give (1260 +
        // 119) / 120 = 11, and 8 words give 4, raised to 5.
        const qint64 words = SessionContent::wordCount(content);
        // One flag sets the audio key, both status fields and audioRetryable, so they cannot
        // disagree. A section not yet made has its text and questions but no key.
        sections.push_back(OrderedJson::object({
            {u"index"_s, static_cast<qint64>(i)},
            {u"title"_s, section.title},
            {u"content"_s, content},
            {u"transcript"_s, transcript.join(u'\n')},
            {u"audioKey"_s, made ? OrderedJson(audioKey(id, static_cast<int>(i))) : OrderedJson()},
            {u"speakers"_s, OrderedJson(std::move(speakers))},
            {u"questions"_s, SessionContent::questionsJson(section.questions)},
            {u"wordCount"_s, words},
            {u"difficultyLevel"_s, i == 0 ? u"intro"_s : u"core"_s},
            {u"estimatedDurationSeconds"_s, std::max<qint64>(5, (words * 60 + 119) / 120)},
            {u"status"_s, made ? u"ready"_s : u"generating"_s},
            {u"audioStatus"_s, made ? u"READY"_s : u"GENERATING"_s},
            {u"audioRetryable"_s, !made},
        }));
    }
    // The overall status and isComplete answer different questions: a pending session already says
    // READY, because its earlier sections can be played, while isComplete stays false.
    return OrderedJson::object({
        {u"id"_s, id},
        {u"targetLanguage"_s, traits.language},
        {u"cefrLevel"_s, traits.level},
        {u"contentType"_s, u"dialog"_s},
        {u"topic"_s, script.topic},
        {u"title"_s, script.title},
        {u"sections"_s, OrderedJson(std::move(sections))},
        {u"isComplete"_s, readiness == SessionContent::Readiness::ready},
        {u"isWelcome"_s, false},
        {u"usageCount"_s, 0},
        {u"status"_s, generating ? u"AUDIO_GENERATING"_s : u"READY"_s},
        {u"createdAt"_s, SessionContent::kFixedTime},
        {u"updatedAt"_s, SessionContent::kFixedTime},
    });
}

// Goes back from an audio key to the lines to be spoken. A key of another kind, a malformed index
// or a section outside the script gives an empty result.
std::optional<SpokenSection> sectionForAudioKey(const QString &key, CloudStore *store) {
    if (!key.startsWith(u"listening/")) return std::nullopt;
    // Cutting at the last slash lets the session id contain slashes itself. The number 10 is the
    // length of "listening/": in "listening/abc/1" the slash is at 13, so three characters, "abc",
    // are taken.
    const qsizetype slash = key.lastIndexOf(u'/');
    const QString sessionId = key.mid(10, slash - 10);
    bool ok = false;
    const int index = key.mid(slash + 1).toInt(&ok);
    if (!ok || sessionId.isEmpty()) return std::nullopt;
    // The store has to be passed on here as in sessionFor; without it a roadmap's session could
    // fall back to English and find a different script.
    const IdTraits traits = traitsOf(sessionId, store);
    const Script &script = scriptFor(sessionId, traits.language);
    // This check must come before at() below, which requires an index within the list.
    if (index < 0 || index >= script.sections.size()) return std::nullopt;
    SpokenSection spoken{traits.language, {}};
    // Each line carries its speaker's name and gender, so the two voices can be told apart when
    // the section is spoken.
    for (const Turn &turn : script.sections.at(index).turns)
        spoken.lines.append({script.speakers.at(turn.speaker), genderOf(turn.speaker), turn.text});
    return spoken;
}

}  // namespace LocalListening

namespace {

// Empty text is refused along with missing and non-text values, so the handlers never work with an
// empty id or key.
QString requiredTextListeningOperations(const GraphQLCall &call, QStringView name) {
    const QJsonValue value = call.variables.value(name);
    if (!value.isString() || value.toString().isEmpty())
        throw OperationFailure(name + u" is required", kValidationErrorType.toString());
    return value.toString();
}

}  // namespace

void registerListeningOperations(LocalCloud &cloud) {
    // The route and the GetAudioUrl handler each hold a copy of this pointer, which keeps the one
    // service alive after this function returns.
    auto media = std::make_shared<MediaService>(cloud);
    cloud.addRoute(MediaService::kPath.toString(),
                   [media](const HttpCall &call) { return media->handle(call); });

    // The session travels as the backend's JSON scalar: one JSON text.
    cloud.dispatcher().registerOperation(
        u"FetchListeningContentById"_s, {}, [&cloud](const GraphQLCall &call) {
            const QString id = requiredTextListeningOperations(call, u"id");
            // The result is not used, so a refusal has to arrive as an exception. The check stands
            // before the session is built.
            checkRoadmapContentOwner(cloud.store(), id, call, u"fetchListeningContentById");
            return OperationResult::ok(
                u"fetchListeningContentById"_s,
                LocalListening::sessionFor(id, &cloud.store()).toJsonString());
        });
    cloud.dispatcher().registerOperation(
        u"GetAudioUrl"_s, {}, [&cloud, media](const GraphQLCall &call) {
            const QString key = requiredTextListeningOperations(call, u"key");
            if (key.startsWith(u"listening/")) {
                // The id is cut out just as in sectionForAudioKey, so the owner check covers the
                // session whose audio is asked for. A key without the prefix skips the check but
                // gets null below.
                const QString sessionId = key.mid(10, key.lastIndexOf(u'/') - 10);
                checkRoadmapContentOwner(cloud.store(), sessionId, call, u"getAudioUrl");
            }
            // The key must lead to an existing section before it is signed: index 9 of a
            // two-section script answers null instead of a link.
            if (!LocalListening::sectionForAudioKey(key, &cloud.store()))
                return OperationResult::ok(u"getAudioUrl"_s, QJsonValue::Null);
            // The full encoding keeps the link plain ASCII, with special characters
            // percent-encoded, so it can travel as text.
            return OperationResult::ok(u"getAudioUrl"_s,
                                       media->signedUrl(key).toString(QUrl::FullyEncoded));
        });
}

}  // namespace localcloud
