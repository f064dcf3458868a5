#pragma once

#include <QObject>
#include <QString>
#include <exception>

// Whether a failure's text form, lower-cased, names a quota refusal.
[[nodiscard]] bool isQuotaExceededSignal(const QString &errorText);
[[nodiscard]] bool isQuotaExceededSignal(const std::exception &error);
[[nodiscard]] bool isQuotaExceededSignal(const std::exception_ptr &error);

// The process-wide announcement that the usage quota is spent. Events are not buffered
// and reach listeners after the raising call has returned.
class QuotaSignal final : public QObject {
    Q_OBJECT

public:
    [[nodiscard]] static QuotaSignal &instance();

    // Raises one event when the failure is a quota refusal; never throws.
    void signalIfExceeded(const QString &errorText);
    void signalIfExceeded(const std::exception &error);
    void signalIfExceeded(const std::exception_ptr &error);

Q_SIGNALS:
    void quotaExceeded();

private:
    QuotaSignal() = default;
    void raise();
};
