/*
 * Moves the add-language page between its steps by plain state changes, without any I/O. opened
 * settles what the later methods build on: whether this is the first language, whether a level
 * estimate exists and whether a target is resumed. The picked methods then lead forward, with
 * skipsLevel choosing between the level and motivation steps, and back leads the other way.
 */
#include "account/add_language_flow.h"

AddLanguageFlow AddLanguageFlow::opened(const Opening &opening) {
    AddLanguageFlow flow;
    const bool hasNative = !opening.nativeLanguageCode.isEmpty();
    const bool resumed = opening.targetLanguageCode && !opening.targetLanguageCode->isEmpty() &&
                         !opening.activeCodes.contains(*opening.targetLanguageCode);
    flow.isFirstLanguage = opening.activeCodes.isEmpty();
    // The estimate counts for a first language alone. With no active codes, band B1, a native
    // language and target es, both estimateBand and cefrLevel become B1 and the page opens at
    // PickMotivation; without the band it opens at PickProficiency.
    if (flow.isFirstLanguage && opening.placementBand && !opening.placementBand->isEmpty())
        flow.estimateBand = opening.placementBand;
    if (flow.estimateBand) flow.cefrLevel = flow.estimateBand;
    flow.resumingTarget = resumed;
    if (resumed) flow.targetCode = opening.targetLanguageCode;
    if (!hasNative) {
        // A resumed target stays in targetCode meanwhile, which lets pickedNative pass over the
        // language step.
        flow.nativeFirst = true;
        flow.step = AddLanguageStep::PickNative;
    } else if (resumed) {
        flow.step =
            flow.skipsLevel() ? AddLanguageStep::PickMotivation : AddLanguageStep::PickProficiency;
    }
    return flow;
}

void AddLanguageFlow::pickedNative() {
    if (!targetCode || targetCode->isEmpty())
        step = AddLanguageStep::PickLanguage;
    else
        step = skipsLevel() ? AddLanguageStep::PickMotivation : AddLanguageStep::PickProficiency;
}

void AddLanguageFlow::pickedTarget(const QString &code, const QSet<QString> &activeCodes) {
    // A refused pick leaves step and any earlier targetCode as they were; the next accepted pick
    // clears the banner.
    if (activeCodes.contains(code)) {
        alreadyLearningCode = code;
        return;
    }
    targetCode = code;
    alreadyLearningCode.reset();
    step = skipsLevel() ? AddLanguageStep::PickMotivation : AddLanguageStep::PickProficiency;
}

void AddLanguageFlow::pickedLevel(const QString &code) {
    cefrLevel = code;
    step = AddLanguageStep::PickMotivation;
}

void AddLanguageFlow::motivationChanged(MotivationSelection selection) {
    motivation = std::move(selection);
    shakeMotivation = false;
}

AddLanguageFlow::Back AddLanguageFlow::back() {
    // Tested before the first step, so a running commit also keeps the page from being left.
    if (committing) return Back::Stay;
    if (step == firstStep()) return Back::Leave;
    switch (step) {
        case AddLanguageStep::PickMotivation:
            if (skipsLevel())
                step = resumingTarget ? AddLanguageStep::PickNative : AddLanguageStep::PickLanguage;
            else
                step = AddLanguageStep::PickProficiency;
            break;
        case AddLanguageStep::PickProficiency:
            step = AddLanguageStep::PickLanguage;
            break;
        case AddLanguageStep::PickLanguage:
        case AddLanguageStep::PickNative:
            step = AddLanguageStep::PickNative;
            break;
    }
    return Back::Moved;
}
