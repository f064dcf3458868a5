#include "core/safe_path.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(SafePath, EncodesAnythingButPlainNames) {
    EXPECT_EQ(SafePath::encodeComponent(u"abc-DEF_09"_s), u"abc-DEF_09");
    EXPECT_EQ(SafePath::encodeComponent(u"guest"_s), u"guest");
    const struct {
        const char *name;
        QString input;
    } unsafe[] = {{"traversal", u"../x"_s},     {"slash", u"a/b"_s},
                  {"backslash", u"a\\b"_s},     {"dot", u"."_s},
                  {"empty", QString()},         {"email", u"a@b.c"_s},
                  {"unicode", u"m\u00fcller"_s}};
    for (const auto &c : unsafe) {
        SCOPED_TRACE(c.name);
        const QString encoded = SafePath::encodeComponent(c.input);
        EXPECT_TRUE(encoded.startsWith(u'~'));
        EXPECT_TRUE(SafePath::isSafeComponent(encoded));
        EXPECT_NE(encoded, SafePath::encodeComponent(u"guest"_s));
    }
    EXPECT_NE(SafePath::encodeComponent(u"a/b"_s), SafePath::encodeComponent(u"a\\b"_s));
}

TEST(SafePath, ChildPathNeverLeavesItsFolder) {
    const QString folder = u"/tmp/cache"_s;
    EXPECT_EQ(SafePath::childPath(folder, u"session-1.json"_s), u"/tmp/cache/session-1.json");
    for (const QString &bad : {u""_s, u"."_s, u".."_s, u"../etc"_s, u"a/b"_s, u"a\\b"_s,
                               u"/etc/passwd"_s, u"c:evil"_s, QString(QChar(0))}) {
        SCOPED_TRACE(bad.toStdString());
        EXPECT_FALSE(SafePath::childPath(folder, bad).has_value());
    }
}
