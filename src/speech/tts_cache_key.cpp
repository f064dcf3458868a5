/*
 * Turns a text, language, voice and speaking style into the names its audio is cached under. The
 * text enters only through a hash of its normalised form, so case and extra blanks do not make a
 * new entry.
 */
#include "speech/tts_cache_key.h"

#include <QHash>
#include <cstdint>

#include "core/safe_path.h"

using namespace Qt::StringLiterals;

namespace TtsCacheKey {

QString defaultVoice(const QString &languageCode) {
    static const QHash<QString, QString> voices = {
        {u"de"_s, u"Kore"_s},    {u"de-DE"_s, u"Kore"_s}, {u"es"_s, u"Kore"_s},
        {u"es-ES"_s, u"Kore"_s}, {u"en"_s, u"Kore"_s},    {u"en-US"_s, u"Kore"_s},
        {u"it"_s, u"Puck"_s},    {u"it-IT"_s, u"Puck"_s}, {u"fr"_s, u"Puck"_s},
        {u"fr-FR"_s, u"Puck"_s},
    };
    // The code as given is tried first, then its language part in lower case: "it-CH" falls back
    // to "it" and gets Puck, while an unlisted language gets Kore.
    if (const auto exact = voices.constFind(languageCode); exact != voices.cend()) return *exact;
    const QString base = languageCode.section(u'-', 0, 0).toLower();
    return voices.value(base, u"Kore"_s);
}

QString modeTag(TtsMode mode) { return mode == TtsMode::vocab ? u"vocab"_s : u"default"_s; }

std::optional<QString> wireTag(TtsMode mode) {
    if (mode == TtsMode::vocab) return u"vocab"_s;
    return std::nullopt;
}

QString normalizeText(const QString &text) { return text.simplified().toLower(); }

QString hashHex(const QString &subject) {
    std::uint64_t h = 0;
    // For "ab" this gives 97 * 31 + 98 = 3105, written as "c21".
    for (const QChar ch : subject) h = h * 31u + ch.unicode();
    const auto value = static_cast<std::int64_t>(h);
    // Negating the smallest 64-bit value would overflow, so its text is given outright, the one
    // result with a minus sign.
    if (value == INT64_MIN) return u"-8000000000000000"_s;
    const std::uint64_t magnitude = value < 0 ? static_cast<std::uint64_t>(-value) : h;
    return QString::number(magnitude, 16);
}

Key make(const QString &text, const QString &languageCode, const QString &voice, TtsMode mode) {
    // Filled in before hashing, so an empty voice and the default voice named outright share one
    // key.
    const QString spokenVoice = voice.isEmpty() ? defaultVoice(languageCode) : voice;
    const QString tag = modeTag(mode);
    const QString hex =
        hashHex(normalizeText(text) + u'|' + languageCode + u'|' + spokenVoice + u'|' + tag);
    return Key{languageCode + u'_' + spokenVoice + u'_' + tag + u'_' + hex,
               SafePath::plainForm(languageCode) + u'_' + SafePath::plainForm(spokenVoice) + u'_' +
                   tag + u'_' + hex};
}

}  // namespace TtsCacheKey
