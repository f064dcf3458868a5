#include "core/text_case.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The shortcut for ASCII must answer exactly what Qt's full mappings answer, for every kind of
// text the lesson words hold.
TEST(TextCase, AnswersWhatQtsMappingsAnswer) {
    const QString texts[] = {
        QString(),     u""_s,         u"kaution"_s, u"Kaution"_s,  u"WOHNUNG 12"_s,
        u" Miete! "_s, u"Straße"_s,   u"STRASSE"_s, u"İstanbul"_s, u"ΣΟΦΙΑ"_s,
        u"Größe"_s,    u"@[`{AZaz"_s, u"ǅemal"_s,   u"ﬁne"_s,      u"Ärger am Ende"_s,
    };
    for (const QString &text : texts) {
        EXPECT_EQ(TextCase::lower(text), text.toLower()) << text.toStdString();
        EXPECT_EQ(TextCase::folded(text), text.toCaseFolded()) << text.toStdString();
        EXPECT_EQ(TextCase::lower(text).isNull(), text.toLower().isNull()) << text.toStdString();
    }
}

}  // namespace
