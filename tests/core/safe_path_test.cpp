/*
 * Checks how text becomes a single file name. encodeComponent leaves plain names as they are and
 * turns other texts into an encoded form that isSafeComponent accepts, while childPath refuses a
 * bad name instead of encoding it. Different texts must get different names, since two texts with
 * one name would share one file.
 */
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
        // An encoded input must not land on the name that the plain text guest keeps for itself.
        EXPECT_NE(encoded, SafePath::encodeComponent(u"guest"_s));
    }
    // Both separators are encoded, but to different names, so swapping each for one common filler
    // character would fail here.
    EXPECT_NE(SafePath::encodeComponent(u"a/b"_s), SafePath::encodeComponent(u"a\\b"_s));
}

TEST(SafePath, ChildPathNeverLeavesItsFolder) {
    const QString folder = u"/tmp/cache"_s;
    EXPECT_EQ(SafePath::childPath(folder, u"session-1.json"_s), u"/tmp/cache/session-1.json");
    // The last entry is a string of one NUL character, which is not the same as the empty string
    // at the front.
    for (const QString &bad : {u""_s, u"."_s, u".."_s, u"../etc"_s, u"a/b"_s, u"a\\b"_s,
                               u"/etc/passwd"_s, u"c:evil"_s, QString(QChar(0))}) {
        SCOPED_TRACE(bad.toStdString());
        EXPECT_FALSE(SafePath::childPath(folder, bad).has_value());
    }
}

// Reproducers found by fuzzing: each pair once encoded to one name.
TEST(SafePath, DifferentTextsNeverShareAName) {
    const QString loneSurrogate(QChar(0xD800));
    const struct {
        const char *why;
        QString first;
        QString second;
    } pairs[] = {
        {"a lone surrogate and the replacement UTF-8 makes of it", loneSurrogate, u"?"_s},
        {"two different lone surrogates", loneSurrogate, QString(QChar(0xDC00))},
        {"a lone surrogate and U+FFFD", loneSurrogate, QString(QChar(0xFFFD))},
        {"long names alike but for their last character", QString(300, u'a') + u'b',
         QString(300, u'a') + u'c'},
    };
    for (const auto &c : pairs) {
        SCOPED_TRACE(c.why);
        EXPECT_NE(SafePath::encodeComponent(c.first), SafePath::encodeComponent(c.second));
    }
}

TEST(SafePath, LongNamesAreShortenedToASafeComponent) {
    for (const QString &text :
         {QString(5000, u'x'), QString(400, QChar(0x00FC)), QString(250, QChar(0xD800))}) {
        SCOPED_TRACE(text.size());
        const QString encoded = SafePath::encodeComponent(text);
        // A shortened name fills the limit exactly rather than merely staying below it.
        EXPECT_EQ(encoded.size(), SafePath::kMaxComponentLength);
        EXPECT_TRUE(SafePath::isSafeComponent(encoded));
        EXPECT_EQ(encoded, SafePath::encodeComponent(text)) << "the same text, the same name";
    }
    // 200 plain characters still fit, so shortening must not begin at this length.
    EXPECT_EQ(SafePath::encodeComponent(QString(200, u'x')), QString(200, u'x'));
}
