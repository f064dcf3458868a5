/*
 * Joins the cloud and local copies of one lesson's progress and turns progress values into JSON.
 * Values pass through two stages: sanitizeForJson rewrites containers that JSON lacks, then
 * encodeJsonStrict converts the result and throws on whatever it still cannot express. The two
 * text functions give the compact form; stepProgressJsonText uses the strict stage alone, so its
 * caller must sanitize first if sets may occur. The functions share no state.
 */
#include "data/lesson_progress/lesson_progress_records.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <algorithm>

#include "core/exceptions.h"
#include "domain/lesson_step.h"

using namespace Qt::StringLiterals;

QString lessonProgressMutationResultText(LessonProgressMutationResult result) {
    switch (result) {
        case LessonProgressMutationResult::Success:
            return u"LessonProgressMutationResult.success"_s;
        case LessonProgressMutationResult::ConditionalCheckFailed:
            return u"LessonProgressMutationResult.conditionalCheckFailed"_s;
        case LessonProgressMutationResult::OtherError:
            break;
    }
    return u"LessonProgressMutationResult.otherError"_s;
}

// With known steps a, b in that order, cloud [b, x] and local [a, x] give [a, b, x]. The result
// may differ from an input in order alone, and since the lists are compared in order,
// LessonProgressRepository::getProgress then treats that copy as outdated and writes it again.
CloudLessonProgress mergeLessonProgress(const CloudLessonProgress &cloud,
                                        const CloudLessonProgress &local) {
    CloudLessonProgress merged;
    const QStringList all = cloud.completedSteps + local.completedSteps;
    // Walking the known steps rather than the input both sorts them and drops duplicates, since
    // each name is appended once however often it occurs in the joined list.
    for (const LessonStep step : kAllLessonSteps) {
        const QString name = lessonStepName(step);
        if (all.contains(name)) merged.completedSteps.append(name);
    }
    // Names that are no known step are kept, not dropped. The contains test on the result removes
    // repeats, as the joined list may hold such a name from both copies.
    for (const QString &name : all) {
        if (!lessonStepFromName(name) && !merged.completedSteps.contains(name)) {
            merged.completedSteps.append(name);
        }
    }
    // Entries are joined by whole step, not by the keys inside one: cloud {s: {p: 1}} with local
    // {s: {q: 2}, t: {r: 3}} gives {s: {p: 1}, t: {r: 3}}, so the local q is left out.
    merged.stepProgress = cloud.stepProgress;
    for (auto it = local.stepProgress.cbegin(); it != local.stepProgress.cend(); ++it) {
        if (!merged.stepProgress.contains(it.key()))
            merged.stepProgress.insert(it.key(), it.value());
    }
    merged.isFullyCompleted = cloud.isFullyCompleted || local.isFullyCompleted;
    return merged;
}

namespace {

// QSet has no defined order, so the elements come out in an arbitrary one.
template <typename Set>
QVariantList listOfSet(const Set &set) {
    QVariantList list;
    for (const auto &element : set) list.append(QVariant::fromValue(element));
    return list;
}

// A set held in a variant, as a list; nothing for any other type.
std::optional<QVariantList> setElements(const QVariant &value) {
    // Set types have no built-in QMetaType id to switch on, so they are compared by type. A set of
    // another element type gives nothing here and is later refused by encodeJsonStrict.
    const QMetaType type = value.metaType();
    if (type == QMetaType::fromType<QSet<QString>>())
        return listOfSet(value.value<QSet<QString>>());
    if (type == QMetaType::fromType<QSet<int>>()) return listOfSet(value.value<QSet<int>>());
    if (type == QMetaType::fromType<QSet<qint64>>()) return listOfSet(value.value<QSet<qint64>>());
    return std::nullopt;
}

}  // namespace

// Recurses through lists, maps and hashes, so one unsupported value at any depth throws and no
// partial result is returned. An invalid variant counts as null.
QJsonValue encodeJsonStrict(const QVariant &value) {
    switch (value.metaType().id()) {
        case QMetaType::UnknownType:
        case QMetaType::Nullptr:
            return QJsonValue(QJsonValue::Null);
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::QString:
        case QMetaType::QJsonValue:
        case QMetaType::QJsonObject:
        case QMetaType::QJsonArray:
            // JSON has no infinity or NaN, so such a double ends up as null in the text instead of
            // throwing.
            return QJsonValue::fromVariant(value);
        case QMetaType::QStringList:
            return QJsonArray::fromStringList(value.toStringList());
        case QMetaType::QVariantList: {
            QJsonArray array;
            for (const QVariant &element : value.toList()) array.append(encodeJsonStrict(element));
            return array;
        }
        case QMetaType::QVariantMap: {
            QJsonObject object;
            const QVariantMap map = value.toMap();
            for (auto it = map.cbegin(); it != map.cend(); ++it)
                object.insert(it.key(), encodeJsonStrict(it.value()));
            return object;
        }
        case QMetaType::QVariantHash: {
            QJsonObject object;
            const QVariantHash hash = value.toHash();
            for (auto it = hash.cbegin(); it != hash.cend(); ++it)
                object.insert(it.key(), encodeJsonStrict(it.value()));
            return object;
        }
        default:
            break;
    }
    throw FormatException(u"Converting object to an encodable object failed: "_s +
                          QString::fromLatin1(value.metaType().name()));
}

// Rebuilds containers from the inside out, so a set nested in a map in a list is found too. Values
// of other types pass unchanged, even those JSON cannot hold; refusing them is left to
// encodeJsonStrict.
QVariant sanitizeForJson(const QVariant &value) {
    if (const std::optional<QVariantList> elements = setElements(value)) {
        QVariantList list;
        for (const QVariant &element : *elements) list.append(sanitizeForJson(element));
        return list;
    }
    switch (value.metaType().id()) {
        case QMetaType::QVariantList: {
            QVariantList list;
            for (const QVariant &element : value.toList()) list.append(sanitizeForJson(element));
            return list;
        }
        case QMetaType::QVariantMap: {
            QVariantMap map = value.toMap();
            for (auto it = map.begin(); it != map.end(); ++it)
                it.value() = sanitizeForJson(it.value());
            return map;
        }
        case QMetaType::QVariantHash: {
            // A hash becomes a QVariantMap, whose keys are sorted, so equal hashes give the same
            // order.
            QVariantMap map;
            const QVariantHash hash = value.toHash();
            for (auto it = hash.cbegin(); it != hash.cend(); ++it)
                map.insert(it.key(), sanitizeForJson(it.value()));
            return map;
        }
        default:
            return value;
    }
}

// {"a": {"n": 1}} gives the text {"a":{"n":1}}, and an empty map gives {}. A set inside a step's
// values throws FormatException.
QString stepProgressJsonText(const StepProgress &stepProgress) {
    QJsonObject object;
    for (auto it = stepProgress.cbegin(); it != stepProgress.cend(); ++it) {
        object.insert(it.key(), encodeJsonStrict(it.value()));
    }
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Keeps order and duplicates as given; an empty list gives the text [], not an empty string.
QString completedStepsJsonText(const QStringList &completedSteps) {
    return QString::fromUtf8(
        QJsonDocument(QJsonArray::fromStringList(completedSteps)).toJson(QJsonDocument::Compact));
}
