#include "core/json_read.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(JsonRead, StrictReadersTakeDefaultsForMissingOrNullAndRejectWrongTypes) {
    const QJsonObject json = JsonRead::parseObject(
        R"({"s":"x","n":null,"i":2.9,"neg":-2.9,"b":false,"num":5,"list":[{"a":1}],"bad":[1]})");
    EXPECT_EQ(JsonRead::string(json, u"s", u"d"_s), u"x");
    EXPECT_EQ(JsonRead::string(json, u"n", u"d"_s), u"d");
    EXPECT_EQ(JsonRead::string(json, u"missing", u"d"_s), u"d");
    EXPECT_EQ(JsonRead::integer(json, u"i", 0), 2);
    EXPECT_EQ(JsonRead::integer(json, u"neg", 0), -2);
    EXPECT_EQ(JsonRead::real(json, u"num", 0), 5.0);
    EXPECT_FALSE(JsonRead::boolean(json, u"b", true));
    EXPECT_EQ(JsonRead::optionalObjectArray(json, u"list")->size(), 1);
    EXPECT_THROW((void)JsonRead::string(json, u"num", {}), FormatException);
    EXPECT_THROW((void)JsonRead::integer(json, u"s", 0), FormatException);
    EXPECT_THROW((void)JsonRead::boolean(json, u"s", true), FormatException);
    EXPECT_THROW((void)JsonRead::optionalObjectArray(json, u"bad"), FormatException);
    EXPECT_THROW((void)JsonRead::requiredString(json, u"missing"), FormatException);
}

TEST(JsonRead, LooseReadersFallBackOnAnythingUnusable) {
    const QJsonObject json = JsonRead::parseObject(R"({"s":3,"i":"7","b":"true"})");
    EXPECT_EQ(JsonLoose::string(json, u"s", u"d"_s), u"d");
    EXPECT_EQ(JsonLoose::integer(json, u"i", 1), 1);
    EXPECT_TRUE(JsonLoose::boolean(json, u"b", true));
}

TEST(JsonRead, ParseValueAcceptsScalarsAndRejectsGarbage) {
    EXPECT_EQ(JsonRead::parseValue(R"("text")").toString(), u"text");
    EXPECT_EQ(JsonRead::parseValue("3").toInt(), 3);
    EXPECT_THROW((void)JsonRead::parseValue(""), FormatException);
    EXPECT_THROW((void)JsonRead::parseValue("{"), FormatException);
    EXPECT_THROW((void)JsonRead::parseValue("1 2"), FormatException);
}

// Reproducers found by fuzzing the record readers: numbers beyond 64 bits once read back as
// negative ones.
TEST(JsonRead, NumbersBeyondSixtyFourBitsAreAWrongTypeOrClamped) {
    const QJsonObject json = JsonRead::parseObject(
        R"({"routeVersion":1e19,"interval":1e300,"low":-1e300,"edge":-9223372036854775808})");
    for (const QStringView key : {u"routeVersion", u"interval", u"low"}) {
        SCOPED_TRACE(key.toString().toStdString());
        EXPECT_THROW((void)JsonRead::integer(json, key, 0), FormatException);
    }
    EXPECT_EQ(JsonRead::integer(json, u"edge", 0), std::numeric_limits<qint64>::min());
    EXPECT_EQ(JsonLoose::integer(json, u"routeVersion"), std::numeric_limits<qint64>::max());
    EXPECT_EQ(JsonLoose::integer(json, u"low"), std::numeric_limits<qint64>::min());
    EXPECT_EQ(truncatedJsonInteger(QJsonValue(9.2233720368547748e18)), 9223372036854774784);
    EXPECT_FALSE(truncatedJsonInteger(QJsonValue(9.2233720368547758e18)).has_value());
}
