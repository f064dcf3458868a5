/*
 * Answers reading sessions by content id and stores the activities a learner reports as completed.
 * A session is not kept anywhere: sessionFor takes language and level from the id's traits, picks
 * an article in that language and adds a word count, a reading time and a status computed on the
 * spot. The lookup handler first lets checkRoadmapContentOwner refuse ids that belong to another
 * caller's roadmap. The activity handler checks the input field by field and writes one row to
 * activity_history. Both handlers report bad input by throwing OperationFailure, and both hold the
 * cloud by reference, so it must outlive them.
 */
#include "localcloud/operations/reading_operations.h"

#include <QJsonDocument>
#include <QUuid>

#include "localcloud/local_cloud.h"
#include "localcloud/operations/listening_operations.h"
#include "localcloud/operations/roadmap_operations.h"
#include "localcloud/operations/session_content.h"
#include "localcloud/operations/session_scripts.h"

using namespace Qt::StringLiterals;

namespace localcloud {
namespace {

using SessionContent::Question;

using Article = SessionScripts::ReadingArticle;

// Reading texts of localcloud: per language, short articles with three questions each.
// clang-format off
const QList<Article> kReadingArticles = {
{u"es"_s, u"city"_s, u"Un paseo por Valencia"_s,
 u"Valencia es una ciudad del este de España, junto al mar Mediterráneo. Es famosa por la paella, "
 u"un plato de arroz que se cocina en una sartén grande.\n\nEl antiguo cauce del río Turia es hoy un "
 u"parque enorme. Allí la gente corre, pasea en bicicleta o descansa a la sombra de los árboles. Al "
 u"final del parque está la Ciudad de las Artes y las Ciencias, con edificios blancos y modernos."_s,
 {{u"¿Dónde está Valencia?"_s, {u"En el norte"_s, u"En el este, junto al mar"_s, u"En el centro"_s}, 1,
   u"El texto dice que está en el este, junto al Mediterráneo."_s},
  {u"¿Qué hay hoy en el antiguo cauce del río?"_s, {u"Una autopista"_s, u"Un parque"_s, u"Un mercado"_s}, 1,
   u"El antiguo cauce es hoy un parque enorme."_s},
  {u"¿Cómo son los edificios de la Ciudad de las Artes?"_s, {u"Blancos y modernos"_s, u"Viejos y grises"_s, u"Pequeños"_s}, 0,
   u"El texto los describe como blancos y modernos."_s}}},
{u"es"_s, u"habits"_s, u"La siesta"_s,
 u"Mucha gente piensa que en España todo el mundo duerme la siesta. En realidad, hoy pocas personas "
 u"lo hacen durante la semana, porque trabajan lejos de casa.\n\nSin embargo, el fin de semana la "
 u"siesta sigue siendo popular. Después de una comida larga con la familia, un descanso de veinte "
 u"minutos ayuda a recuperar energía para la tarde."_s,
 {{u"¿Cuándo es más popular la siesta?"_s, {u"Durante la semana"_s, u"El fin de semana"_s, u"Por la mañana"_s}, 1,
   u"El texto dice que sigue siendo popular el fin de semana."_s},
  {u"¿Por qué pocas personas duermen la siesta entre semana?"_s, {u"Trabajan lejos de casa"_s, u"No tienen sueño"_s, u"Hace frío"_s}, 0,
   u"Trabajan lejos de casa."_s},
  {u"¿Cuánto dura un buen descanso según el texto?"_s, {u"Dos horas"_s, u"Veinte minutos"_s, u"Cinco minutos"_s}, 1,
   u"Habla de un descanso de veinte minutos."_s}}},
{u"fr"_s, u"market"_s, u"Le marché du dimanche"_s,
 u"Chaque dimanche matin, la place du village se remplit de stands colorés. Les agriculteurs de la "
 u"région vendent des fruits, des légumes, du fromage et du pain.\n\nLes habitants aiment y venir tôt, "
 u"avant la foule. Ils discutent avec les vendeurs, goûtent les produits et repartent avec des paniers "
 u"pleins. Pour beaucoup, c'est le meilleur moment de la semaine."_s,
 {{u"Quand a lieu le marché ?"_s, {u"Le samedi soir"_s, u"Le dimanche matin"_s, u"Le lundi"_s}, 1,
   u"Le texte dit chaque dimanche matin."_s},
  {u"Qui vend les produits ?"_s, {u"Des agriculteurs de la région"_s, u"Des supermarchés"_s, u"Des touristes"_s}, 0,
   u"Ce sont les agriculteurs de la région."_s},
  {u"Pourquoi les habitants viennent-ils tôt ?"_s, {u"Pour éviter la foule"_s, u"Parce que c'est gratuit"_s, u"Pour travailler"_s}, 0,
   u"Ils viennent avant la foule."_s}}},
{u"fr"_s, u"transport"_s, u"Le vélo en ville"_s,
 u"De plus en plus de Parisiens vont au travail à vélo. La ville a construit de nouvelles pistes "
 u"cyclables et propose des vélos en libre-service.\n\nLe vélo est rapide, bon pour la santé et ne "
 u"pollue pas. Mais il faut rester prudent : la circulation reste dense aux heures de pointe."_s,
 {{u"Qu'a construit la ville ?"_s, {u"Des parkings"_s, u"Des pistes cyclables"_s, u"Des gares"_s}, 1,
   u"La ville a construit de nouvelles pistes cyclables."_s},
  {u"Quel avantage du vélo n'est pas cité ?"_s, {u"Il est rapide"_s, u"Il ne pollue pas"_s, u"Il est confortable sous la pluie"_s}, 2,
   u"Le texte ne parle pas de la pluie."_s},
  {u"Quand la circulation est-elle dense ?"_s, {u"La nuit"_s, u"Aux heures de pointe"_s, u"Le dimanche"_s}, 1,
   u"Elle reste dense aux heures de pointe."_s}}},
{u"de"_s, u"hobby"_s, u"Ein Garten in der Stadt"_s,
 u"Immer mehr Menschen in Berlin haben einen kleinen Garten. Auf Dächern und in Hinterhöfen wachsen "
 u"Tomaten, Kräuter und Blumen.\n\nDie Nachbarn treffen sich dort am Abend, gießen die Pflanzen und "
 u"erzählen von ihrem Tag. So entsteht mitten in der Stadt ein Ort der Ruhe und Gemeinschaft."_s,
 {{u"Wo wachsen die Pflanzen?"_s, {u"Im Wald"_s, u"Auf Dächern und in Hinterhöfen"_s, u"Am See"_s}, 1,
   u"Der Text nennt Dächer und Hinterhöfe."_s},
  {u"Wann treffen sich die Nachbarn?"_s, {u"Am Morgen"_s, u"Am Mittag"_s, u"Am Abend"_s}, 2,
   u"Sie treffen sich am Abend."_s},
  {u"Was entsteht durch die Gärten?"_s, {u"Ein Ort der Ruhe und Gemeinschaft"_s, u"Ein neuer Supermarkt"_s, u"Mehr Verkehr"_s}, 0,
   u"Ein Ort der Ruhe und Gemeinschaft."_s}}},
{u"de"_s, u"work"_s, u"Arbeiten von zu Hause"_s,
 u"Seit einigen Jahren arbeiten viele Deutsche zwei oder drei Tage pro Woche von zu Hause. Sie sparen "
 u"den langen Weg ins Büro und haben mehr Zeit für die Familie.\n\nAllerdings fehlt manchen der "
 u"Kontakt zu den Kollegen. Deshalb treffen sich viele Teams einmal pro Woche im Büro."_s,
 {{u"Wie oft arbeiten viele von zu Hause?"_s, {u"Jeden Tag"_s, u"Zwei oder drei Tage pro Woche"_s, u"Nie"_s}, 1,
   u"Zwei oder drei Tage pro Woche."_s},
  {u"Was fehlt manchen Menschen?"_s, {u"Der Kontakt zu den Kollegen"_s, u"Ein Computer"_s, u"Ruhe"_s}, 0,
   u"Manchen fehlt der Kontakt zu den Kollegen."_s},
  {u"Wann treffen sich viele Teams im Büro?"_s, {u"Einmal pro Monat"_s, u"Einmal pro Woche"_s, u"Täglich"_s}, 1,
   u"Einmal pro Woche."_s}}},
{u"en"_s, u"library"_s, u"The neighbourhood library"_s,
 u"The library on Elm Street is more than a place to borrow books. On Mondays it offers free language "
 u"classes, and on Saturdays children listen to stories read aloud.\n\nThe library also lends tools, "
 u"board games and even musical instruments. Many neighbours say it is the heart of the community."_s,
 {{u"What happens on Mondays?"_s, {u"Story time"_s, u"Free language classes"_s, u"A book sale"_s}, 1,
   u"Free language classes take place on Mondays."_s},
  {u"Which of these can you borrow?"_s, {u"Musical instruments"_s, u"Cars"_s, u"Furniture"_s}, 0,
   u"The library lends musical instruments."_s},
  {u"How do neighbours describe the library?"_s, {u"As too small"_s, u"As the heart of the community"_s, u"As expensive"_s}, 1,
   u"They call it the heart of the community."_s}}},
};
// clang-format on

}  // namespace

namespace LocalReading {

// The id selects the session; the store is only passed on to traitsOf and may be null, as the
// default argument allows. The level plays no part in choosing the article: it is echoed as
// cefrLevel, so two sessions of different levels can carry the same text.
OrderedJson sessionFor(const QString &id, CloudStore *store) {
    const LocalListening::IdTraits traits = LocalListening::traitsOf(id, store);
    // Joined once, on the first call, and kept for the life of the program, so that requests do
    // not copy the two lists again. Doing it on first use also keeps worldReadingArticles from
    // being called while the globals are still being initialised.
    static const QList<Article> articles =
        kReadingArticles + SessionScripts::worldReadingArticles();
    const Article &article = SessionContent::pickInLanguage(articles, traits.language, id);
    // Only the status depends on this. A session that is still generating carries its full title,
    // content and questions, so a client has to go by the status and not by whether there is text.
    const bool generating =
        SessionContent::readinessOf(id) == SessionContent::Readiness::generating;
    // The reading time assumes 180 words a minute and is rounded up, which is what adding 179
    // before the whole-number division does: 100 words give (6000 + 179) / 180 = 34 seconds rather
    // than 33. Short texts are lifted to 30 seconds, so 80 words, which come to 27, are answered
    // as 30.
    const qint64 words = SessionContent::wordCount(article.content);
    // Both timestamps are one fixed constant and not the clock, so asking again for the same id
    // does not make the session look newer.
    return OrderedJson::object({
        {u"id"_s, id},
        {u"targetLanguage"_s, traits.language},
        {u"cefrLevel"_s, traits.level},
        {u"topic"_s, article.topic},
        {u"title"_s, article.title},
        {u"content"_s, article.content},
        {u"questions"_s, SessionContent::questionsJson(article.questions).toJsonString()},
        {u"wordCount"_s, words},
        {u"estimatedDurationSeconds"_s, std::max<qint64>(30, (words * 60 + 179) / 180)},
        {u"status"_s, generating ? u"GENERATING"_s : u"READY"_s},
        {u"createdAt"_s, SessionContent::kFixedTime},
        {u"updatedAt"_s, SessionContent::kFixedTime},
    });
}

}  // namespace LocalReading

namespace {

// Reads a text field and turns an unfit value into a validation error that names the field. A
// required field must be a non-empty text; an optional one may be missing, null or empty and then
// yields an empty text. A wrong type is refused in both cases: the number 5 under an optional
// title throws instead of being dropped.
QString textReadingOperations(const QJsonObject &object, QStringView name, bool required) {
    const QJsonValue value = object.value(name);
    if (value.isString() && (!required || !value.toString().isEmpty())) return value.toString();
    if (!required && (value.isNull() || value.isUndefined())) return {};
    throw OperationFailure(name + u" must be a text", kValidationErrorType.toString());
}

}  // namespace

void registerReadingOperations(LocalCloud &cloud) {
    // completed_at keeps the client's text as sent, while created_at takes the cloud's clock in
    // milliseconds since the epoch, so rows have an order that does not depend on the client's
    // time.
    cloud.store().ensureSchema(u"activity_history_v1",
                               "CREATE TABLE activity_history ("
                               " id TEXT PRIMARY KEY,"
                               " owner TEXT NOT NULL,"
                               " content_id TEXT NOT NULL,"
                               " activity_type TEXT NOT NULL,"
                               " score INTEGER NOT NULL,"
                               " target_language TEXT NOT NULL,"
                               " completed_at TEXT NOT NULL,"
                               " title TEXT NOT NULL,"
                               " metadata TEXT NOT NULL,"
                               " created_at INTEGER NOT NULL)");

    cloud.dispatcher().registerOperation(
        u"GetReadingContentById"_s, {}, [&cloud](const GraphQLCall &call) {
            const QString id = textReadingOperations(call.variables, u"id", true);
            // Must run before the session is built: it throws when the id names an existing
            // roadmap of another owner. An id without that form, or one whose roadmap does not
            // exist, passes and still gets a session.
            checkRoadmapContentOwner(cloud.store(), id, call, u"getReadingContentById");
            return OperationResult::ok(u"getReadingContentById"_s,
                                       LocalReading::sessionFor(id, &cloud.store()).toQJson());
        });

    // The owner is the verified caller; the input's "userId" is never trusted.
    cloud.dispatcher().registerOperation(
        u"CreateUserActivityHistory"_s, {}, [&cloud](const GraphQLCall &call) {
            // A missing input reads as undefined, so it is refused here together with null, lists
            // and scalars.
            const QJsonValue inputValue = call.variables.value(u"input");
            if (!inputValue.isObject())
                throw OperationFailure(u"input is required"_s, kValidationErrorType.toString());
            const QJsonObject input = inputValue.toObject();
            // JSON has one number type, so a whole number is recognised by comparing both
            // readings. 87 and 87.0 pass; for 87.5 toInteger falls back to 0, which differs from
            // 87.5, and the score is refused. A number too large for 64 bits fails the same way.
            const QJsonValue score = input.value(u"score");
            if (!score.isDouble() || score.toDouble() != static_cast<double>(score.toInteger()))
                throw OperationFailure(u"score must be an integer"_s,
                                       kValidationErrorType.toString());
            // Only the type is looked at here. A text is stored exactly as sent, and null or a
            // missing key becomes "{}" below, because the column does not accept NULL.
            const QJsonValue metadata = input.value(u"metadata");
            if (!metadata.isString() && !metadata.isNull() && !metadata.isUndefined())
                throw OperationFailure(u"metadata must be JSON text"_s,
                                       kValidationErrorType.toString());
            // The id is made here and one in the input is ignored, so sending the same activity
            // twice stores two rows.
            const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
            auto insert = cloud.store().database().prepare(
                "INSERT INTO activity_history (id, owner, content_id, activity_type, score,"
                " target_language, completed_at, title, metadata, created_at)"
                " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
            // The texts are checked while they are being bound, so an empty or missing contentId,
            // activityType or completedAt throws before run() and leaves no row. The bind numbers
            // must stay in step with ?1 to ?10 and with the column list above.
            insert.bind(1, id)
                .bind(2, call.identity->sub)
                .bind(3, textReadingOperations(input, u"contentId", true))
                .bind(4, textReadingOperations(input, u"activityType", true))
                .bind(5, static_cast<std::int64_t>(score.toInteger()))
                .bind(6, textReadingOperations(input, u"targetLanguage", false))
                .bind(7, textReadingOperations(input, u"completedAt", true))
                .bind(8, textReadingOperations(input, u"title", false))
                .bind(9, metadata.isString() ? metadata.toString() : u"{}"_s)
                .bind(10, static_cast<std::int64_t>(cloud.clock().now().millisecondsSinceEpoch()))
                .run();
            // The answer holds the new id alone, whatever other fields the document selects.
            return OperationResult::ok(u"createUserActivityHistory"_s, QJsonObject{{u"id"_s, id}});
        });
}

}  // namespace localcloud
