/*
 * Checks translation at three levels: lookups in small fixture tables, the table reader against
 * Qt's JSON parser, and the application's own tables under `:/res/i18n`. Fixture tables come
 * through `AppLocalizations::forLocale`, which keeps built tables for the whole process, so a test
 * that needs an unbuilt one has to spell the folder differently. The table in force in `Transloco`
 * is process-wide too, and the test that sets it puts it back to null. The last two tests tie the
 * tables to each other and to the key literals in the sources: a key added in code needs an entry
 * in English, and then in the other supported languages.
 */
#include "frame/i18n/app_localizations.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>
#include <thread>

#include "frame/i18n/i18n_service.h"
#include "frame/i18n/transloco.h"
#include "support/fixtures.h"

using namespace Qt::StringLiterals;

namespace {

QString fixtureRoot() { return QDir(fixturesFolder()).filePath(u"i18n"_s); }

// Null when the table cannot be loaded, so a test that reads through the result asserts it first.
// Repeated calls for one language give the same object, which lets tests compare addresses.
std::shared_ptr<const AppLocalizations> fixtureTable(const char *locale) {
    return AppLocalizations::forLocale(QLocale(QString::fromLatin1(locale)), fixtureRoot());
}

struct LookupCase {
    // Becomes the last part of the test's name, so it has to be unique and made of letters, digits
    // or underscores.
    const char *name;
    const char *locale;
    const char *key;
    NamedArgs args;
    QString expected;
};

class TranslationLookup : public ::testing::TestWithParam<LookupCase> {};

TEST_P(TranslationLookup, ShowsTheExpectedText) {
    const LookupCase &c = GetParam();
    const auto table = fixtureTable(c.locale);
    ASSERT_TRUE(table) << c.locale;
    EXPECT_EQ(table->translate(QString::fromLatin1(c.key), c.args), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, TranslationLookup,
    ::testing::Values(
        LookupCase{"GermanValueReplacesEnglish", "de_DE", "nav.home", {}, u"Startseite"_s},
        LookupCase{"TodoMarkerShowsEnglish", "de_DE", "todo_de", {}, u"English todo"_s},
        LookupCase{
            "TodoMarkerAfterBlanksShowsEnglish", "de_DE", "todo_blank", {}, u"English blank"_s},
        LookupCase{"LowerCaseTodoIsUsedAsWritten",
                   "de_DE",
                   "todo_lower",
                   {},
                   u"[todo:de] wie geschrieben"_s},
        LookupCase{
            "MarkerInsideTheTextIsUsed", "de_DE", "todo_mid", {}, u"Text [TODO:DE] mitten"_s},
        LookupCase{"KeyOnlyInEnglishShowsEnglish", "de_DE", "nav.only_en", {}, u"English only"_s},
        LookupCase{"KeyOnlyInTheLanguageIsAdded", "de_DE", "extra", {}, u"Nur Deutsch"_s},
        LookupCase{"MissingKeyShowsTheKey", "de_DE", "nav.nowhere", {}, u"nav.nowhere"_s},
        LookupCase{"AlbanianReadsTheAlAsset", "sq_AL", "nav.home", {}, u"Kreu"_s},
        LookupCase{"GreekReadsTheGrAsset", "el_GR", "nav.home", {}, u"Αρχική"_s},
        LookupCase{"ThreeObjectsDeep", "en_US", "a.b.c", {}, u"deep"_s},
        LookupCase{"WholeNumberAsText", "en_US", "count", {}, u"3"_s},
        LookupCase{"FractionAsText", "en_US", "ratio", {}, u"0.5"_s},
        LookupCase{"BooleanAsText", "en_US", "on", {}, u"true"_s},
        LookupCase{"NullAsText", "en_US", "nothing", {}, u"null"_s},
        LookupCase{
            "DoubleBracesBeforeSingle", "en_US", "greet", {{"name", "Ana"}}, u"Hi Ana and Ana"_s},
        LookupCase{"MissingArgumentKeepsPlaceholder",
                   "en_US",
                   "greet",
                   {{"other", "x"}},
                   u"Hi {{name}} and {name}"_s},
        LookupCase{
            "ArgumentsOfMissingKeyFillTheKey", "en_US", "{name}.x", {{"name", "n"}}, u"n.x"_s}),
    [](const ::testing::TestParamInfo<LookupCase> &info) { return std::string(info.param.name); });

// Both ways in are checked: `load` answers false, and `forLocale` gives null instead of an empty
// or purely English table, so a caller can tell a failed load from a missing key.
TEST(AppLocalizationsLoad, FailsForMissingBrokenOrNonObjectTables) {
    for (const char *locale : {"ja_JP", "fr_FR", "it_IT"}) {
        SCOPED_TRACE(locale);
        AppLocalizations table(QLocale(QString::fromLatin1(locale)), fixtureRoot());
        EXPECT_FALSE(table.load());
        EXPECT_EQ(fixtureTable(locale), nullptr);
    }
}

// Austria and Germany share a table because the file is chosen by language. Comparing addresses
// rather than contents shows that the second call built nothing.
TEST(AppLocalizationsLoad, BuildsEachTableOncePerProcess) {
    const auto first = fixtureTable("de_DE");
    const auto second = AppLocalizations::forLocale(QLocale(u"de_AT"_s), fixtureRoot());
    EXPECT_EQ(first.get(), second.get());
}

TEST(AppLocalizationsLoad, ATableLoadedOnAnotherThreadIsTheOneAskedForLater) {
    // Start-up loads the likely table on a thread of its own while the window is made. Another
    // spelling of the fixture folder, so that no earlier test has built this table.
    const QString root = fixtureRoot() + u"/."_s;
    const QLocale german(u"de_DE"_s);
    std::shared_ptr<const AppLocalizations> loaded;
    // Joined at once, so `loaded` is written before it is read below and needs no lock.
    std::thread([&] { loaded = AppLocalizations::forLocale(german, root); }).join();
    ASSERT_TRUE(loaded);
    const auto asked = AppLocalizations::forLocale(german, root);
    EXPECT_EQ(asked.get(), loaded.get());
    EXPECT_EQ(asked->translate("nav.home"), u"Startseite"_s);
}

// The marker takes two upper-case letters: `D` and `DEU` fail by length, `dE` by case. Space, tab
// and line feed may precede it but a no-break space may not, so `QString::trimmed`, which strips
// that one as well, would not do as the test for blanks.
TEST(AppLocalizationsLoad, UntranslatedPlaceholders) {
    const std::pair<QString, bool> cases[] = {
        {u"[TODO:DE] Text"_s, true}, {u" \t\n[TODO:FR]"_s, true}, {u"[TODO:D] x"_s, false},
        {u"[TODO:DEU] x"_s, false},  {u"[TODO:dE]"_s, false},     {u"x [TODO:DE]"_s, false},
        {u"[TODO:DE"_s, false},      {QString(), false},          {u"\u00a0[TODO:DE]"_s, false},
    };
    for (const auto &[value, placeholder] : cases)
        EXPECT_EQ(AppLocalizations::isUntranslatedPlaceholder(value), placeholder)
            << value.toStdString();
}

// The table's own reader against the document parser it stands in for: the same paths and texts
// wherever the document parser accepts the text, nothing wherever it refuses it.
std::optional<AppLocalizations::Entries> documentFlattened(const QByteArray &json) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // A valid document with an array or a text at its root counts as refused too, since a table
    // has to be an object.
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    const QHash<QString, QString> flat = AppLocalizations::flatten(document.object());
    return AppLocalizations::Entries(flat.keyValueBegin(), flat.keyValueEnd());
}

// The expected result is whatever `QJsonDocument` makes of the text, so odd rows need no
// hand-written answer: a repeated key, or `a.b` given both flat and nested, has to end with the
// same winner. A refusal is an empty optional, and two of those compare equal.
TEST(AppLocalizationsLoad, ReadsTableTextAsTheDocumentParserDoes) {
    // Forty objects inside one another around a single text, whose path is `a` forty times with
    // dots between.
    const QByteArray deep = QByteArray(R"({"a":)").repeated(40) + R"("x")" + QByteArray(40, '}');
    const QByteArray cases[] = {
        R"({"a":"1","b":{"c":"2","d":{"e":"3"}}})",
        deep,
        " \r\n\t{ \"a\" : \"x\" , \"b\" : { } }\n ",
        R"({"e":"q\" b\\ s\/ \b\f\n\r\t end"})",
        R"({"u":"\u00e9\u4E2D\ud83d\ude00 A\u0041"})",
        "{\"raw\":\"\xc3\xa9 \xe4\xb8\xad \xf0\x9f\x98\x80\"}",
        R"({"esc\"key":"v","k.dot":"w"})",
        R"({"n":3,"f":0.5,"t":true,"z":null,"arr":[1,"x"]})",
        R"({"a":"1","a":"2"})",
        R"({"a.b":"flat","a":{"b":"nested"}})",
        R"({"lone":"\ud83d x"})",
        R"({"low":"\ude00"})",
        "{}",
        R"({"a":"1",})",
        R"({"a":"1"} x)",
        R"({"a":"1")",
        R"({"a":"\x"})",
        R"({"a":"\u12"})",
        "{\"ctl\":\"a\x01b\"}",
        "{\"bad\":\"\xff\"}",
        R"(["a"])",
        R"("a")",
        "",
    };
    for (const QByteArray &json : cases) {
        SCOPED_TRACE(json.toStdString());
        EXPECT_EQ(AppLocalizations::flattenText(json), documentFlattened(json));
    }
    for (const QString &name : QDir(u":/res/i18n"_s).entryList(QDir::Files)) {
        SCOPED_TRACE(name.toStdString());
        QFile file(u":/res/i18n/"_s + name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray json = file.readAll();
        const auto read = AppLocalizations::flattenText(json);
        // Needed before `*read`. The comparison below is then a value against an optional, so it
        // also fails if the document parser refused the file.
        ASSERT_TRUE(read);
        EXPECT_EQ(*read, documentFlattened(json));
    }
}

// Albanian and Greek files go by `al` and `gr` instead of the language codes `sq` and `el`, and
// upper-case codes are lowered. The path lacks the `:/` of a resource, which the reader of the
// file has to add.
TEST(AppLocalizationsAssets, AssetCodes) {
    EXPECT_EQ(AppLocalizations::assetPathFor(u"sq"), u"res/i18n/al.json"_s);
    EXPECT_EQ(AppLocalizations::assetPathFor(u"el"), u"res/i18n/gr.json"_s);
    EXPECT_EQ(AppLocalizations::assetPathFor(u"EN"), u"res/i18n/en.json"_s);
}

TEST(Transloco, KeyItselfWithoutTableThenTheTableInForce) {
    Transloco::setCurrent(nullptr);
    EXPECT_EQ(Transloco::tr("nav.home"), u"nav.home"_s);
    // With no table the placeholder stays as it is, whereas a key missing from a loaded table has
    // its arguments filled.
    EXPECT_EQ(Transloco::tr("x.{{n}}", {{"n", "1"}}), u"x.{{n}}"_s);
    int changes = 0;
    const auto connection = QObject::connect(&Transloco::Notifier::instance(),
                                             &Transloco::Notifier::changed, [&] { ++changes; });
    Transloco::setCurrent(fixtureTable("de_DE"));
    EXPECT_EQ(Transloco::tr("nav.home"), u"Startseite"_s);
    // The same object as before, so no second notification may come and `changes` stays at 1.
    Transloco::setCurrent(fixtureTable("de_DE"));
    EXPECT_EQ(changes, 1);
    // Cut before the table is cleared: the notifier outlives this test, and the lambda refers to
    // the local counter.
    QObject::disconnect(connection);
    Transloco::setCurrent(nullptr);
}

struct ResolutionCase {
    const char *name;
    std::optional<QLocale> asked;
    QLocale expected;
};

// The country is dropped in matching, so `pt_BR` gives `pt_PT`. Dutch has no table and ends at
// `en_US`, as does a missing request.
TEST(I18nService, ResolvesByLanguageAndFallsBackToEnglish) {
    const std::vector<ResolutionCase> cases = {
        {"BrazilianGivesPortugal", QLocale(u"pt_BR"_s), QLocale(u"pt_PT"_s)},
        {"DutchGivesEnglish", QLocale(u"nl_NL"_s), QLocale(u"en_US"_s)},
        {"NothingAskedGivesEnglish", std::nullopt, QLocale(u"en_US"_s)},
        {"AustrianGivesGermany", QLocale(u"de_AT"_s), QLocale(u"de_DE"_s)},
        {"AlbanianKeepsItsLocale", QLocale(u"sq_XK"_s), QLocale(u"sq_AL"_s)},
    };
    for (const ResolutionCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(I18nService::localeResolutionCallback(c.asked, I18nService::supportedLocales()),
                  c.expected);
    }
}

TEST(I18nService, TwelveLocalesInOrderAndArabicRightToLeft) {
    QStringList names;
    for (const QLocale &locale : I18nService::supportedLocales()) names << locale.name();
    // Compared as a whole list, so the order counts as well as the members.
    EXPECT_EQ(names, (QStringList{u"en_US"_s, u"de_DE"_s, u"es_ES"_s, u"fr_FR"_s, u"it_IT"_s,
                                  u"ja_JP"_s, u"zh_CN"_s, u"pt_PT"_s, u"ar_SA"_s, u"sq_AL"_s,
                                  u"ru_RU"_s, u"el_GR"_s}));
    for (const QLocale &locale : I18nService::supportedLocales()) {
        const bool arabic = locale.language() == QLocale::Arabic;
        EXPECT_EQ(I18nService::layoutDirectionFor(locale),
                  arabic ? Qt::RightToLeft : Qt::LeftToRight);
    }
}

// The application's own tables: a learner who picks any language reads every text in it.
QSet<QString> placeholdersOf(const QString &text) {
    // The braces are part of the match, so `{name}` in a translation does not pass for `{{name}}`
    // in English. As a set, the result leaves a language free to reorder or repeat its
    // placeholders.
    static const QRegularExpression placeholder(u"\\{\\{?[A-Za-z_]+\\}?\\}"_s);
    QSet<QString> found;
    for (const auto &match : placeholder.globalMatch(text)) found.insert(match.captured());
    return found;
}

TEST(ApplicationTables, EveryTableTranslatesEveryEnglishKey) {
    QHash<QString, QString> english;
    {
        QFile file(u":/res/i18n/en.json"_s);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        english = AppLocalizations::flatten(QJsonDocument::fromJson(file.readAll()).object());
    }
    // An English file that failed to parse would give an empty hash, and the loop below would pass
    // without checking anything.
    ASSERT_GT(english.size(), 300);
    for (const QLocale &locale : I18nService::supportedLocales()) {
        const QString code = QLocale::languageToCode(locale.language(), QLocale::ISO639Part1);
        SCOPED_TRACE(code.toStdString());
        // The file itself is read, not the table from `forLocale`: that one fills gaps from
        // English and would hide the missing keys looked for here.
        QFile file(u":/"_s + AppLocalizations::assetPathFor(code));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QHash<QString, QString> own =
            AppLocalizations::flatten(QJsonDocument::fromJson(file.readAll()).object());
        for (auto it = english.cbegin(); it != english.cend(); ++it) {
            const QString value = own.value(it.key());
            EXPECT_TRUE(own.contains(it.key())) << "missing " << it.key().toStdString();
            EXPECT_FALSE(value.trimmed().isEmpty()) << it.key().toStdString();
            EXPECT_FALSE(AppLocalizations::isUntranslatedPlaceholder(value))
                << it.key().toStdString();
            EXPECT_EQ(placeholdersOf(value), placeholdersOf(it.value())) << it.key().toStdString();
        }
        // Every English key was looked for above, so equal sizes mean the two key sets are the
        // same.
        EXPECT_EQ(own.size(), english.size()) << "keys that English lacks";
        ASSERT_TRUE(AppLocalizations::forLocale(locale));
    }
}

// Later screens add keys; this keeps every key the code names in the English table.
TEST(ApplicationTables, EveryKeyTheCodeUsesIsInTheEnglishTable) {
    const auto english = AppLocalizations::forLocale(QLocale(u"en_US"_s));
    ASSERT_TRUE(english);
    const QString sources = QDir(fixturesFolder()).filePath(u"../../src"_s);
    ASSERT_TRUE(QDir(sources).exists());
    // Finds a key written as a literal directly after the opening bracket, line breaks allowed. It
    // needs a lower-case first letter and at least one dot: `nav.home` is checked, a single word
    // or a key put together at run time is not. The `re` delimiter is there because the pattern
    // itself contains `)"`.
    static const QRegularExpression use(
        uR"re((?:Transloco::tr|Transloco::key|translate)\(\s*u?"([a-z][A-Za-z0-9_]*(?:\.[A-Za-z0-9_]+)+)")re"_s);
    // Collected over all files, so one run names every gap together with the file that uses the
    // key.
    QStringList missing;
    QDirIterator files(sources, {u"*.cpp"_s, u"*.h"_s}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        for (const auto &match : use.globalMatch(text)) {
            if (!english->contains(match.captured(1)))
                missing << QDir(sources).relativeFilePath(file.fileName()) + u": "_s +
                               match.captured(1);
        }
    }
    EXPECT_TRUE(missing.isEmpty()) << missing.join(u'\n').toStdString();
}

}  // namespace
