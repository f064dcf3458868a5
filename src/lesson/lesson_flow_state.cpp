/*
 * Looks up a lesson's sentences by index and writes lesson states as one line of text. The text
 * starts at LessonFlowState::toString, which picks the variant; the active one gathers its lists
 * and maps into fields and sends step progress through a recursive printer for nested values.
 */
#include "lesson/lesson_flow_state.h"

#include <QStringList>

#include "domain/record_text.h"

using namespace Qt::StringLiterals;

namespace {

// Calls itself for nested values, so a map holding a list prints as "{a: [1, true]}". Text is not
// quoted, and map entries come out in key order because QVariantMap is sorted.
QString variantText(const QVariant &value) {
    if (value.typeId() == QMetaType::QVariantMap) {
        QStringList parts;
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            parts.append(it.key() + u": " + variantText(it.value()));
        return u'{' + parts.join(u", ") + u'}';
    }
    if (value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList) {
        QStringList parts;
        for (const QVariant &item : value.toList()) parts.append(variantText(item));
        return u'[' + parts.join(u", ") + u']';
    }
    // Needed before toString(), which turns an invalid variant into an empty string that would
    // look like an empty text.
    if (!value.isValid() || value.isNull()) return u"null"_s;
    return value.toString();
}

QString assessmentText(const SpeechAssessment &assessment) {
    return RecordText(u"SpeechAssessment")
        .field(u"score", assessment.score)
        .field(u"fluencyScore", assessment.fluencyScore)
        .field(u"feedback", assessment.feedback)
        .toString();
}

}  // namespace

// The pointer leads into this state's own sentence list, so it is good only while this Active
// lives unchanged. With 3 sentences, 0 to 2 are found; -1 and 3 give null.
const Sentence *LessonFlowState::Active::sentenceAt(int index) const {
    if (index < 0 || index >= scenario.sentences.size()) return nullptr;
    return &scenario.sentences[index];
}

const Sentence *LessonFlowState::Active::currentSentence() const {
    return sentenceAt(currentSentenceIndex);
}

QString lessonStepProgressText(const LessonStepProgress &progress) {
    QStringList parts;
    for (auto it = progress.cbegin(); it != progress.cend(); ++it)
        parts.append(lessonStepName(it.key()) + u": " + variantText(it.value()));
    return u'{' + parts.join(u", ") + u'}';
}

// Keeps large parts short: the scenario and the words appear by id, and the exercise content only
// as whether it is there. Completed steps keep their order of completion, while assessments are
// sorted by sentence id.
QString LessonFlowState::Active::toString() const {
    QStringList completed;
    for (LessonStep step : completedSteps) completed.append(lessonStepText(step));
    QStringList assessments;
    for (auto it = assessmentHistory.cbegin(); it != assessmentHistory.cend(); ++it)
        assessments.append(it.key() + u": " + assessmentText(it.value()));
    QStringList words;
    for (const VocabularyWord &word : vocabulary) words.append(word.id);
    return RecordText(u"LessonFlowState.active")
        .field(u"scenario", scenario.id)
        .field(u"currentStep", lessonStepText(currentStep))
        .field(u"currentSentenceIndex", currentSentenceIndex)
        .field(u"assessmentHistory", u'{' + assessments.join(u", ") + u'}')
        .field(u"completedSteps", completed)
        .field(u"stepProgress", lessonStepProgressText(stepProgress))
        .field(u"vocabulary", words)
        .field(u"activeExercise", activeExercise ? exerciseTypeText(*activeExercise) : u"null"_s)
        .field(u"activeExerciseData", activeExerciseData.has_value())
        .toString();
}

QString LessonFlowState::toString() const {
    struct Text {
        QString operator()(const Initial &) const { return u"LessonFlowState.initial()"_s; }
        QString operator()(const Loading &) const { return u"LessonFlowState.loading()"_s; }
        QString operator()(const Error &error) const {
            return u"LessonFlowState.error(message: "_s + error.message + u')';
        }
        QString operator()(const Active &active) const { return active.toString(); }
    };
    // Text needs an overload for each alternative; a new state without one does not compile.
    return std::visit(Text{}, value);
}
