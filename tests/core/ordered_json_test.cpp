#include "core/ordered_json.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

TEST(OrderedJson, KeepsInsertionOrderAndWritesNullsIntegersAndReals) {
    const OrderedJson json = OrderedJson::object({
        {QStringLiteral("zeta"), 1},
        {QStringLiteral("alpha"), 1.0},
        {QStringLiteral("mid"), OrderedJson()},
        {QStringLiteral("list"), OrderedJson::array({true, 2.5, QStringLiteral("x")})},
    });
    EXPECT_EQ(json.toJsonText(), R"({"zeta":1,"alpha":1.0,"mid":null,"list":[true,2.5,"x"]})");
}

TEST(OrderedJson, EscapesTextSoDecodingGivesItBack) {
    const QString text =
        QStringLiteral("quote \" back \\ tab \t nl \n ctl \x01 umlaut \u00fc emoji \U0001F600");
    const QByteArray encoded = OrderedJson::object({{QStringLiteral("t"), text}}).toJsonText();
    EXPECT_EQ(QJsonDocument::fromJson(encoded).object().value(u"t").toString(), text);
}

TEST(OrderedJson, RealsKeepAFractionOrExponent) {
    const struct {
        double value;
        const char *text;
    } cases[] = {{1.0, "1.0"}, {0.1, "0.1"}, {-3.0, "-3.0"}, {2.5e21, "2.5e+21"}, {1e-7, "1e-07"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(formatJsonReal(c.value), QByteArray(c.text));
    }
}

TEST(OrderedJson, FromDecodedJsonKeepsIntegersExact) {
    const QJsonObject decoded =
        QJsonDocument::fromJson(R"({"i":3,"r":3.5,"big":9007199254740993})").object();
    const OrderedJson json = OrderedJson::fromQJson(decoded);
    EXPECT_TRUE(json[u"i"].isInteger());
    EXPECT_TRUE(json[u"r"].isReal());
    EXPECT_EQ(json[u"big"].asInteger(), 9007199254740993LL);
}
