/*
 * Turns the raw fields of a vocabulary word into what the views display, with free functions that
 * keep no state beyond constant lookup tables. The grammar rows come from a loosely typed JSON
 * map: present() decides whether a key counts, jsonText() writes its value and label() supplies
 * the heading, while a conjugation goes through formatConjugation() first. The functions for a
 * single text normalise it and mostly have a fallback for missing or unknown input.
 */
#include "vocabulary/word_presentation.h"

#include <QHash>
#include <QJsonArray>
#include <QRegularExpression>
#include <cmath>

#include "frame/i18n/transloco.h"

using namespace Qt::StringLiterals;

namespace WordPresentation {

namespace {

constexpr int kAbbreviationLength = 8;

// A key that holds JSON null counts as absent and gives no row; an empty string still counts as
// present.
bool present(const QJsonObject &map, const QString &key) {
    const auto found = map.constFind(key);
    return found != map.constEnd() && !found->isNull() && !found->isUndefined();
}

// Upper-cased after the translation; grammarIconFor() lower-cases the label again before it
// matches.
QString label(const char *key) { return Transloco::tr(key).toUpper(); }

}  // namespace

PosCategory categoryFor(const std::optional<QString> &partOfSpeech) {
    if (!partOfSpeech) return PosCategory::other;
    static const QHash<QString, PosCategory> kCategories{
        {u"verb"_s, PosCategory::verb},
        {u"noun"_s, PosCategory::noun},
        {u"pronoun"_s, PosCategory::pronoun},
        {u"adjective"_s, PosCategory::adjective},
        {u"adverb"_s, PosCategory::adverb},
        {u"preposition"_s, PosCategory::preposition},
        {u"article"_s, PosCategory::article},
        {u"conjunction"_s, PosCategory::conjunction},
        {u"interjection"_s, PosCategory::interjection},
        {u"phrase"_s, PosCategory::interjection},
    };
    return kCategories.value(partOfSpeech->toLower(), PosCategory::other);
}

QString partOfSpeechAbbreviation(const QString &partOfSpeech) {
    // "article" is not listed, so it takes the fallback below and comes out as "ARTICLE"; an
    // unlisted "determiner" is cut to "DETERMIN".
    static const QStringList kKnown{u"noun"_s,        u"verb"_s,         u"adjective"_s,
                                    u"adverb"_s,      u"pronoun"_s,      u"preposition"_s,
                                    u"conjunction"_s, u"interjection"_s, u"phrase"_s};
    const QString key = partOfSpeech.trimmed().toLower();
    if (kKnown.contains(key)) return Transloco::tr(u"vocabulary.pos_short." + key);
    return partOfSpeech.toUpper().left(kAbbreviationLength);
}

QString localizedPartOfSpeech(const QString &partOfSpeech) {
    const QString key = u"vocabulary.pos." + partOfSpeech.trimmed().toLower();
    // The comparison below relies on tr() handing back the key itself when the language has no
    // entry for it.
    const QString translated = Transloco::tr(key);
    return translated == key ? partOfSpeech : translated;
}

QString shownLevel(const std::optional<QString> &cefrLevel) {
    // A missing level and one made of blanks both become empty here, so they share the default.
    const QString trimmed = cefrLevel.value_or(QString()).trimmed();
    return trimmed.isEmpty() ? u"A2"_s : trimmed;
}

QString formatIpa(const QString &ipa) {
    // Anchored at both ends, so slashes inside stay: "//a/b//" becomes "/a/b/".
    static const QRegularExpression kOuterSlashes(u"^/+|/+$"_s);
    QString inner = ipa;
    inner.remove(kOuterSlashes);
    return u'/' + inner.trimmed() + u'/';
}

QString jsonText(const QJsonValue &value) {
    switch (value.type()) {
        case QJsonValue::String:
            return value.toString();
        case QJsonValue::Bool:
            return value.toBool() ? u"true"_s : u"false"_s;
        case QJsonValue::Double: {
            const double number = value.toDouble();
            // Whole numbers go through an integer because the default double format keeps six
            // significant digits and would write 1500000 as "1.5e+06". The bound keeps the cast
            // within the range of qint64. A value such as 2.5 takes the other path.
            if (std::floor(number) == number && std::abs(number) < 1e15)
                return QString::number(static_cast<qint64>(number));
            return QString::number(number);
        }
        case QJsonValue::Array: {
            QStringList items;
            for (const QJsonValue &item : value.toArray()) items.append(jsonText(item));
            return u'[' + items.join(u", ") + u']';
        }
        case QJsonValue::Object: {
            QStringList entries;
            const QJsonObject map = value.toObject();
            // QJsonObject iterates by sorted key, so the entries do not follow the order of the
            // original text.
            for (auto it = map.constBegin(); it != map.constEnd(); ++it)
                entries.append(it.key() + u": " + jsonText(it.value()));
            return u'{' + entries.join(u", ") + u'}';
        }
        // A null inside a list or map is written out as well: [1, null] stays "[1, null]".
        case QJsonValue::Null:
        case QJsonValue::Undefined:
            break;
    }
    return u"null"_s;
}

QString formatConjugation(const QJsonValue &conjugation) {
    if (conjugation.isString()) return conjugation.toString();
    // A list, number or boolean gives an empty text, which grammarRows() takes as no row.
    if (!conjugation.isObject()) return {};
    const QJsonObject map = conjugation.toObject();
    struct Part {
        QString key;
        QString alternative;
        QString prefix;
    };
    // The table's order is the order of the output, and the first spelling of a key wins over the
    // alternative. With past_tense "went" and pastParticiple "gone" the line reads "past: went,
    // pp: gone".
    static const QList<Part> kParts{
        {u"pastTense"_s, u"past_tense"_s, u"past: "_s},
        {u"pastParticiple"_s, u"past_participle"_s, u"pp: "_s},
        {u"presentThirdPerson"_s, u"present_third_person"_s, u"3rd: "_s},
        {u"infinitive"_s, QString(), u"inf: "_s},
        {u"class"_s, u"type"_s, QString()},
    };
    QStringList parts;
    for (const Part &part : kParts) {
        QString key;
        if (present(map, part.key))
            key = part.key;
        else if (!part.alternative.isEmpty() && present(map, part.alternative))
            key = part.alternative;
        if (!key.isEmpty()) parts.append(part.prefix + jsonText(map.value(key)));
    }
    // Only a map without any of the known keys is listed entry by entry; one known key is enough
    // to leave unknown ones out. Empty texts are skipped here, so "ich" with "gehe" and "du" with
    // "" gives "ich: gehe".
    if (parts.isEmpty()) {
        for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
            if (it->isNull() || (it->isString() && it->toString().isEmpty())) continue;
            parts.append(it.key() + u": " + jsonText(it.value()));
        }
    }
    return parts.join(u", ");
}

QList<GrammarRow> grammarRows(const std::optional<QJsonObject> &grammar) {
    if (!grammar) return {};
    const QJsonObject &map = *grammar;
    QList<GrammarRow> rows;
    if (present(map, u"gender"_s)) {
        // The article is shown only as an addition to the gender: "masculine" with "der" reads
        // "masculine (der)", while an article alone gives no row.
        QString value = jsonText(map.value(u"gender"));
        if (present(map, u"article"_s)) value += u" (" + jsonText(map.value(u"article")) + u')';
        rows.append({label("vocabulary.grammar.gender"), value});
    }
    if (present(map, u"plural"_s))
        rows.append({label("vocabulary.grammar.plural"), jsonText(map.value(u"plural"))});
    if (present(map, u"genitive"_s))
        rows.append({label("vocabulary.grammar.genitive"), jsonText(map.value(u"genitive"))});
    // A list of parts wins over the plain "compound" entry, even when it is empty. "Haus" and
    // "Tür" read "Haus + Tür"; a compoundParts value of another type is ignored and "compound" is
    // tried.
    if (map.value(u"compoundParts").isArray()) {
        QStringList parts;
        for (const QJsonValue &part : map.value(u"compoundParts").toArray())
            parts.append(jsonText(part));
        rows.append({label("vocabulary.grammar.compound"), parts.join(u" + ")});
    } else if (present(map, u"compound"_s)) {
        rows.append({label("vocabulary.grammar.compound"), jsonText(map.value(u"compound"))});
    }
    if (present(map, u"conjugation"_s)) {
        const QString conjugation = formatConjugation(map.value(u"conjugation"));
        // A conjugation can be present and still format to nothing, for instance an empty map, so
        // the text is checked and not just the key.
        if (!conjugation.isEmpty())
            rows.append({label("vocabulary.grammar.conjugation"), conjugation});
    }
    if (present(map, u"comparative"_s))
        rows.append({label("vocabulary.grammar.comparative"), jsonText(map.value(u"comparative"))});
    if (present(map, u"superlative"_s))
        rows.append({label("vocabulary.grammar.superlative"), jsonText(map.value(u"superlative"))});
    return rows;
}

std::optional<QString> grammarNotes(const std::optional<QJsonObject> &grammar) {
    if (!grammar) return std::nullopt;
    // value() gives an undefined value for a missing key, so the type check below covers absence
    // too.
    const QJsonValue notes = grammar->value(u"notes");
    if (!notes.isString()) return std::nullopt;
    return notes.toString();
}

GrammarIcon grammarIconFor(const QString &label) {
    const QString text = label.toLower();
    // The first word found decides, so a label holding two of them takes the icon tested earlier.
    if (text.contains(u"gender")) return GrammarIcon::gender;
    if (text.contains(u"plural")) return GrammarIcon::plural;
    if (text.contains(u"superlative")) return GrammarIcon::superlative;
    if (text.contains(u"comparative")) return GrammarIcon::comparative;
    if (text.contains(u"conjugation")) return GrammarIcon::conjugation;
    if (text.contains(u"compound")) return GrammarIcon::compound;
    return GrammarIcon::other;
}

Example splitExample(const QString &example) {
    const QStringList parts = example.split(u'|');
    // Splitting an empty text still gives one empty part. A trailing bar, as in "Hallo |", gives
    // an empty translation, whereas no bar at all gives none.
    Example split{parts.value(0).trimmed(), std::nullopt};
    if (parts.size() >= 2) split.translation = parts[1].trimmed();
    return split;
}

QList<VocabularyWord> filterWords(const QList<VocabularyWord> &words, const QString &query) {
    if (query.isEmpty()) return words;
    const QString needle = query.toLower();
    QList<VocabularyWord> kept;
    for (const VocabularyWord &word : words) {
        // A word that matches in both fields is kept once, and the input order is preserved.
        if (word.word.toLower().contains(needle) || word.translation.toLower().contains(needle))
            kept.append(word);
    }
    return kept;
}

}  // namespace WordPresentation
