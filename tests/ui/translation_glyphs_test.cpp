// Every text of the twelve interface tables, set in each of the application's faces, upright
// and italic, finds a glyph for each of its characters: no empty box on any screen.
#include <gtest/gtest.h>

#include <QFile>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextLayout>

#include "ui/style/app_fonts.h"

using namespace Qt::StringLiterals;

namespace {

void collectTexts(const QJsonValue &value, const QString &key, QHash<QString, QString> &texts) {
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it)
            collectTexts(it.value(), key.isEmpty() ? it.key() : key + u'.' + it.key(), texts);
    } else if (value.isString()) {
        texts.insert(key, value.toString());
    }
}

// How many glyphs of `text` the font and its fallbacks draw as the empty box.
int emptyBoxes(const QString &text, const QFont &font) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    while (layout.createLine().isValid()) {
    }
    layout.endLayout();
    int boxes = 0;
    for (const QGlyphRun &run : layout.glyphRuns())
        boxes += static_cast<int>(run.glyphIndexes().count(0));
    return boxes;
}

TEST(TranslationGlyphs, EveryTextOfEveryLanguageHasItsGlyphsInEveryFace) {
    const QStringList codes = {u"al"_s, u"ar"_s, u"de"_s, u"en"_s, u"es"_s, u"fr"_s,
                               u"gr"_s, u"it"_s, u"ja"_s, u"pt"_s, u"ru"_s, u"zh"_s};
    for (const QString &code : codes) {
        SCOPED_TRACE(code.toStdString());
        AppFonts::setInterfaceLanguage(code);
        QFile file(u":/res/i18n/"_s + code + u".json"_s);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QHash<QString, QString> texts;
        collectTexts(QJsonDocument::fromJson(file.readAll()).object(), QString(), texts);
        ASSERT_GT(texts.size(), 100);
        QList<QFont> faces;
        for (const QStringView family : {AppFonts::kSans, AppFonts::kSerif, AppFonts::kDisplay}) {
            for (const int weight : {400, 700}) {
                QFont face = AppFonts::font(family.toString(), 16, weight);
                faces.append(face);
                face.setItalic(true);
                faces.append(face);
            }
        }
        for (auto text = texts.cbegin(); text != texts.cend(); ++text) {
            for (const QFont &face : faces) {
                EXPECT_EQ(emptyBoxes(text.value(), face), 0)
                    << text.key().toStdString() << " in " << face.family().toStdString()
                    << (face.italic() ? " italic " : " ") << face.weight() << ": \""
                    << text.value().toStdString() << "\"";
            }
        }
    }
    AppFonts::setInterfaceLanguage(u"en");
}

// A line given its fitting width is painted whole: eliding works on the fractional width, which
// a whole-pixel advance can fall short of.
TEST(TranslationGlyphs, ATextGivenItsFittingWidthIsNeverElided) {
    AppFonts::ensureRegistered();
    const QStringList texts = {u"Back"_s,        u"Questions"_s,
                               u"Part 1 of 2"_s, u"Domande"_s,
                               u"Fortschritt"_s, u"\u0627\u0644\u0639\u0648\u062f\u0629"_s};
    for (const QStringView family : {AppFonts::kSans, AppFonts::kDisplay})
        for (const int size : {11, 12, 14, 17})
            for (const int weight : {500, 700, 800})
                for (const QString &text : texts) {
                    const QFont font = AppFonts::font(family.toString(), size, weight);
                    const int width = AppFonts::fittingWidth(font, text);
                    EXPECT_EQ(QFontMetrics(font).elidedText(text, Qt::ElideRight, width), text)
                        << text.toStdString() << " " << size << " " << weight;
                }
}

}  // namespace
