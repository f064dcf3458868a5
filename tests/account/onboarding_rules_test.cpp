/*
 * Pins down the plain rules behind the account and onboarding screens: the language catalog, the
 * motivation choice, form checks, the welcome layout and the steps for adding a language. Most
 * tests pass values to a function and compare the answer, with no window, storage or network. Form
 * checks answer an absent value when the input is accepted and a message or message key otherwise.
 * The flow tests differ in that they keep one object and drive it through several steps, so the
 * order of their calls matters.
 */
#include <gtest/gtest.h>

#include "account/account_form_rules.h"
#include "account/add_language_flow.h"
#include "account/language_catalog.h"
#include "account/motivation_selection.h"
#include "account/welcome_rules.h"
#include "domain/language_constants.h"

using namespace Qt::StringLiterals;

namespace {

// Reduces the entries to their codes in the given order, so a comparison also fails when two
// languages swap places.
QStringList codesOf(const QList<WelcomeLanguage> &languages) {
    QStringList codes;
    for (const WelcomeLanguage &language : languages) codes.append(language.code);
    return codes;
}

TEST(LanguageCatalog, TwelveLanguagesTenOfThemInterfaceLanguages) {
    EXPECT_EQ(codesOf(LanguageCatalog::all()),
              (QStringList{u"en"_s, u"es"_s, u"fr"_s, u"de"_s, u"it"_s, u"pt"_s, u"ja"_s, u"zh"_s,
                           u"ar"_s, u"sq"_s, u"ru"_s, u"el"_s}));
    // Chinese and Greek are the two catalog languages missing here, which turns 12 into 10. They
    // can be learned but are not offered for the interface.
    EXPECT_EQ(codesOf(LanguageCatalog::interfaceLanguages()),
              (QStringList{u"en"_s, u"es"_s, u"fr"_s, u"de"_s, u"it"_s, u"pt"_s, u"ja"_s, u"ar"_s,
                           u"sq"_s, u"ru"_s}));
    // The frame's list is a separate one with its own order and names.
    EXPECT_EQ(LanguageConstants::supportedLanguages().size(), 12);
}

TEST(LanguageCatalog, LooksUpExactCodesOnly) {
    EXPECT_EQ(LanguageCatalog::byCode(u"el"_s)->englishName, u"Greek"_s);
    EXPECT_EQ(LanguageCatalog::byCode(u"de"_s)->accentColor, QColor(0xF5, 0x9E, 0x0B));
    // Covers an absent code, an empty one, wrong case, a name instead of a code and an unknown
    // code. All of them must give no entry; DE failing while de succeeds shows that the lookup
    // does not fold case.
    for (const std::optional<QString> &code :
         {std::optional<QString>(), std::optional(u""_s), std::optional(u"DE"_s),
          std::optional(u"german"_s), std::optional(u"xx"_s)}) {
        SCOPED_TRACE(code.value_or(u"(none)"_s).toStdString());
        EXPECT_FALSE(LanguageCatalog::byCode(code));
    }
    // The learner's native language is left out of the candidates: 12 - 1 = 11. The unknown code
    // xx removes nothing, so all 12 remain.
    EXPECT_EQ(LanguageCatalog::targetCandidates(u"de"_s).size(), 11);
    EXPECT_FALSE(codesOf(LanguageCatalog::targetCandidates(u"de"_s)).contains(u"de"_s));
    EXPECT_EQ(LanguageCatalog::targetCandidates(u"xx"_s).size(), 12);
}

TEST(MotivationSelection, CommittableOnlyWithACodeAndForWorkAProfession) {
    // Only work asks for a profession, and three blanks do not count as one. A profession without
    // a code is not enough either, while the blanks around chef do no harm.
    const struct {
        const char *why;
        MotivationSelection selection;
        bool committable;
    } rows[] = {
        {"nothing picked", {}, false},
        {"a profession alone", {std::nullopt, u"nurse"_s}, false},
        {"travel needs no profession", {u"travel"_s, std::nullopt}, true},
        {"work without a profession", {u"work"_s, std::nullopt}, false},
        {"work with blanks", {u"work"_s, u"   "_s}, false},
        {"work with a profession", {u"work"_s, u" chef "_s}, true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(row.selection.isCommittable(), row.committable);
    }
    const MotivationSelection work{u"work"_s, u"nurse"_s};
    // An omitted field keeps its old value, whereas an empty text that is passed in replaces it.
    // The two must stay distinct, or a caller could not clear the profession.
    EXPECT_EQ(work.copyWith({}), work);
    EXPECT_EQ(work.copyWith({.profession = u""_s}).profession, u""_s);
    // Changing the code does not drop the profession: nurse is still there after the move from
    // work to fun.
    EXPECT_EQ(work.copyWith({.code = u"fun"_s}), (MotivationSelection{u"fun"_s, u"nurse"_s}));
}

TEST(AccountFormRules, SignUpFieldsAnswerTheFirstFailingRule) {
    using namespace AccountFormRules;
    // The first argument is the input and the second the key to answer when it is empty. Only
    // emptiness counts, so two blanks are accepted.
    EXPECT_EQ(required(u""_s, u"auth.error_missing_first_name"_s),
              u"auth.error_missing_first_name"_s);
    EXPECT_FALSE(required(u"  "_s, u"auth.error_missing_first_name"_s)) << "blanks pass";
    EXPECT_EQ(signUpPassword(u""_s), u"auth.error_missing_password"_s);
    // Seven characters fail and eight pass, which fixes the minimum length at 8. The empty input
    // has its own answer and must be tested before the length.
    EXPECT_EQ(signUpPassword(u"1234567"_s), u"auth.error_password_min_length"_s);
    EXPECT_FALSE(signUpPassword(u"12345678"_s));
    EXPECT_EQ(signUpConfirmation(u""_s, u"12345678"_s), u"auth.error_missing_confirm_password"_s);
    // The trailing blank makes the two entries differ, so the confirmation is compared as typed,
    // without trimming.
    EXPECT_EQ(signUpConfirmation(u"12345678 "_s, u"12345678"_s),
              u"auth.error_passwords_do_not_match"_s);
    EXPECT_FALSE(signUpConfirmation(u"12345678"_s, u"12345678"_s));
}

TEST(AccountFormRules, CodesAndResetPasswords) {
    using namespace AccountFormRules;
    EXPECT_EQ(verificationCode(u""_s), u"Please enter the code"_s);
    // Only the number of characters is checked, although the message speaks of digits: five fail,
    // while six letters or a blank with five digits pass.
    EXPECT_EQ(verificationCode(u"12345"_s), u"Code must be 6 digits"_s);
    EXPECT_FALSE(verificationCode(u"abcdef"_s)) << "letters reach the pool";
    EXPECT_FALSE(verificationCode(u" 12345"_s)) << "a blank counts towards the length";
    EXPECT_EQ(resetCode(u""_s), u"Required"_s);
    EXPECT_EQ(resetPassword(u""_s), u"Required"_s);
    EXPECT_EQ(resetPassword(u"1234567"_s), u"Min 8 chars"_s);
    EXPECT_FALSE(resetPassword(u"12345678"_s));
}

TEST(AccountFormRules, AppleSetupGuidanceStaysOutOfTheLearnersMessage) {
    using namespace AccountFormRules;
    // Both the wording about a cancelled sign-in and the error number 1001 count as cancelled, so
    // the caller can tell them from a real failure.
    EXPECT_TRUE(appleSignInOutcome(u"BackendException: The user canceled the sign-in"_s).cancelled);
    EXPECT_TRUE(appleSignInOutcome(u"Error 1001"_s).cancelled);
    // An unrecognised error gives a general message and no developer note; the original text does
    // not reach the learner.
    EXPECT_EQ(appleSignInOutcome(u"BackendException: boom"_s),
              (AppleSignInOutcome{false, u"Apple Sign-In failed."_s, std::nullopt}));
    const AppleSignInOutcome setup =
        appleSignInOutcome(u"BackendException: Invalid user attributes: email"_s);
    EXPECT_FALSE(setup.cancelled);
    EXPECT_FALSE(setup.message.contains(u"Console"));
    EXPECT_FALSE(setup.message.contains(u"DELETE", Qt::CaseInsensitive));
    // The note must exist before it is dereferenced. It carries the setup details that the checks
    // above keep out of the learner's message.
    ASSERT_TRUE(setup.developerNote);
    EXPECT_TRUE(setup.developerNote->contains(u"user pool"));
}

TEST(WelcomeRules, LocaleGreetingAndGrid) {
    using namespace WelcomeRules;
    // The region after either an underscore or a hyphen is dropped and the rest is lowered, so
    // DE-de becomes de. An empty locale falls back to en.
    EXPECT_EQ(detectedLocaleCode(u"pt_BR"_s), u"pt"_s);
    EXPECT_EQ(detectedLocaleCode(u"DE-de"_s), u"de"_s);
    EXPECT_EQ(detectedLocaleCode(u""_s), u"en"_s);
    EXPECT_EQ(helloGreeting(u"pt"_s), u"Olá, sou o Vamu."_s);
    // Not every language has a greeting, so callers must cope with an absent value.
    EXPECT_FALSE(helloGreeting(u"zh"_s));
    // The number of columns falls with the width: five at 880 and 860, three at 700, two at 520.
    // The narrowest case also changes the other two values, from 14 and 110 to 12 and 104.
    EXPECT_EQ(pillGridFor(880), (PillGrid{5, 14, 110}));
    EXPECT_EQ(pillGridFor(860), (PillGrid{5, 14, 110}));
    EXPECT_EQ(pillGridFor(700), (PillGrid{3, 14, 110}));
    EXPECT_EQ(pillGridFor(520), (PillGrid{2, 12, 104}));
    // Two columns share what is left after one gap of 12: (520 - 12) / 2 = 254.
    EXPECT_DOUBLE_EQ(pillGridFor(520).tileWidth(520), 254);
}

// Keeps the rows below short by packing the four opening values into one argument. An empty native
// code stands for a profile without a native language.
AddLanguageFlow opened(QString native, std::optional<QString> target, std::optional<QString> band,
                       QSet<QString> active) {
    return AddLanguageFlow::opened(
        {std::move(native), std::move(target), std::move(band), std::move(active)});
}

TEST(AddLanguageFlow, OpensWhereTheProfileLeftOff) {
    // Each flow is opened while the table is built. A missing native language comes first; a
    // target already being learned sends the learner back to choosing one, and the estimated level
    // survives only for a first language. With es active, fr therefore starts at the proficiency
    // step even though B1 was passed in.
    const struct {
        const char *why;
        AddLanguageFlow flow;
        AddLanguageStep step;
        std::optional<QString> level;
    } rows[] = {
        {"no native language", opened({}, std::nullopt, std::nullopt, {}),
         AddLanguageStep::PickNative, std::nullopt},
        {"from the welcome flow", opened(u"en"_s, u"es"_s, std::nullopt, {}),
         AddLanguageStep::PickProficiency, std::nullopt},
        {"from the welcome flow with an estimate", opened(u"en"_s, u"es"_s, u"B1"_s, {}),
         AddLanguageStep::PickMotivation, u"B1"_s},
        {"the target is already learned", opened(u"en"_s, u"es"_s, u"B1"_s, {u"es"_s}),
         AddLanguageStep::PickLanguage, std::nullopt},
        {"a further language ignores the estimate", opened(u"en"_s, u"fr"_s, u"B1"_s, {u"es"_s}),
         AddLanguageStep::PickProficiency, std::nullopt},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(row.flow.step, row.step);
        EXPECT_EQ(row.flow.cefrLevel, row.level);
    }
}

TEST(AddLanguageFlow, BackFollowsTheStepsTakenAndNeverDuringACommit) {
    AddLanguageFlow noNative = opened({}, std::nullopt, std::nullopt, {});
    noNative.pickedNative();
    EXPECT_EQ(noNative.step, AddLanguageStep::PickLanguage);
    // The first step back undoes the one taken. The second finds no earlier step and tells the
    // caller to leave the flow.
    EXPECT_EQ(noNative.back(), AddLanguageFlow::Back::Moved);
    EXPECT_EQ(noNative.step, AddLanguageStep::PickNative);
    EXPECT_EQ(noNative.back(), AddLanguageFlow::Back::Leave);

    // This flow opened at the proficiency step without passing through the language list, yet
    // going back leads there.
    AddLanguageFlow welcome = opened(u"en"_s, u"es"_s, std::nullopt, {});
    EXPECT_TRUE(welcome.showsBackChip());
    EXPECT_EQ(welcome.back(), AddLanguageFlow::Back::Moved);
    EXPECT_EQ(welcome.step, AddLanguageStep::PickLanguage);
    EXPECT_EQ(welcome.targetCode, u"es"_s) << "the resumed target stays";

    // Opened directly at the motivation step, this flow returns to the native language in one
    // move, without stopping at the level or the target.
    AddLanguageFlow estimated = opened(u"en"_s, u"es"_s, u"B1"_s, {});
    EXPECT_EQ(estimated.back(), AddLanguageFlow::Back::Moved);
    EXPECT_EQ(estimated.step, AddLanguageStep::PickNative);

    AddLanguageFlow further = opened(u"en"_s, std::nullopt, std::nullopt, {u"de"_s});
    // Picking a language already being learned leaves the step unchanged and records the code, so
    // that the screen can say why. The next valid pick clears that record.
    further.pickedTarget(u"de"_s, {u"de"_s});
    EXPECT_EQ(further.step, AddLanguageStep::PickLanguage);
    EXPECT_EQ(further.alreadyLearningCode, u"de"_s);
    further.pickedTarget(u"fr"_s, {u"de"_s});
    EXPECT_FALSE(further.alreadyLearningCode);
    further.pickedLevel(u"B2"_s);
    EXPECT_EQ(further.step, AddLanguageStep::PickMotivation);
    // While a commit is running, the back chip is hidden and a call to go back answers Stay
    // without touching the step. Once the flag is cleared, the same call moves again.
    further.committing = true;
    EXPECT_FALSE(further.showsBackChip());
    EXPECT_EQ(further.back(), AddLanguageFlow::Back::Stay);
    EXPECT_EQ(further.step, AddLanguageStep::PickMotivation);
    further.committing = false;
    EXPECT_EQ(further.back(), AddLanguageFlow::Back::Moved);
    EXPECT_EQ(further.step, AddLanguageStep::PickProficiency);

    further.shakeMotivation = true;
    // Any new choice ends the shake that was requested for the earlier one.
    further.motivationChanged({u"fun"_s, std::nullopt});
    EXPECT_FALSE(further.shakeMotivation);
}

}  // namespace
