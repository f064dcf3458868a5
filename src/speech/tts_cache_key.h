#pragma once

#include <QString>

#include "speech/tts_service.h"

// How a spoken text is named in the speech caches (memory and disk).
namespace TtsCacheKey {

// The voice the backend uses for a language when the caller names none.
[[nodiscard]] QString defaultVoice(const QString &languageCode);

// "default" or "vocab".
[[nodiscard]] QString modeTag(TtsMode mode);
// The backend's `mode` argument; nothing for `defaultMode`.
[[nodiscard]] std::optional<QString> wireTag(TtsMode mode);

// Trimmed, inner white-space runs folded to one blank, lower-cased.
[[nodiscard]] QString normalizeText(const QString &text);

// The polynomial hash (h = h * 31 + code unit, wrapping in 64 bits) of the subject
// "normalised text|language|voice|tag", in lower-case hex of its absolute value.
[[nodiscard]] QString hashHex(const QString &subject);

struct Key {
    // language + "_" + voice + "_" + tag + "_" + hex, with an empty voice replaced by the
    // language's default; the language and voice enter as given. The identity of the audio
    // in memory and of a shared lookup.
    QString value;
    // The same with every character of the language and the voice outside [A-Za-z0-9_-]
    // turned into "-": the part of the cache file names. The hash still covers the original
    // texts, so distinct keys keep distinct names.
    QString fileStem;
};

[[nodiscard]] Key make(const QString &text, const QString &languageCode, const QString &voice,
                       TtsMode mode);

}  // namespace TtsCacheKey
