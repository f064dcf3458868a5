/*
 * Runs tables of text through the language lookup, the CEFR level reader and the learning profile
 * check. The lookups accept names, codes and regional forms, and answer with a catalogue code or,
 * for getByCode, with nothing. LearningProfile::validated reports bad settings by exception, and
 * the tests compare its full message.
 */
#include "domain/language_constants.h"

#include <gtest/gtest.h>

#include "domain/cefr_level.h"
#include "domain/learning_profile.h"

using namespace Qt::StringLiterals;

TEST(LanguageConstants, CatalogueHoldsTheTwelveLanguagesInOrder) {
    QStringList codes;
    for (const Language &language : LanguageConstants::supportedLanguages())
        codes.append(language.code);
    // The order is part of the contract: the first() and last() checks below rely on English
    // leading and Greek closing the list.
    EXPECT_EQ(codes, (QStringList{u"en"_s, u"de"_s, u"es"_s, u"fr"_s, u"it"_s, u"ja"_s, u"zh"_s,
                                  u"pt"_s, u"ar"_s, u"sq"_s, u"ru"_s, u"el"_s}));
    const Language english = LanguageConstants::supportedLanguages().first();
    EXPECT_EQ(english,
              (Language{u"en"_s, u"English"_s, u"English"_s, u"🇬🇧"_s, {u"en"_s, u"US"_s}}));
    EXPECT_EQ(LanguageConstants::supportedLanguages().last().nativeName, u"Greek");
}

TEST(LanguageConstants, NormalizeTurnsAnyLanguageTextIntoACode) {
    // Blank text falls back to en. Country codes are mapped too, so AL gives sq and Gr gives el,
    // and regional tails are cut, so pt_BR gives pt. A name outside the catalogue is shortened to
    // two letters, Swedish to sw, while the single letter x comes back as it is.
    const struct {
        QString input;
        QString expected;
    } cases[] = {
        {u""_s, u"en"_s},         {u"   "_s, u"en"_s},      {u"EN"_s, u"en"_s},
        {u" de "_s, u"de"_s},     {u"AL"_s, u"sq"_s},       {u"Gr"_s, u"el"_s},
        {u"Greek"_s, u"el"_s},    {u"Japanese"_s, u"ja"_s}, {u"Français"_s, u"fr"_s},
        {u"GERMANIC"_s, u"de"_s}, {u"x"_s, u"x"_s},         {u"en_US"_s, u"en"_s},
        {u"zh-Hans"_s, u"zh"_s},  {u"Swedish"_s, u"sw"_s},  {u"DEUTSCH"_s, u"de"_s},
        {u"РУССКИЙ"_s, u"ru"_s},  {u"shqip"_s, u"sq"_s},    {u"ESPAÑOL"_s, u"es"_s},
        {u"pt_BR"_s, u"pt"_s},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.input.toStdString());
        EXPECT_EQ(LanguageConstants::normalize(row.input), row.expected);
    }
}

TEST(LanguageConstants, GetByCodeFindsOnlySupportedLanguages) {
    // Blank text finds no language here, although normalize answers en for it, so a caller can
    // tell an unset language from English.
    const struct {
        QString input;
        std::optional<QString> code;
    } cases[] = {
        {u" "_s, std::nullopt},  {u"pt_BR"_s, u"pt"_s}, {u"Shqip"_s, u"sq"_s},
        {u"xx"_s, std::nullopt}, {u"al"_s, u"sq"_s},    {u"Русский"_s, u"ru"_s},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.input.toStdString());
        const auto language = LanguageConstants::getByCode(row.input);
        EXPECT_EQ(language ? std::optional(language->code) : std::nullopt, row.code);
    }
}

TEST(CefrLevel, LabelsTextFormsAndReading) {
    EXPECT_EQ(CefrLevel(CefrLevel::a1).label(), u"A1");
    EXPECT_EQ(CefrLevel(CefrLevel::c2).label(), u"C2");
    EXPECT_EQ(CefrLevel(CefrLevel::b1).toString(), u"CefrLevel.b1");

    // Reading ignores case and outer spaces, so " b2 " gives b2. A letter alone or an unknown
    // number gives nothing instead of the nearest level.
    const struct {
        std::optional<QString> label;
        std::optional<CefrLevel> expected;
    } cases[] = {
        {std::nullopt, std::nullopt}, {u""_s, std::nullopt},      {u"c2"_s, CefrLevel::c2},
        {u"c1 "_s, CefrLevel::c1},    {u" b2 "_s, CefrLevel::b2}, {u"B3"_s, std::nullopt},
        {u"C"_s, std::nullopt},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.label.value_or(u"<nothing>"_s).toStdString());
        EXPECT_EQ(CefrLevel::tryFromLabel(row.label), row.expected);
    }
}

TEST(LearningProfile, ValidatedReportsTheFirstMissingPiece) {
    // The order of checks is native language, target language, then level: the first row lacks all
    // three and reports only the native one. A null or empty level counts as not configured, but a
    // single space counts as invalid. The raw level text goes into that message, hence the two
    // spaces before its full stop.
    const struct {
        QString native;
        QString target;
        std::optional<QString> level;
        QString message;
    } cases[] = {
        {u""_s, u""_s, u""_s, u"Native language is not configured. Please complete onboarding."_s},
        {u"en"_s, u""_s, u"A1"_s,
         u"Target language is not configured. Please complete onboarding."_s},
        {u"en"_s, u"de"_s, std::nullopt,
         u"CEFR level is not configured. Please complete onboarding."_s},
        {u"en"_s, u"de"_s, u""_s, u"CEFR level is not configured. Please complete onboarding."_s},
        {u"en"_s, u"de"_s, u"B7"_s, u"Invalid CEFR level: B7. Please update your settings."_s},
        {u"en"_s, u"de"_s, u" "_s, u"Invalid CEFR level:  . Please update your settings."_s},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.message.toStdString());
        try {
            (void)LearningProfile::validated(row.native, row.target, row.level);
            // Reached only when validated returns normally; without it, a row that no longer
            // throws would pass unnoticed.
            ADD_FAILURE() << "no exception";
        } catch (const LearningProfileNotConfiguredException &e) {
            EXPECT_EQ(e.message(), row.message);
            EXPECT_EQ(e.toString(), u"LearningProfileNotConfiguredException: " + row.message);
        }
    }
}

TEST(LearningProfile, ValidProfileKeepsTheCodesUnchanged) {
    // The codes stay as given, so EN is not lowered to en. The level is parsed, so b1 is shown as
    // B1.
    const LearningProfile profile = LearningProfile::validated(u"EN"_s, u"de"_s, u"b1"_s);
    EXPECT_EQ(profile.level(), CefrLevel::b1);
    EXPECT_EQ(profile.cefrLevelLabel(), u"B1");
    EXPECT_EQ(profile.toString(), u"LearningProfile(native: EN, target: de, level: B1)");
}
