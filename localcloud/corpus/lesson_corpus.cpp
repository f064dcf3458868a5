/*
 * Turns the bundled corpus files into lesson entries, selects them by id or by language and level,
 * and writes an entry as a stored record. The corpus is loaded on the first call of entries and
 * kept; find and lessonsFor return pointers into that list, so it must not change afterwards. The
 * shape chosen while reading an entry later decides which document layout storedRecord writes.
 */
#include "localcloud/corpus/lesson_corpus.h"

#include <QFile>
#include <QJsonArray>
#include <QStringList>
#include <algorithm>

#include "core/exceptions.h"
#include "core/json_read.h"

namespace LessonCorpus {
namespace {

// The file order is also the order of the entries, so changing it changes which lesson
// scenarioIdFor picks for a step.
const QStringList kCorpusFiles = {
    QStringLiteral(":/localcloud/corpus/es.json"),
    QStringLiteral(":/localcloud/corpus/fr.json"),
    QStringLiteral(":/localcloud/corpus/de.json"),
    QStringLiteral(":/localcloud/corpus/greetings.json"),
};

// "Una mesa | para dos." is the text "Una mesa para dos." cut into two chunks; without spaces
// around the bar ("はじめまして。|ゆきです。") the chunks join without a space.
QString textOf(const QString &marked) {
    QString text = marked;
    // The spaced bar has to go first: removing bare bars before it would leave two spaces between
    // the chunks.
    text.replace(QStringLiteral(" | "), QStringLiteral(" "));
    text.remove(u'|');
    return text;
}

QStringList chunksOf(const QString &marked) {
    QStringList chunks;
    for (const QString &piece : marked.split(u'|')) {
        const QString chunk = piece.trimmed();
        if (!chunk.isEmpty()) chunks.append(chunk);
    }
    // A text without a bar yields one piece and is reported as having no chunks. "Una mesa | para
    // dos." gives "Una mesa" and "para dos.".
    return chunks.size() > 1 ? chunks : QStringList{};
}

// Reads one scenario and throws FormatException on a malformed line. The file's language applies
// only when the scenario names none; position counts the earlier scenarios of the same language in
// the same file.
Entry readScenario(const QJsonObject &json, const QString &fileLanguage, qsizetype position) {
    const QString language = JsonRead::string(json, u"language", fileLanguage);
    const QString key = JsonRead::requiredString(json, u"key");
    const QJsonObject speakers = JsonLoose::object(json, u"speakers");

    Entry entry;
    entry.topic = JsonRead::requiredString(json, u"topic");
    // Positions 0, 2, 4 become Sentences and 1, 3, 5 become Segments, so two scenarios of one
    // language in a file are enough to cover both layouts.
    entry.shape = position % 2 == 0 ? StoredShape::Sentences : StoredShape::Segments;
    Scenario &scenario = entry.scenario;
    scenario.id = language + u'-' + key;
    scenario.name = JsonRead::requiredString(json, u"name");
    scenario.description = JsonRead::requiredString(json, u"description");
    scenario.cefrLevel = JsonRead::requiredString(json, u"level");
    scenario.sourceLanguage = JsonRead::string(json, u"sourceLanguage", QStringLiteral("en"));
    scenario.targetLanguage = language;
    scenario.category = entry.topic;

    // A missing or non-array value reads as an empty array and gives a scenario without sentences.
    const QJsonArray lines = json.value(u"lines").toArray();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QJsonArray line = lines[i].toArray();
        if (line.size() != 4 || !line[0].isString() || !line[1].isString() || !line[2].isString() ||
            !line[3].isObject())
            throw FormatException(u"Malformed line " + QString::number(i) + u" in " + scenario.id);
        const QString speaker = line[0].toString();
        const QString marked = line[1].toString();
        Sentence sentence;
        sentence.id = u's' + QString::number(i + 1);
        sentence.speaker = speaker;
        // The gender is stored once per speaker name in the scenario's speakers object and copied
        // to each of that speaker's sentences.
        sentence.gender = JsonLoose::optionalString(speakers, speaker);
        sentence.source = SentencePart{line[2].toString(), {}, {}};
        sentence.target.text = textOf(marked);
        sentence.target.chunks = chunksOf(marked);
        const QJsonObject words = line[3].toObject();
        for (auto it = words.begin(); it != words.end(); ++it) {
            QString translation;
            // A word maps either to its translation or to a pair of translation and note. Notes
            // are kept per entry, not per sentence; a pair lacking its second element stores an
            // empty note.
            if (it.value().isArray()) {
                const QJsonArray pair = it.value().toArray();
                translation = pair.at(0).toString();
                entry.notes.insert(it.key(), pair.at(1).toString());
            } else {
                translation = it.value().toString();
            }
            sentence.target.highlightedWords.append(
                HighlightedWord{it.key(), translation, {sentence.target.text}});
        }
        // QJsonObject sorts its keys: put the words back in reading order.
        auto &highlighted = sentence.target.highlightedWords;
        const QString &text = sentence.target.text;
        // Order follows the first case-sensitive occurrence. In "Una mesa para dos." the keys
        // arrive as dos, mesa, and their positions 14 and 4 put mesa first. A word not found has
        // position -1 and sorts to the front; words at equal positions keep their key order.
        std::stable_sort(highlighted.begin(), highlighted.end(),
                         [&](const HighlightedWord &a, const HighlightedWord &b) {
                             return text.indexOf(a.word) < text.indexOf(b.word);
                         });
        scenario.sentences.append(std::move(sentence));
    }
    return entry;
}

QList<Entry> load() {
    QList<Entry> all;
    for (const QString &path : kCorpusFiles) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw FormatException(u"Missing lesson corpus " + path);
        const QJsonObject root = JsonRead::parseObject(file.readAll());
        const QString language = JsonRead::requiredString(root, u"language");
        const QJsonArray scenarios = root.value(u"scenarios").toArray();
        // Counts per language and starts anew in each file, so the shapes alternate within a
        // language even where a file mixes several.
        QHash<QString, qsizetype> positions;
        for (const QJsonValue &item : scenarios) {
            const QString itemLanguage = JsonRead::string(item.toObject(), u"language", language);
            // A language seen for the first time starts at 0, and the counter advances after its
            // value is passed. The file language is handed over because readScenario applies the
            // same default itself.
            all.append(readScenario(item.toObject(), language, positions[itemLanguage]++));
        }
    }
    return all;
}

// Maps a learner's level to one from A1 to B2. C1 and C2 become B2, " b1 " becomes B1, and an
// empty or unknown level becomes A1.
QString upperLevel(const QString &level) {
    const QString upper = level.trimmed().toUpper();
    if (upper == u"C1" || upper == u"C2") return QStringLiteral("B2");
    if (upper == u"A1" || upper == u"A2" || upper == u"B1" || upper == u"B2") return upper;
    return QStringLiteral("A1");
}

// Writes the alternative layout, with snake_case keys and the speaker's name and gender in a
// nested object. A sentence without chunks gets an empty array rather than losing the key.
OrderedJson segmentsDocument(const Scenario &scenario) {
    OrderedJson::Array segments;
    for (const Sentence &sentence : scenario.sentences) {
        OrderedJson::Array vocabulary;
        for (const HighlightedWord &word : sentence.target.highlightedWords) {
            vocabulary.push_back(OrderedJson::object({
                {QStringLiteral("word"), word.word},
                {QStringLiteral("translation"), word.translation},
                {QStringLiteral("example_sentence_target"), word.examples.value(0)},
            }));
        }
        OrderedJson::Array chunks;
        for (const QString &chunk : sentence.target.chunks) chunks.emplace_back(chunk);
        segments.push_back(OrderedJson::object({
            {QStringLiteral("id"), sentence.id},
            {QStringLiteral("speaker_meta"),
             OrderedJson::object({{QStringLiteral("name"), sentence.speaker},
                                  {QStringLiteral("gender"), sentence.gender}})},
            {QStringLiteral("source_text"), sentence.source.text},
            {QStringLiteral("target_text"), sentence.target.text},
            {QStringLiteral("highlighted_vocabulary"), OrderedJson(std::move(vocabulary))},
            {QStringLiteral("chunks"), OrderedJson(std::move(chunks))},
        }));
    }
    // The languages, level and topic come from the record's own fields.
    return OrderedJson::object({
        {QStringLiteral("name"), scenario.name},
        {QStringLiteral("description"), scenario.description},
        {QStringLiteral("segments"), OrderedJson(std::move(segments))},
    });
}

}  // namespace

const QList<Entry> &entries() {
    // Initialised once, even with several threads calling. If loading throws, nothing is kept and
    // the next call tries again.
    static const QList<Entry> all = load();
    return all;
}

// Returns null for an unknown id; a found pointer stays valid as long as the list returned by
// entries.
const Entry *find(QStringView scenarioId) {
    for (const Entry &entry : entries())
        if (entry.scenario.id == scenarioId) return &entry;
    return nullptr;
}

QList<const Entry *> lessonsFor(const QString &targetLanguage, const QString &cefrLevel) {
    // Only the first two letters count, so "de-DE" and " DE " both select "de".
    const QString language = targetLanguage.trimmed().toLower().left(2);
    const QString level = upperLevel(cefrLevel);
    QList<const Entry *> atLevel;
    QList<const Entry *> inLanguage;
    for (const Entry &entry : entries()) {
        if (entry.scenario.targetLanguage != language) continue;
        inLanguage.append(&entry);
        if (entry.scenario.cefrLevel == level) atLevel.append(&entry);
    }
    // A language without lessons at the level falls back to its lessons of all levels; the result
    // is empty only if the corpus lacks the language.
    return !atLevel.isEmpty() ? atLevel : inLanguage;
}

QString scenarioIdFor(const QString &targetLanguage, const QString &cefrLevel, qint64 stepIndex) {
    const QList<const Entry *> pool = lessonsFor(targetLanguage, cefrLevel);
    // This also guards the remainder below against division by zero. The fixed id is returned
    // without being looked up in the entries.
    if (pool.isEmpty()) return QStringLiteral("en-a1-introductions");
    // The remainder keeps the sign in C++, so the size is added before the second one. With three
    // lessons, step 7 gives 1 and step -1 gives (-1 + 3) % 3 = 2.
    const qint64 index = ((stepIndex % pool.size()) + pool.size()) % pool.size();
    return pool[index]->scenario.id;
}

// The document goes into the scenario field as JSON text inside a string, not as a nested object,
// so a reader must parse it a second time. Name, description, languages and level are repeated
// beside it as plain fields.
OrderedJson storedRecord(const Entry &entry) {
    const Scenario &scenario = entry.scenario;
    const OrderedJson document =
        entry.shape == StoredShape::Sentences ? scenario.toJson() : segmentsDocument(scenario);
    return OrderedJson::object({
        {QStringLiteral("id"), scenario.id},
        {QStringLiteral("scenario"), document.toJsonString()},
        {QStringLiteral("sourceLanguage"), scenario.sourceLanguage},
        {QStringLiteral("targetLanguage"), scenario.targetLanguage},
        {QStringLiteral("topic"), entry.topic},
        {QStringLiteral("name"), scenario.name},
        {QStringLiteral("description"), scenario.description},
        {QStringLiteral("cefrLevel"), scenario.cefrLevel},
        {QStringLiteral("status"), QStringLiteral("READY")},
    });
}

}  // namespace LessonCorpus
