#include "roadmap/learning/learning_progress_service.h"

#include <QMetaObject>
#include <QPointer>

#include "core/diagnostics.h"
#include "core/exceptions.h"
#include "core/json_read.h"
#include "data/progress/progress_repository.h"

namespace {

std::optional<qint64> wholeNumberEntry(const QJsonObject &metadata, QStringView key) {
    const QJsonValue value = metadata.value(key);
    if (value.isUndefined() || value.isNull()) return std::nullopt;
    if (!isJsonInteger(value)) throw FormatException(u"Expected an integer for \"" + key + u'"');
    return value.toInteger();
}

}  // namespace

void LearningProgressService::publish(LearningProgress progress) {
    _current = progress;
    QMetaObject::invokeMethod(
        this, [this, progress = std::move(progress)] { Q_EMIT progressChanged(progress); },
        Qt::QueuedConnection);
}

QCoro::Task<> LearningProgressService::loadProgress(QString targetLanguage) {
    QPointer self(this);
    _language = targetLanguage;
    const auto fetched = co_await _repository.getProgress(targetLanguage);
    if (!self || !fetched) co_return;
    publish(*fetched);
}

QCoro::Task<LearningProgress> LearningProgressService::getProgress(QString targetLanguage) {
    if (_language == targetLanguage && _current) {
        // A copy: co_return of a non-const lvalue moves from it.
        const LearningProgress cached = *_current;
        co_return cached;
    }
    QPointer self(this);
    const auto fetched = co_await _repository.getProgress(targetLanguage);
    if (!fetched) co_return LearningProgress{};
    if (self) {
        _language = targetLanguage;
        publish(*fetched);
    }
    co_return *fetched;
}

QCoro::Task<> LearningProgressService::recordActivity(QString activityType, QJsonObject metadata) {
    if (!_language) co_return;
    QPointer self(this);
    try {
        AwardXpOptions options;
        options.score = wholeNumberEntry(metadata, u"score");
        options.topicId = JsonRead::optionalString(metadata, u"topicId");
        options.wordsLearnedCount = wholeNumberEntry(metadata, u"wordsLearnedCount");
        LearningProgress awarded =
            co_await _repository.awardXp(activityType, *_language, std::move(options));
        if (self) publish(std::move(awarded));
    } catch (const std::exception &error) {
        diag::print(u"Error recording activity: " + describeException(error));
    }
}
