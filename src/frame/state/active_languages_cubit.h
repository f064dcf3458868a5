#pragma once

#include <QCoro/QCoroTask>
#include <QObject>

#include "core/lifetime.h"
#include "core/state_cell.h"
#include "frame/state/active_languages_state.h"

class IAuthRepository;
class IRoadmapRepository;
class UserProfileCubit;

// The languages being learned (one per roadmap) and the current one. A switch writes the
// profile and then asks for the restart that rebuilds everything in the new language.
class ActiveLanguagesCubit final : public QObject {
    Q_OBJECT
public:
    ActiveLanguagesCubit(IAuthRepository &auth, IRoadmapRepository &roadmaps,
                         UserProfileCubit &profile, QObject *parent = nullptr);
    ~ActiveLanguagesCubit() override { close(); }

    [[nodiscard]] const ActiveLanguagesState &state() const { return _state.get(); }

    // Rebuilds the list from the signed-in learner's roadmaps; a failure keeps the list.
    QCoro::Task<> loadFromRoadmaps();
    // Ignored while a switch runs, for the current code and for a code without an entry.
    QCoro::Task<> switchTo(QString code);
    void requestRestart(const QString &code);
    void dismissError();
    void close() { _state.close(); }

Q_SIGNALS:
    void stateChanged(const ActiveLanguagesState &state);

private:
    void emitState(ActiveLanguagesState next);

    IAuthRepository &_auth;
    IRoadmapRepository &_roadmaps;
    UserProfileCubit &_profile;
    StateCell<ActiveLanguagesState> _state;
    Lifetime _lifetime;
};
