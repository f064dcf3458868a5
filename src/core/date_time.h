#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>

// An instant with microsecond precision that remembers whether it was made as universal
// or local time. Two values are equal only when they are the same instant *and* of the
// same kind, and the text form keeps the kind: universal time ends in "Z", local time
// carries no zone designator.
class DateTime final {
public:
    DateTime() = default;

    [[nodiscard]] static DateTime fromMicrosecondsSinceEpoch(std::int64_t micros, bool isUtc);
    [[nodiscard]] static DateTime fromMillisecondsSinceEpoch(std::int64_t millis, bool isUtc);
    [[nodiscard]] static DateTime fromQDateTime(const QDateTime &value);
    [[nodiscard]] static DateTime utc(int year, int month, int day, int hour = 0, int minute = 0,
                                      int second = 0, int millisecond = 0, int microsecond = 0);
    [[nodiscard]] static DateTime local(int year, int month, int day, int hour = 0, int minute = 0,
                                        int second = 0, int millisecond = 0, int microsecond = 0);

    // Strict ISO-8601: "2024-05-01", "2024-05-01T10:20:30.123456Z", "2024-05-01 10:20:30+02:00".
    // A zone designator or offset gives universal time, none gives local time.
    [[nodiscard]] static std::optional<DateTime> parse(QStringView text);

    [[nodiscard]] bool isUtc() const { return _utc; }
    [[nodiscard]] std::int64_t microsecondsSinceEpoch() const { return _micros; }
    [[nodiscard]] std::int64_t millisecondsSinceEpoch() const;
    [[nodiscard]] DateTime toUtc() const { return fromMicrosecondsSinceEpoch(_micros, true); }
    [[nodiscard]] DateTime toLocal() const { return fromMicrosecondsSinceEpoch(_micros, false); }
    [[nodiscard]] DateTime addMicroseconds(std::int64_t micros) const;
    [[nodiscard]] DateTime addSeconds(std::int64_t seconds) const;
    [[nodiscard]] DateTime addDays(int days) const;
    [[nodiscard]] QDateTime toQDateTime() const;
    // Calendar components in this value's own kind (universal or local).
    [[nodiscard]] QDate date() const;

    // Full form: milliseconds always, microseconds when not zero, "Z" for universal time.
    [[nodiscard]] QString toIso8601() const;
    // Universal time cut to whole seconds with "Z": the form of records sent to the cloud.
    [[nodiscard]] QString toUtcSecondsText() const;
    // The local calendar day, "yyyy-MM-dd".
    [[nodiscard]] QString toLocalDateText() const;

    [[nodiscard]] bool isBefore(const DateTime &other) const { return _micros < other._micros; }
    [[nodiscard]] bool isAfter(const DateTime &other) const { return _micros > other._micros; }

    bool operator==(const DateTime &other) const = default;

private:
    std::int64_t _micros = 0;
    bool _utc = true;
};

[[nodiscard]] size_t qHash(const DateTime &value, size_t seed = 0) noexcept;
