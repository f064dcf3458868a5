#pragma once

#include <QSet>
#include <QString>
#include <optional>

#include "account/motivation_selection.h"

enum class AddLanguageStep { PickNative, PickLanguage, PickProficiency, PickMotivation };

// What the add-language page shows and where its steps lead. The page keeps one of these,
// changes it only through these rules, and redraws from it.
struct AddLanguageFlow {
    AddLanguageStep step = AddLanguageStep::PickLanguage;
    bool nativeFirst = false;
    bool isFirstLanguage = false;
    std::optional<QString> estimateBand;
    bool resumingTarget = false;
    std::optional<QString> targetCode;
    std::optional<QString> cefrLevel;
    MotivationSelection motivation;
    bool shakeMotivation = false;
    bool committing = false;
    // Translation keys, translated where shown.
    std::optional<QString> errorKey;
    std::optional<QString> alreadyLearningCode;
    std::optional<QString> statusKey;

    // Where the page starts, read once from the profile and the active languages.
    struct Opening {
        QString nativeLanguageCode;
        std::optional<QString> targetLanguageCode;
        std::optional<QString> placementBand;
        QSet<QString> activeCodes;
    };
    [[nodiscard]] static AddLanguageFlow opened(const Opening &opening);

    [[nodiscard]] AddLanguageStep firstStep() const {
        return nativeFirst ? AddLanguageStep::PickNative : AddLanguageStep::PickLanguage;
    }
    // The level step is skipped: a first language with a placement estimate.
    [[nodiscard]] bool skipsLevel() const { return isFirstLanguage && estimateBand.has_value(); }

    void pickedNative();
    // A language already learned shows the banner instead.
    void pickedTarget(const QString &code, const QSet<QString> &activeCodes);
    void pickedLevel(const QString &code);
    void motivationChanged(MotivationSelection selection);

    enum class Back { Stay, Leave, Moved };
    // The back gesture and the back chip.
    [[nodiscard]] Back back();
    // Shown while the step is not the first and no commit runs.
    [[nodiscard]] bool showsBackChip() const { return step != firstStep() && !committing; }

    bool operator==(const AddLanguageFlow &) const = default;
};
