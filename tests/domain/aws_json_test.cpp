/*
 * Literal inputs pin decodeAwsJson: absent, empty and unparsable text give nothing, an object
 * passes through unchanged, and JSON text is decoded by one level per call.
 */
#include "domain/text/aws_json.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

using namespace Qt::StringLiterals;

TEST(DecodeAwsJson, Table) {
    EXPECT_FALSE(decodeAwsJson(std::nullopt));
    EXPECT_FALSE(decodeAwsJson(QJsonValue(u""_s)));
    EXPECT_FALSE(decodeAwsJson(QJsonValue(u"{broken"_s)));
    EXPECT_EQ(decodeAwsJson(QJsonValue(QJsonObject{{u"a"_s, 1}})),
              QJsonValue(QJsonObject{{u"a"_s, 1}}));
    EXPECT_EQ(decodeAwsJson(QJsonValue(u"[1,2]"_s)), QJsonValue(QJsonArray{1, 2}));
    // Encoded twice: the first call gives text again, the second the list.
    const auto once = decodeAwsJson(QJsonValue(uR"("[\"x\"]")"_s));
    // The next line needs a decoded text, so the test stops here without one.
    ASSERT_TRUE(once && once->isString());
    EXPECT_EQ(decodeAwsJson(once), QJsonValue(QJsonArray{u"x"_s}));
}
