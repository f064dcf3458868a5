/*
 * Keeps an instant as microseconds since the epoch plus a flag that says whether its calendar
 * fields are read in UTC or local time. Components and parsed text go through one checked
 * conversion that refuses impossible dates and 64-bit overflow. Calendar work is handed to
 * QDateTime, which knows only milliseconds, so the remaining microseconds are split off and put
 * back around it. That split rounds down, which keeps instants before the epoch consistent.
 */
#include "core/date_time.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace {

constexpr std::int64_t kMicrosPerMilli = 1000;
constexpr std::int64_t kMicrosPerSecond = 1000 * kMicrosPerMilli;

// C++ division rounds towards zero, so a negative inexact quotient is lowered by one. For -1 and
// 1000 this gives -1, and floorMod gives 999: one microsecond before the epoch is millisecond -1
// plus 999 microseconds.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

std::int64_t floorMod(std::int64_t a, std::int64_t b) { return a - floorDiv(a, b) * b; }

// a + b, or nothing when it leaves the 64-bit range.
std::optional<std::int64_t> checkedSum(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) return std::nullopt;
    return sum;
}

// The instant of the components, or nothing when they name no date or one whose microseconds
// since the epoch do not fit in 64 bits (beyond about the year 292,277 either way).
std::optional<std::int64_t> componentsToMicros(int year, int month, int day, int hour, int minute,
                                               int second, std::int64_t micros, bool utc) {
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    // Dates such as 30 February are refused, not carried into March. QTime refuses hour 24 and
    // second 60 as well, so parse replaces both before it calls this.
    if (!date.isValid() || !time.isValid()) return std::nullopt;
    const QDateTime dateTime(date, time, utc ? Qt::UTC : Qt::LocalTime);
    if (!dateTime.isValid()) return std::nullopt;
    std::int64_t whole = 0;
    if (__builtin_mul_overflow(dateTime.toMSecsSinceEpoch(), kMicrosPerMilli, &whole))
        return std::nullopt;
    // The microseconds may amount to a whole second or more and then simply carry over.
    return checkedSum(whole, micros);
}

QString pad(qint64 value, int width) {
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

// At least four digits, with a sign before years before year 1 ("-0001"), as parse reads them.
QString yearText(int year) {
    // The sign is added separately so that it does not take one of the four digits. Widening
    // before the negation keeps the smallest int from overflowing.
    if (year < 0) return u'-' + pad(-static_cast<qint64>(year), 4);
    return pad(year, 4);
}

}  // namespace

DateTime DateTime::fromMicrosecondsSinceEpoch(std::int64_t micros, bool isUtc) {
    DateTime value;
    value._micros = micros;
    value._utc = isUtc;
    return value;
}

DateTime DateTime::fromMillisecondsSinceEpoch(std::int64_t millis, bool isUtc) {
    return fromMicrosecondsSinceEpoch(millis * kMicrosPerMilli, isUtc);
}

DateTime DateTime::fromQDateTime(const QDateTime &value) {
    // Any time spec other than UTC keeps its instant but is shown in local time from here on.
    return fromMillisecondsSinceEpoch(value.toMSecsSinceEpoch(), value.timeSpec() == Qt::UTC);
}

DateTime DateTime::utc(int year, int month, int day, int hour, int minute, int second,
                       int millisecond, int microsecond) {
    const auto micros = componentsToMicros(year, month, day, hour, minute, second,
                                           millisecond * kMicrosPerMilli + microsecond, true);
    // Components that name no valid instant give the epoch itself, with no sign of failure.
    return fromMicrosecondsSinceEpoch(micros.value_or(0), true);
}

DateTime DateTime::local(int year, int month, int day, int hour, int minute, int second,
                         int millisecond, int microsecond) {
    const auto micros = componentsToMicros(year, month, day, hour, minute, second,
                                           millisecond * kMicrosPerMilli + microsecond, false);
    return fromMicrosecondsSinceEpoch(micros.value_or(0), false);
}

std::optional<DateTime> DateTime::parse(QStringView text) {
    // Groups 1 to 3 hold the date, 4 to 7 the time and fraction, 8 the whole zone, and 9 to 11 the
    // offset's sign, hours and minutes. In "20240115" the year first takes six digits, then gives
    // two back so that month and day can match.
    static const QRegularExpression pattern(
        QStringLiteral(R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d))"
                       R"((?:[ T](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?)"
                       R"(( ?[zZ]| ?([-+])(\d\d)(?::?(\d\d))?)?)?$)"));
    const QRegularExpressionMatch m = pattern.match(text.toString());
    if (!m.hasMatch()) return std::nullopt;
    const auto number = [&m](int group) {
        // A part left out counts as 0, so a date alone means midnight.
        return m.capturedView(group).isEmpty() ? 0 : m.capturedView(group).toInt();
    };
    std::int64_t fraction = 0;
    if (const QStringView digits = m.capturedView(7); !digits.isEmpty()) {
        // Six digits of precision; further digits round the microseconds.
        const QString six = digits.left(6).toString().leftJustified(6, QLatin1Char('0'));
        fraction = six.toLongLong();
        // Rounding ".9999995" gives 1,000,000 microseconds, which carries into the next second.
        if (digits.size() > 6 && digits[6] >= QLatin1Char('5')) ++fraction;
    }
    // Any zone, "Z" or an offset, makes the result UTC; text without one is read as local time.
    const bool utc = !m.capturedView(8).isEmpty();
    int second = number(6);
    std::int64_t extraMicros = fraction;
    if (second == 60) {  // a leap second reads as the next minute's start
        second = 59;
        extraMicros += kMicrosPerSecond;
    }
    const int hour = number(4) == 24 ? 0 : number(4);
    auto micros = componentsToMicros(number(1), number(2), number(3), hour, number(5), second,
                                     extraMicros, utc);
    if (!micros) return std::nullopt;
    // Only 24:00:00 exactly is accepted. "2024-01-31T24:00Z" was read as 00:00 that day and
    // becomes 1 February after the added 24 hours.
    if (number(4) == 24) {
        if (number(5) != 0 || second != 0 || fraction != 0) return std::nullopt;
        micros = checkedSum(*micros, 24LL * 3600 * kMicrosPerSecond);
        if (!micros) return std::nullopt;
    }
    if (!m.capturedView(9).isEmpty()) {
        const int sign = m.capturedView(9) == u"-" ? -1 : 1;
        const std::int64_t offsetMinutes = number(10) * 60 + number(11);
        // The offset is subtracted to reach UTC: 05:30 at +05:30 is 00:00, and 05:30 at -05:30 is
        // 11:00.
        micros = checkedSum(*micros, -sign * offsetMinutes * 60 * kMicrosPerSecond);
        if (!micros) return std::nullopt;
    }
    return fromMicrosecondsSinceEpoch(*micros, utc);
}

std::int64_t DateTime::millisecondsSinceEpoch() const { return floorDiv(_micros, kMicrosPerMilli); }

DateTime DateTime::addMicroseconds(std::int64_t micros) const {
    return fromMicrosecondsSinceEpoch(_micros + micros, _utc);
}

DateTime DateTime::addSeconds(std::int64_t seconds) const {
    return addMicroseconds(seconds * kMicrosPerSecond);
}

DateTime DateTime::addDays(int days) const {
    // Moving by calendar days keeps the local time of day across a clock change, where adding 24
    // hours would shift it. The microseconds below the millisecond are added back afterwards.
    const QDateTime moved = toQDateTime().addDays(days);
    return fromMicrosecondsSinceEpoch(
        moved.toMSecsSinceEpoch() * kMicrosPerMilli + floorMod(_micros, kMicrosPerMilli), _utc);
}

QDateTime DateTime::toQDateTime() const {
    return QDateTime::fromMSecsSinceEpoch(millisecondsSinceEpoch(), _utc ? Qt::UTC : Qt::LocalTime);
}

QDate DateTime::date() const { return toQDateTime().date(); }

QString DateTime::toIso8601() const {
    const QDateTime value = toQDateTime();
    const QDate d = value.date();
    const QTime t = value.time();
    const std::int64_t subMillis = floorMod(_micros, kMicrosPerMilli);
    QString text = yearText(d.year()) + u'-' + pad(d.month(), 2) + u'-' + pad(d.day(), 2) + u'T' +
                   pad(t.hour(), 2) + u':' + pad(t.minute(), 2) + u':' + pad(t.second(), 2) + u'.' +
                   pad(t.msec(), 3);
    // The last three digits appear only when needed: ".123" or ".123456".
    if (subMillis != 0) text += pad(subMillis, 3);
    if (_utc) text += u'Z';
    return text;
}

QString DateTime::toUtcSecondsText() const {
    // Fractions of a second are dropped, not rounded.
    const QDateTime value = toUtc().toQDateTime();
    return yearText(value.date().year()) + value.toString(QStringLiteral("-MM-ddTHH:mm:ss")) + u'Z';
}

QString DateTime::toLocalDateText() const {
    // The date depends on the machine's time zone, so one instant can give different days on
    // different machines.
    return toLocal().date().toString(QStringLiteral("yyyy-MM-dd"));
}

size_t qHash(const DateTime &value, size_t seed) noexcept {
    return qHashMulti(seed, static_cast<qint64>(value.microsecondsSinceEpoch()), value.isUtc());
}
