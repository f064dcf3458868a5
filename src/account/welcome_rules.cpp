/*
 * Answers welcome-flow questions from the arguments alone: locale name to language code, code to
 * greeting, width to grid.
 */
#include "account/welcome_rules.h"

#include <QHash>

using namespace Qt::StringLiterals;

// Cuts at the first separator of either kind: "zh-Hant_TW" gives "zh". A name starting with a
// separator leaves nothing and falls back to "en".
QString WelcomeRules::detectedLocaleCode(const QString &localeName) {
    qsizetype cut = localeName.size();
    for (qsizetype i = 0; i < localeName.size(); ++i) {
        if (localeName[i] == u'_' || localeName[i] == u'-') {
            cut = i;
            break;
        }
    }
    const QString code = localeName.left(cut).toLower();
    return code.isEmpty() ? u"en"_s : code;
}

// The match is exact, so "EN" finds nothing.
std::optional<QString> WelcomeRules::helloGreeting(const QString &code) {
    static const QHash<QString, QString> greetings{
        {u"en"_s, u"Hello, I'm Vamu."_s},
        {u"es"_s, u"Hola, soy Vamu."_s},
        {u"fr"_s, u"Bonjour, je suis Vamu."_s},
        {u"de"_s, u"Hallo, ich bin Vamu."_s},
        {u"it"_s, u"Ciao, sono Vamu."_s},
        {u"pt"_s, u"Olá, sou o Vamu."_s},
        {u"ja"_s, u"こんにちは、Vamuです。"_s},
        {u"ar"_s, u"مرحبا، أنا Vamu."_s},
        {u"sq"_s, u"Përshëndetje, unë jam Vamu."_s},
        {u"ru"_s, u"Привет, я Vamu."_s},
    };
    const auto found = greetings.constFind(code);
    if (found == greetings.cend()) return std::nullopt;
    return *found;
}

// The bounds differ: 860 already gets five columns, 520 still gets two. At 860 a tile is (860 - 4
// * 14) / 5 = 160.8 wide.
WelcomeRules::PillGrid WelcomeRules::pillGridFor(double width) {
    if (width >= 860) return {5, 14, 110};
    if (width > 520) return {3, 14, 110};
    return {2, 12, 104};
}
