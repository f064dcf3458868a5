/*
 * Supplies tutor features with learner data from two sources: the profile state, read again at
 * each call, and the user pool, whose answers are kept as id, e-mail and name. The constructor
 * starts refreshUserProfile without waiting for it, so those three can still be empty when the
 * first caller arrives. The session settings live in _config: a mode is set first, then
 * prepareSessionForStart fills in a topic if none is there. Profile data leaves as a validated
 * LearningProfile or as JSON with ordered keys.
 */
#include "account/user_context_service.h"

#include <QRegularExpression>

#include "account/user_profile_cubit.h"
#include "core/current_user.h"
#include "data/auth/user_pool_client.h"

using namespace Qt::StringLiterals;

namespace {

// The first match wins and case matters. A present but empty attribute comes back as an empty
// string, not as nullopt, so a caller that needs text must test for both.
std::optional<QString> attribute(const UserAttributes &attributes, QStringView name) {
    for (const auto &[key, value] : attributes)
        if (key == name) return value;
    return std::nullopt;
}

// "  Ana Maria " gives "Ana". Blank text splits into an empty list, for which value(0) returns an
// empty string where at(0) would be out of range.
QString firstWord(const QString &text) {
    static const QRegularExpression kBlanks(u"\\s+"_s);
    return text.trimmed().split(kBlanks, Qt::SkipEmptyParts).value(0);
}

// Takes the word or the code in either case: "Intermediate" and "b1" both give "B1". An unknown
// level gives nullopt rather than an error.
std::optional<QString> cefrLabel(const QString &level) {
    const QString key = level.toLower();
    if (key == u"beginner" || key == u"a1") return u"A1"_s;
    if (key == u"elementary" || key == u"a2") return u"A2"_s;
    if (key == u"intermediate" || key == u"b1") return u"B1"_s;
    if (key == u"upper_intermediate" || key == u"upper intermediate" || key == u"b2")
        return u"B2"_s;
    if (key == u"advanced" || key == u"c1") return u"C1"_s;
    if (key == u"proficient" || key == u"c2") return u"C2"_s;
    return std::nullopt;
}

// The pointer leads into the static catalog, so it stays valid after the call. Profiles may hold
// ids the catalog lacks, hence the null answer that callers must handle.
const InterestOption *findInterest(const QString &id) {
    for (const InterestOption &option : interestCatalog())
        if (option.id == id) return &option;
    return nullptr;
}

}  // namespace

// The optionals are tested, not their contents, so a given correctionMode of false does replace
// true. For the same reason a topic or description can be replaced here but not removed.
TutorSessionConfig TutorSessionConfig::copyWith(const Changes &changes) const {
    TutorSessionConfig next = *this;
    if (changes.correctionMode) next.correctionMode = *changes.correctionMode;
    if (changes.scenarioDescription) next.scenarioDescription = changes.scenarioDescription;
    if (changes.scenarioTopic) next.scenarioTopic = changes.scenarioTopic;
    return next;
}

// Built on the first call and kept until exit, which lets findInterest hand out pointers. The
// order matters beyond display: the first entry is the fallback topic in prepareSessionForStart.
const QList<InterestOption> &interestCatalog() {
    static const QList<InterestOption> kCatalog = {
        {u"business_leadership"_s, u"Business & Leadership"_s,
         u"formal registers, negotiations, and workplace dynamics"_s, u"💼"_s, u"professional"_s,
         u"Focus on formal registers, negotiations, and workplace dynamics."_s},
        {u"tech_innovation"_s, u"Technology & AI"_s,
         u"future trends, gadgets, and digital impact"_s, u"🤖"_s, u"professional"_s,
         u"Discuss future trends, gadgets, and digital impact."_s},
        {u"cinema_storytelling"_s, u"Movies & Series"_s,
         u"plot descriptions, character analysis, and opinions"_s, u"🎬"_s, u"entertainment"_s,
         u"Focus on plot descriptions, character analysis, and opinions."_s},
        {u"cooking_gastronomy"_s, u"Cooking & Food"_s,
         u"kitchen verbs, ingredients, and dining habits"_s, u"🍳"_s, u"lifestyle"_s,
         u"Use kitchen verbs, ingredients, and cultural dining habits."_s},
        {u"fitness_wellness"_s, u"Fitness & Sport"_s, u"body parts, movement, and health goals"_s,
         u"💪"_s, u"health"_s, u"Focus on body parts, movement, and health goals."_s},
        {u"philosophy_mindset"_s, u"Philosophy & Growth"_s,
         u"abstract reasoning and complex structures"_s, u"🧘"_s, u"academic"_s,
         u"Encourage abstract reasoning and complex sentence structures."_s},
        {u"gaming_culture"_s, u"Gaming & Esports"_s, u"casual slang and instructional language"_s,
         u"🎮"_s, u"entertainment"_s, u"Use casual slang and instructional language."_s},
        {u"travel_adventure"_s, u"Travel & Nature"_s, u"geography, weather, and storytelling"_s,
         u"✈️"_s, u"leisure"_s, u"Focus on geography, weather, and storytelling."_s},
        {u"fashion_design"_s, u"Design & Fashion"_s,
         u"adjectives, colors, and visual descriptions"_s, u"🎨"_s, u"lifestyle"_s,
         u"Focus on adjectives, colors, and visual descriptions."_s},
        {u"current_events"_s, u"News & Society"_s,
         u"social impact, debate points, and global news"_s, u"📰"_s, u"society"_s,
         u"Discuss social impact, debate points, and global news."_s},
    };
    return kCatalog;
}

// tutorVoices() must not be empty, because its front element becomes the voice in use until
// setSelectedVoice is called.
UserContextService::UserContextService(UserProfileCubit &profile, IUserPoolClient &userPool,
                                       CurrentUser &currentUser, const Clock &clock,
                                       QObject *parent)
    : QObject(parent),
      _profile(profile),
      _userPool(userPool),
      _currentUser(currentUser),
      _clock(clock),
      _selectedVoice(tutorVoices().front()) {
    refreshUserProfile();
}

// True for an empty name, a provider prefix in any case such as "Google_123", a run of 32 or more
// hex digits, and anything of 41 characters or more. A 40-character name that matches no pattern
// still passes.
bool UserContextService::isUglyName(const QString &name) {
    static const QRegularExpression kHexId(u"^[a-fA-F0-9]{32,}$"_s);
    if (name.isEmpty()) return true;
    const QString lower = name.toLower();
    if (lower.startsWith(u"signinwithapple_") || lower.startsWith(u"google_")) return true;
    return kHexId.match(name).hasMatch() || name.size() >= 41;
}

// The configured check has to come first, as the target language and level are dereferenced
// without a test below it. A level cefrLabel doesn't know reaches validated() as nullopt.
LearningProfile UserContextService::learningProfile() const {
    const UserProfileState &state = _profile.state();
    if (!state.isLearningProfileConfigured()) {
        throw LearningProfileNotConfiguredException(
            u"Learning profile not configured. Please complete onboarding."_s);
    }
    return LearningProfile::validated(state.nativeLanguageCode, *state.targetLanguageCode,
                                      cefrLabel(*state.cefrLevel));
}

OrderedJson UserContextService::userProfile() const {
    const LearningProfile profile = learningProfile();
    return OrderedJson::object({{u"nativeLanguage"_s, profile.nativeLanguage()},
                                {u"targetLanguage"_s, profile.targetLanguage()},
                                {u"cefrLevel"_s, profile.cefrLevelLabel()}});
}

// Unlike userProfile, this doesn't need a configured profile: a missing value just leaves its key
// out. The result may therefore be an empty object.
OrderedJson UserContextService::personalizationInput() const {
    const UserProfileState &state = _profile.state();
    OrderedJson map = OrderedJson::object({});
    if (_userName && !_userName->isEmpty()) map.insert(u"userName"_s, *_userName);
    if (!state.interests.isEmpty()) {
        OrderedJson::Array interests;
        for (const QString &id : state.interests) {
            // The id "gaming_culture" is sent as "Gaming & Esports: Use casual slang and
            // instructional language." An id without a catalog entry is sent as it stands instead
            // of being dropped.
            const InterestOption *option = findInterest(id);
            if (!option)
                interests.emplace_back(id);
            else if (option->prompt.isEmpty())
                interests.emplace_back(option->label);
            else
                interests.emplace_back(option->label + u": " + option->prompt);
        }
        map.insert(u"interests"_s, OrderedJson(std::move(interests)));
    }
    if (state.motivation) map.insert(u"motivation"_s, *state.motivation);
    // A goal of zero or less is treated as no goal. The cast gives insert the same integer type on
    // every platform, since std::int64_t is long on some and long long on others.
    if (state.dailyGoalMinutes && *state.dailyGoalMinutes > 0)
        map.insert(u"dailyGoalMinutes"_s, static_cast<long long>(*state.dailyGoalMinutes));
    if (state.correctionStyle) map.insert(u"correctionStyle"_s, *state.correctionStyle);
    if (state.tutorPersonality) map.insert(u"tutorPersonality"_s, *state.tutorPersonality);
    if (state.ageGroup) map.insert(u"ageGroup"_s, *state.ageGroup);
    if (state.gender) map.insert(u"gender"_s, *state.gender);
    return map;
}

std::optional<QString> UserContextService::profession() const {
    return _profile.state().profession;
}

QStringList UserContextService::interests() const { return _profile.state().interests; }

void UserContextService::setMode() { _config.mode = u"free"_s; }

// Both optionals hold a value afterwards, even if the text is empty, so prepareSessionForStart
// leaves a guided session alone.
void UserContextService::setGuidedSession(const QString &scenarioDescription,
                                          const QString &scenarioTopic) {
    _config.mode = u"scenario"_s;
    _config.scenarioDescription = scenarioDescription;
    _config.scenarioTopic = scenarioTopic;
}

void UserContextService::updateCorrectionMode(bool enabled) {
    _config = _config.copyWith({.correctionMode = enabled});
}

void UserContextService::prepareSessionForStart() {
    if (_config.scenarioTopic) return;
    const QStringList interests = _profile.state().interests;
    if (interests.isEmpty()) return;
    // The clock serves as a cheap way to vary the pick: with 3 interests and a time of 1,000,000
    // ms the remainder is 1, the second interest. The empty check above also prevents a division
    // by zero.
    const qint64 index = _clock.now().millisecondsSinceEpoch() % interests.size();
    const InterestOption *option = findInterest(interests.at(index));
    // An id without a catalog entry has no label to put into the sentence, so the first catalog
    // entry stands in for it.
    const QString label = (option ? *option : interestCatalog().first()).label;
    const QString description =
        _config.mode == u"free"
            ? QString(u"Today's focus is " + label + u". Start the conversation around this.")
            : QString(u"Practice conversation around " + label + u'.');
    // Once the topic is stored, a repeated call returns at its first line, so the pick doesn't
    // change from call to call.
    _config = _config.copyWith({.scenarioDescription = description, .scenarioTopic = label});
}

// Works in two stages. If the user or the id can't be had, nothing changes; if only the attributes
// fail, the new id stays and the username becomes the name. The object may go away during a wait,
// so alive.check() comes before members are touched again, and the collaborators are held as local
// pointers.
QCoro::Task<> UserContextService::refreshUserProfile() {
    const Lifetime::Watch alive = _lifetime.watch();
    IUserPoolClient *userPool = &_userPool;
    CurrentUser *currentUser = &_currentUser;
    UserPoolUser user;
    QString sub;
    try {
        user = co_await userPool->getCurrentUser();
        alive.check();
        sub = co_await currentUser->sub();
    } catch (...) {
        co_return;
    }
    alive.check();
    // Set only after both calls have succeeded, so the id is never replaced by a half-finished
    // refresh.
    _userId = sub;
    UserAttributes attributes;
    try {
        attributes = co_await userPool->fetchUserAttributes();
    } catch (...) {
        alive.check();
        _userName = user.username;
        co_return;
    }
    alive.check();
    // An account without this attribute resets the address, so none is left over from an earlier
    // refresh.
    _userEmail = attribute(attributes, u"email");
    std::optional<QString> candidate;
    // The name chosen in the app goes before the pool's given_name, and that before name. The
    // first one with text decides: if its first word is then rejected, the later ones aren't
    // tried.
    const std::optional<QString> displayName = _profile.state().displayName;
    if (displayName && !displayName->trimmed().isEmpty()) {
        candidate = firstWord(*displayName);
    } else if (const auto given = attribute(attributes, u"given_name");
               given && !given->isEmpty()) {
        candidate = firstWord(*given);
    } else if (const auto name = attribute(attributes, u"name"); name && !name->isEmpty()) {
        candidate = firstWord(*name);
    }
    // A usable candidate wins, then a usable username, else there is no name at all. With
    // candidate "Ana" the result is "Ana"; with no candidate and username "google_123" it is
    // nullopt.
    if (candidate && !isUglyName(*candidate))
        _userName = candidate;
    else if (isUglyName(user.username))
        _userName.reset();
    else
        _userName = user.username;
}

#include "moc_user_context_service.cpp"
