#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>

#include "account/add_language_flow.h"
#include "core/lifetime.h"
#include "core/state_cell.h"

class ActiveLanguagesCubit;
class AppRouter;
class UserProfileCubit;

// Builds the roadmap of a language being added. The roadmap feature answers it; the
// add-language holder only starts the build and reads how it ended.
class IRoadmapBuilder {
public:
    virtual ~IRoadmapBuilder() = default;
    // Clears the previous failure first.
    virtual QCoro::Task<> build(QString cefrLevel, QString targetLanguage) = 0;
    // The failure of the last build, if it failed.
    [[nodiscard]] virtual std::optional<QString> failure() const = 0;
};

struct AddLanguageState {
    // The steps start once the profile has loaded and the page has been drawn once.
    bool opened = false;
    AddLanguageFlow flow;
    QString nativeLanguageCode;
    // The languages already learned, dimmed among the targets.
    QSet<QString> activeCodes;

    bool operator==(const AddLanguageState &) const = default;
    [[nodiscard]] QString toString() const;
};

// "/add-language": the native language when the profile has none, the target, the level and
// the motivation; the commit writes the profile, builds the roadmap and asks for the restart
// into the new language.
class AddLanguageCubit final : public QObject {
    Q_OBJECT
public:
    AddLanguageCubit(UserProfileCubit &profile, ActiveLanguagesCubit &activeLanguages,
                     std::unique_ptr<IRoadmapBuilder> roadmap, AppRouter &router,
                     QObject *parent = nullptr);
    ~AddLanguageCubit() override;

    [[nodiscard]] const AddLanguageState &state() const { return _state.get(); }

    // Reads where the steps start, at once or when the profile has loaded.
    void open();
    // The back gesture and the back chip: one step back, or off the page from the first.
    void back();
    QCoro::Task<> pickNative(QString code);
    void pickTarget(const QString &code);
    void pickLevel(const QString &code);
    void changeMotivation(MotivationSelection selection);
    // Switches to the language already learned that the learner picked again.
    QCoro::Task<> switchInstead();
    QCoro::Task<> commit();
    void close() { _state.close(); }

Q_SIGNALS:
    void stateChanged(const AddLanguageState &state);

private:
    void emitState(AddLanguageState next);
    void emitFlow(AddLanguageFlow flow);
    void openNow();
    void showCommitStatus(const QString &statusKey);
    void failCommit(const QString &errorKey);
    void followSources();

    UserProfileCubit &_profile;
    ActiveLanguagesCubit &_activeLanguages;
    std::unique_ptr<IRoadmapBuilder> _roadmap;
    AppRouter &_router;
    StateCell<AddLanguageState> _state;
    bool _openRequested = false;
    Lifetime _lifetime;
};
