/*
 * Finds a text for the guest tutor's way out, first through the caller's translation function and
 * then in a small constant table. The function must be callable, since it is asked on every call,
 * even when a built-in text ends up being used.
 */
#include "tutor/guest_welcome_texts.h"

#include <array>

using namespace Qt::StringLiterals;

namespace {

struct BuiltIn {
    QStringView language;
    QStringView title;
    QStringView body;
    QStringView subtleContinue;
};

// Shown when the translation tables lack the keys, so the way out always reads.
constexpr std::array<BuiltIn, 5> kBuiltIn{{
    {u"en", u"Real-time tutor unavailable", u"Please sign in to continue. We'll see you inside.",
     u"Having trouble? Continue"},
    {u"es", u"Tutor en tiempo real no disponible",
     u"Inicia sesión para continuar. Nos vemos dentro.", u"¿Problemas? Continuar"},
    {u"it", u"Tutor in tempo reale non disponibile",
     u"Accedi per continuare. Ci vediamo all'interno.", u"Problemi? Continua"},
    {u"ru", u"Репетитор в реальном времени недоступен",
     u"Войдите, чтобы продолжить. Увидимся внутри.", u"Есть проблема? Продолжить"},
    {u"al", u"Tutori në kohë reale nuk është i disponueshëm",
     u"Hyr për të vazhduar. Shihemi brenda.", u"Ke probleme? Vazhdo"},
}};

// Compares the whole code, so the caller must lower it first; null means no such table.
const BuiltIn *builtIn(QStringView language) {
    for (const BuiltIn &table : kBuiltIn)
        if (table.language == language) return &table;
    return nullptr;
}

}  // namespace

QString guestTutorText(QStringView key, QStringView languageCode,
                       const std::function<QString(const QString &)> &translate) {
    const QString fullKey = u"tutor.guest_error."_s + key;
    const QString translated = translate(fullKey);
    // Getting the key back unchanged is the sign of a missing translation: "title" is asked as
    // "tutor.guest_error.title", and that same string means there is none.
    if (translated != fullKey) return translated;
    const QString language = languageCode.toString().toLower();
    const BuiltIn *table = builtIn(language);
    // The Albanian table is listed under "al", so the language code "sq" is led there before
    // English is tried.
    if (!table && language == u"sq") table = builtIn(u"al");
    if (!table) table = builtIn(u"en");
    if (key == u"title") return table->title.toString();
    if (key == u"body") return table->body.toString();
    if (key == u"subtle_continue") return table->subtleContinue.toString();
    // An unknown key yields its full name and not an empty text.
    return fullKey;
}
