/*
 * Recognises quota refusals by searching a failure's text for fixed phrases, and announces them
 * through one process-wide QObject. Each signalIfExceeded overload asks the matching test and, on
 * a hit, queues the signal to the object's own thread, so a worker thread can report one.
 */
#include "data/quota/quota_signal.h"

#include <QCoreApplication>
#include <QMetaObject>

#include "core/exceptions.h"

bool isQuotaExceededSignal(const QString &errorText) {
    const QString lower = errorText.toLower();
    // Phrases must be written in lower case, because they are searched for in lower-cased text.
    for (QStringView phrase : {u"quota_exceeded", u"quotaexceedederror", u"quota exceeded",
                               u"monthly ai quota exceeded"}) {
        if (lower.contains(phrase)) return true;
    }
    return false;
}

bool isQuotaExceededSignal(const std::exception &error) {
    return isQuotaExceededSignal(describeException(error));
}

bool isQuotaExceededSignal(const std::exception_ptr &error) {
    // A null pointer becomes the text "null", which holds none of the phrases, so the answer is
    // false.
    return isQuotaExceededSignal(error ? describeException(error) : QStringLiteral("null"));
}

QuotaSignal &QuotaSignal::instance() {
    static QuotaSignal *signal = [] {
        auto *created = new QuotaSignal;
        // The first caller may be on a worker thread; the move makes queued events arrive on the
        // application's thread.
        if (auto *app = QCoreApplication::instance()) created->moveToThread(app->thread());
        return created;
    }();
    return *signal;
}

void QuotaSignal::signalIfExceeded(const QString &errorText) {
    if (isQuotaExceededSignal(errorText)) raise();
}

void QuotaSignal::signalIfExceeded(const std::exception &error) {
    if (isQuotaExceededSignal(error)) raise();
}

void QuotaSignal::signalIfExceeded(const std::exception_ptr &error) {
    if (isQuotaExceededSignal(error)) raise();
}

void QuotaSignal::raise() {
    QMetaObject::invokeMethod(
        this, [this] { Q_EMIT quotaExceeded(); }, Qt::QueuedConnection);
}

#include "moc_quota_signal.cpp"
