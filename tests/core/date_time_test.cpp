#include "core/date_time.h"

#include <gtest/gtest.h>

#include <limits>

TEST(DateTime, ParsesIsoFormsAndKeepsTheirKind) {
    const struct {
        const char *name;
        const char *text;
        bool ok;
        bool utc;
        qint64 utcMicros;  // checked for universal forms only
    } cases[] = {
        {"zulu with millis", "2024-05-01T10:20:30.123Z", true, true, 1714558830123000},
        {"zulu with micros", "2024-05-01T10:20:30.123456Z", true, true, 1714558830123456},
        {"offset becomes universal", "2024-05-01T12:20:30+02:00", true, true, 1714558830000000},
        {"space separator", "2024-05-01 10:20:30Z", true, true, 1714558830000000},
        {"no zone is local", "2024-05-01T10:20:30", true, false, 0},
        {"date only is local", "2024-05-01", true, false, 0},
        {"not a date", "yesterday", false, false, 0},
        {"impossible month", "2024-13-01T00:00:00Z", false, false, 0},
        {"trailing garbage", "2024-05-01T10:20:30Zjunk", false, false, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto parsed = DateTime::parse(QString::fromLatin1(c.text));
        ASSERT_EQ(parsed.has_value(), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(parsed->isUtc(), c.utc);
        if (c.utc) {
            EXPECT_EQ(parsed->microsecondsSinceEpoch(), c.utcMicros);
        }
    }
}

TEST(DateTime, WritesMillisecondsMicrosecondsAndZoneByKind) {
    EXPECT_EQ(DateTime::utc(2024, 5, 1, 10, 20, 30, 5).toIso8601(), u"2024-05-01T10:20:30.005Z");
    EXPECT_EQ(DateTime::utc(2024, 5, 1, 10, 20, 30, 5, 7).toIso8601(),
              u"2024-05-01T10:20:30.005007Z");
    EXPECT_EQ(DateTime::local(2024, 5, 1, 10, 20, 30).toIso8601(), u"2024-05-01T10:20:30.000");
    EXPECT_EQ(DateTime::utc(2024, 5, 1, 10, 20, 30, 999).toUtcSecondsText(),
              u"2024-05-01T10:20:30Z");
}

TEST(DateTime, EqualOnlyForTheSameInstantAndKind) {
    const DateTime utc = DateTime::utc(2024, 1, 1, 12);
    EXPECT_EQ(utc, DateTime::parse(u"2024-01-01T12:00:00.000Z"));
    EXPECT_NE(utc, utc.toLocal());
    EXPECT_EQ(utc.toLocal().toUtc(), utc);
    EXPECT_EQ(qHash(utc), qHash(DateTime::parse(u"2024-01-01T12:00:00Z").value()));
}

TEST(DateTime, TextFormRoundTripsThroughTheParser) {
    for (const DateTime value :
         {DateTime::utc(1999, 12, 31, 23, 59, 59, 1, 2), DateTime::local(2030, 6, 15, 8, 0, 0, 250),
          DateTime::fromMicrosecondsSinceEpoch(-1, true)}) {
        SCOPED_TRACE(value.toIso8601().toStdString());
        EXPECT_EQ(DateTime::parse(value.toIso8601()), value);
    }
}

// Reproducers found by fuzzing the date parser.
TEST(DateTime, RefusesDatesOutsideTheRepresentableRange) {
    for (const char *text :
         {"300000-01-01T00:00:00Z", "-300000-01-01T00:00:00Z", "+999999-12-31T23:59:59.999999Z",
          "294247-01-10T04:00:54.775808Z", "294247-01-10T24:00:00+00:00"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(DateTime::parse(QString::fromLatin1(text)).has_value());
    }
    const auto last = DateTime::parse(u"294247-01-10T04:00:54.775807Z");
    ASSERT_TRUE(last.has_value());
    EXPECT_EQ(last->microsecondsSinceEpoch(), std::numeric_limits<std::int64_t>::max());
}

TEST(DateTime, EveryYearTheParserAcceptsIsWrittenSoItReadsBack) {
    for (const char *text :
         {"-0001-01-01T00:00:00.000Z", "-0999-06-30T12:00:00.000Z", "-1000-01-01T00:00:00.000Z",
          "0001-01-01T00:00:00.000Z", "12345-01-01T00:00:00.000Z", "-0001-01-01T00:00:00.000"}) {
        SCOPED_TRACE(text);
        const auto parsed = DateTime::parse(QString::fromLatin1(text));
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(parsed->toIso8601(), QString::fromLatin1(text));
        EXPECT_EQ(DateTime::parse(parsed->toIso8601()), parsed);
        EXPECT_EQ(DateTime::parse(parsed->toUtcSecondsText())->toUtcSecondsText(),
                  parsed->toUtcSecondsText());
    }
}
