#include "ui/wrapped_label.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// A wrapped label keeps the heights it found; after each change, in turn, every answer must be
// the one a fresh label with the same settings gives for that width.
TEST(WrappedLabelTest, HeightsFollowEachSettingAtEveryWidthAskedInTurn) {
    WrappedLabel asked(u"Llevo cinco años trabajando en una empresa de software en Madrid."_s);
    asked.setWordWrap(true);
    const auto fresh = [&] {
        auto label = std::make_unique<WrappedLabel>(asked.text());
        label->setWordWrap(asked.wordWrap());
        label->setFont(asked.font());
        label->setContentsMargins(asked.contentsMargins());
        label->setMargin(asked.margin());
        label->setIndent(asked.indent());
        label->setAlignment(asked.alignment());
        label->setTextFormat(asked.textFormat());
        return label;
    };
    const std::vector<std::pair<const char *, std::function<void()>>> changes = {
        {"as made", [] {}},
        {"a shorter text", [&] { asked.setText(u"Corto, pero no tanto."_s); }},
        {"a larger font",
         [&] {
             QFont larger = asked.font();
             larger.setPixelSize(30);
             asked.setFont(larger);
         }},
        {"contents margins", [&] { asked.setContentsMargins(10, 3, 10, 3); }},
        {"a margin", [&] { asked.setMargin(12); }},
        {"an indent", [&] { asked.setIndent(40); }},
        {"rich text",
         [&] {
             asked.setTextFormat(Qt::RichText);
             asked.setText(u"<p>Corto,</p><p>pero no tanto.</p>"_s);
         }},
        {"no wrapping", [&] { asked.setWordWrap(false); }},
    };
    for (const auto &[what, change] : changes) {
        SCOPED_TRACE(what);
        change();
        const auto expected = fresh();
        for (const int width : {400, 40, 250, 400, 40, 90, 250, 33, 400, 90, 61, 120, 75, 40}) {
            SCOPED_TRACE(width);
            EXPECT_EQ(asked.heightForWidth(width), expected->heightForWidth(width));
        }
    }
}

}  // namespace
