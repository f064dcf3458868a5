#pragma once

#include <QWidget>

#include "account/pages/add_language_cubit.h"

class FlowHeader;
class MotivationPicker;
class PillArrangement;
class ProficiencyPicker;
class QAbstractButton;
class QHBoxLayout;
class QLabel;
class QStackedWidget;
class QVBoxLayout;
class VamuButton;

// "/add-language": native language (when the profile has none), target language, level and
// motivation; the build button writes the profile, builds the roadmap and restarts the
// application into the new language.
class AddLanguagePage final : public QWidget {
    Q_OBJECT
public:
    AddLanguagePage(AddLanguageCubit &cubit, QString platformLocaleName, QWidget *parent = nullptr);

    [[nodiscard]] const AddLanguageFlow &flow() const { return _cubit.state().flow; }
    [[nodiscard]] bool hasOpened() const { return _cubit.state().opened; }
    // The back gesture and the back chip.
    void back();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void render(const AddLanguageState &state);
    void renderChips(const AddLanguageState &state);
    QWidget *buildCoarseStep();

    AddLanguageCubit &_cubit;
    QString _detectedCode;
    bool _openScheduled = false;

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
