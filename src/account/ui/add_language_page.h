#pragma once

#include <QCoro/QCoroTask>
#include <QSet>
#include <QWidget>

#include "account/add_language_flow.h"

class ActiveLanguagesCubit;
class AppRouter;
class FlowHeader;
class MotivationPicker;
class PillArrangement;
class ProficiencyPicker;
class QAbstractButton;
class QHBoxLayout;
class QLabel;
class QStackedWidget;
class QVBoxLayout;
class RoadmapCubit;
class UserProfileCubit;
class VamuButton;
struct WelcomeLanguage;

// "/add-language": native language (when the profile has none), target language, level and
// motivation; the build button writes the profile, builds the roadmap and restarts the
// application into the new language.
class AddLanguagePage final : public QWidget {
    Q_OBJECT
public:
    AddLanguagePage(UserProfileCubit &profile, ActiveLanguagesCubit &activeLanguages,
                    RoadmapCubit &roadmap, AppRouter &router, QString platformLocaleName,
                    QWidget *parent = nullptr);

    [[nodiscard]] const AddLanguageFlow &flow() const { return _flow; }
    [[nodiscard]] bool hasOpened() const { return _opened; }
    // The back gesture and the back chip.
    void back();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void open();
    [[nodiscard]] QSet<QString> activeCodes() const;
    QCoro::Task<> pickNative(WelcomeLanguage language);
    void pickTarget(const WelcomeLanguage &language);
    QCoro::Task<> switchInstead();
    QCoro::Task<> commit();
    void render();
    void renderChips();
    QWidget *buildCoarseStep();

    UserProfileCubit &_profile;
    ActiveLanguagesCubit &_activeLanguages;
    RoadmapCubit &_roadmap;
    AppRouter &_router;
    QString _detectedCode;
    AddLanguageFlow _flow;
    bool _opened = false;
    bool _openScheduled = false;
    QMetaObject::Connection _waitingForProfile;

    QWidget *_backChip = nullptr;
    QAbstractButton *_backButton = nullptr;
    FlowHeader *_header = nullptr;
    QHBoxLayout *_chips = nullptr;
    QStackedWidget *_body = nullptr;
    PillArrangement *_nativePills = nullptr;
    PillArrangement *_targetPills = nullptr;
    QWidget *_nativeStep = nullptr;
    QWidget *_languageStep = nullptr;
    QWidget *_banner = nullptr;
    QLabel *_bannerText = nullptr;
    QWidget *_coarseStep = nullptr;
    QWidget *_proficiencyStep = nullptr;
    ProficiencyPicker *_proficiency = nullptr;
    QWidget *_motivationStep = nullptr;
    MotivationPicker *_motivation = nullptr;
    QLabel *_error = nullptr;
    VamuButton *_build = nullptr;
    QLabel *_status = nullptr;
    QString _nativeListFor;
};
